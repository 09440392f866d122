#include "protractor/ProtractorRefresh.h"

#include "protractor/ProtractorState.h"
#include "units/Measurements.h"
#include "units/MeasurementText.h"

QString Refresh(TProtractorState& state, const TMeasurements& units)
{
    state.ClampLengths();
    state.UpdateShownAngles();
    const float measured = state.MeasuredAngle();
    if (state.Typing) {
        state.MeasuredValue = MeasuredValueOf(measured, units.DisplayUnit());
        return {};
    }
    const MeasurementDisplay display = FormatMeasurement(measured, units);
    state.MeasuredValue = display.MeasuredValue;
    state.MeasurementText = display.Text;
    return display.TitleLine;
}
