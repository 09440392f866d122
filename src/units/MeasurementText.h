#pragma once

#include "units/UnitRecord.h"

#include <QString>

class TMeasurements;

// What one scene update shows of the measured angle.
struct MeasurementDisplay {
    // The unit value as displayed, read back as a number: never the negative
    // form of an angle over 180 degrees and never a fraction.
    float MeasuredValue = 0;
    // The text box's text: decimals, padding, fraction and sign applied.
    QString Text;
    // "Gyrolan " + Text + " " + unit name: the tray hint and the window title.
    QString TitleLine;
};

// Formats the measured angle (degrees, normally in [0, 360)) in the unit.
// While the user is typing, the caller keeps its Text and TitleLine and takes
// only MeasuredValue from here. A non-finite angle counts as 0.
MeasurementDisplay FormatMeasurement(double measuredAngleDegrees, const UnitRecord& unit);

// The same in the catalogue's selected unit (TMeasurements::DisplayUnit).
MeasurementDisplay FormatMeasurement(double measuredAngleDegrees, const TMeasurements& units);

// Only the MeasuredValue part, without the fraction search.
float MeasuredValueOf(double measuredAngleDegrees, const UnitRecord& unit);
