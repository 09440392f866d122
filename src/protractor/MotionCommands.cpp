#include "protractor/MotionCommands.h"

#include "services/CursorPosition.h"
#include "services/RepeatTimer.h"
#include "services/TickCounter.h"
#include "protractor/ProtractorGeometry.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The nearest whole number, halves to the even neighbour, kept inside the
// integers: positions far off the desktop (a damaged options file) must not
// overflow into undefined values.
int NearestInt(Real v)
{
    if (std::isnan(v)) return 0;
    constexpr Real lo = std::numeric_limits<int>::min();
    constexpr Real hi = std::numeric_limits<int>::max();
    if (v <= lo) return std::numeric_limits<int>::min();
    if (v >= hi) return std::numeric_limits<int>::max();
    return int(RoundHalfEven(double(v)));
}

int AddSaturated(int a, qint64 b)
{
    const qint64 sum = qint64(a) + b;
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return int(sum);
}

// The direction of an arm in radians. Reduced first, like the drawing does,
// so an arm whose angle is far off or not a number slides where it is drawn
// and never yields a position that is not a number.
Real ArmDirection(float angle)
{
    return Real(NormalizeAngle(angle)) * kRadPerDeg;
}

// Any angle brought into (-90, 270].
float ReduceToTurnRange(float a)
{
    float r = NormalizeAngle(a);
    if (r > 270.0f) r -= 360.0f;
    return r;
}

// angle + delta kept in (-90, 270]. For the angles the turns themselves
// produce one correction suffices; an angle left far off by a drag or read
// so from a file is reduced completely, or it would stay out of range.
float TurnWithin(float angle, float delta)
{
    if (!(angle > -450.0f && angle <= 630.0f)) angle = ReduceToTurnRange(angle);
    float r = angle + delta;
    if (!(r > -90.0f)) r += 360.0f;
    if (r > 270.0f) r -= 360.0f;
    if (!(r > -90.0f && r <= 270.0f)) r = ReduceToTurnRange(r);
    return r;
}

int TurnKind(TArm arm)
{
    return arm == TArm::A ? TMotionCommands::kTurnA : TMotionCommands::kTurnB;
}

} // namespace

TMotionCommands::TMotionCommands(TProtractorState& state, ICursorPosition& cursor, ITickCounter& ticks,
                                 IRepeatTimer& timer)
    : m_state(state)
    , m_cursor(cursor)
    , m_ticks(ticks)
    , m_timer(timer)
{ }

void TMotionCommands::StartRepeat(int kind, int thresholdMs, bool moveCursor)
{
    MotionKind = kind;
    MotionMovesCursor = moveCursor;
    m_repeated = false;
    // The first step has just been taken: counting from it keeps the first
    // repeat at the end of the pause even when the previous step lies so far
    // back that the 32-bit difference has turned negative.
    LastMotionTick = m_ticks.Now();
    m_timer.Start(kFirstPauseMs, thresholdMs);
}

void TMotionCommands::StopMotion()
{
    m_timer.Stop();
    m_repeated = false;
}

bool TMotionCommands::Repeating() const
{
    return m_repeated && m_timer.IsActive();
}

bool TMotionCommands::AttachedToBase(TSkinControl control) const
{
    return !m_skin || m_skin->Control(control).Attachment() == TAttachment::Base;
}

// The cursor follows only a control that moves with the arm's end, and not
// inwards once the arm has no length left.
bool TMotionCommands::CursorMayFollow(TArm arm, int delta) const
{
    const float length = m_state.LengthOf(arm);
    const TSkinControl out = arm == TArm::A ? TSkinControl::OutARect : TSkinControl::OutBRect;
    const TSkinControl in = arm == TArm::A ? TSkinControl::InARect : TSkinControl::InBRect;
    if (delta > 0) return !AttachedToBase(out);
    if (delta < 0) return length > 0.0f && !AttachedToBase(in);
    return false;
}

void TMotionCommands::CarryCursorAlong(TArm arm, int delta)
{
    CursorPos = m_cursor.Pos();
    const Real t = ArmDirection(m_state.AngleOf(arm));
    m_cursor.SetPos(QPoint(NearestInt(Real(delta) * std::cos(t) + CursorPos.x()),
                           NearestInt(Real(delta) * std::sin(t) + CursorPos.y())));
}

// Slides and extensions place the cursor from where it was when the command
// started, so rounding never accumulates over the steps.
void TMotionCommands::PlaceCursorAlong(TArm arm)
{
    const Real t = ArmDirection(m_state.AngleOf(arm));
    m_cursor.SetPos(QPoint(NearestInt(std::cos(t) * Real(MotionTravel) + CursorPos.x()),
                           NearestInt(std::sin(t) * Real(MotionTravel) + CursorPos.y())));
}

void TMotionCommands::CarryCursorAround()
{
    CursorPos = m_cursor.Pos();
    const QPointF c = m_state.Centre();
    const float radians = m_state.AngleOfPoint(float(CursorPos.x()), float(CursorPos.y()));
    CursorAngle = float(Real(radians) * kDegPerRad + Real(MotionStep));
    CursorRadius = float(std::hypot(Real(CursorPos.x()) - Real(c.x()), Real(CursorPos.y()) - Real(c.y())));
    PlaceCursorOnCircle();
}

void TMotionCommands::PlaceCursorOnCircle()
{
    // The centre as it is now: the protractor may have moved since the start.
    const QPointF c = m_state.Centre();
    const Real t = Real(CursorAngle) * kRadPerDeg;
    m_cursor.SetPos(QPoint(NearestInt(std::cos(t) * Real(CursorRadius) + Real(c.x())),
                           NearestInt(std::sin(t) * Real(CursorRadius) + Real(c.y()))));
}

void TMotionCommands::MoveBaseBy(int delta, bool horizontal, bool moveCursor, bool animate)
{
    if (moveCursor) {
        const QPoint p = m_cursor.Pos();
        m_cursor.SetPos(horizontal ? QPoint(AddSaturated(p.x(), delta), p.y())
                                   : QPoint(p.x(), AddSaturated(p.y(), delta)));
    }
    MoveStep = delta;
    MoveHorizontal = horizontal;
    if (horizontal)
        m_state.BaseX = AddSaturated(m_state.BaseX, delta);
    else
        m_state.BaseY = AddSaturated(m_state.BaseY, delta);
    if (animate) StartRepeat(kMoveBase, kStepThresholdMs, moveCursor);
    m_state.SceneDirty = true;
}

void TMotionCommands::SlideAlongArm(TArm arm, int delta, bool animate, bool moveCursor)
{
    if (moveCursor) CarryCursorAlong(arm, delta);
    MoveStep = delta;
    MotionTravel = delta;
    SlideOriginX = m_state.BaseX;
    SlideOriginY = m_state.BaseY;
    const Real t = ArmDirection(m_state.AngleOf(arm));
    m_state.BaseX = NearestInt(Real(delta) * std::cos(t) + SlideOriginX);
    m_state.BaseY = NearestInt(Real(delta) * std::sin(t) + SlideOriginY);
    if (animate) StartRepeat(arm == TArm::A ? kSlideA : kSlideB, kStepThresholdMs, moveCursor);
    m_state.SceneDirty = true;
}

void TMotionCommands::StepArmLength(TArm arm, int delta, bool animate, bool moveCursor)
{
    if (moveCursor) {
        // Judged with the length before the step.
        if (CursorMayFollow(arm, delta))
            CarryCursorAlong(arm, delta);
        else
            // Kept for the repeats, which may find the cursor free to follow later.
            CursorPos = m_cursor.Pos();
    }
    m_state.ExtendArm(arm, float(delta));
    MotionStep = delta;
    MotionTravel = delta;
    if (animate) StartRepeat(arm == TArm::A ? kExtendA : kExtendB, kStepThresholdMs, moveCursor);
}

void TMotionCommands::RotateArmBy(TArm arm, int delta, bool animate, bool moveCursor)
{
    float& angle = m_state.AngleOf(arm);
    angle = TurnWithin(angle, float(delta));
    MotionStep = delta;
    m_state.SceneDirty = true;
    if (moveCursor) CarryCursorAround();
    if (animate) StartRepeat(TurnKind(arm), kStepThresholdMs, moveCursor);
}

void TMotionCommands::SnapArmTo45(TArm arm, bool upwards, bool animate, bool moveCursor)
{
    float& angle = m_state.AngleOf(arm);
    const float stored = angle;
    float a = stored;
    if (a < 0.0f) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    // One correction leaves a far-off or non-finite angle out of range, where
    // no multiple below would match and the target would be undefined.
    if (!(a >= 0.0f && a < 360.0f)) a = NormalizeAngle(stored);

    int target = 0;
    if (upwards) {
        for (int i = 0; i <= 7; ++i) {
            if (float(45 * i) <= a && a < float(45 * (i + 1))) {
                target = 45 * (i + 1);
                break;
            }
        }
    } else {
        for (int i = -1; i <= 7; ++i) {
            if (float(45 * i) < a && a <= float(45 * (i + 1))) {
                target = 45 * i;
                break;
            }
        }
    }
    if (target < 0) target += 360;
    if (target >= 360) target -= 360;

    // The cursor turns by what the arm turns; from a far-off angle that is
    // the turn from its reduced value, which points the same way.
    const bool usable = std::isfinite(stored) && std::fabs(stored) <= 1e6f;
    MotionStep = NearestInt(Real(target) - Real(usable ? stored : a));
    if (moveCursor) CarryCursorAround();
    if (animate) {
        MotionStep = upwards ? 45 : -45;
        StartRepeat(TurnKind(arm), kSnapThresholdMs, moveCursor);
    }
    angle = float(target);
    m_state.SceneDirty = true;
}

void TMotionCommands::timMoverTimer()
{
    m_timer.SetInterval(kRepeatIntervalMs);
    const quint32 now = m_ticks.Now();
    // Signed, so the difference stays right when the counter wraps.
    const qint32 sinceLast = static_cast<qint32>(now - LastMotionTick);
    if (sinceLast <= m_timer.Threshold()) return;
    LastMotionTick = now;
    m_repeated = true;

    switch (MotionKind) {
    case kMoveBase: {
        if (MoveHorizontal)
            m_state.BaseX = AddSaturated(m_state.BaseX, MoveStep);
        else
            m_state.BaseY = AddSaturated(m_state.BaseY, MoveStep);
        if (MotionMovesCursor) {
            const QPoint p = m_cursor.Pos();
            m_cursor.SetPos(MoveHorizontal ? QPoint(AddSaturated(p.x(), MoveStep), p.y())
                                           : QPoint(p.x(), AddSaturated(p.y(), MoveStep)));
        }
        m_state.SceneDirty = true;
        break;
    }
    case kSlideA:
    case kSlideB: {
        const TArm arm = MotionKind == kSlideA ? TArm::A : TArm::B;
        MotionTravel = AddSaturated(MotionTravel, MoveStep);
        // From the origin each time: per-step rounding would add up.
        const Real t = ArmDirection(m_state.AngleOf(arm));
        m_state.BaseX = NearestInt(std::cos(t) * Real(MotionTravel) + SlideOriginX);
        m_state.BaseY = NearestInt(std::sin(t) * Real(MotionTravel) + SlideOriginY);
        if (MotionMovesCursor) PlaceCursorAlong(arm);
        m_state.SceneDirty = true;
        break;
    }
    case kExtendA:
    case kExtendB: {
        const TArm arm = MotionKind == kExtendA ? TArm::A : TArm::B;
        m_state.ExtendArm(arm, float(MotionStep));
        MotionTravel = AddSaturated(MotionTravel, MotionStep);
        // Judged with the new length: inwards the cursor stops at length 0.
        if (MotionMovesCursor && CursorMayFollow(arm, MotionStep)) PlaceCursorAlong(arm);
        break;
    }
    case kTurnA:
    case kTurnB: {
        float& angle = m_state.AngleOf(MotionKind == kTurnA ? TArm::A : TArm::B);
        angle = TurnWithin(angle, float(MotionStep));
        m_state.SceneDirty = true;
        CursorAngle = TurnWithin(CursorAngle, float(MotionStep));
        if (MotionMovesCursor) PlaceCursorOnCircle();
        break;
    }
    default: break;
    }
}

bool TMotionCommands::StartControlMotion(TSkinControl control, int step)
{
    constexpr bool animate = true;
    constexpr bool moveCursor = true;
    switch (control) {
    case TSkinControl::FlipARect: SnapArmTo45(TArm::A, true, animate, moveCursor); break;
    case TSkinControl::FlipMinusARect: SnapArmTo45(TArm::A, false, animate, moveCursor); break;
    case TSkinControl::AngleARect: RotateArmBy(TArm::A, step, animate, moveCursor); break;
    case TSkinControl::AngleMinusARect: RotateArmBy(TArm::A, -step, animate, moveCursor); break;
    case TSkinControl::LeftARect: SlideAlongArm(TArm::A, -step, animate, moveCursor); break;
    case TSkinControl::RightARect: SlideAlongArm(TArm::A, step, animate, moveCursor); break;
    case TSkinControl::InARect: StepArmLength(TArm::A, -step, animate, moveCursor); break;
    case TSkinControl::OutARect: StepArmLength(TArm::A, step, animate, moveCursor); break;
    case TSkinControl::FlipBRect: SnapArmTo45(TArm::B, true, animate, moveCursor); break;
    case TSkinControl::FlipMinusBRect: SnapArmTo45(TArm::B, false, animate, moveCursor); break;
    case TSkinControl::AngleBRect: RotateArmBy(TArm::B, step, animate, moveCursor); break;
    case TSkinControl::AngleMinusBRect: RotateArmBy(TArm::B, -step, animate, moveCursor); break;
    case TSkinControl::LeftBRect: SlideAlongArm(TArm::B, -step, animate, moveCursor); break;
    case TSkinControl::RightBRect: SlideAlongArm(TArm::B, step, animate, moveCursor); break;
    case TSkinControl::InBRect: StepArmLength(TArm::B, -step, animate, moveCursor); break;
    case TSkinControl::OutBRect: StepArmLength(TArm::B, step, animate, moveCursor); break;
    case TSkinControl::MoveLeftRect: MoveBaseBy(-step, true, moveCursor, animate); break;
    case TSkinControl::MoveUpRect: MoveBaseBy(-step, false, moveCursor, animate); break;
    case TSkinControl::MoveRightRect: MoveBaseBy(step, true, moveCursor, animate); break;
    case TSkinControl::MoveDownRect: MoveBaseBy(step, false, moveCursor, animate); break;
    default: return false;
    }
    return true;
}
