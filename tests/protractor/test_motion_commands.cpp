/*
 * Tests TMotionCommands, which turns, slides, lengthens and moves the protractor held in a
 * TProtractorState, optionally carrying the cursor along and repeating through a timer. The
 * fixture wires it to a fake cursor, clock and timer, loads a test skin whose control attachments
 * decide whether length changes carry the cursor, and puts the protractor's centre at (300, 300).
 * Advance stands in for the event loop: it moves fake time on and calls timMoverTimer whenever the
 * fake timer's interval runs out, which is how the held-control tests see the first pause and the
 * later steps. The Qt platform classes get a few checks of their own at the end.
 */
#include "protractor/MotionCommands.h"

#include "ProtractorFakes.h"
#include "SceneFixture.h"
#include "platform/QtCursorPosition.h"
#include "platform/QtRepeatTimer.h"
#include "platform/QtTickCounter.h"
#include "protractor/ProtractorGeometry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class Motion : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TDexelSkin> skin;
    TProtractorState s;
    FakeCursor cursor;
    FakeClock clock;
    FakeTimer timer;
    // Built from references to the state and the three fakes, which are declared above it and so
    // are constructed first.
    TMotionCommands m{s, cursor, clock, timer};
    quint32 elapsed = 0; // fake milliseconds since the command

    void SetUp() override
    {
        // The skin is written into the temporary directory and read back; m is handed only a raw
        // pointer to it, so the unique_ptr must keep it alive while commands run.
        WriteTestSkin(dir.filePath("skin"));
        skin = std::make_unique<TDexelSkin>(dir.filePath("skin/skin.ini"));
        m.SetSkin(skin.get());
        // BaseX and BaseY plus BasePivot place the centre that the cursor circles in the turning
        // tests.
        s.BasePivot = QPoint(50, 50);
        s.BaseX = 250;
        s.BaseY = 250; // centre at (300, 300)
        s.MaxArmLength = 2403;
        s.HasLayers = true;
        s.AngleA = 0;
        s.AngleB = 10;
        s.LengthA = s.LengthB = 100;
    }

    // Marks the control as sitting on exactly one part, clearing the other two flags so one case's
    // attachment never carries into the next.
    void Attach(TSkinControl control, TAttachment where)
    {
        TRectPlus& r = skin->Control(control);
        r.OnBase = where == TAttachment::Base;
        r.OnSlideA = where == TAttachment::SlideA;
        r.OnSlideB = where == TAttachment::SlideB;
    }

    // Lets fake time pass one millisecond at a time, ticking the timer.
    void Advance(int ms)
    {
        // The fake timer fires, as a periodic one does, each time sinceTick reaches its interval;
        // whether that tick actually steps is left to timMoverTimer and its threshold. Time keeps
        // passing while the timer is stopped.
        for (int i = 0; i < ms; ++i) {
            ++clock.t;
            ++elapsed;
            if (!timer.active) continue;
            if (++timer.sinceTick >= timer.interval) {
                timer.sinceTick = 0;
                m.timMoverTimer();
            }
        }
    }

    // The fake times at which the watched value changed.
    template <class Read> std::vector<quint32> ChangeTimes(int ms, Read read)
    {
        // Checking read() after every single millisecond pins each change to the exact tick that
        // made it.
        std::vector<quint32> times;
        auto last = read();
        for (int i = 0; i < ms; ++i) {
            Advance(1);
            if (read() != last) {
                times.push_back(elapsed);
                last = read();
            }
        }
        return times;
    }
};

} // namespace

// The valid range is (-90, 270], so -90 itself becomes 270. Out-of-range starts are reduced by
// whole turns, e.g. 1000 + 1 = 1001, minus 3 x 360 = -79, and non-finite starts count as 0. Every
// case must leave MotionStep equal to delta and mark the scene dirty.
TEST_F(Motion, RotateKeepsTheAngleAboveMinus90UpTo270)
{
    const struct {
        float start;
        int delta;
        float expected;
    } cases[] = {
        {269.5f, 1, -89.5f},
        {-89.5f, -1, 269.5f},
        {-89.0f, -1, 270.0f},
        {-90.0f, 0, 270.0f},
        {270.0f, 0, 270.0f},
        {0.0f, 1, 1.0f},
        {10.0f, -10, 0.0f},
        {250.0f, 30, -80.0f},
        {-80.0f, -30, 250.0f},
        {0.0f, 10, 10.0f},
        {265.0f, 10, -85.0f},
        // Left out of range by a drag: brought into range, not just moved by 360.
        {600.0f, 10, 250.0f},
        {1000.0f, 1, -79.0f},
        {-1000.0f, 1, 81.0f},
        // Not finite (a damaged file): turned from 0.
        {kNaN, 1, 1.0f},
        {kInf, -1, -1.0f},
        {-kInf, 10, 10.0f},
        {kNaN, -90, 270.0f},
    };
    for (TArm arm : {TArm::A, TArm::B}) {
        for (const auto& c : cases) {
            s.AngleOf(arm) = c.start;
            s.SceneDirty = false;
            m.RotateArmBy(arm, c.delta, false, false);
            EXPECT_FLOAT_EQ(s.AngleOf(arm), c.expected) << c.start << " by " << c.delta;
            EXPECT_EQ(m.MotionStep, c.delta);
            EXPECT_TRUE(s.SceneDirty);
        }
    }
}

TEST_F(Motion, RotateOfAFarOffAngleStaysInRange)
{
    // At these sizes 360 is below float precision, so taking off one turn at a time would leave
    // the value unchanged; the reduction has to land in range at once.
    for (float start : {1e30f, -1e30f, 3.4e38f, 123456.7f}) {
        s.AngleA = start;
        m.RotateArmBy(TArm::A, 1, false, false);
        EXPECT_GT(s.AngleA, -90.0f) << start;
        EXPECT_LE(s.AngleA, 270.0f) << start;
    }
}

// The target is the next multiple of 45 strictly above or below the start, given in [0, 360);
// MotionStep is target minus start, rounded, so the cursor turns as far as the arm does. E.g. 600
// up: 600 is 240 plus a turn, the next multiple is 270, and the step is 270 - 600 = -330; -90 up
// gives 315 with step 405; 44.9 up gives 45 with 0.1 rounded to 0.
TEST_F(Motion, SnapGoesToTheNextMultipleOf45)
{
    const struct {
        float start;
        bool up;
        float expected;
        int step; // what the cursor turns by
    } cases[] = {
        {0, true, 45, 45},      {44.9f, true, 45, 0},   {45, true, 90, 45},      {46, true, 90, 44},
        {350, true, 0, -350},   {315, true, 0, -315},   {359.9f, true, 0, -360}, {360, true, 45, -315},
        {-10, true, 0, 10},     {-90, true, 315, 405},  {600, true, 270, -330},  {0, false, 315, 315},
        {44.9f, false, 0, -45}, {45, false, 0, -45},    {46, false, 45, -1},     {350, false, 315, -35},
        {360, false, 315, -45}, {-10, false, 315, 325}, {0.1f, false, 0, 0},     {270, false, 225, -45},
        {-90, false, 225, 315},
    };
    for (TArm arm : {TArm::A, TArm::B}) {
        for (const auto& c : cases) {
            s.AngleOf(arm) = c.start;
            s.SceneDirty = false;
            m.SnapArmTo45(arm, c.up, false, false);
            EXPECT_FLOAT_EQ(s.AngleOf(arm), c.expected) << c.start << (c.up ? " up" : " down");
            EXPECT_EQ(m.MotionStep, c.step) << c.start << (c.up ? " up" : " down");
            EXPECT_TRUE(s.SceneDirty);
        }
    }
}

// NaN and infinities snap as from 0, with a bounded step and a finite CursorAngle; 765 and -675
// both reduce to 45 and so snap up to 90.
TEST_F(Motion, SnapOfAnAngleThatIsNotFiniteOrFarOffStillFindsATarget)
{
    const struct {
        float start;
        bool up;
        float expected;
    } cases[] = {
        {kNaN, true, 45}, {kNaN, false, 315}, {kInf, true, 45}, {-kInf, false, 315}, {765, true, 90}, {-675, true, 90},
    };
    for (const auto& c : cases) {
        s.AngleA = c.start;
        m.SnapArmTo45(TArm::A, c.up, false, true);
        EXPECT_FLOAT_EQ(s.AngleA, c.expected) << c.start;
        if (!std::isfinite(c.start)) {
            EXPECT_LT(std::abs(m.MotionStep), 360) << c.start;
        }
        EXPECT_TRUE(std::isfinite(m.CursorAngle)) << c.start;
    }
}

TEST_F(Motion, HeldSnapRepeatsPlain45DegreeTurns)
{
    s.AngleA = 10;
    // The step argument, 1 here and 10 below, does not change the flip's size: the first press
    // snaps 10 up to 45, and MotionStep holds the 45 each repeat turns by, not the 35 this first
    // snap covered.
    ASSERT_TRUE(m.StartControlMotion(TSkinControl::FlipARect, 1));
    EXPECT_FLOAT_EQ(s.AngleA, 45.0f);
    EXPECT_EQ(m.MotionStep, 45);
    EXPECT_EQ(m.MotionKind, TMotionCommands::kTurnA);
    // A 400 ms pause before the first repeat, then a 300 ms threshold between flips, against 16 ms
    // for plain turns.
    EXPECT_EQ(timer.interval, 400);
    EXPECT_EQ(timer.Threshold(), 300);

    const std::vector<quint32> times = ChangeTimes(1100, [&] { return s.AngleA; });
    // The tick at 400 steps; after it the timer ticks every millisecond and a step needs more than
    // 300 ms since the last, so 400 + 301 = 701 and 701 + 301 = 1002, taking 45 to 180.
    EXPECT_EQ(times, (std::vector<quint32>{400, 701, 1002}));
    EXPECT_FLOAT_EQ(s.AngleA, 180.0f);

    s.AngleB = 100;
    m.StartControlMotion(TSkinControl::FlipMinusBRect, 10);
    EXPECT_FLOAT_EQ(s.AngleB, 90.0f);
    EXPECT_EQ(m.MotionStep, -45);
    Advance(400);
    EXPECT_FLOAT_EQ(s.AngleB, 45.0f);
}

// The loupe follows a held control once it repeats, not for its first step.
TEST_F(Motion, RepeatingOnlyAfterTheFirstPauseAndUntilTheRelease)
{
    // Repeating turns true at the first timer tick, 400 ms after the press, and not before.
    ASSERT_TRUE(m.StartControlMotion(TSkinControl::MoveRightRect, 1));
    EXPECT_FALSE(m.Repeating());
    Advance(399);
    EXPECT_FALSE(m.Repeating());
    Advance(2);
    EXPECT_TRUE(m.Repeating());
    m.StopMotion();
    EXPECT_FALSE(m.Repeating());
    // A new press starts with its own pause.
    m.StartControlMotion(TSkinControl::AngleARect, 1);
    EXPECT_FALSE(m.Repeating());
}

TEST_F(Motion, HeldTurnPausesThenStepsMoreThan16MsApart)
{
    // Clock readings around the 32-bit wrap and far from the last step
    // before the command: the rhythm is the same.
    for (quint32 start : {0u, 100000u, 0xFFFFFF00u, 0x7FFFFF00u, 0x80000010u}) {
        clock.t = start;
        elapsed = 0;
        m.LastMotionTick = 0;
        s.AngleA = 0;
        timer.starts = 0;
        ASSERT_TRUE(m.StartControlMotion(TSkinControl::AngleARect, 1));
        EXPECT_FLOAT_EQ(s.AngleA, 1.0f);
        EXPECT_EQ(timer.starts, 1);
        EXPECT_EQ(timer.interval, 400);
        EXPECT_EQ(timer.Threshold(), 16);

        const std::vector<quint32> times = ChangeTimes(500, [&] { return s.AngleA; });
        // After the pause the interval drops to 1 ms and each step waits more than 16 ms, so six
        // repeats 17 ms apart take the angle from 1 to 7.
        EXPECT_EQ(times, (std::vector<quint32>{400, 417, 434, 451, 468, 485})) << start;
        EXPECT_EQ(timer.interval, 1) << start;
        EXPECT_FLOAT_EQ(s.AngleA, 7.0f) << start;
        m.StopMotion();
        EXPECT_FALSE(timer.active);
    }
}

TEST_F(Motion, TickTakesAStepOnlyMoreThanTheThresholdAfterTheLast)
{
    // A tick steps only when now - last, as a signed 32-bit difference, exceeds the threshold:
    // 0xFFFFFFF8 to 8 is 16 ms across the wrap and does not step, to 9 is 17 and does; 1000 to 900
    // is -100 and never steps. LastMotionTick moves to now only when a step is taken.
    const struct {
        quint32 last, now;
        int threshold;
        bool steps;
    } cases[] = {
        {1000, 1016, 16, false},
        {1000, 1017, 16, true},
        {1000, 1300, 300, false},
        {1000, 1301, 300, true},
        {0xFFFFFFF8u, 8, 16, false},
        {0xFFFFFFF8u, 9, 16, true},
        // A clock that went back does not step.
        {1000, 900, 16, false},
    };
    for (const auto& c : cases) {
        s.AngleA = 0;
        // A repeating turn without the cursor takes the angle to 1; a step by the tick makes it 2.
        m.RotateArmBy(TArm::A, 1, true, false);
        timer.thresholdMs = c.threshold;
        m.LastMotionTick = c.last;
        clock.t = c.now;
        m.timMoverTimer();
        EXPECT_EQ(s.AngleA == 2.0f, c.steps) << c.last << " " << c.now;
        EXPECT_EQ(m.LastMotionTick, c.steps ? c.now : c.last);
    }
}

TEST_F(Motion, HeldTurnWrapsPast270)
{
    // The held turn crosses 270 into -89.5, keeping the range of a single rotate, and each later
    // step still waits past the 16 ms threshold.
    s.AngleA = 268.5f;
    m.StartControlMotion(TSkinControl::AngleARect, 1);
    EXPECT_FLOAT_EQ(s.AngleA, 269.5f);
    Advance(400);
    EXPECT_FLOAT_EQ(s.AngleA, -89.5f);
    Advance(17);
    EXPECT_FLOAT_EQ(s.AngleA, -88.5f);

    // Turning B down from -88 reaches -90 on the first repeat, which the range turns into 270.
    s.AngleB = -88;
    m.StartControlMotion(TSkinControl::AngleMinusBRect, 1);
    EXPECT_FLOAT_EQ(s.AngleB, -89.0f);
    Advance(400);
    EXPECT_FLOAT_EQ(s.AngleB, 270.0f);
}

TEST_F(Motion, SlideAtNinetyDegreesGoesStraightDown)
{
    // At 90 degrees the arm points down the screen, so each slide by 10 moves only BaseY and the
    // cursor's y by the same 10; the 20 ms ticks all exceed the threshold.
    s.AngleA = 90;
    cursor.at = QPoint(320, 410);
    m.SlideAlongArm(TArm::A, 10, true, true);
    EXPECT_EQ(s.BaseX, 250);
    EXPECT_EQ(s.BaseY, 260);
    EXPECT_EQ(cursor.at, QPoint(320, 420));
    EXPECT_EQ(m.MotionKind, TMotionCommands::kSlideA);
    for (int k = 2; k <= 30; ++k) {
        clock.t += 20;
        m.timMoverTimer();
        EXPECT_EQ(s.BaseX, 250) << k;
        EXPECT_EQ(s.BaseY, 250 + 10 * k) << k;
        EXPECT_EQ(cursor.at, QPoint(320, 410 + 10 * k)) << k;
    }
}

TEST_F(Motion, SlideIsReckonedFromItsOriginWithoutAddingUpRounding)
{
    // At 10 degrees a 1-pixel step moves 0.17 px down: rounded per step it
    // would never move down at all.
    const struct {
        TSkinControl control;
        float angle;
        int steps;
        QPoint base;
    } cases[] = {
        {TSkinControl::RightARect, 10, 20, {250 + 20, 250 + 3}},
        {TSkinControl::LeftARect, 10, 20, {250 - 20, 250 - 3}},
        {TSkinControl::RightBRect, 200, 10, {250 - 9, 250 - 3}},
        {TSkinControl::LeftBRect, -45, 7, {250 - 5, 250 + 5}},
    };
    // The base ends at its start plus travel times (cos, sin) of the angle, rounded once: at 200
    // degrees 10 x cos 200 = -9.4 and 10 x sin 200 = -3.4 give (-9, -3); at -45 a travel of -7
    // gives (-4.95, 4.95), so (-5, 5). The cursor moves by the same offset.
    for (const auto& c : cases) {
        s.BaseX = s.BaseY = 250;
        s.AngleA = s.AngleB = c.angle;
        cursor.at = QPoint(1000, 1000);
        m.StartControlMotion(c.control, 1);
        for (int k = 1; k < c.steps; ++k) {
            clock.t += 17;
            m.timMoverTimer();
        }
        // Right controls travel forwards along the arm and Left ones backwards, one pixel per step
        // here.
        EXPECT_EQ(m.MotionTravel,
                  c.control == TSkinControl::RightARect || c.control == TSkinControl::RightBRect ? c.steps : -c.steps);
        EXPECT_EQ(QPoint(s.BaseX, s.BaseY), c.base) << c.angle;
        EXPECT_EQ(cursor.at, QPoint(1000, 1000) + c.base - QPoint(250, 250)) << c.angle;
    }
}

TEST_F(Motion, SlideAlongAnArmThatIsNotFiniteMovesAlongZero)
{
    // A NaN or infinite angle slides as along 0 degrees, so two steps of 10 move base and cursor
    // 20 px right.
    for (float angle : {kNaN, kInf, -kInf}) {
        s.BaseX = s.BaseY = 250;
        s.AngleB = angle;
        cursor.at = QPoint(400, 300);
        m.SlideAlongArm(TArm::B, 10, true, true);
        clock.t += 17;
        m.timMoverTimer();
        EXPECT_EQ(QPoint(s.BaseX, s.BaseY), QPoint(270, 250));
        EXPECT_EQ(cursor.at, QPoint(420, 300));
    }
}

TEST_F(Motion, MoveCommandsMoveTheBaseAndTheCursorAlike)
{
    const struct {
        TSkinControl control;
        int step;
        QPoint perStep;
    } cases[] = {
        {TSkinControl::MoveLeftRect, 1, {-1, 0}},
        {TSkinControl::MoveUpRect, 1, {0, -1}},
        {TSkinControl::MoveRightRect, 10, {10, 0}},
        {TSkinControl::MoveDownRect, 10, {0, 10}},
    };
    // Each press moves base and cursor one step at once, and four ticks take both to five steps.
    for (const auto& c : cases) {
        s.BaseX = s.BaseY = 250;
        cursor.at = QPoint(400, 300);
        ASSERT_TRUE(m.StartControlMotion(c.control, c.step));
        EXPECT_EQ(m.MotionKind, TMotionCommands::kMoveBase);
        EXPECT_EQ(QPoint(s.BaseX, s.BaseY), QPoint(250, 250) + c.perStep);
        EXPECT_EQ(cursor.at, QPoint(400, 300) + c.perStep);
        for (int k = 2; k <= 5; ++k) {
            clock.t += 17;
            m.timMoverTimer();
        }
        EXPECT_EQ(QPoint(s.BaseX, s.BaseY), QPoint(250, 250) + 5 * c.perStep);
        EXPECT_EQ(cursor.at, QPoint(400, 300) + 5 * c.perStep);
    }
}

TEST_F(Motion, MovesStopAtTheEdgeOfTheIntegers)
{
    // Moves saturate: max - 5 plus 10 stops at the int maximum and a further tick leaves it there;
    // at 270 degrees a slide goes up, so min + 3 minus 10 stops at the minimum.
    s.BaseX = std::numeric_limits<int>::max() - 5;
    m.MoveBaseBy(10, true, false, true);
    EXPECT_EQ(s.BaseX, std::numeric_limits<int>::max());
    clock.t += 17;
    m.timMoverTimer();
    EXPECT_EQ(s.BaseX, std::numeric_limits<int>::max());

    s.BaseY = std::numeric_limits<int>::min() + 3;
    s.AngleA = 270;
    m.SlideAlongArm(TArm::A, 10, false, false);
    EXPECT_EQ(s.BaseY, std::numeric_limits<int>::min());
}

TEST_F(Motion, StepArmLengthCarriesTheCursorOnlyWithAControlAtTheArmsEnd)
{
    const struct {
        float length;
        int delta;
        TAttachment out, in;
        bool follows;
    } cases[] = {
        {0, -1, TAttachment::SlideA, TAttachment::SlideA, false}, // nothing left to shorten
        {5, -1, TAttachment::SlideA, TAttachment::SlideA, true},
        {5, -1, TAttachment::SlideA, TAttachment::Base, false},
        {5, -1, TAttachment::Base, TAttachment::SlideB, true},
        {0, 1, TAttachment::SlideA, TAttachment::Base, true},
        {0, 1, TAttachment::Base, TAttachment::SlideA, false},
        {5, 10, TAttachment::SlideB, TAttachment::Base, true},
        {5, 0, TAttachment::SlideA, TAttachment::SlideA, false},
        {kNaN, -1, TAttachment::SlideA, TAttachment::SlideA, false},
    };
    // At 90 degrees a length change of delta moves the arm's end delta pixels down. The cursor
    // follows only when the control for the step's direction, Out for growing and In for
    // shrinking, sits on a slide rather than the base, and not when shortening from 0, stepping by
    // 0 or starting from NaN.
    s.AngleA = 90;
    for (const auto& c : cases) {
        Attach(TSkinControl::OutARect, c.out);
        Attach(TSkinControl::InARect, c.in);
        s.LengthA = c.length;
        cursor.at = QPoint(300, 500);
        cursor.moves = 0;
        m.StepArmLength(TArm::A, c.delta, true, true);
        EXPECT_EQ(cursor.moves, c.follows ? 1 : 0) << c.length << " by " << c.delta;
        EXPECT_EQ(cursor.at, c.follows ? QPoint(300, 500 + c.delta) : QPoint(300, 500));
        // CursorPos stays the position read when the command began, whether or not the cursor was
        // moved.
        EXPECT_EQ(m.CursorPos, QPoint(300, 500));
        EXPECT_EQ(m.MotionKind, TMotionCommands::kExtendA);
    }
}

TEST_F(Motion, ShorteningFromLengthZeroIsClampedBackWithoutMovingTheCursor)
{
    Attach(TSkinControl::InBRect, TAttachment::SlideB);
    s.LengthB = 0;
    // Shortening from 0 lets the length go negative and never moves the cursor; the command itself
    // does not clamp, ClampLengths brings it back to 0, and the travel counts all four steps of
    // -1.
    m.StartControlMotion(TSkinControl::InBRect, 1);
    EXPECT_EQ(cursor.moves, 0);
    EXPECT_FLOAT_EQ(s.LengthB, -1.0f);
    for (int k = 0; k < 3; ++k) {
        clock.t += 17;
        m.timMoverTimer();
    }
    EXPECT_EQ(cursor.moves, 0);
    EXPECT_EQ(m.MotionTravel, -4);
    s.ClampLengths();
    EXPECT_FLOAT_EQ(s.LengthB, 0.0f);
}

TEST_F(Motion, HeldExtensionCarriesTheCursorWithTheNewLength)
{
    Attach(TSkinControl::InARect, TAttachment::SlideA);
    Attach(TSkinControl::OutARect, TAttachment::SlideA);
    s.AngleA = 0;
    s.LengthA = 2;
    s.SceneDirty = false;
    // The first step must also mark the scene dirty and end typing.
    s.Typing = true;
    cursor.at = QPoint(402, 300);
    m.StartControlMotion(TSkinControl::InARect, 1);
    EXPECT_EQ(cursor.at, QPoint(401, 300));
    EXPECT_TRUE(s.SceneDirty);
    EXPECT_FALSE(s.Typing);
    clock.t += 17;
    m.timMoverTimer(); // 1 -> 0: the arm has no length left to follow
    EXPECT_FLOAT_EQ(s.LengthA, 0.0f);
    EXPECT_EQ(cursor.at, QPoint(401, 300));

    // Outwards the cursor keeps up with the travel from where it started,
    // past the longest arm too.
    s.MaxArmLength = 3;
    s.LengthA = 0;
    cursor.at = QPoint(300, 300);
    m.StartControlMotion(TSkinControl::OutARect, 10);
    for (int k = 2; k <= 4; ++k) {
        clock.t += 17;
        m.timMoverTimer();
        EXPECT_FLOAT_EQ(s.LengthA, float(10 * k));
        EXPECT_EQ(cursor.at, QPoint(300 + 10 * k, 300));
    }
}

TEST_F(Motion, KeyCommandsNeverMoveTheCursorNorStartTheTimer)
{
    Attach(TSkinControl::OutARect, TAttachment::SlideA);
    Attach(TSkinControl::InBRect, TAttachment::SlideB);
    const std::function<void()> commands[] = {
        [&] { m.MoveBaseBy(-10, true, false, false); },       [&] { m.MoveBaseBy(1, false, false, false); },
        [&] { m.SlideAlongArm(TArm::A, 10, false, false); },  [&] { m.StepArmLength(TArm::A, 1, false, false); },
        [&] { m.StepArmLength(TArm::B, -10, false, false); }, [&] { m.RotateArmBy(TArm::A, 10, false, false); },
        [&] { m.RotateArmBy(TArm::B, -1, false, false); },    [&] { m.SnapArmTo45(TArm::A, true, false, false); },
        [&] { m.SnapArmTo45(TArm::B, false, false, false); },
    };
    int i = 0;
    for (const auto& command : commands) {
        // Each key command, run with both flags off, must change at least one of base, angles or
        // lengths and mark the scene dirty, yet never move the cursor or start the timer.
        const float before[] = {float(s.BaseX), float(s.BaseY), s.AngleA, s.AngleB, s.LengthA, s.LengthB};
        s.SceneDirty = false;
        command();
        const float after[] = {float(s.BaseX), float(s.BaseY), s.AngleA, s.AngleB, s.LengthA, s.LengthB};
        EXPECT_FALSE(std::equal(std::begin(before), std::end(before), std::begin(after))) << i;
        EXPECT_TRUE(s.SceneDirty) << i;
        EXPECT_EQ(cursor.moves, 0) << i;
        EXPECT_EQ(timer.starts, 0) << i;
        ++i;
    }
}

TEST_F(Motion, TurnsCarryTheCursorAroundTheCentre)
{
    cursor.at = QPoint(400, 300); // 100 px right of the centre
    // With the cursor 100 px right of the centre, a quarter turn carries it 100 px below (screen y
    // grows downwards); each 90-degree repeat then walks it round the circle, CursorAngle staying
    // in (-90, 270] as 360 wraps to 0.
    m.RotateArmBy(TArm::A, 90, true, true);
    EXPECT_EQ(cursor.at, QPoint(300, 400));
    EXPECT_FLOAT_EQ(m.CursorRadius, 100.0f);
    EXPECT_FLOAT_EQ(m.CursorAngle, 90.0f);

    const QPoint around[] = {{200, 300}, {300, 200}, {400, 300}, {300, 400}, {200, 300}};
    for (const QPoint& expected : around) {
        clock.t += 17;
        m.timMoverTimer();
        EXPECT_EQ(cursor.at, expected);
        EXPECT_GT(m.CursorAngle, -90.0f);
        EXPECT_LE(m.CursorAngle, 270.0f);
    }
    EXPECT_FLOAT_EQ(s.AngleA, 180.0f); // 0 + 6 quarter turns

    // The circle follows the centre when the protractor moves meanwhile.
    s.BaseX += 50;
    // BaseX + 50 moves the centre to (350, 300); the next repeat, at 270 degrees, puts the cursor
    // 100 px above it.
    clock.t += 17;
    m.timMoverTimer();
    EXPECT_EQ(cursor.at, QPoint(350, 200));
}

TEST_F(Motion, SnapsCarryTheCursorByTheArmsTurn)
{
    const struct {
        float start;
        bool up;
        QPoint cursorAfter;
    } cases[] = {
        {0, true, {371, 371}}, // +45
        {350, true, {398, 317}}, // -350, the same as +10
        {46, false, {400, 298}}, // -1
        {44.9f, true, {400, 300}}, // 0
    };
    // The cursor, 100 px right of the centre, turns by the snap's MotionStep: +45 gives (300 +
    // 70.7, 300 + 70.7), rounded to (371, 371); -350 ends where +10 would, (398, 317); a step of 0
    // leaves it. Without repeat no timer starts.
    for (const auto& c : cases) {
        s.AngleB = c.start;
        cursor.at = QPoint(400, 300);
        m.SnapArmTo45(TArm::B, c.up, false, true);
        EXPECT_EQ(cursor.at, c.cursorAfter) << c.start;
        EXPECT_EQ(timer.starts, 0);
    }
}

TEST_F(Motion, CursorOnTheCentreStaysThere)
{
    // A cursor on the centre has radius 0, so turning leaves it in place.
    cursor.at = QPoint(300, 300);
    m.RotateArmBy(TArm::A, 10, true, true);
    EXPECT_EQ(cursor.at, QPoint(300, 300));
    clock.t += 17;
    m.timMoverTimer();
    EXPECT_EQ(cursor.at, QPoint(300, 300));
}

TEST_F(Motion, RepeatsWithoutTheCursorLeaveItAlone)
{
    // A command may repeat without carrying the cursor; its repeats then
    // must not move it from positions read for someone else's command.
    m.RotateArmBy(TArm::A, 5, true, false);
    m.SlideAlongArm(TArm::B, 5, true, false);
    m.StepArmLength(TArm::A, 5, true, false);
    m.MoveBaseBy(5, true, false, true);
    for (int kind :
         {TMotionCommands::kTurnA, TMotionCommands::kSlideB, TMotionCommands::kExtendA, TMotionCommands::kMoveBase}) {
        m.MotionKind = kind;
        clock.t += 17;
        m.timMoverTimer();
    }
    EXPECT_EQ(cursor.moves, 0);
}

TEST_F(Motion, OtherKindsAndControlsDoNothing)
{
    // Controls that do not move the protractor are refused and start no timer; an unknown
    // MotionKind makes the tick do nothing, even long past any threshold.
    for (TSkinControl control : {TSkinControl::CloseRect, TSkinControl::ColorSlideARect, TSkinControl::ColorSlideBRect,
                                 TSkinControl::MenuRect}) {
        EXPECT_FALSE(m.StartControlMotion(control, 1));
    }
    EXPECT_EQ(timer.starts, 0);
    m.MotionKind = 7;
    s.SceneDirty = false;
    clock.t += 1000;
    m.timMoverTimer();
    EXPECT_FALSE(s.SceneDirty);
    EXPECT_EQ(cursor.moves, 0);
}

TEST_F(Motion, EveryMovingControlStartsItsKind)
{
    const struct {
        TSkinControl control;
        int kind;
    } cases[] = {
        {TSkinControl::FlipARect, 3},       {TSkinControl::FlipMinusARect, 3}, {TSkinControl::AngleARect, 3},
        {TSkinControl::AngleMinusARect, 3}, {TSkinControl::LeftARect, 1},      {TSkinControl::RightARect, 1},
        {TSkinControl::InARect, 2},         {TSkinControl::OutARect, 2},       {TSkinControl::FlipBRect, 6},
        {TSkinControl::FlipMinusBRect, 6},  {TSkinControl::AngleBRect, 6},     {TSkinControl::AngleMinusBRect, 6},
        {TSkinControl::LeftBRect, 4},       {TSkinControl::RightBRect, 4},     {TSkinControl::InBRect, 5},
        {TSkinControl::OutBRect, 5},        {TSkinControl::MoveLeftRect, 0},   {TSkinControl::MoveUpRect, 0},
        {TSkinControl::MoveRightRect, 0},   {TSkinControl::MoveDownRect, 0},
    };
    for (const auto& c : cases) {
        // Flip and Angle controls turn, Left and Right slide, In and Out change length, one kind
        // per arm, and the four Move controls share the base kind; each press starts the timer
        // once and carries the cursor.
        m.MotionKind = -1;
        const int starts = timer.starts;
        EXPECT_TRUE(m.StartControlMotion(c.control, 1));
        EXPECT_EQ(m.MotionKind, c.kind) << SkinControlKey(c.control).toStdString();
        EXPECT_EQ(timer.starts, starts + 1);
        EXPECT_TRUE(m.MotionMovesCursor);
    }
}

TEST_F(Motion, WithoutASkinNoControlFollowsTheArm)
{
    // Without a skin there is no attachment to consult, and length changes never carry the cursor.
    m.SetSkin(nullptr);
    s.LengthA = 10;
    m.StepArmLength(TArm::A, 1, false, true);
    m.StepArmLength(TArm::A, -1, false, true);
    EXPECT_EQ(cursor.moves, 0);
}

TEST(QtMotionPlatform, RepeatTimerKeepsItsThreshold)
{
    // A fresh timer is stopped with interval 10; Start sets interval and threshold together,
    // SetInterval changes only the interval and keeps it running, and a later Start replaces both.
    TQtRepeatTimer timer;
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.Timer().interval(), 10);
    timer.Start(400, 16);
    EXPECT_TRUE(timer.IsActive());
    EXPECT_EQ(timer.Timer().interval(), 400);
    EXPECT_EQ(timer.Threshold(), 16);
    timer.SetInterval(1);
    EXPECT_EQ(timer.Timer().interval(), 1);
    EXPECT_TRUE(timer.IsActive());
    timer.Start(400, 300);
    EXPECT_EQ(timer.Timer().interval(), 400);
    EXPECT_EQ(timer.Threshold(), 300);
    timer.Stop();
    EXPECT_FALSE(timer.IsActive());
}

TEST(QtMotionPlatform, CursorPositionsAreDesktopPositions)
{
    // The given point is added to desktop positions to get Qt's: (2000, 500) + (-1920, 40) = (80,
    // 540), and Pos takes it off again. Platforms that cannot move the cursor skip the check.
    TQtCursorPosition cursor(QPoint(-1920, 40));
    cursor.SetPos(QPoint(2000, 500));
    if (QCursor::pos() != QPoint(80, 540)) GTEST_SKIP() << "this platform keeps no cursor position";
    EXPECT_EQ(cursor.Pos(), QPoint(2000, 500));
}

TEST(QtMotionPlatform, TickCounterRunsForward)
{
    TQtTickCounter a;
    TQtTickCounter b;
    // The signed difference of the two readings must fall in [0, 1000), which holds even across a
    // 32-bit wrap.
    const quint32 first = a.Now();
    const quint32 second = b.Now();
    // Two counters read the same clock.
    EXPECT_GE(static_cast<qint32>(second - first), 0);
    EXPECT_LT(static_cast<qint32>(second - first), 1000);
}
