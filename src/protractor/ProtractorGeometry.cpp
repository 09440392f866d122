#include "protractor/ProtractorGeometry.h"

#include <cfenv>
#include <cmath>
#include <numbers>

float NormalizeAngle(float a)
{
    if (!std::isfinite(a)) return 0.0f;
    // fmod is exact, so this is the repeated add/subtract of 360 without the
    // loop that would spin for ages on 1e30.
    double r = std::fmod(double(a), 360.0);
    if (r < 0) r += 360.0;
    float f = float(r);
    // A tiny negative value plus 360 rounds up to 360 in single precision.
    if (f >= 360.0f) f -= 360.0f;
    return f;
}

float ClampUnit(float v)
{
    if (v < -1.0f) return -1.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

double RoundHalfEven(double v)
{
    // The default floating-point environment rounds to nearest, ties to even.
    return std::nearbyint(v);
}

float AngleOfOffset(long double dx, long double dy)
{
    long double t;
    if (dx == 0)
        t = static_cast<long double>(float(std::numbers::pi / 2));
    else
        t = std::atan(dy / dx);
    if (dx < 0 || (dx == 0 && dy <= 0)) t += std::numbers::pi_v<long double>;
    return float(t);
}

float SnapToSticky(float angle)
{
    const float a = NormalizeAngle(angle);
    for (int m = 0; m <= 360; m += 15) {
        if (float(m - 3) < a && a < float(m + 3)) return float(m);
    }
    return angle;
}
