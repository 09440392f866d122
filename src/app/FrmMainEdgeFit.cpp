#include "app/FrmMain.h"

#include "platform/DesktopBeneath.h"
#include "precision/EdgeFit.h"

std::optional<double> TfrmMain::FitArmToEdge(TArm arm)
{
    // The stored angle, not the shown one: the fit starts where the arm
    // really points and no snapping is applied to what it finds.
    const TArmRay ray{m_state.Centre(), double(m_state.AngleOf(arm)), double(m_state.LengthOf(arm))};
    std::optional<TFittedEdge> edge;
    if (const auto beneath = ReadDesktopBeneath(*this, EdgeFitArea(ray)))
        edge = FitEdgeUnderArm({beneath->Image, beneath->Origin}, ray);
    if (!edge) {
        const QPointF middle = (m_state.Centre() + m_state.SlidePoint(arm)) / 2;
        ShowTooltipNow(QStringLiteral("No straight edge beneath the arm"), middle.toPoint());
        return std::nullopt;
    }
    m_state.AngleOf(arm) = float(edge->AngleDegrees);
    m_state.SceneDirty = true;
    return double(m_state.AngleOf(arm));
}
