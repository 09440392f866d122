#include "protractor/ProtractorState.h"

#include "services/KeyState.h"
#include "protractor/ProtractorGeometry.h"
#include "settings/DexelOptions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Brings an angle once (not repeatedly) towards [0, 360], as the extend-only
// rules compare raw directions.
Real CorrectOnce(Real d)
{
    if (d > 360) return d - 360;
    if (d < 0) return d + 360;
    return d;
}

// d brought into (-180, 180].
Real WrapDegrees(Real d)
{
    d = std::fmod(d, Real(360));
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

} // namespace

void TProtractorState::LoadFrom(const TDexelOptions& options)
{
    BaseX = options.X;
    BaseY = options.Y;
    AngleA = options.AngleA;
    AngleB = options.AngleB;
    LengthA = options.MeasurementA;
    LengthB = options.MeasurementB;
    // The zero offset lasts for one run only.
    ZeroAngle = 0.0f;
}

void TProtractorState::StoreInto(TDexelOptions& options) const
{
    options.X = BaseX;
    options.Y = BaseY;
    options.AngleA = AngleA;
    options.AngleB = AngleB;
    options.MeasurementA = LengthA;
    options.MeasurementB = LengthB;
}

QPointF TProtractorState::Centre() const
{
    // In double: a position read from a damaged file may sit near the int limits.
    return QPointF(double(BaseX) + BasePivot.x(), double(BaseY) + BasePivot.y());
}

QPointF TProtractorState::SlidePoint(TArm arm) const
{
    const float angle = arm == TArm::A ? AngleA : AngleB;
    const float length = arm == TArm::A ? LengthA : LengthB;
    // Reduced first: a huge stored angle must point where it is drawn.
    const Real t = Real(NormalizeAngle(angle)) * kRadPerDeg;
    const QPointF c = Centre();
    return QPointF(double(Real(c.x()) + Real(length) * std::cos(t)), double(Real(c.y()) + Real(length) * std::sin(t)));
}

float TProtractorState::AngleOfPoint(float x, float y) const
{
    const Real dx = Real(x) - BasePivot.x() - BaseX;
    const Real dy = Real(y) - BasePivot.y() - BaseY;
    return AngleOfOffset(dx, dy);
}

void TProtractorState::ClampLengths()
{
    for (float* length : {&LengthA, &LengthB}) {
        float v = *length;
        if (!(v >= 1.0f)) v = 0.0f; // also catches a length that is not a number
        if (v > float(MaxArmLength)) v = float(MaxArmLength);
        *length = float(RoundHalfEven(double(v)));
    }
}

void TProtractorState::UpdateShownAngles()
{
    ShownAngleA = AngleA;
    ShownAngleB = AngleB;
    // Only the arm in the user's hand snaps: a drag of the base or of a
    // colour bar, and the other arm, keep the angles the user measured.
    if (!Dragging || !DraggedArm) return;
    const bool sticky = Options && Options->StickyAngle;
    const bool ctrl = Keys && Keys->CtrlDown();
    // Ctrl inverts the option for the length of a drag.
    if (sticky == ctrl) return;
    const TArm arm = *DraggedArm;
    const float stored = AngleOf(arm);
    const float snapped = SnapToSticky(stored);
    if (arm == TArm::A)
        ShownAngleA = snapped;
    else
        ShownAngleB = snapped;
    // Linked arms turn together, so the other one follows the snap and the
    // angle between them stays.
    if (Options && Options->LinkAngles) {
        float& other = arm == TArm::A ? ShownAngleB : ShownAngleA;
        other = float(double(other) + (double(snapped) - double(stored)));
    }
}

void TProtractorState::EndDrag()
{
    if (!Dragging) return;
    UpdateShownAngles();
    Dragging = false;
    if (DraggedArm) {
        AngleA = ShownAngleA;
        AngleB = ShownAngleB;
    }
    DraggedArm.reset();
}

void TProtractorState::MarkChanged()
{
    if (HasLayers) SceneDirty = true;
}

void TProtractorState::ExtendArm(TArm arm, float delta)
{
    LengthOf(arm) += delta;
    if (HasLayers) {
        Typing = false;
        SceneDirty = true;
    }
}

void TProtractorState::DragArm(TArm arm, int x, int y, bool turnOnly, bool extendOnly)
{
    const float thetaBefore = AngleOf(arm);
    const Real L = LengthOf(arm);
    Real theta = thetaBefore;
    Real length = L;

    const Real aNew = AngleOfPoint(float(x), float(y));
    const Real aOld = AngleOfPoint(float(LastMouseX), float(LastMouseY));
    const QPointF q = SlidePoint(arm);
    const QPointF c = Centre();

    Real S = std::hypot(Real(q.x()) - LastMouseX, Real(q.y()) - LastMouseY);
    // The sign says on which side of the arm the grip lies. Compared on the
    // wrapped difference: a stored 360 (where sticky snapping leaves an arm)
    // or 370 is the same arm as 0 or 10, and must not flip the side and make
    // the arm jump at the next drag.
    if (WrapDegrees(theta - aOld * kDegPerRad) > 0) S = -S;
    const Real H = std::hypot(Real(LastMouseX) - Real(c.x()), Real(LastMouseY) - Real(c.y()));
    const Real M = std::hypot(Real(x) - Real(c.x()), Real(y) - Real(c.y()));

    if (L == 0) {
        if (!turnOnly && M - H >= 0.1L) {
            if (!extendOnly) {
                length = 1;
            } else {
                const Real d1 = CorrectOnce(theta);
                const Real d2 = CorrectOnce(aNew * kDegPerRad);
                const Real d = std::fabs(d2 - d1);
                if (d < 90 || d > 270) length = 1;
            }
        }
        if (!extendOnly) theta = theta + (aNew - aOld) * kDegPerRad;
    } else if (S == 0) {
        if (!turnOnly) length = M;
        if (!extendOnly) theta = theta + (aNew - aOld) * kDegPerRad;
    } else {
        const Real beta = std::acos(Real(ClampUnit(float((L * L - H * H + S * S) / (2 * L * S)))));
        const Real gamma = M == 0 ? 0 : std::asin(Real(ClampUnit(float(S * std::sin(beta) / M))));
        const Real direction = (aNew - gamma) * kDegPerRad;
        if (!extendOnly) theta = direction;
        if (!turnOnly) {
            // Rounding can push the square a hair below zero for a degenerate triangle.
            const Real lNew = std::sqrt(std::max<Real>(0, M * M + S * S - 2 * M * S * std::cos(kPi - gamma - beta)));
            if (!extendOnly) {
                length = lNew;
            } else {
                const Real d1 = CorrectOnce(theta);
                const Real d2 = CorrectOnce(direction);
                const Real d = std::fabs(d2 - d1);
                const bool keep = d < 10 || d > 350 || (d1 > 180 && d1 <= 270 && d2 > d1 && d < d1 - 90)
                    || (d1 > 270 && d1 < 315 && d2 < d1 && d < d1 - 135) || (d1 == 315 && (d2 > d1 || d2 < d1 - 180));
                length = keep ? lNew : 0;
            }
        }
    }

    const float newTheta = float(theta);
    if (Options && Options->LinkAngles) {
        float& other = AngleOf(arm == TArm::A ? TArm::B : TArm::A);
        const Real linked = Real(other) + (Real(newTheta) - Real(thetaBefore));
        // Far-off angles (from a damaged file) are brought back into a turn
        // before they can overflow into infinity.
        other = std::fabs(linked) < 1e6L ? float(linked) : NormalizeAngle(float(std::fmod(linked, Real(360))));
    }
    AngleOf(arm) = newTheta;
    LengthOf(arm) = float(length);
    MarkChanged();
}

float TProtractorState::MeasuredAngle() const
{
    return NormalizeAngle(NormalizeAngle(ShownAngleB) - NormalizeAngle(ShownAngleA) - ZeroAngle);
}

void TProtractorState::SwapAngles()
{
    std::swap(AngleA, AngleB);
    SceneDirty = true;
}

void TProtractorState::CenterOnScreen(const QRect& screen)
{
    AngleA = 0.0f;
    AngleB = 10.0f;
    LengthA = LengthB = 200.0f;
    ZeroAngle = 0.0f;
    // The screen may not start at the desktop's origin (a primary monitor
    // right of another one), so its own corner is added.
    BaseX = screen.left() + screen.width() / 2 - BasePivot.x();
    BaseY = screen.top() + screen.height() / 2 - BasePivot.y();
    SceneDirty = true;
}

void TProtractorState::ChangeBasePivot(const QPoint& pivot)
{
    BaseX += BasePivot.x() - pivot.x();
    BaseY += BasePivot.y() - pivot.y();
    BasePivot = pivot;
}

int TProtractorState::ComputeMaxArmLength(int maxLengthOption, int desktopWidth, int desktopHeight)
{
    const double diagonal = std::sqrt(double(desktopWidth) * desktopWidth + double(desktopHeight) * desktopHeight);
    // Arms beyond a million pixels measure nothing more, and keep every
    // length safely inside the integers the scene works with.
    return std::min(std::max(maxLengthOption, int(RoundHalfEven(diagonal)) + 200), kMaxArmLengthLimit);
}
