#include "precision/EdgeProfile.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this smear the trapezoid is taken as the pixel's box.
constexpr double kNoSmear = 1e-6;

} // namespace

TEdgeProfile::TEdgeProfile(double slope, double width)
    : m_smear(std::min(std::abs(slope), 1.0))
    , m_width(std::max(width, 0.0))
{
    m_inner = (1 - m_smear) / 2;
    m_outer = (1 + m_smear) / 2;
}

double TEdgeProfile::Cdf(double x) const
{
    if (x <= -m_outer) return 0;
    if (x >= m_outer) return 1;
    if (m_smear < kNoSmear) return x + 0.5;
    if (x < -m_inner) return (x + m_outer) * (x + m_outer) / (2 * m_smear);
    if (x <= m_inner) return m_smear / 2 + (x + m_inner);
    return 1 - (m_outer - x) * (m_outer - x) / (2 * m_smear);
}

double TEdgeProfile::Density(double x) const
{
    const double a = std::abs(x);
    if (a >= m_outer) return 0;
    if (a <= m_inner || m_smear < kNoSmear) return 1;
    return (m_outer - a) / m_smear;
}

double TEdgeProfile::Cover(double x) const
{
    if (m_width == 0) return Cdf(x);
    return Cdf(x + m_width / 2) - Cdf(x - m_width / 2);
}

double TEdgeProfile::Slope(double x) const
{
    if (m_width == 0) return Density(x);
    return Density(x + m_width / 2) - Density(x - m_width / 2);
}
