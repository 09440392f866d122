#pragma once

#include "units/UnitRecord.h"

#include <vector>

// The units every catalogue starts with, as the shipped store holds them:
// degrees, radians, gradians, mils, turns and arc minutes. A store that is
// missing, or lacks a built-in unit's section, gets them from here, so the
// units are never lost for good.
const std::vector<UnitRecord>& BuiltInUnits();
