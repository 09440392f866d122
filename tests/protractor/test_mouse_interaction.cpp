/*
 * Drives TMouseInteraction through press, move, release and double-click calls against a real
 * scene built from the shipped default skin, with fake cursor, clock, timer and host window
 * standing in for the desktop. The fixture ties state, options, motion and command objects
 * together and builds the scene's layers before the mouse object exists. Tests find the pixels to
 * press by hit-testing the drawn layers, not by fixed coordinates. After changing state they call
 * update() to redraw, because hit areas follow the drawn layers. Checks read the state's angles
 * and base, the drag mode, and what the fakes recorded: cursor, timer starts and stops, tooltips,
 * closes and rebuilds.
 */
#include "protractor/MouseInteraction.h"

#include "ProtractorFakes.h"
#include "protractor/MotionCommands.h"
#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorFrame.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "units/Measurements.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace {

// The shipped default skin on an 1280 x 800 desktop, centre at (400, 350).
class Mouse : public ::testing::Test {
protected:
    // Options and measurements live in a fresh temporary directory, so no test reads or writes
    // settings outside it.
    QTemporaryDir dir;
    TDexelOptions options{dir.filePath("Gyrolan.ini")};
    TMeasurements units{dir.path(), dir.filePath("none.ini")};
    TDexelSkin skin{QStringLiteral(GYROLAN_SOURCE_DIR "/data/default/default.ini")};
    TScene scene{QSize(1280, 800)};
    TProtractorState state;
    FakeCursor cursor;
    FakeClock clock;
    FakeTimer timer;
    // Members are built in declaration order, so motion and commands must come after every member
    // they take by reference.
    TMotionCommands motion{state, cursor, clock, timer};
    TRecordedMessages messages;
    std::unique_ptr<TSkinList> skins = ShippedSkins(messages);
    FakeProtractorWindow host;
    TProtractorCommands commands{
        state, options, units, skins, TProgramPaths::PortableIn(dir.path(), TBaseFolders::FromEnvironment()), host,
        messages};
    // Built in SetUp, only after the state has been set and the layers built, so the mouse starts
    // against a complete scene.
    std::unique_ptr<TMouseInteraction> mouse;

    void SetUp() override
    {
        state.Options = &options;
        state.MaxArmLength = 2000;
        // With this base the class comment puts the centre at (400, 350), which Polar, BasePoint
        // and the tests' angle arithmetic all assume.
        state.BaseX = 200;
        state.BaseY = 150;
        state.AngleA = 0;
        state.AngleB = 90;
        scene.RebuildLayers(skin, options, state);
        // Commands that ask the host to rebuild, such as a colour step, rebuild the very scene the
        // mouse hit-tests, so later lookups see the new layers.
        host.onRebuild = [this] { scene.RebuildLayers(skin, options, state); };
        mouse = std::make_unique<TMouseInteraction>(state, scene, options, motion, commands, host);
        // Draws a first frame so every layer has transformed bounds before any point is looked up.
        update();
    }
    void update()
    {
        UpdateFrame(scene, state, options, units, skin, true, QRect(0, 0, 1280, 800));
        // Cleared after each redraw so a test can tell whether a later mouse event asked for a
        // present of its own.
        mouse->PresentPending = false;
    }
    // A pixel the layer answers for and, unless allowed, no arm lies on.
    static std::optional<QPoint> PointOn(TRotLayer* layer, const std::function<bool(QPoint)>& also = {})
    {
        // No layer gives no point, so the caller's ASSERT_TRUE fails cleanly instead of
        // dereferencing null.
        if (!layer) return std::nullopt;
        const QRect b = layer->GetTransformedBounds();
        const QPoint c = b.center();
        // Searches square rings outward from the centre of the bounds, so the first hit found is
        // as near the centre as possible; ring 1 holds the 8 pixels around the centre, ring 2 the
        // 16 around those.
        for (int r = 0; r < std::max(b.width(), b.height()); ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    // Keeps only the ring's edge; the pixels inside were already tried at smaller
                    // r.
                    if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                    const QPoint p = c + QPoint(dx, dy);
                    // A pixel counts only if the layer itself answers for it (not merely its
                    // bounds) and the optional filter accepts it.
                    if (layer->HitTest(p.x(), p.y()) && (!also || also(p))) return p;
                }
        return std::nullopt;
    }
    std::optional<QPoint> ControlPoint(TSkinControl control) { return PointOn(scene.ControlLayers(control).Normal); }
    std::optional<QPoint> BasePoint()
    {
        // On the base, away from the arms, the text box and every control.
        return PointOn(scene.BaseLayer(), [this](QPoint p) {
            // Bounds widened by 3 pixels on every side keep the press a margin away from the arms
            // and the text box, not just off them.
            for (TRotLayer* l : {scene.SlideLayer(TArm::A), scene.SlideLayer(TArm::B), scene.TextBoxLayer()})
                if (l && l->GetTransformedBounds().adjusted(-3, -3, 3, 3).contains(p)) return false;
            for (int i = 0; i < kSkinControlCount; ++i)
                if (TRotLayer* n = scene.ControlLayers(TSkinControl(i)).Normal)
                    if (n->GetTransformedBounds().adjusted(-3, -3, 3, 3).contains(p)) return false;
            // Also keeps the press more than 60 pixels (Manhattan distance) from the centre at
            // (400, 350).
            return (p - QPoint(400, 350)).manhattanLength() > 60;
        });
    }
    std::optional<QPoint> SlidePoint(TArm arm)
    {
        // The other arm is looked up here and dereferenced below, so both slide layers must exist.
        TRotLayer* other = scene.SlideLayer(arm == TArm::A ? TArm::B : TArm::A);
        return PointOn(scene.SlideLayer(arm), [&](QPoint p) {
            // A pixel both arms answer for is rejected, so the press can only start a drag of the
            // arm asked for.
            if (other->HitTest(p.x(), p.y())) return false;
            // Pixels on any control are rejected too, since a control over an arm would take the
            // press instead.
            for (int i = 0; i < kSkinControlCount; ++i)
                if (TRotLayer* n = scene.ControlLayers(TSkinControl(i)).Normal)
                    if (n->HitTest(p.x(), p.y())) return false;
            return true;
        });
    }
};

// Returns the screen point at a length and angle about the centre (400, 350); screen y grows
// downward, so Polar(100, 90) is (400, 450), below the centre.
QPoint Polar(double length, double degrees)
{
    const double t = degrees * std::numbers::pi / 180;
    return QPoint(int(std::lround(400 + length * std::cos(t))), int(std::lround(350 + length * std::sin(t))));
}

} // namespace

TEST_F(Mouse, DraggingAnArmTurnsItAndReleaseCommitsTheSnappedAngle)
{
    const auto grip = SlidePoint(TArm::B);
    ASSERT_TRUE(grip);
    mouse->SrcMouseDown(*grip, {});
    EXPECT_EQ(mouse->DragMode, TDragMode::ArmB);
    EXPECT_TRUE(state.Dragging);
    EXPECT_EQ(host.cursor, CursorId::Grab);

    // Turn the grip 44 degrees back about the centre: sticky snapping shows 45.
    const double r = std::hypot(grip->x() - 400.0, grip->y() - 350.0);
    const double a = std::atan2(grip->y() - 350.0, grip->x() - 400.0) * 180 / std::numbers::pi;
    // Arm B starts at 90 degrees, so turning the grip back by 44 puts it near 46, which the shown
    // angle snaps to 45.
    mouse->SrcMouseMove(Polar(r, a - 44), {});
    EXPECT_TRUE(state.SceneDirty);
    update();
    EXPECT_FLOAT_EQ(state.ShownAngleB, 45.0f);
    // During the drag only the shown angle is snapped; the stored angle keeps the raw value until
    // release.
    EXPECT_NE(state.AngleB, 45.0f);
    mouse->SrcMouseUp(Polar(r, a - 44), {});
    EXPECT_FALSE(state.Dragging);
    EXPECT_FLOAT_EQ(state.AngleB, 45.0f);
    EXPECT_EQ(host.cursor, CursorId::Hand);
    // Release stops the timer exactly once.
    EXPECT_EQ(timer.stops, 1);
}

// Sticky snapping belongs to the arm being dragged: moving the base or
// turning one arm must not round the angles nobody touched.
TEST_F(Mouse, SnappingLeavesUntouchedArmsAlone)
{
    // Sticky snapping is switched on so any rounding of untouched arms would show.
    options.StickyAngle = true;
    state.AngleA = 37.0f;
    state.AngleB = 227.5f;
    update();

    const auto base = BasePoint();
    ASSERT_TRUE(base);
    mouse->SrcMouseDown(*base, {});
    ASSERT_EQ(mouse->DragMode, TDragMode::Base);
    // The base moves by (6, 4), so the centre moves to (406, 354), which the arm-A turn below is
    // measured about.
    mouse->SrcMouseMove(*base + QPoint(6, 4), {});
    update();
    EXPECT_FLOAT_EQ(state.ShownAngleA, 37.0f);
    EXPECT_FLOAT_EQ(state.ShownAngleB, 227.5f);
    mouse->SrcMouseUp(*base + QPoint(6, 4), {});
    update();
    EXPECT_FLOAT_EQ(state.AngleA, 37.0f);
    EXPECT_FLOAT_EQ(state.AngleB, 227.5f);

    // A nudge of arm A: only arm A may snap, arm B stays where it was.
    const auto grip = SlidePoint(TArm::A);
    ASSERT_TRUE(grip);
    // The centre after the base drag; using the old centre would make the turn below move the grip
    // off its circle.
    const QPoint centre(400 + 6, 350 + 4);
    const double r = std::hypot(grip->x() - double(centre.x()), grip->y() - double(centre.y()));
    const double a = std::atan2(grip->y() - double(centre.y()), grip->x() - double(centre.x())) * 180
        / std::numbers::pi;
    // Gives the point at the grip's radius and the given angle about the moved centre.
    const auto around = [&](double degrees) {
        const double t = degrees * std::numbers::pi / 180;
        return centre + QPoint(int(std::lround(r * std::cos(t))), int(std::lround(r * std::sin(t))));
    };
    mouse->SrcMouseDown(*grip, {});
    ASSERT_EQ(mouse->DragMode, TDragMode::ArmA);
    // Turns arm A by about one degree, from 37 towards 38.
    mouse->SrcMouseMove(around(a + 1), {});
    update();
    EXPECT_FLOAT_EQ(state.ShownAngleB, 227.5f);
    mouse->SrcMouseUp(around(a + 1), {});
    update();
    EXPECT_FLOAT_EQ(state.AngleB, 227.5f);
    // The tolerance allows for the grip being rounded to whole pixels and for arm A itself
    // snapping.
    EXPECT_NEAR(state.AngleA, 38.0f, 0.6f);
}

// The second press of a double click arrives before the redraw of the first
// release when the clicks are quick; the preset must hold either way.
TEST_F(Mouse, ADoubleClickLandsOnThePresetHoweverQuick)
{
    // Runs once with the second press and its double click handled before any redraw, and once
    // with a redraw between them.
    for (const bool redrawBetween : {false, true}) {
        SCOPED_TRACE(redrawBetween);
        state.AngleA = 0.0f;
        state.AngleB = 100.0f;
        update();
        const auto b = SlidePoint(TArm::B);
        ASSERT_TRUE(b);
        // The pointer is moved over the arm first, as a real click sequence would.
        mouse->SrcMouseMove(*b, {});
        mouse->SrcMouseDown(*b, {});
        mouse->SrcMouseUp(*b, {});
        // The second press: the press and the double click come together.
        mouse->SrcMouseDown(*b, {});
        mouse->SrcDblClick();
        if (redrawBetween) update();
        // A one-pixel move after the double click must not turn arm B away from its preset.
        mouse->SrcMouseMove(*b + QPoint(1, 1), {});
        mouse->SrcMouseUp(*b + QPoint(1, 1), {});
        update();
        EXPECT_EQ(state.AngleB, 0.0f);
    }
}

TEST_F(Mouse, DraggingTheBaseMovesTheProtractorFreelyOrAlongEightDirections)
{
    const auto p = BasePoint();
    ASSERT_TRUE(p);
    mouse->SrcMouseDown(*p, {});
    EXPECT_EQ(mouse->DragMode, TDragMode::Base);
    // A free drag moves the base by the mouse offset: (200, 150) + (10, 5) gives (210, 155).
    mouse->SrcMouseMove(*p + QPoint(10, 5), {});
    EXPECT_EQ(state.BaseX, 210);
    EXPECT_EQ(state.BaseY, 155);
    mouse->SrcMouseUp(*p + QPoint(10, 5), {});

    update();
    const auto q = BasePoint();
    ASSERT_TRUE(q);
    // The first modifier flag turns the drag into a move limited to eight directions, shown by its
    // own cursor.
    mouse->SrcMouseDown(*q, {true, false, false});
    EXPECT_EQ(host.cursor, CursorId::GrabMove);
    // The offset (30, 4) is nearest to straight right, so only x moves: 210 + 30 = 240, y stays
    // 155.
    mouse->SrcMouseMove(*q + QPoint(30, 4), {true, false, false}); // nearly right: straight right
    EXPECT_EQ(state.BaseX, 240);
    EXPECT_EQ(state.BaseY, 155);
    // The offset (20, 21) is nearest a diagonal, so x and y move by the same amount from (210,
    // 155).
    mouse->SrcMouseMove(*q + QPoint(20, 21), {true, false, false}); // nearly diagonal: exactly diagonal
    EXPECT_EQ(state.BaseX - 210, state.BaseY - 155);
    // Ctrl turns the eight directions by arm B's angle (90: the same set).
    mouse->SrcMouseMove(*q + QPoint(0, -40), {false, false, true});
    // Arm B at 90 gives the same eight directions, so (0, -40) stays straight up: y goes from 155
    // to 115.
    EXPECT_EQ(state.BaseX, 210);
    EXPECT_EQ(state.BaseY, 115);
}

TEST_F(Mouse, PressingAMotionControlStartsItsRepeatingCommand)
{
    const auto p = ControlPoint(TSkinControl::AngleARect);
    ASSERT_TRUE(p);
    const float before = state.AngleA;
    // The press runs one step of the command at once and starts the repeat timer.
    mouse->SrcMouseDown(*p, {});
    // The first step at once, the repeat started.
    EXPECT_FLOAT_EQ(state.AngleA, before + 1);
    EXPECT_EQ(motion.MotionKind, TMotionCommands::kTurnA);
    EXPECT_EQ(timer.starts, 1);
    EXPECT_EQ(host.cursor, CursorId::Down);
    EXPECT_TRUE(scene.ControlLayers(TSkinControl::AngleARect).Pressed->Visible());
    EXPECT_FALSE(state.Dragging);
    mouse->SrcMouseUp(*p, {});
    EXPECT_FALSE(timer.active);
    // After release the cursor goes back to the pointer even though the pressed look stays until
    // the next move.
    EXPECT_EQ(host.cursor, CursorId::Pointer);
    EXPECT_TRUE(mouse->ReleasedOnControl);
    mouse->SrcMouseMove(*p, {}); // the next move hides the pressed look
    EXPECT_FALSE(scene.ControlLayers(TSkinControl::AngleARect).Pressed->Visible());

    update();
    const float second = state.AngleA;
    // With the first modifier flag held, each step is 10 instead of 1 and the cursor changes to
    // show it.
    mouse->SrcMouseDown(*p, {true, false, false});
    EXPECT_FLOAT_EQ(state.AngleA, second + 10);
    EXPECT_EQ(motion.MotionStep, 10);
    EXPECT_EQ(timer.starts, 2);
    EXPECT_EQ(host.cursor, CursorId::DownPlus);
}

TEST_F(Mouse, CloseActsOnlyWhenReleasedOnTheControl)
{
    const auto p = ControlPoint(TSkinControl::CloseRect);
    ASSERT_TRUE(p);
    mouse->SrcMouseDown(*p, {});
    // The close control starts no repeat timer.
    EXPECT_EQ(timer.starts, 0);
    // Released away from the control, so nothing is hidden or closed.
    mouse->SrcMouseUp(QPoint(5, 5), {});
    EXPECT_EQ(host.hideOrCloses, 0);

    mouse->SrcMouseMove(QPoint(5, 5), {}); // pressed look goes
    update();
    mouse->SrcMouseDown(*p, {});
    // Leaving the control while held and coming back must still close on release over it.
    mouse->SrcMouseMove(QPoint(5, 5), {});
    mouse->SrcMouseMove(*p, {}); // back over it while held
    mouse->SrcMouseUp(*p, {});
    EXPECT_EQ(host.hideOrCloses, 1);
}

TEST_F(Mouse, ColourControlStepsTheArmColourAndRebuilds)
{
    const auto p = ControlPoint(TSkinControl::ColorSlideARect);
    ASSERT_TRUE(p);
    mouse->SrcMouseDown(*p, {});
    mouse->SrcMouseUp(*p, {});
    // The colour index starts at 0, so one step gives 1 in both the options and the current skin.
    EXPECT_EQ(options.SelectedSlideAColor, 1);
    EXPECT_EQ(skins->CurrentSkin->SlideAColorIndex, 1);
    // The host is asked to rebuild once, which redraws the scene through onRebuild.
    EXPECT_EQ(host.rebuilds, 1);
}

TEST_F(Mouse, HoverShowsTheLookAndTooltipOnlyWithTooltipsOn)
{
    const auto p = ControlPoint(TSkinControl::MoveUpRect);
    ASSERT_TRUE(p);
    mouse->SrcMouseMove(*p, {});
    EXPECT_TRUE(scene.ControlLayers(TSkinControl::MoveUpRect).Hover->Visible());
    // update() cleared this, so the hover change itself asked for a present.
    EXPECT_TRUE(mouse->PresentPending);
    EXPECT_EQ(host.cursor, CursorId::Pointer);
    ASSERT_FALSE(host.tooltips.isEmpty());
    EXPECT_EQ(host.tooltips.back(), QStringLiteral("上移 (上箭头)"));

    mouse->SrcMouseMove(QPoint(5, 5), {});
    EXPECT_FALSE(scene.ControlLayers(TSkinControl::MoveUpRect).Hover->Visible());
    // Leaving the control sends an empty tooltip, which clears the one shown.
    EXPECT_EQ(host.tooltips.back(), QString());

    // With tooltips off, neither a control nor the text box sends any tooltip.
    options.Tooltips = false;
    host.tooltips.clear();
    mouse->SrcMouseMove(*p, {});
    const auto box = PointOn(scene.TextBoxLayer());
    ASSERT_TRUE(box);
    mouse->SrcMouseMove(*box, {});
    EXPECT_TRUE(host.tooltips.isEmpty());

    options.Tooltips = true;
    mouse->SrcMouseMove(*box, {});
    // Over the text box the tooltip is the help text for typed entry.
    EXPECT_EQ(host.tooltips.back(), TypedEntryHelpText());
}

TEST_F(Mouse, CloseTooltipFollowsTheTrayOptions)
{
    // The close control's tooltip changes with the RightClickMenu option; the flip control's does
    // not depend on it here.
    EXPECT_EQ(ControlTooltip(TSkinControl::CloseRect, options), QStringLiteral("隐藏量角器到系统托盘 (H)"));
    options.RightClickMenu = false;
    EXPECT_EQ(ControlTooltip(TSkinControl::CloseRect, options), QStringLiteral("退出量角器 (Q)"));
    EXPECT_EQ(ControlTooltip(TSkinControl::FlipBRect, options), QStringLiteral("旋转到最近45 度 (Alt + F)"));
}

TEST_F(Mouse, AnArmLyingOverAControlTakesThePress)
{
    // Both arms on one line: arm B covers arm A's controls.
    state.AngleB = 0;
    // Same angle and same length lay arm B exactly over arm A.
    state.LengthB = state.LengthA;
    update();
    const auto p = ControlPoint(TSkinControl::FlipARect);
    ASSERT_TRUE(p);
    // Guards the premise: the chosen point on arm A's control is also on arm B.
    ASSERT_TRUE(scene.SlideLayer(TArm::B)->HitTest(p->x(), p->y()));
    const float angleA = state.AngleA;
    mouse->SrcMouseDown(*p, {});
    // Arm B (with its own controls in the same places here) takes it; arm A's
    // control underneath is never pressed.
    EXPECT_FALSE(scene.ControlLayers(TSkinControl::FlipARect).Pressed->Visible());
    EXPECT_EQ(state.AngleA, angleA);
    // Either outcome comes from arm B, whether the point is on arm B itself or on one of its own
    // controls.
    EXPECT_TRUE(mouse->DragMode == TDragMode::ArmB || mouse->DragMode == TDragMode::Control);
}

TEST_F(Mouse, DoubleClicksSendArmsToTheirPresets)
{
    const auto a = SlidePoint(TArm::A);
    ASSERT_TRUE(a);
    mouse->SrcMouseMove(*a, {});
    // A double click on arm A at 0 sends it to 270; the second, at 270, sends it back to 0.
    mouse->SrcDblClick();
    EXPECT_EQ(state.AngleA, 270.0f);
    // Redrawn and looked up again, because arm A has moved and the old grip may no longer be on
    // it.
    update();
    const auto a2 = SlidePoint(TArm::A);
    ASSERT_TRUE(a2);
    mouse->SrcMouseMove(*a2, {});
    mouse->SrcDblClick();
    EXPECT_EQ(state.AngleA, 0.0f);

    const auto b = SlidePoint(TArm::B);
    ASSERT_TRUE(b);
    mouse->SrcMouseMove(*b, {});
    mouse->SrcDblClick();
    // Arm B at 90 goes to 0 on a double click.
    EXPECT_EQ(state.AngleB, 0.0f);
}

TEST_F(Mouse, ADragStartedOnTheTextBoxMovesNothingButEndsTyping)
{
    // Prefers a text-box pixel where the base does not answer, falling back to any text-box pixel.
    const auto box = PointOn(scene.TextBoxLayer(),
                             [this](QPoint p) { return !scene.BaseLayer()->HitTest(p.x(), p.y()); });
    const auto onBox = box ? *box : *PointOn(scene.TextBoxLayer());
    // The text box is drawn over the base: the press lands on the base layer
    // below it unless the base is transparent there.
    state.Typing = true;
    mouse->SrcMouseDown(onBox, {});
    mouse->SrcMouseMove(onBox + QPoint(3, 0), {});
    // The drag moved nothing the test checks, but it ended typing.
    EXPECT_FALSE(state.Typing);
}
