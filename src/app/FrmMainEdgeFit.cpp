#include "app/FrmMain.h"

#include "platform/DesktopBeneath.h"
#include "precision/DesktopRecovery.h"
#include "precision/EdgeFit.h"

#include <QElapsedTimer>

std::optional<TDesktopBeneath> TfrmMain::ReadBeneath(const QRect& area, QString* whyNot)
{
    // The base around the centre shows the protractor's own pixels.
    QRect probe(0, 0, 48, 48);
    probe.moveCenter(m_state.Centre().toPoint());
    QImage own(probe.size(), QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    m_scene->Render(own, probe, probe.topLeft());
    std::optional<TDesktopBeneath> beneath = ReadDesktopBeneath(*this, area, m_scene->LayerBounds(), probe, own, whyNot);
    if (beneath && !beneath->Complete && !UsesBoundingShape()) {
        // The compositor did not repaint in time (a busy machine): the
        // screen still shows the protractor there, blended over the desktop.
        // Where it is translucent the desktop is taken back out of the blend.
        const QRect mine = m_scene->LayerBounds() & QRect(beneath->Origin, beneath->Image.size());
        QImage shown(mine.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        m_scene->Render(shown, mine, mine.topLeft());
        RecoverDesktopBeneath(beneath->Image, beneath->Origin, shown, mine.topLeft());
    }
    return beneath;
}

std::optional<double> TfrmMain::EdgeBeneathArm(TArm arm)
{
    // The stored angle, not the shown one: the fit starts where the arm
    // really points and no snapping is applied to what it finds.
    const TArmRay ray{m_state.Centre(), double(m_state.AngleOf(arm)), double(m_state.LengthOf(arm))};
    // The fit needs the desktop itself: an incomplete reading leaves the
    // protractor's opaque pixels right over the edge.
    QString whyNot;
    const auto beneath = ReadBeneath(EdgeFitArea(ray), &whyNot);
    m_whyScreenUnread = beneath ? QString() : (whyNot.isEmpty() ? QStringLiteral("no picture of the screen") : whyNot);
    if (!beneath || !beneath->Complete) return std::nullopt;
    QElapsedTimer fitting;
    fitting.start();
    const std::optional<TFittedEdge> edge = FitEdgeUnderArm({beneath->Image, beneath->Origin}, ray);
    if (qEnvironmentVariableIsSet("GYROLAN_TRACE_READS"))
        qInfo("desktop beneath read for the fit in %.1f ms, the protractor hidden for %.1f ms; fitted in %.1f ms",
              beneath->ReadMs, beneath->HiddenMs, double(fitting.nsecsElapsed()) / 1e6);
    if (!edge) return std::nullopt;
    return edge->AngleDegrees;
}
