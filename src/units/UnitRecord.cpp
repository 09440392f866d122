/*
 * Converts angles between degrees and a catalogue unit, and supplies plain degrees for an empty
 * catalogue. Both conversions go through EffectiveFactors, so an unusable unit converts like
 * degrees, and a non-finite input or result becomes 0.
 */
#include "units/UnitRecord.h"

#include <cmath>

UnitRecord DegreeUnit()
{
    UnitRecord unit;
    unit.Name = QStringLiteral("度");
    unit.PixelNum = 1;
    unit.UnitNum = 1;
    unit.DecimalNum = 2;
    return unit;
}

UnitFactors EffectiveFactors(const UnitRecord& unit)
{
    const long double p = unit.PixelNum;
    const long double u = unit.UnitNum;
    // Zero or non-finite factors return the defaults, 1 and 1.
    if (!std::isfinite(p) || !std::isfinite(u) || p == 0 || u == 0) return {};
    // A full turn and a single unit must both stay representable either way.
    const long double turn = 360.0L / p * u;
    const long double back = 360.0L * p / u;
    if (!std::isfinite(turn) || !std::isfinite(back) || turn == 0 || back == 0) return {};
    return {p, u};
}

long double UnitValueFromDegrees(long double degrees, const UnitRecord& unit)
{
    if (!std::isfinite(degrees)) return 0;
    const UnitFactors f = EffectiveFactors(unit);
    // With PixelNum 360 and UnitNum 400, 90 degrees gives 90 / 360 * 400 = 100.
    const long double value = degrees / f.PixelNum * f.UnitNum;
    return std::isfinite(value) ? value : 0;
}

long double DegreesFromUnitValue(long double value, const UnitRecord& unit)
{
    if (!std::isfinite(value)) return 0;
    const UnitFactors f = EffectiveFactors(unit);
    const long double degrees = value * f.PixelNum / f.UnitNum;
    return std::isfinite(degrees) ? degrees : 0;
}
