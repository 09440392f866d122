#include "protractor/ProtractorRefresh.h"

#include "protractor/ProtractorState.h"
#include "units/Measurements.h"
#include "units/MeasurementText.h"

QString Refresh(TProtractorState& state, const TMeasurements& units)
{
    state.ClampLengths();
    state.UpdateShownAngles();
    const MeasurementDisplay display = FormatMeasurement(state.MeasuredAngle(), units);
    state.MeasuredValue = display.MeasuredValue;
    // A key that turns an arm leaves the typed entry in the text box, but
    // the title and the tray's hint are readings: they follow the arms, or
    // they would show an angle the arms no longer measure.
    if (!state.Typing) state.MeasurementText = display.Text;
    return display.TitleLine;
}
