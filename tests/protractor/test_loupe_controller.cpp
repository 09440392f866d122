/*
 * Checks when TLoupeController shows the loupe, where it focuses and how it fades. The cases cover
 * drags, held keys and repeating motion steps, a fitted corner, a screen that reads slowly, and
 * turning the option off. The fixture builds a rested controller with the loupe option on, then
 * gives the loupe a fake host, the fixture clock and a fake fade timer. The helpers change the
 * drag mode, Dragging, the pointer position or the clock, and then call Update, which decides from
 * that state what to show.
 */
#include "ControllerFixture.h"

#include "protractor/LoupeController.h"

#include <QColor>

namespace {

// A screen that reads as flat grey, and what the loupe asked of it.
class FakeLoupeHost : public ILoupeHost {
public:
    bool quick = true; // false: only a whole screenshot reads the screen
    // Counts reads of the desktop under the protractor, so tests can see when the loupe reads the
    // desktop anew.
    int readsUnder = 0;
    QStringList told;

    bool ScreenReadsQuickly() override { return quick; }
    std::optional<TDesktopRead> ReadUnder(const QRect& area) override
    {
        ++readsUnder;
        return Grey(area);
    }
    std::optional<TDesktopRead> ReadAhead(const QRect& area) override { return Grey(area); }
    void TellLater(const QString& text) override { told << text; }

    // Static so a test can also hand such a reading to Keep; the top-left of the area marks where
    // the image lies on the desktop.
    static TDesktopRead Grey(const QRect& area)
    {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(QColor(90, 90, 90));
        return {image, area.topLeft()};
    }
};

class Loupe : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        controller = MakeController();
        Rest(*controller);
        controller->Options().Loupe = true;
        // Built after the option is turned on, over the fixture clock and the fade timer.
        loupe = std::make_unique<TLoupeController>(*controller, host, clock, fade);
    }

    TProtractorState& State() { return controller->State(); }
    bool Shown() { return controller->Scene().LoupeShown(); }
    // The left button holds what mode says and the pointer has come to at.
    void DragTo(TDragMode mode, QPoint at)
    {
        controller->Mouse().DragMode = mode;
        State().Dragging = true;
        State().LastMouseX = at.x();
        State().LastMouseY = at.y();
        loupe->Update();
    }
    void Release()
    {
        controller->Mouse().DragMode = TDragMode::None;
        State().Dragging = false;
        loupe->Update();
    }
    // Advances the fake clock and lets Update act on the elapsed time; no timer tick is delivered.
    void After(int ms)
    {
        clock.t += quint32(ms);
        loupe->Update();
    }
    // An arm B drag that has shown the loupe.
    void ShowByDrag()
    {
        DragTo(TDragMode::ArmB, {600, 400});
        // Ten pixels past the press, more than a drag needs before the loupe shows.
        DragTo(TDragMode::ArmB, {610, 400});
        ASSERT_TRUE(Shown());
    }

    FakeLoupeHost host;
    FakeTimer fade;
    std::unique_ptr<TProtractorController> controller;
    std::unique_ptr<TLoupeController> loupe;
};

} // namespace

// A move of (1, 1) from the press is not enough and (2, 1) is. Base drags focus on the centre
// without a ray, arm drags focus on the arm's slide point with its ray, and bar or control drags
// never show the loupe.
TEST_F(Loupe, ADragShowsThePartItMovesOnceThePointerHasMovedThreePixels)
{
    struct Case {
        TDragMode mode;
        std::optional<TArm> arm; // the loupe shows the centre when none
        bool shown;
    };
    const Case cases[] = {
        {TDragMode::Base, std::nullopt, true},     {TDragMode::ArmA, TArm::A, true},
        {TDragMode::ArmB, TArm::B, true},          {TDragMode::BarA, std::nullopt, false},
        {TDragMode::Control, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        controller->Scene().HideLoupe();
        // A fresh loupe per case, so no shown loupe or kept reading carries over.
        loupe = std::make_unique<TLoupeController>(*controller, host, clock, fade);
        const QPoint press(520, 380);
        DragTo(c.mode, press);
        EXPECT_FALSE(Shown()) << "a press alone waits for the screen";
        DragTo(c.mode, press + QPoint(1, 1));
        EXPECT_FALSE(Shown());
        DragTo(c.mode, press + QPoint(2, 1));
        EXPECT_EQ(Shown(), c.shown);
        if (!c.shown) continue;
        const QPointF focus = c.arm ? State().SlidePoint(*c.arm) : State().Centre();
        EXPECT_EQ(loupe->View().Focus, focus);
        EXPECT_EQ(loupe->View().RayShown, c.arm.has_value());
        Release();
    }
}

TEST_F(Loupe, AHeldKeyShowsThePartItMovesOnceTheKeyboardRepeatsItUntilTheKeyIsLetGo)
{
    const auto turnArmB = [&](bool autoRepeat) {
        const TPartsPlace before = TPartsPlace::Of(State());
        State().AngleB += 1;
        // The place before the step is passed along with the key, and only an auto-repeated step
        // shows the loupe.
        loupe->KeyDown(before, autoRepeat);
        loupe->Update();
    };
    turnArmB(false);
    EXPECT_FALSE(Shown()) << "a single step needs no loupe";
    turnArmB(true);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(loupe->View().Focus, State().SlidePoint(TArm::B));
    EXPECT_EQ(loupe->View().RayAngleDegrees, double(State().AngleB));

    // A repeat that comes with a release of its own is not the key let go.
    loupe->KeyUp(true);
    After(1000);
    EXPECT_FALSE(fade.active);
    loupe->KeyUp(false);
    loupe->Update();
    EXPECT_TRUE(fade.active) << "the loupe fades once the key is let go";
}

TEST_F(Loupe, AHeldControlShowsThePartItMovesOnceItRepeats)
{
    TMotionCommands& motion = controller->Motion();
    motion.StepArmLength(TArm::A, 1, true, false);
    loupe->Update();
    EXPECT_FALSE(Shown()) << "the first step of a press needs no loupe";
    // Past the first pause, a tick of the repeat timer makes the second step, which shows the
    // loupe.
    clock.t += TMotionCommands::kFirstPauseMs;
    motion.timMoverTimer();
    loupe->Update();
    ASSERT_TRUE(Shown());
    EXPECT_EQ(loupe->View().Focus, State().SlidePoint(TArm::A));
    motion.StopMotion();
    loupe->Update();
    EXPECT_TRUE(fade.active);
}

// The fade lasts 500 ms from the end of motion, so 300 ms in, the loupe is still shown. A drag
// resumed then restarts the fade, so it takes another 300 + 200 ms to hide.
TEST_F(Loupe, AfterTheMotionTheLoupeFadesForHalfASecondAndAResumedDragStartsTheFadeOver)
{
    ShowByDrag();
    Release();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(fade.active) << "its ticks bring the fade's next steps";
    After(300);
    EXPECT_TRUE(Shown());
    DragTo(TDragMode::ArmB, {620, 400});
    DragTo(TDragMode::ArmB, {630, 400});
    Release();
    After(300);
    EXPECT_TRUE(Shown()) << "the fade starts over after a resumed drag";
    After(200);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(fade.active);

    // The next motion reads the desktop anew: it may have changed meanwhile.
    const int reads = host.readsUnder;
    ShowByDrag();
    EXPECT_GT(host.readsUnder, reads);
}

TEST_F(Loupe, AFittedCornerIsShownFromTheFitsReadingForAMomentThenFades)
{
    const TCornerBeneath corner{QPointF(300, 250), 10, 80};
    // Without a reading around it there is nothing to show.
    loupe->ShowFittedCorner(corner);
    EXPECT_FALSE(Shown());
    // A 120 x 120 reading centred on the corner's vertex at (300, 250).
    loupe->Keep(FakeLoupeHost::Grey(QRect(240, 190, 120, 120)));
    loupe->ShowFittedCorner(corner);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(loupe->View().Focus, corner.Vertex);
    EXPECT_EQ(loupe->View().SecondRayAngleDegrees, std::optional<double>(80));
    EXPECT_EQ(host.readsUnder, 0) << "the protractor has moved since the fit read the screen";
    EXPECT_TRUE(fade.active);

    // The corner stays for 1500 ms before its 500 ms fade begins, hiding at 2000 ms in all.
    After(1400);
    EXPECT_TRUE(Shown());
    After(100); // the fade starts now
    After(499);
    EXPECT_TRUE(Shown());
    After(1);
    EXPECT_FALSE(Shown());
}

// With quick off nothing is shown, and the reason is told through TellLater only after the release
// and only once, not again for a later drag.
TEST_F(Loupe, WhereTheScreenReadsSlowlyTheWordOnWhyTheLoupeIsOffWaitsForTheReleaseAndComesOnce)
{
    host.quick = false;
    const QPoint press(520, 380);
    DragTo(TDragMode::ArmA, press);
    DragTo(TDragMode::ArmA, press + QPoint(20, 0));
    EXPECT_FALSE(Shown());
    // Back over where the drag started: no part is being moved, but a box
    // would still take the pointer from the drag.
    DragTo(TDragMode::ArmA, press);
    EXPECT_TRUE(host.told.isEmpty());
    Release();
    EXPECT_EQ(host.told.size(), 1);

    DragTo(TDragMode::Base, press);
    DragTo(TDragMode::Base, press + QPoint(20, 0));
    Release();
    EXPECT_EQ(host.told.size(), 1) << "said once a run";
}

TEST_F(Loupe, TurnedOffWhileItFadesItStopsTheTicksAndForgetsWhatItRead)
{
    ShowByDrag();
    Release();
    ASSERT_TRUE(fade.active);
    // Turning the option off while the fade runs hides the loupe at once, and the next Update
    // stops the fade timer.
    controller->Options().Loupe = false;
    loupe->ApplyOption();
    EXPECT_FALSE(Shown());
    loupe->Update();
    EXPECT_FALSE(fade.active) << "nothing left to fade";

    controller->Options().Loupe = true;
    const int reads = host.readsUnder;
    ShowByDrag();
    EXPECT_GT(host.readsUnder, reads) << "the desktop may have changed while the loupe was off";
}
