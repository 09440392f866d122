/*
 * TFrameScheduler is tested on the SceneTest scene: each rest call gives the scheduler one AtRest
 * turn over the whole desktop. The tests check that several changes merge into one drawn frame,
 * that a change of look is presented without drawing, and that a protractor moved off the desktop
 * is brought back within the same turn.
 */
#include "protractor/FrameScheduler.h"

#include "SceneFixture.h"

#include <memory>

namespace {

class FrameSchedulerTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Built after the base SetUp, because it takes the state, scene, options and units created
        // there.
        scheduler = std::make_unique<TFrameScheduler>(state, *scene, *options, *units);
    }
    TFrameScheduler::TTurn rest(bool active = true, bool presentPending = false)
    {
        return scheduler->AtRest(*skin, active, presentPending, QRect(QPoint(0, 0), desktop));
    }
    std::unique_ptr<TFrameScheduler> scheduler;
};

} // namespace

TEST_F(FrameSchedulerTest, ManyChangesAreDrawnInOneFrameWithItsTitle)
{
    // This first turn draws the initial state, so the later turns see only the changes made
    // afterwards.
    rest();
    state.AngleB = 30;
    state.SceneDirty = true;
    // Changing the angle again after marking the scene dirty still shows 45, the latest value.
    state.AngleB = 45;
    EXPECT_TRUE(scheduler->FrameComing());

    const TFrameScheduler::TTurn turn = rest();
    EXPECT_TRUE(turn.Updated);
    EXPECT_TRUE(turn.Present);
    EXPECT_FALSE(turn.Damage.isEmpty());
    EXPECT_EQ(turn.TitleLine, QStringLiteral("Gyrolan 45 ") + units->DisplayUnit().Name);
    EXPECT_EQ(state.MeasurementText, QStringLiteral("45"));
    EXPECT_FALSE(scheduler->FrameComing());

    // Nothing changed since: nothing drawn, nothing announced.
    const TFrameScheduler::TTurn idle = rest();
    EXPECT_FALSE(idle.Updated);
    EXPECT_FALSE(idle.Present);
}

TEST_F(FrameSchedulerTest, ChangedLooksArePresentedWithoutAFrame)
{
    rest(true);
    // Only the switch from active to inactive differs since the previous turn.
    const TFrameScheduler::TTurn inactive = rest(false);
    EXPECT_TRUE(inactive.Present);
    EXPECT_FALSE(inactive.Updated);
    EXPECT_TRUE(inactive.TitleLine.isEmpty());

    const TFrameScheduler::TTurn pending = rest(false, true);
    EXPECT_TRUE(pending.Present);
    EXPECT_FALSE(pending.Updated);
}

TEST_F(FrameSchedulerTest, AProtractorOffTheDesktopIsPutBackAndDrawnInTheSameTurn)
{
    rest();
    // Far outside the 800 x 600 desktop.
    state.BaseX = 5000;
    state.BaseY = 5000;
    state.SceneDirty = true;
    const TFrameScheduler::TTurn turn = rest();
    EXPECT_TRUE(turn.Updated);
    EXPECT_TRUE(turn.Present);
    EXPECT_LT(state.BaseX, desktop.width());
    EXPECT_LT(state.BaseY, desktop.height());
    EXPECT_FALSE(state.SceneDirty);
}
