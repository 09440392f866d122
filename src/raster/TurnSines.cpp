#include "raster/TurnSines.h"

#include <cmath>

void TTurnSines::Of(float degrees, double& s, double& c)
{
    if (degrees != m_degrees) {
        Compute(degrees, m_sin, m_cos);
        m_degrees = degrees;
    }
    s = m_sin;
    c = m_cos;
}

void TTurnSines::Compute(float degrees, double& s, double& c)
{
    long double a = std::fmod(static_cast<long double>(degrees), 360.0L);
    if (a < 0) a += 360.0L;
    if (a == 0) {
        s = 0, c = 1;
    } else if (a == 90) {
        s = 1, c = 0;
    } else if (a == 180) {
        s = 0, c = -1;
    } else if (a == 270) {
        s = -1, c = 0;
    } else {
        const long double r = a * 3.14159265358979323846264338327950288L / 180.0L;
        s = double(std::sin(r));
        c = double(std::cos(r));
    }
}
