#pragma once

#include <QString>

class TMeasurements;
class TProtractorState;

// The step between the input and the drawing: lengths clamped, the dragged
// arm snapped into the shown angles, the angle measured in the chosen unit
// and the text box's text built. While the user types, the value and the
// title still follow the arms but the typed text stays. Returns the window
// title ("Gyrolan " + text + " " + unit name).
QString Refresh(TProtractorState& state, const TMeasurements& units);
