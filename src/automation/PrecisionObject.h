#pragma once

#include "automation/AutomationObject.h"
#include "protractor/ProtractorWindow.h"

class TProtractorCommands;

namespace GyrolanBus {
inline constexpr auto PrecisionInterface = "com.kelvaro.Gyrolan.Precision";
// The reply of FitArmToEdge when no edge lies beneath the arm.
inline constexpr auto ErrorNoEdge = "com.kelvaro.Gyrolan.Error.NoEdge";
// The reply of FitCorner when no corner lies near the centre.
inline constexpr auto ErrorNoCorner = "com.kelvaro.Gyrolan.Error.NoCorner";
// The reply of either fit when the screen cannot be read (here, or in time).
inline constexpr auto ErrorNoScreen = "com.kelvaro.Gyrolan.Error.NoScreen";
} // namespace GyrolanBus

// The second interface of the application object: the arms fitted to the
// edges on the desktop beneath them.
class TGyrolanPrecision : public TAutomationObject {
    Q_OBJECT
    Q_CLASSINFO("FitCorner outputs", "d:x d:y d:angleA d:angleB")

public:
    TGyrolanPrecision(TProtractorCommands& commands, QObject* parent = nullptr);

public slots:
    // arm 0 is A, 1 is B. Turns the arm about the centre onto the straight
    // edge beneath it and returns its new stored angle in degrees; fails
    // with the NoEdge error, changing nothing, when no edge qualifies.
    double FitArmToEdge(int arm);
    // Moves the centre onto the vertex of the corner near it and turns the
    // arms onto its edges; returns the sub-pixel vertex (x, y, desktop
    // pixels, the top-left pixel's centre at (0, 0)) and the arms' new
    // angles (angleA, angleB) in degrees. Fails with NoCorner, changing
    // nothing, when no corner qualifies. Both fits fail with NoScreen when
    // the screen cannot be read.
    QVariantList FitCorner();

private:
    void FailOnScreen(TFitFailure failure);

    TProtractorCommands& m_commands;
};
