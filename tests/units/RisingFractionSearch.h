#pragma once

#include "units/FractionSearch.h"
#include "units/UnitFormat.h"
#include "units/UnitRecord.h"

#include <QString>

#include <cmath>
#include <optional>

// The plain rule, kept deliberately naive: try n = 0, 1, 2, ... and stop
// without a match once the candidate is a full turn away from 0 in degrees.
// Its cost grows with the denominator, so it serves only as the yardstick
// for the fast search with small denominators.
inline std::optional<qint64> RisingFractionNumerator(const QString& text, const UnitRecord& unit)
{
    if (unit.Denominator <= 0) return std::nullopt;
    const UnitFormat format{unit.DecimalNum, unit.Padding};
    const UnitFactors f = EffectiveFactors(unit);
    for (qint64 n = 0;; ++n) {
        long double c = static_cast<long double>(n) / static_cast<long double>(unit.Denominator);
        if (unit.NumeratorIsPI) c = c * Pi;
        if (std::fabs(c * f.PixelNum / f.UnitNum) >= 360.0L) return std::nullopt;
        if (format.Format(c) == text) return n;
    }
}
