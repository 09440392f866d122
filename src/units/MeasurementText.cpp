#include "units/MeasurementText.h"

#include "units/FractionSearch.h"
#include "units/FractionText.h"
#include "units/Measurements.h"
#include "units/UnitFormat.h"

#include <cfloat>
#include <cmath>

namespace {

long double finiteAngle(double degrees)
{
    return std::isfinite(degrees) ? static_cast<long double>(degrees) : 0.0L;
}

float toSingle(long double value)
{
    // A unit can hold more than a float carries; the reported value then
    // saturates instead of becoming inf.
    if (!(std::fabs(value) <= static_cast<long double>(FLT_MAX))) return value < 0 ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(value);
}

// The measured angle in the unit as its text shows it unsigned.
TRoundedDecimal plainReading(long double angle, const UnitRecord& unit)
{
    const UnitFormat format{unit.DecimalNum, unit.Padding};
    return format.Round(UnitValueFromDegrees(angle, unit));
}

} // namespace

float MeasuredValueOf(double measuredAngleDegrees, const UnitRecord& unit)
{
    return toSingle(plainReading(finiteAngle(measuredAngleDegrees), unit).Value());
}

MeasurementDisplay FormatMeasurement(double measuredAngleDegrees, const UnitRecord& unit)
{
    const long double angle = finiteAngle(measuredAngleDegrees);
    // The value and the text are read off one rounding.
    const TRoundedDecimal plain = plainReading(angle, unit);

    MeasurementDisplay display;
    display.MeasuredValue = toSingle(plain.Value());

    // Exactly 180 stays positive.
    const bool negative = unit.NegativeAngles && angle > 180;
    // Formatted once when the text is the plain value: this runs at every
    // step of a drag.
    QString text = negative ? plainReading(std::fabs(angle - 360), unit).Text() : plain.Text();

    if (const auto n = FindFractionNumerator(text, unit)) text = FractionText(*n, unit.Denominator, unit.NumeratorIsPI);

    if (negative) {
        // The negative of a value that is already negative (a unit whose
        // factors have opposite signs) is positive, not "--". A value that
        // rounds to zero still shows "-0", telling it from a zero reading.
        if (text.startsWith(QLatin1Char('-')))
            text.remove(0, 1);
        else
            text.prepend(QLatin1Char('-'));
    }

    display.Text = text;
    display.TitleLine = QStringLiteral("Gyrolan ") + text + QLatin1Char(' ') + unit.Name;
    return display;
}

MeasurementDisplay FormatMeasurement(double measuredAngleDegrees, const TMeasurements& units)
{
    return FormatMeasurement(measuredAngleDegrees, units.DisplayUnit());
}
