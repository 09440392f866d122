#pragma once

#include "automation/AutomationObject.h"

class TProtractorCommands;

namespace GyrolanBus {
inline constexpr auto PrecisionInterface = "com.kelvaro.Gyrolan.Precision";
// The reply of FitArmToEdge when no edge lies beneath the arm.
inline constexpr auto ErrorNoEdge = "com.kelvaro.Gyrolan.Error.NoEdge";
// Its reply where the screen cannot be read on this desktop at all.
inline constexpr auto ErrorNoScreen = "com.kelvaro.Gyrolan.Error.NoScreen";
} // namespace GyrolanBus

// The second interface of the application object: the arms fitted to the
// edges on the desktop beneath them.
class TGyrolanPrecision : public TAutomationObject {
    Q_OBJECT

public:
    TGyrolanPrecision(TProtractorCommands& commands, QObject* parent = nullptr);

public slots:
    // arm 0 is A, 1 is B. Turns the arm about the centre onto the straight
    // edge beneath it and returns its new stored angle in degrees; fails
    // with the NoEdge error, changing nothing, when no edge qualifies, and
    // with the NoScreen error where the screen cannot be read.
    double FitArmToEdge(int arm);

private:
    TProtractorCommands& m_commands;
};
