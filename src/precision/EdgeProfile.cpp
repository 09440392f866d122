/*
 * Builds the trapezoid that an edge's slope makes of a pixel's box (slope 0.5 gives ramps over
 * 0.25..0.75) and gives its height and the coverage's derivative.
 */
#include "precision/EdgeProfile.h"

#include <algorithm>
#include <cmath>

TEdgeProfile::TEdgeProfile(double slope, double width)
    : m_smear(std::min(std::abs(slope), 1.0))
    , m_width(std::max(width, 0.0))
{
    m_inner = (1 - m_smear) / 2;
    m_outer = (1 + m_smear) / 2;
}

double TEdgeProfile::Density(double x) const
{
    const double a = std::abs(x);
    if (a >= m_outer) return 0;
    if (a <= m_inner || m_smear < kNoSmear) return 1;
    return (m_outer - a) / m_smear;
}

double TEdgeProfile::Slope(double x) const
{
    if (m_width == 0) return Density(x);
    return Density(x + m_width / 2) - Density(x - m_width / 2);
}
