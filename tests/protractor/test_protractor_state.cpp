/*
 * Tests TProtractorState on its own, with a temporary options file and a fake Ctrl key. It covers
 * the measured angle, snapping while dragging, what the release commits, length clamping, the
 * arm-length limit, and how DragArm turns and pulls an arm from the last mouse point to a new one.
 * Each test sets angles, lengths or mouse points directly, calls one method and checks the stored
 * fields. measured() refreshes the shown angles before MeasuredAngle is read.
 */
#include "protractor/ProtractorState.h"

#include "services/KeyState.h"
#include "protractor/ProtractorGeometry.h"
#include "settings/DexelOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Stands in for the keyboard so a test can decide whether Ctrl is held.
class FakeKeys : public IKeyState {
public:
    bool ctrl = false;
    bool CtrlDown() const override { return ctrl; }
};

class Protractor : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TDexelOptions options{dir.filePath("Gyrolan.ini")};
    FakeKeys keys;
    TProtractorState s;

    void SetUp() override
    {
        s.Options = &options;
        s.Keys = &keys;
        s.BaseX = 100;
        s.BaseY = 100;
        s.BasePivot = QPoint(200, 200); // centre at (300, 300)
        // 2403 is what ComputeMaxArmLength gives for a 1920x1080 desktop, so ClampLengths and the
        // drags below are bounded by it.
        s.MaxArmLength = 2403;
        s.HasLayers = true;
    }
    float measured()
    {
        s.UpdateShownAngles();
        return s.MeasuredAngle();
    }
};

} // namespace

TEST_F(Protractor, MeasuredAngleIsClockwiseFromAToBLessZero)
{
    // The measurement is B - A - zero folded into [0, 360). For example, 10 - 350 gives 20, 0 - 10
    // - 30 gives 340, and 30 - 720 gives 30.
    const struct {
        float a, b, zero, expected;
    } cases[] = {
        {0, 10, 0, 10},   {350, 10, 0, 20},  {10, 350, 0, 340}, {45, 45, 0, 0},
        {0, 10, 30, 340}, {-90, 90, 0, 180}, {720, 30, 0, 30},
    };
    for (const auto& c : cases) {
        s.AngleA = c.a;
        s.AngleB = c.b;
        s.ZeroAngle = c.zero;
        EXPECT_FLOAT_EQ(measured(), c.expected) << c.a << " " << c.b << " " << c.zero;
    }
}

TEST_F(Protractor, AngleOfPointIsAboutTheCentre)
{
    const float pi = std::numbers::pi_v<float>;
    // Points are taken about the centre (300, 300). So (300, 400), 100 px below it, gives π/2, and
    // the centre itself gives 3π/2.
    EXPECT_FLOAT_EQ(s.AngleOfPoint(300, 300), 3 * pi / 2);
    EXPECT_FLOAT_EQ(s.AngleOfPoint(300, 400), pi / 2);
    EXPECT_FLOAT_EQ(s.AngleOfPoint(200, 300), pi);
    EXPECT_FLOAT_EQ(s.AngleOfPoint(400, 300), 0.0f);
}

TEST_F(Protractor, StickySnapOnlyWhileDraggingAndCtrlInvertsTheOption)
{
    s.AngleA = 46.9f;
    s.AngleB = 358.5f;
    s.UpdateShownAngles();
    EXPECT_FLOAT_EQ(s.ShownAngleA, 46.9f); // not dragging

    s.Dragging = true;
    s.DraggedArm = TArm::A;
    options.StickyAngle = true;
    s.UpdateShownAngles();
    EXPECT_FLOAT_EQ(s.ShownAngleA, 45.0f);
    EXPECT_FLOAT_EQ(s.AngleA, 46.9f); // stored angle untouched
    s.DraggedArm = TArm::B;
    s.UpdateShownAngles();
    EXPECT_FLOAT_EQ(s.ShownAngleB, 360.0f);
    s.DraggedArm = TArm::A;

    // Ctrl flips StickyAngle. With the option on, Ctrl turns snapping off; with it off, Ctrl turns
    // snapping on, as the four checks below show.
    keys.ctrl = true;
    s.UpdateShownAngles();
    EXPECT_FLOAT_EQ(s.ShownAngleA, 46.9f);

    options.StickyAngle = false;
    s.UpdateShownAngles();
    EXPECT_FLOAT_EQ(s.ShownAngleA, 45.0f);
    keys.ctrl = false;
    s.UpdateShownAngles();
    EXPECT_FLOAT_EQ(s.ShownAngleA, 46.9f);
}

// Snapping is for the arm in the user's hand: the other arm, a drag of the
// base and a drag of a colour bar leave every angle as it is, and the release
// stores only what the dragged arm showed.
TEST_F(Protractor, OnlyTheDraggedArmSnapsAndOnlyItIsCommitted)
{
    options.StickyAngle = true;
    // With LinkAngles, snapping A from 31 to 30 moves B by the same -1, from 221.5 to 220.5, so
    // the angle between them holds. EndDrag then stores the shown values and clears Dragging.
    const struct {
        std::optional<TArm> dragged; // none: the base or a colour bar
        bool linked;
        float a, b, shownA, shownB;
    } cases[] = {
        {std::nullopt, false, 37.0f, 227.5f, 37.0f, 227.5f},
        {TArm::A, false, 31.0f, 227.5f, 30.0f, 227.5f},
        {TArm::B, false, 37.0f, 226.0f, 37.0f, 225.0f},
        // Linked arms keep the angle between them.
        {TArm::A, true, 31.0f, 221.5f, 30.0f, 220.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.dragged ? int(*c.dragged) : -1) << " linked " << c.linked);
        options.LinkAngles = c.linked;
        s.AngleA = c.a;
        s.AngleB = c.b;
        s.Dragging = true;
        s.DraggedArm = c.dragged;
        s.UpdateShownAngles();
        EXPECT_FLOAT_EQ(s.ShownAngleA, c.shownA);
        EXPECT_FLOAT_EQ(s.ShownAngleB, c.shownB);
        s.EndDrag();
        EXPECT_FALSE(s.Dragging);
        EXPECT_FLOAT_EQ(s.AngleA, c.shownA);
        EXPECT_FLOAT_EQ(s.AngleB, c.shownB);
    }
}

// The release stores the snap of the angle the arm has now, not a shown
// angle left from the redraw before the last change.
TEST_F(Protractor, TheReleaseCommitsTheArmAsItIsNow)
{
    options.StickyAngle = true;
    s.Dragging = true;
    s.DraggedArm = TArm::B;
    s.AngleB = 100.0f;
    s.UpdateShownAngles();
    s.AngleB = 0.0f; // changed after the last redraw (a preset, a key)
    // EndDrag snaps AngleB as it is now, 0, rather than reusing the ShownAngleB worked out for
    // 100.
    s.EndDrag();
    EXPECT_FLOAT_EQ(s.AngleB, 0.0f);
}

TEST_F(Protractor, ClampLengths)
{
    // Ties round to even: 1.5 and 2.5 both give 2, and 2402.5 gives 2402. 0.6 gives 0, and so do
    // negatives, NaN and -infinity. Anything past MaxArmLength, infinity included, gives 2403.
    const struct {
        float in, out;
    } cases[] = {{0.6f, 0},     {1.5f, 2},       {2.5f, 2},          {3.5f, 4},      {-40, 0},
                 {99999, 2403}, {2402.5f, 2402}, {std::nanf(""), 0}, {-INFINITY, 0}, {INFINITY, 2403}};
    for (const auto& c : cases) {
        s.LengthA = c.in;
        s.LengthB = c.in;
        s.ClampLengths();
        EXPECT_EQ(s.LengthA, c.out) << c.in;
        EXPECT_EQ(s.LengthB, c.out) << c.in;
    }
}

TEST(MaxArmLength, DiagonalPlus200OrTheOption)
{
    // The limit is the larger of the option and the desktop diagonal plus 200. The diagonal of
    // 1920x1080 is about 2202.9, rounded to 2203, giving 2403. 3840x2160 gives 4406 + 200 = 4606,
    // and an option of 5000 wins over 2403.
    EXPECT_EQ(TProtractorState::ComputeMaxArmLength(0, 1920, 1080), 2403);
    EXPECT_EQ(TProtractorState::ComputeMaxArmLength(100, 1920, 1080), 2403);
    EXPECT_EQ(TProtractorState::ComputeMaxArmLength(5000, 1920, 1080), 5000);
    EXPECT_EQ(TProtractorState::ComputeMaxArmLength(0, 3840, 2160), 4606);
}

TEST_F(Protractor, ExtendArmEndsTypingAndMarksDirty)
{
    s.Typing = true;
    // LengthB starts at its default 200, so -25 leaves 175.
    s.ExtendArm(TArm::B, -25);
    EXPECT_EQ(s.LengthB, 175.0f);
    EXPECT_FALSE(s.Typing);
    EXPECT_TRUE(s.SceneDirty);

    // A bare state, with no options, keys or layers set, only changes the length: Typing stays on
    // and SceneDirty stays off.
    TProtractorState bare;
    bare.Typing = true;
    bare.ExtendArm(TArm::A, 5);
    EXPECT_EQ(bare.LengthA, 205.0f);
    EXPECT_TRUE(bare.Typing);
    EXPECT_FALSE(bare.SceneDirty);
}

TEST_F(Protractor, DragFromRestingArmStartsAtLengthOne)
{
    s.AngleA = 0;
    s.LengthA = 0;
    s.LastMouseX = 310;
    s.LastMouseY = 300;
    // Arm A points at 0 degrees with length 0. The mouse starts 10 px right of the centre and
    // moves 1 px further out. A free drag pulls the arm out to 1, while turn-only leaves it at 0.
    s.DragArm(TArm::A, 311, 300, false, false);
    EXPECT_EQ(s.LengthA, 1.0f);
    EXPECT_TRUE(s.SceneDirty);

    s.LengthA = 0;
    s.DragArm(TArm::A, 311, 300, true, false);
    EXPECT_EQ(s.LengthA, 0.0f);

    // Extend-only from rest only pulls the arm out when the mouse goes its way.
    s.LengthA = 0;
    s.DragArm(TArm::A, 311, 300, false, true);
    EXPECT_EQ(s.LengthA, 1.0f);
    s.LengthA = 0;
    s.LastMouseX = 290;
    // Here the mouse starts at 290, on the side opposite arm A, and moves left, so extend-only
    // leaves the arm at rest.
    s.DragArm(TArm::A, 289, 300, false, true);
    EXPECT_EQ(s.LengthA, 0.0f);
}

TEST_F(Protractor, DragTurnsArmUnderTheMouse)
{
    // Grip on the arm itself, 100 px out, moved a quarter turn: the arm follows.
    s.AngleB = 0;
    s.LengthB = 200;
    s.LastMouseX = 400;
    s.LastMouseY = 300;
    // The grip at (400, 300) is 100 px out on an arm 200 long. Moving it to (300, 400), 100 px
    // below the centre, turns the arm to 90 degrees. The 100 px between grip and slide point are
    // kept, so the length stays 200.
    s.DragArm(TArm::B, 300, 400, false, false);
    EXPECT_NEAR(s.AngleB, 90.0f, 1e-3);
    EXPECT_NEAR(s.LengthB, 200.0f, 1e-3); // grip stays 100 px inside the slide point
}

TEST_F(Protractor, DragWithGripOnSlidePointSetsLengthToMouseDistance)
{
    s.AngleA = 0;
    s.LengthA = 200;
    s.LastMouseX = 500;
    s.LastMouseY = 300;
    // The grip (500, 300) is the slide point itself, so the new length equals the mouse's distance
    // from the centre: 250 px straight down.
    s.DragArm(TArm::A, 300, 550, false, false);
    EXPECT_NEAR(s.AngleA, 90.0f, 1e-3);
    EXPECT_NEAR(s.LengthA, 250.0f, 1e-3);
}

TEST_F(Protractor, DragModesKeepWhatTheyMust)
{
    s.AngleA = 0;
    s.LengthA = 200;
    s.LastMouseX = 400;
    s.LastMouseY = 300;
    // Turn-only moves the grip to 150 px below the centre, yet keeps the length at 200.
    // Extend-only, moved 50 px outward along the arm, keeps angle 0 and adds the 50.
    s.DragArm(TArm::A, 300, 450, true, false);
    EXPECT_EQ(s.LengthA, 200.0f);
    EXPECT_NEAR(s.AngleA, 90.0f, 1e-3);

    s.AngleA = 0;
    s.LastMouseX = 400;
    s.LastMouseY = 300;
    s.DragArm(TArm::A, 450, 300, false, true);
    EXPECT_EQ(s.AngleA, 0.0f);
    EXPECT_NEAR(s.LengthA, 250.0f, 1e-3);
}

TEST_F(Protractor, LinkedArmsTurnTogether)
{
    options.LinkAngles = true;
    s.AngleA = 0;
    s.AngleB = 30;
    s.LengthA = 200;
    const float before = measured();
    s.LastMouseX = 400;
    s.LastMouseY = 300;
    // A turn-only drag of A by 20 degrees about the centre. B must turn by the same amount so the
    // measured angle is unchanged, and LengthB keeps its default 200.
    const double t = 20 * std::numbers::pi / 180;
    s.DragArm(TArm::A, int(std::lround(300 + 100 * std::cos(t))), int(std::lround(300 + 100 * std::sin(t))), true,
              false);
    EXPECT_NEAR(s.AngleA - 0, s.AngleB - 30, 1e-4);
    EXPECT_GT(s.AngleA, 19.0f);
    EXPECT_NEAR(measured(), before, 1e-3);
    EXPECT_EQ(s.LengthB, 200.0f);
}

TEST_F(Protractor, DragNeverProducesNonFiniteState)
{
    // Degenerate grips: the mouse on the centre, on the slide point, far away.
    const int points[][4] = {{300, 300, 300, 300},
                             {500, 300, 300, 300},
                             {300, 300, 500, 300},
                             {400, 300, 400, 300},
                             {100000, -100000, -100000, 100000},
                             {301, 300, 300, 301}};
    // Every mode, degenerate mouse path and starting length, 0 included, must leave AngleA and
    // LengthA finite.
    for (bool turnOnly : {false, true})
        for (bool extendOnly : {false, true})
            for (const auto& p : points)
                for (float length : {0.0f, 1.0f, 200.0f}) {
                    s.AngleA = 315;
                    s.LengthA = length;
                    s.LastMouseX = p[0];
                    s.LastMouseY = p[1];
                    s.DragArm(TArm::A, p[2], p[3], turnOnly, extendOnly);
                    EXPECT_TRUE(std::isfinite(s.AngleA));
                    EXPECT_TRUE(std::isfinite(s.LengthA));
                }
}

TEST_F(Protractor, SwapAnglesMirrorsTheMeasurement)
{
    s.AngleA = 20;
    s.AngleB = 75;
    // A at 20 and B at 75 measure 55; after SwapAngles the measurement is 305.
    const float a = measured();
    s.SwapAngles();
    EXPECT_FLOAT_EQ(measured(), 360 - a);
}

TEST_F(Protractor, CenterOnScreenResetsShapeAndCentresOnThatScreen)
{
    s.AngleA = 33;
    s.ZeroAngle = 5;
    s.LengthB = 7;
    // The centre goes to the middle of the given rectangle, its offset included. The second call,
    // at x 1280, centres at 1280 + 960 = 2240.
    s.CenterOnScreen(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(s.Centre(), QPointF(960, 540));
    EXPECT_EQ(s.AngleA, 0.0f);
    EXPECT_EQ(s.AngleB, 10.0f);
    EXPECT_EQ(s.LengthA, 200.0f);
    EXPECT_EQ(s.LengthB, 200.0f);
    EXPECT_EQ(s.ZeroAngle, 0.0f);
    s.CenterOnScreen(QRect(1280, 0, 1920, 1080)); // primary screen right of another
    EXPECT_EQ(s.Centre(), QPointF(2240, 540));
}

TEST_F(Protractor, NewSkinKeepsTheCentreOnItsPixel)
{
    const QPointF before = s.Centre();
    // The pivot moves from (200, 200) to (150, 180), yet Centre must stay on the same pixel.
    s.ChangeBasePivot(QPoint(150, 180));
    EXPECT_EQ(s.Centre(), before);
}

TEST_F(Protractor, AnArmStoredAtAFullTurnDragsLikeTheSameArmAtZero)
{
    // Sticky snapping leaves an arm at 360; gripped beside it, it must follow
    // the mouse exactly as the same arm stored as 0 does.
    const auto dragFrom = [&](float stored) {
        s.AngleA = stored;
        s.LengthA = 200;
        s.LastMouseX = 450; // 150 px out, 15 px beside the arm
        s.LastMouseY = 315;
        s.DragArm(TArm::A, 449, 318, false, false);
        return std::pair(NormalizeAngle(s.AngleA), s.LengthA);
    };
    const auto [angleAtZero, lengthAtZero] = dragFrom(0);
    for (float stored : {360.0f, 720.0f, -360.0f}) {
        const auto [angle, length] = dragFrom(stored);
        EXPECT_NEAR(angle, angleAtZero, 1e-3) << stored;
        EXPECT_NEAR(length, lengthAtZero, 1e-3) << stored;
    }
    // A small step in the direction of growing angle, so from 0 the folded result must stay under
    // 3 degrees rather than land near 360.
    EXPECT_LT(angleAtZero, 3.0f);
}

TEST_F(Protractor, LinkedTurnsOfFarOffAnglesStayFinite)
{
    options.LinkAngles = true;
    // Both angles lie near the float limit, and a linked drag of either arm turns both.
    s.AngleA = 3e38f;
    s.AngleB = -3e38f;
    s.LengthA = s.LengthB = 200;
    for (int i = 0; i < 4; ++i) {
        s.LastMouseX = 400;
        s.LastMouseY = 300;
        s.DragArm(i % 2 ? TArm::A : TArm::B, 300, 400, false, false);
        EXPECT_TRUE(std::isfinite(s.AngleA) && std::isfinite(s.AngleB));
    }
}

TEST(MaxArmLength, AHugeOptionIsBounded)
{
    // 0x7fffffff as the option is capped at kMaxArmLengthLimit instead of being used as it is.
    EXPECT_EQ(TProtractorState::ComputeMaxArmLength(0x7fffffff, 1920, 1080), TProtractorState::kMaxArmLengthLimit);
}
