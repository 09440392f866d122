/*
 * Checks the arm number, asks the commands to fit that arm, and turns a missing angle into one of
 * two bus errors. The window's reason text tells an unreadable screen apart from a missing edge.
 */
#include "automation/PrecisionObject.h"

#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorWindow.h"

#include "automation/AutomationObjects.h"

TGyrolanPrecision::TGyrolanPrecision(TProtractorCommands& commands, QObject* parent)
    : TAutomationObject(parent)
    , m_commands(commands)
{ }

double TGyrolanPrecision::FitArmToEdge(int arm)
{
    if (arm != 0 && arm != 1) {
        m_lastError = QStringLiteral("FitArmToEdge: arm %1 is neither 0 (A) nor 1 (B)").arg(arm);
        return 0;
    }
    const std::optional<double> angle = m_commands.FitArmToEdge(arm == 0 ? TArm::A : TArm::B);
    // A non-empty reason from the window means the screen could not be read, and that error takes
    // precedence over the no-edge one.
    if (!angle && !m_commands.Window().WhyScreenUnread().isEmpty()) {
        m_lastError = QStringLiteral("The screen cannot be read here: %1").arg(m_commands.Window().WhyScreenUnread());
        m_lastErrorName = QString::fromLatin1(GyrolanBus::ErrorNoScreen);
        return 0;
    }
    if (!angle) {
        m_lastError = QStringLiteral("No straight edge beneath arm %1")
                          .arg(arm == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        m_lastErrorName = QString::fromLatin1(GyrolanBus::ErrorNoEdge);
        return 0;
    }
    return *angle;
}
