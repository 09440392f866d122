#include "protractor/LoupeController.h"

#include "protractor/LoupeReading.h"
#include "protractor/ProtractorController.h"
#include "services/RepeatTimer.h"
#include "services/TickCounter.h"

#include <QCoreApplication>
#include <QRegion>

#include <cmath>

namespace {

// How long the loupe takes to fade once the motion ends.
constexpr int kLoupeFadeMs = 500;
constexpr int kLoupeFadeStepMs = 30;
// How far the pointer may wander from the loupe before it follows.
constexpr int kLoupeFollowDistance = 60;
// Pixels the pointer moves in a drag before the loupe appears.
constexpr int kLoupeStartDistance = 3;
// How long the loupe shows a fitted corner before it fades.
constexpr int kCornerShownMs = 1500;

// The desktop pixels the loupe shows around focus, and one more.
QRect LoupeNeed(const QPointF& focus)
{
    const int reach = kLoupeDiameter / (2 * kLoupeZoom) + 2;
    const QPoint at(int(std::floor(focus.x())), int(std::floor(focus.y())));
    return QRect(at - QPoint(reach, reach), QSize(2 * reach + 2, 2 * reach + 2));
}

} // namespace

TLoupeController::TLoupeController(TProtractorController& protractor, ILoupeHost& host, ITickCounter& ticks,
                                   IRepeatTimer& fade)
    : m_protractor(protractor)
    , m_host(host)
    , m_ticks(ticks)
    , m_fade(fade)
{ }

QRect TLoupeController::Desktop() const
{
    return QRect(QPoint(0, 0), m_protractor.Scene().DesktopSize());
}

qint32 TLoupeController::Since(quint32 tick) const
{
    return qint32(m_ticks.Now() - tick);
}

void TLoupeController::ApplyOption()
{
    TScene& scene = m_protractor.Scene();
    if (!m_protractor.Options().Loupe && scene.LoupeShown()) {
        scene.HideLoupe();
        m_protractor.State().SceneDirty = true;
    }
}

void TLoupeController::KeyDown(const TPartsPlace& before, bool autoRepeat)
{
    if (!autoRepeat) return;
    if (const auto moved = MovedPart(before, TPartsPlace::Of(m_protractor.State()))) m_keyRepeatSubject = moved;
}

void TLoupeController::KeyUp(bool autoRepeat)
{
    if (!autoRepeat) m_keyRepeatSubject.reset();
}

void TLoupeController::Keep(const TDesktopRead& read)
{
    if (!m_desktop) m_desktop.emplace();
    m_desktop->Keep(read.Image, read.Origin);
}

std::optional<TLoupeSubject> TLoupeController::Subject()
{
    const TProtractorState& state = m_protractor.State();
    const TDragMode mode = m_protractor.Mouse().DragMode;
    const std::optional<TArm> arm = SlideArmOf(mode);
    const bool dragging = state.Dragging && (mode == TDragMode::Base || arm);
    const QPoint pointer(state.LastMouseX, state.LastMouseY);
    if (!dragging) {
        m_press.reset();
    } else if (!m_press) {
        m_press = pointer;
    }
    // A click is no drag: the loupe waits until the pointer has moved, so a
    // press (or a double click) never waits for the desktop to be read.
    if (dragging && (pointer - *m_press).manhattanLength() >= kLoupeStartDistance) {
        if (!arm) return TLoupeSubject::Centre;
        return *arm == TArm::A ? TLoupeSubject::ArmA : TLoupeSubject::ArmB;
    }
    // A held control shows it once it repeats, a held key once the keyboard
    // repeats it: a single step needs no loupe.
    const TMotionCommands& motion = m_protractor.Motion();
    if (motion.Repeating()) return SubjectOfMotion(motion.MotionKind);
    return m_keyRepeatSubject;
}

bool TLoupeController::ReadFor(const QPointF& focus)
{
    // A whole screenshot for every step of a drag would stall it: the loupe
    // stays off where that is the only way to read the screen, and says why
    // once the motion is over.
    if (!m_host.ScreenReadsQuickly()) {
        m_offUntold = !m_offTold;
        return false;
    }
    if (!m_desktop) m_desktop.emplace();
    const QRect need = LoupeNeed(focus);
    const QRect window = m_protractor.Scene().LayerBounds();
    const TLoupeReading plan = PlanLoupeReading(m_desktop->Known(), need, window, Desktop());
    if (!plan.Beneath.isEmpty()) {
        const std::optional<TDesktopRead> read = m_host.ReadUnder(plan.Beneath);
        if (!read) return false;
        m_desktop->Keep(read->Image, read->Origin);
    }
    for (const QRect& rect : plan.Around) {
        if (const std::optional<TDesktopRead> read = m_host.ReadAhead(rect)) m_desktop->Keep(read->Image, read->Origin);
    }
    // What the protractor left behind is read again should it come back.
    const int keep = 2 * kLoupeReadMargin;
    m_desktop->KeepOnlyNear((window | need).adjusted(-keep, -keep, keep, keep));
    return (QRegion(need & Desktop()) - m_desktop->Known()).isEmpty();
}

void TLoupeController::Show(const TLoupeView& view)
{
    const QRect need = LoupeNeed(view.Focus);
    m_protractor.Scene().ShowLoupe(DrawLoupe(m_desktop->Picture(need), need.topLeft(), view), m_at);
    m_protractor.State().SceneDirty = true;
}

void TLoupeController::Update()
{
    const std::optional<TLoupeSubject> subject = Subject();
    if (subject && m_protractor.Options().Loupe) {
        ShowMoving(*subject);
        return;
    }
    // Never in the middle of a drag: a box would take the pointer from it.
    if (m_offUntold && !m_protractor.State().Dragging) TellWhyOff();
    Fade();
}

void TLoupeController::ShowMoving(TLoupeSubject subject)
{
    TProtractorState& state = m_protractor.State();
    const QPoint pointer(state.LastMouseX, state.LastMouseY);
    const std::optional<TArm> arm = ArmOf(subject);
    TLoupeView view;
    view.Centre = state.Centre();
    if (!arm) {
        view.Focus = view.Centre;
        view.RayShown = false;
    } else {
        view.Focus = state.SlidePoint(*arm);
        view.RayAngleDegrees = double(state.AngleOf(*arm));
    }
    if (!ReadFor(view.Focus)) return;
    m_holdStart.reset();
    m_view = view;
    // The loupe stays where it was put while the pointer stays near and
    // off it: a loupe standing still costs one rectangle per step, not two.
    const QRect was(m_at, QSize(kLoupeDiameter, kLoupeDiameter));
    const QRect around = was.adjusted(-kLoupeFollowDistance, -kLoupeFollowDistance, kLoupeFollowDistance,
                                      kLoupeFollowDistance);
    const bool keep = m_protractor.Scene().LoupeShown() && !m_fadeStart && around.contains(pointer)
        && !was.adjusted(-8, -8, 8, 8).contains(pointer) && !was.contains(view.Focus.toPoint());
    if (!keep) m_at = LoupePlace(pointer, view.Focus, Desktop());
    Show(view);
    m_fadeStart.reset();
}

void TLoupeController::TellWhyOff()
{
    m_offUntold = false;
    m_offTold = true;
    m_host.TellLater(QCoreApplication::translate("TLoupeController",
                                                 "在此桌面上只能通过桌面门户截取整个屏幕来读取屏幕，"
                                                 "这对放大圈来说太慢：拖动时不显示放大圈。边缘对齐仍然可用。"));
}

void TLoupeController::Fade()
{
    if (!m_protractor.Scene().LoupeShown()) {
        // Turned off or built anew while it faded: what it read would be
        // stale by the next motion, and the ticks would go on for nothing.
        if (m_fadeStart || m_holdStart) EndShowing();
        return;
    }
    if (m_holdStart) {
        if (Since(*m_holdStart) < kCornerShownMs) return;
        m_holdStart.reset();
    }
    if (!m_fadeStart) {
        m_fadeStart = m_ticks.Now();
        m_fade.Start(kLoupeFadeStepMs, 0);
    }
    const qint32 elapsed = Since(*m_fadeStart);
    if (elapsed >= kLoupeFadeMs || !m_desktop) {
        m_protractor.Scene().HideLoupe();
        m_protractor.State().SceneDirty = true;
        EndShowing();
        return;
    }
    TLoupeView view = m_view;
    view.Opacity = int(255 * (kLoupeFadeMs - elapsed) / kLoupeFadeMs);
    Show(view);
}

void TLoupeController::EndShowing()
{
    m_fade.Stop();
    m_fadeStart.reset();
    m_holdStart.reset();
    m_desktop.reset();
}

void TLoupeController::ShowFittedCorner(const TCornerBeneath& corner)
{
    if (!m_protractor.Options().Loupe || !m_desktop) return;
    TLoupeView view;
    view.Focus = corner.Vertex;
    view.Centre = corner.Vertex;
    view.RayAngleDegrees = corner.AngleA;
    view.SecondRayAngleDegrees = corner.AngleB;
    if (!(QRegion(LoupeNeed(view.Focus) & Desktop()) - m_desktop->Known()).isEmpty()) return;
    m_view = view;
    // Beside the vertex, below and to the right where the screen allows.
    m_at = LoupePlace(view.Focus.toPoint(), view.Focus, Desktop());
    Show(view);
    m_fadeStart.reset();
    m_holdStart = m_ticks.Now();
    // Its ticks wake the event loop, whose rest ends the showing.
    m_fade.Start(kLoupeFadeStepMs, 0);
}
