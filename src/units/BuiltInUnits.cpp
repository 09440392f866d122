/*
 * Holds the built-in units in one function-local static table that is built on the first call and
 * handed out by const reference from then on.
 */
#include "units/BuiltInUnits.h"

const std::vector<UnitRecord>& BuiltInUnits()
{
    // Initialised once, so every caller shares this one vector.
    static const std::vector<UnitRecord> units{
        {QStringLiteral("度"), 1, 1, 2, false, 0, 0, false},
        {QStringLiteral("弧度"), 180, 3.141592653589793, 4, true, 12, 0, false},
        {QStringLiteral("百分度"), 9, 10, 2, false, 0, 0, false},
        {QStringLiteral("密位"), 360, 6400, 0, false, 0, 4, false},
        {QStringLiteral("圈"), 360, 1, 4, false, 24, 0, false},
        {QStringLiteral("角分"), 1, 60, 1, false, 0, 0, false},
    };
    return units;
}
