#include "app/FrmMain.h"

#include "platform/DesktopBeneath.h"
#include "precision/EdgeFit.h"

std::optional<TDesktopBeneath> TfrmMain::ReadBeneath(const QRect& area)
{
    // The base around the centre shows the protractor's own pixels.
    QRect probe(0, 0, 48, 48);
    probe.moveCenter(m_state.Centre().toPoint());
    QImage own(probe.size(), QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    m_scene->Render(own, probe, probe.topLeft());
    return ReadDesktopBeneath(*this, area, probe, own);
}

std::optional<double> TfrmMain::EdgeBeneathArm(TArm arm)
{
    // The stored angle, not the shown one: the fit starts where the arm
    // really points and no snapping is applied to what it finds.
    const TArmRay ray{m_state.Centre(), double(m_state.AngleOf(arm)), double(m_state.LengthOf(arm))};
    const auto beneath = ReadBeneath(EdgeFitArea(ray));
    if (!beneath) return std::nullopt;
    const std::optional<TFittedEdge> edge = FitEdgeUnderArm({beneath->Image, beneath->Origin}, ray);
    if (!edge) return std::nullopt;
    return edge->AngleDegrees;
}
