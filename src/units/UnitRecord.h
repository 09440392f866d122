#pragma once

#include <QString>

// One unit of the catalogue: how degrees convert into it and how its value
// is written. PixelNum degrees correspond to UnitNum units.
struct UnitRecord {
    QString Name;
    long double PixelNum = 0;
    long double UnitNum = 0;
    int DecimalNum = 0;
    bool NumeratorIsPI = false;
    int Denominator = 0;
    int Padding = 0;
    bool NegativeAngles = false;

    bool operator==(const UnitRecord&) const = default;
};

// Plain degrees with two decimals: what is shown when the catalogue offers
// no unit at all.
UnitRecord DegreeUnit();

// The factors a conversion really uses. A unit whose factors are zero, not
// finite, or whose ratio cannot be represented would turn every measurement
// into inf or nan; such a unit converts like degrees (1 and 1) instead.
struct UnitFactors {
    long double PixelNum = 1;
    long double UnitNum = 1;
};
UnitFactors EffectiveFactors(const UnitRecord& unit);

// degrees / PixelNum * UnitNum, in extended precision. A non-finite angle
// counts as 0.
long double UnitValueFromDegrees(long double degrees, const UnitRecord& unit);
// value * PixelNum / UnitNum; a non-finite value or result gives 0 so that a
// caller never turns an arm to inf or nan.
long double DegreesFromUnitValue(long double value, const UnitRecord& unit);
