#include "automation/PrecisionObject.h"

#include "protractor/ProtractorCommands.h"

#include "automation/AutomationObjects.h"

#include <QCoreApplication>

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
    TFitFailure why = TFitFailure::NothingFound;
    const std::optional<double> angle = m_commands.FitArmToEdge(arm == 0 ? TArm::A : TArm::B, &why);
    if (!angle) {
        if (why != TFitFailure::NothingFound) {
            FailOnScreen(why);
            return 0;
        }
        m_lastError = QCoreApplication::translate("TGyrolanPrecision", "臂 %1 下没有直边")
                          .arg(arm == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        m_lastErrorName = QString::fromLatin1(GyrolanBus::ErrorNoEdge);
        return 0;
    }
    return *angle;
}

QVariantList TGyrolanPrecision::FitCorner()
{
    TFitFailure why = TFitFailure::NothingFound;
    const std::optional<TCornerBeneath> corner = m_commands.FitCorner(&why);
    if (!corner) {
        if (why != TFitFailure::NothingFound) {
            FailOnScreen(why);
        } else {
            m_lastError = TProtractorCommands::FitFailureHint(why, true);
            m_lastErrorName = QString::fromLatin1(GyrolanBus::ErrorNoCorner);
        }
        return {};
    }
    return {corner->Vertex.x(), corner->Vertex.y(), corner->AngleA, corner->AngleB};
}

void TGyrolanPrecision::FailOnScreen(TFitFailure failure)
{
    m_lastError = TProtractorCommands::FitFailureHint(failure, false);
    m_lastErrorName = QString::fromLatin1(GyrolanBus::ErrorNoScreen);
}
