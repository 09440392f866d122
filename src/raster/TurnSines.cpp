/*
 * Gives the sine and cosine of a turn from a ring of the last four angles asked for, and on a miss
 * computes the values into the oldest slot.
 */
#include "raster/TurnSines.h"

#include <cmath>

void TTurnSines::Of(float degrees, double& s, double& c)
{
    for (const TKept& kept : m_kept) {
        // Bit for bit: -0 and 0 give the same values, a NaN is never kept.
        if (kept.Degrees == degrees) {
            s = kept.Sin;
            c = kept.Cos;
            return;
        }
    }
    // Slots are replaced in turn, so a fifth distinct angle overwrites the slot written earliest.
    TKept& kept = m_kept[m_next];
    m_next = (m_next + 1) % kKept;
    Compute(degrees, kept.Sin, kept.Cos);
    kept.Degrees = degrees;
    s = kept.Sin;
    c = kept.Cos;
}

void TTurnSines::Compute(float degrees, double& s, double& c)
{
    // fmod keeps the sign. For example, -90 stays -90 and then becomes 270, so the exact branch
    // gives s = -1, c = 0.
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
