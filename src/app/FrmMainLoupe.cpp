#include "app/FrmMain.h"

#include "platform/ScreenSource.h"
#include "protractor/LoupeReading.h"
#include "services/MessageService.h"

#include <QCoreApplication>
#include <QTimer>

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

TBitmap32Ex DrawLoupeOf(const TLoupeDesktopStore& desktop, const TLoupeView& view)
{
    const QRect need = LoupeNeed(view.Focus);
    return DrawLoupe(desktop.Picture(need), need.topLeft(), view);
}

} // namespace

void TfrmMain::ApplyLoupe()
{
    if (!Options().Loupe && Scene().LoupeShown()) {
        Scene().HideLoupe();
        State().SceneDirty = true;
    }
}

std::optional<TLoupeSubject> TfrmMain::LoupeSubject()
{
    const TDragMode mode = Mouse().DragMode;
    const std::optional<TArm> arm = SlideArmOf(mode);
    const bool dragging = State().Dragging && (mode == TDragMode::Base || arm);
    const QPoint pointer(State().LastMouseX, State().LastMouseY);
    if (!dragging) {
        m_loupePress.reset();
    } else if (!m_loupePress) {
        m_loupePress = pointer;
    }
    // A click is no drag: the loupe waits until the pointer has moved, so a
    // press (or a double click) never waits for the desktop to be read.
    if (dragging && (pointer - *m_loupePress).manhattanLength() >= kLoupeStartDistance) {
        if (!arm) return TLoupeSubject::Centre;
        return *arm == TArm::A ? TLoupeSubject::ArmA : TLoupeSubject::ArmB;
    }
    // A held control shows it once it repeats, a held key once the keyboard
    // repeats it: a single step needs no loupe.
    if (Motion().Repeating()) return SubjectOfMotion(Motion().MotionKind);
    return m_keyRepeatSubject;
}

void TfrmMain::NoteKeyRepeat(const TPartsPlace& before, bool autoRepeat)
{
    if (!autoRepeat) return;
    if (const auto moved = MovedPart(before, TPartsPlace::Of(State()))) m_keyRepeatSubject = moved;
}

bool TfrmMain::ReadForLoupe(const QPointF& focus)
{
    // A whole screenshot for every step of a drag would stall it: the loupe
    // stays off where that is the only way to read the screen, and says why
    // once the motion is over.
    if (!CurrentScreenSource(Presenter()).ReadsQuickly(Presenter())) {
        m_loupeOffUntold = !m_loupeOffTold;
        return false;
    }
    const QRect desktop(QPoint(0, 0), PixelSize());
    if (!m_loupeDesktop) m_loupeDesktop.emplace();
    const QRect need = LoupeNeed(focus);
    const QRect window = Scene().LayerBounds();
    const TLoupeReading plan = PlanLoupeReading(m_loupeDesktop->Known(), need, window, desktop);
    const bool trace = qEnvironmentVariableIsSet("GYROLAN_TRACE_READS");
    if (!plan.Beneath.isEmpty()) {
        const std::optional<TDesktopBeneath> read = ReadBeneath(plan.Beneath);
        if (!read) return false;
        m_loupeDesktop->Keep(read->Image, read->Origin);
        if (trace)
            qInfo("desktop beneath read for the loupe in %.1f ms, the protractor hidden for %.1f ms%s", read->ReadMs,
                  read->HiddenMs, read->Complete ? "" : " (no repaint in time)");
    }
    for (const QRect& rect : plan.Around) {
        // None of it lies under the window: read as the screen shows it.
        const std::optional<TDesktopBeneath> read = ReadBeneath(rect);
        if (!read) continue;
        m_loupeDesktop->Keep(read->Image, read->Origin);
        if (trace) qInfo("desktop ahead of the protractor read for the loupe in %.1f ms", read->ReadMs);
    }
    // What the protractor left behind is read again should it come back.
    const int keep = 2 * kLoupeReadMargin;
    m_loupeDesktop->KeepOnlyNear((window | need).adjusted(-keep, -keep, keep, keep));
    return (QRegion(need & desktop) - m_loupeDesktop->Known()).isEmpty();
}

void TfrmMain::UpdateLoupe()
{
    const QPoint pointer(State().LastMouseX, State().LastMouseY);
    const std::optional<TLoupeSubject> subject = LoupeSubject();
    if (subject && Options().Loupe) {
        const std::optional<TArm> arm = ArmOf(*subject);
        TLoupeView view;
        view.Centre = State().Centre();
        if (!arm) {
            view.Focus = view.Centre;
            view.RayShown = false;
        } else {
            view.Focus = State().SlidePoint(*arm);
            view.RayAngleDegrees = double(State().AngleOf(*arm));
        }
        if (!ReadForLoupe(view.Focus)) return;
        m_loupeHold.invalidate();
        m_loupeView = view;
        // The loupe stays where it was put while the pointer stays near and
        // off it: a loupe standing still costs one rectangle per step, not two.
        const QRect was(m_loupeAt, QSize(kLoupeDiameter, kLoupeDiameter));
        const QRect around = was.adjusted(-kLoupeFollowDistance, -kLoupeFollowDistance, kLoupeFollowDistance,
                                          kLoupeFollowDistance);
        const bool keep = Scene().LoupeShown() && m_loupeFadeClock.isValid() == false && around.contains(pointer)
            && !was.adjusted(-8, -8, 8, 8).contains(pointer) && !was.contains(view.Focus.toPoint());
        if (!keep) m_loupeAt = LoupePlace(pointer, view.Focus, QRect(QPoint(0, 0), PixelSize()));
        Scene().ShowLoupe(DrawLoupeOf(*m_loupeDesktop, view), m_loupeAt);
        m_loupeFadeClock.invalidate();
        State().SceneDirty = true;
        return;
    }
    // Never in the middle of a drag: a box would take the pointer from it.
    if (m_loupeOffUntold && !State().Dragging) {
        m_loupeOffUntold = false;
        m_loupeOffTold = true;
        QTimer::singleShot(0, this, [this] {
            m_messages.ShowMessage(QCoreApplication::translate(
                                       "TfrmMain", "在此桌面上只能通过桌面门户截取整个屏幕来读取屏幕，"
                                                   "这对放大圈来说太慢：拖动时不显示放大圈。边缘对齐仍然可用。"),
                                   IMessageService::Severity::Information);
        });
    }
    if (!Scene().LoupeShown()) return;
    if (m_loupeHold.isValid()) {
        if (m_loupeHold.elapsed() < kCornerShownMs) return;
        m_loupeHold.invalidate();
    }
    if (!m_loupeFadeClock.isValid()) {
        m_loupeFadeClock.start();
        // Each tick wakes the event loop, whose idle turn draws the next step.
        m_loupeFade.start(kLoupeFadeStepMs);
    }
    const qint64 elapsed = m_loupeFadeClock.elapsed();
    if (elapsed >= kLoupeFadeMs || !m_loupeDesktop) {
        Scene().HideLoupe();
        m_loupeFade.stop();
        m_loupeFadeClock.invalidate();
        m_loupeDesktop.reset();
    } else {
        TLoupeView view = m_loupeView;
        view.Opacity = int(255 * (kLoupeFadeMs - elapsed) / kLoupeFadeMs);
        Scene().ShowLoupe(DrawLoupeOf(*m_loupeDesktop, view), m_loupeAt);
    }
    State().SceneDirty = true;
}

void TfrmMain::ShowFittedCorner(const TCornerBeneath& corner)
{
    if (!Options().Loupe || !m_loupeDesktop) return;
    TLoupeView view;
    view.Focus = corner.Vertex;
    view.Centre = corner.Vertex;
    view.RayAngleDegrees = corner.AngleA;
    view.SecondRayAngleDegrees = corner.AngleB;
    if (!(QRegion(LoupeNeed(view.Focus) & QRect(QPoint(0, 0), PixelSize())) - m_loupeDesktop->Known()).isEmpty())
        return;
    m_loupeView = view;
    // Beside the vertex, below and to the right where the screen allows.
    m_loupeAt = LoupePlace(view.Focus.toPoint(), view.Focus, QRect(QPoint(0, 0), PixelSize()));
    Scene().ShowLoupe(DrawLoupeOf(*m_loupeDesktop, view), m_loupeAt);
    m_loupeFadeClock.invalidate();
    m_loupeHold.start();
    // Its ticks wake the event loop, whose idle turn ends the showing.
    m_loupeFade.start(kLoupeFadeStepMs);
    State().SceneDirty = true;
}
