#include "app/FrmMain.h"

#include "platform/DesktopBeneath.h"
#include "platform/ScreenSource.h"
#include "precision/CornerFit.h"
#include "precision/DesktopRecovery.h"
#include "precision/EdgeFit.h"

#include <QElapsedTimer>

std::optional<TDesktopBeneath> TfrmMain::ReadBeneath(const QRect& area, int waitMs)
{
    // The base around the centre shows the protractor's own pixels.
    QRect probe(0, 0, 48, 48);
    probe.moveCenter(State().Centre().toPoint());
    QImage own(probe.size(), QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    Scene().Render(own, probe, probe.topLeft());
    std::optional<TDesktopBeneath> beneath = ReadDesktopBeneath(*this, area, Scene().LayerBounds(), probe, own, waitMs);
    if (beneath && !beneath->Complete && !UsesBoundingShape()) {
        // The compositor did not repaint in time (a busy machine): the
        // screen still shows the protractor there, blended over the desktop.
        // Where it is translucent the desktop is taken back out of the blend.
        const QRect mine = Scene().LayerBounds() & QRect(beneath->Origin, beneath->Image.size());
        QImage shown(mine.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        Scene().Render(shown, mine, mine.topLeft());
        RecoverDesktopBeneath(beneath->Image, beneath->Origin, shown, mine.topLeft());
    }
    return beneath;
}

namespace {

// A fit waits this long for the compositor to show the desktop beneath: a
// person waits that long for a key's answer, a busy compositor needs it.
constexpr int kFitWaitMs = 1000;

// Why a reading of the desktop gives nothing to fit on.
std::optional<TFitFailure> Unreadable(const std::optional<TDesktopBeneath>& beneath, const IScreenSource& source)
{
    if (!beneath) {
        if (source.AwaitingPermission()) return TFitFailure::AwaitingPermission;
        return source.LastReadTooSlow() ? TFitFailure::ScreenTooSlow : TFitFailure::NoScreen;
    }
    // An incomplete reading leaves the protractor's opaque pixels right
    // over the edges.
    if (!beneath->Complete) return TFitFailure::ScreenTooSlow;
    return std::nullopt;
}

} // namespace

TBeneathFit<double> TfrmMain::EdgeBeneathArm(TArm arm)
{
    // The stored angle, not the shown one: the fit starts where the arm
    // really points and no snapping is applied to what it finds.
    const TArmRay ray{State().Centre(), double(State().AngleOf(arm)), double(State().LengthOf(arm))};
    const auto beneath = ReadBeneath(EdgeFitArea(ray), kFitWaitMs);
    if (const auto failure = Unreadable(beneath, CurrentScreenSource(Presenter()))) return {std::nullopt, *failure};
    QElapsedTimer fitting;
    fitting.start();
    const std::optional<TFittedEdge> edge = FitEdgeUnderArm({beneath->Image, beneath->Origin}, ray);
    if (qEnvironmentVariableIsSet("GYROLAN_TRACE_READS"))
        qInfo("desktop beneath read for the fit in %.1f ms, the protractor hidden for %.1f ms; fitted in %.1f ms",
              beneath->ReadMs, beneath->HiddenMs, double(fitting.nsecsElapsed()) / 1e6);
    if (!edge) return {};
    return {edge->AngleDegrees, TFitFailure::NothingFound};
}

TBeneathFit<TCornerBeneath> TfrmMain::CornerBeneathCentre()
{
    const QPointF centre = State().Centre();
    const auto beneath = ReadBeneath(CornerFitArea(centre), kFitWaitMs);
    if (const auto failure = Unreadable(beneath, CurrentScreenSource(Presenter()))) return {std::nullopt, *failure};
    QElapsedTimer fitting;
    fitting.start();
    const std::optional<TFittedCorner> corner = FitCorner({beneath->Image, beneath->Origin}, centre,
                                                          double(State().AngleA), double(State().AngleB));
    if (qEnvironmentVariableIsSet("GYROLAN_TRACE_READS"))
        qInfo("desktop beneath read for the corner fit in %.1f ms, the protractor hidden for %.1f ms; corner "
              "fitted in %.1f ms",
              beneath->ReadMs, beneath->HiddenMs, double(fitting.nsecsElapsed()) / 1e6);
    if (!corner) return {};
    // The loupe shows the corner from this reading: the protractor moves
    // before the screen could be read again.
    m_loupe->Keep({beneath->Image, beneath->Origin});
    return {TCornerBeneath{corner->Vertex, corner->AngleA, corner->AngleB}, TFitFailure::NothingFound};
}
