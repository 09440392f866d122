/*
 * Tests TProtractorCommands against a fake window, options kept in an ini file in a temporary
 * directory, and the shipped skins. A change listener records each announced TCommandChange. Each
 * test runs a command and checks the state, the options in memory, what saved() reads back from
 * the file, what the fake window was asked to do, and which changes were announced.
 */
#include "protractor/ProtractorCommands.h"

#include "ProtractorFakes.h"
#include "protractor/SceneGeometry.h"
#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class Commands : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TDexelOptions options{dir.filePath("Gyrolan.ini")};
    TMeasurements units{QStringLiteral(GYROLAN_SOURCE_DIR "/data"), dir.filePath("none.ini")};
    TProtractorState state;
    TRecordedMessages messages;
    std::unique_ptr<TSkinList> skins = ShippedSkins(messages);
    FakeProtractorWindow window;
    TProtractorCommands commands{
        state, options, units, skins, TProgramPaths::PortableIn(dir.path(), TBaseFolders::FromEnvironment()), window,
        messages};
    QList<TCommandChange> changes;

    void SetUp() override
    {
        window.options = &options;
        state.Options = &options;
        // The pivot (50, 50) plus the base (250, 250) places the centre at (300, 300).
        state.BasePivot = QPoint(50, 50);
        state.BaseX = 250;
        state.BaseY = 250; // centre at (300, 300)
        commands.SetChangeListener([this](TCommandChange change) { changes << change; });
    }
    // Reads the ini file into a fresh options object, so a test sees what reached the file and not
    // the copy in memory.
    TDexelOptions saved() const { return TDexelOptions(options.IniPath); }
};

// What the window is asked to do after an option changed, and whether the
// protractor is drawn again.
struct OptionCase {
    const char* label;
    TOption option;
    // A pointer to a bool member lets one table drive every on/off option through the same loop.
    bool TDexelOptions::*field;
    // How many times the window should be asked to keep on top, rebuild, show the loupe and set
    // the start-up entry for one change.
    int stayOnTops, rebuilds, loupes, runAtStarts;
    bool redraw;
};

// Only stay on top asks for a redraw; colour bars and quality rebuild instead.
const OptionCase kOptionCases[] = {
    {"stay on top", TOption::StayOnTop, &TDexelOptions::StayOnTop, 1, 0, 0, 0, true},
    {"colour bars", TOption::ColorBars, &TDexelOptions::ColorBars, 0, 1, 0, 0, false},
    {"tooltips", TOption::Tooltips, &TDexelOptions::Tooltips, 0, 0, 0, 0, false},
    {"run at start", TOption::RunAtStart, &TDexelOptions::RunAtStart, 0, 0, 0, 1, false},
    {"hide splash", TOption::HideSplash, &TDexelOptions::HideSplash, 0, 0, 0, 0, false},
    {"sticky angle", TOption::StickyAngle, &TDexelOptions::StickyAngle, 0, 0, 0, 0, false},
    {"link angles", TOption::LinkAngles, &TDexelOptions::LinkAngles, 0, 0, 0, 0, false},
    {"quality", TOption::Quality, &TDexelOptions::Quality, 0, 1, 0, 0, false},
    {"loupe", TOption::Loupe, &TDexelOptions::Loupe, 0, 0, 1, 0, false},
};

} // namespace

TEST_F(Commands, OptionsAreStoredSavedAppliedAndAnnounced)
{
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(c.label);
        // Sets each option to its opposite and then back, so both values are tested and the option
        // ends where it began.
        for (const bool on : {!(options.*c.field), options.*c.field}) {
            // A fresh window each pass, so the counts checked belong to this one call.
            window = FakeProtractorWindow();
            window.options = &options;
            changes.clear();
            state.SceneDirty = false;
            commands.SetOption(c.option, on);
            EXPECT_EQ(options.*c.field, on);
            EXPECT_EQ(commands.Option(c.option), on);
            EXPECT_EQ(saved().*c.field, on);
            EXPECT_EQ(changes, QList<TCommandChange>{TCommandChange::Checks});
            EXPECT_EQ(window.stayOnTops, c.stayOnTops);
            EXPECT_EQ(window.rebuilds, c.rebuilds);
            EXPECT_EQ(window.loupes, c.loupes);
            EXPECT_EQ(window.runAtStart.size(), c.runAtStarts);
            // The value passed to the window's start-up entry must match the option.
            if (c.runAtStarts) EXPECT_EQ(window.runAtStart.back(), on);
            EXPECT_EQ(state.SceneDirty, c.redraw);
        }
    }
}

TEST_F(Commands, RunAtStartIsOnlyStoredWhereTheWindowHasNoStartUpEntry)
{
    // With RunAtStart unsupported the window has no start-up entry; the option is still saved but
    // the window is never asked.
    window.supported.erase(TWindowCommand::RunAtStart);
    commands.SetOption(TOption::RunAtStart, true);
    EXPECT_TRUE(saved().RunAtStart);
    EXPECT_TRUE(window.runAtStart.isEmpty());
}

TEST_F(Commands, ACopyThatLeavesTheFileToAnotherKeepsTheOptionInMemory)
{
    // A copy that does not save to the file changes the option in memory only, so the file keeps
    // the default.
    options.SavesToFile = false;
    commands.SetOption(TOption::Tooltips, false);
    EXPECT_FALSE(options.Tooltips);
    EXPECT_TRUE(saved().Tooltips);
}

TEST_F(Commands, FitToAnEdgeTurnsTheArmOrHintsAndKeepsIt)
{
    state.AngleA = 12;
    window.edge = 10.25;
    // The window reports an edge at 10.25 and arm A turns onto it.
    EXPECT_EQ(commands.FitArmToEdge(TArm::A), 10.25);
    EXPECT_FLOAT_EQ(state.AngleA, 10.25f);
    EXPECT_TRUE(state.SceneDirty);
    EXPECT_TRUE(window.tooltips.isEmpty());

    state.SceneDirty = false;
    window.edge.reset();
    // Without an edge arm B keeps its angle, nothing is marked for redraw, and a hint is shown
    // instead.
    EXPECT_FALSE(commands.FitArmToEdge(TArm::B).has_value());
    EXPECT_FLOAT_EQ(state.AngleB, 10.0f);
    EXPECT_FALSE(state.SceneDirty);
    EXPECT_EQ(window.tooltips, QStringList{QStringLiteral("臂下没有直边")});
    // The window was asked once per arm, in call order.
    EXPECT_EQ(window.edgeAsks, (QList<TArm>{TArm::A, TArm::B}));
}

TEST_F(Commands, AFitOnAnUnreadableScreenSaysSoAndNotThatNothingIsThere)
{
    struct TCase {
        TFitFailure Failure;
        QString Hint;
    };
    for (const TCase& c : {TCase{TFitFailure::NoScreen, QStringLiteral("此处无法读取屏幕")},
                           TCase{TFitFailure::ScreenTooSlow, QStringLiteral("未能及时读取屏幕")},
                           TCase{TFitFailure::AwaitingPermission,
                                 QStringLiteral("正在等待桌面允许读取屏幕，请稍后再试")}}) {
        window.tooltips.clear();
        window.fitFailure = c.Failure;
        // Starts as NothingFound so the check proves the command wrote the real reason.
        TFitFailure why = TFitFailure::NothingFound;
        EXPECT_FALSE(commands.FitArmToEdge(TArm::A, &why).has_value());
        EXPECT_EQ(why, c.Failure);
        why = TFitFailure::NothingFound;
        EXPECT_FALSE(commands.FitCorner(&why).has_value());
        EXPECT_EQ(why, c.Failure);
        // One hint for the edge fit and one for the corner fit, each naming the reason rather than
        // saying nothing was found.
        EXPECT_EQ(window.tooltips, (QStringList{c.Hint, c.Hint}));
    }
    EXPECT_FALSE(state.SceneDirty);
}

TEST_F(Commands, FitToACornerMovesTheCentreOntoItsPixelAndTurnsBothArms)
{
    state.AngleA = 12;
    state.AngleB = 80;
    state.LengthA = 150;
    state.LengthB = 170;
    window.corner = TCornerBeneath{QPointF(312.6, 288.4), 9.75, 101.5};
    const std::optional<TCornerBeneath> fitted = commands.FitCorner();
    ASSERT_TRUE(fitted.has_value());
    // The vertex (312.6, 288.4) rounds to the whole pixel (313, 288) for the centre, while the
    // returned corner keeps the exact vertex.
    EXPECT_EQ(state.Centre(), QPointF(313, 288));
    EXPECT_EQ(fitted->Vertex, QPointF(312.6, 288.4));
    EXPECT_FLOAT_EQ(state.AngleA, 9.75f);
    EXPECT_FLOAT_EQ(state.AngleB, 101.5f);
    // A corner fit turns both arms but leaves their lengths as they were.
    EXPECT_FLOAT_EQ(state.LengthA, 150.0f);
    EXPECT_FLOAT_EQ(state.LengthB, 170.0f);
    EXPECT_TRUE(state.SceneDirty);
    ASSERT_EQ(window.cornersShown.size(), 1u);
    EXPECT_EQ(window.cornersShown[0].Vertex, QPointF(312.6, 288.4));
    EXPECT_TRUE(window.tooltips.isEmpty());

    // No corner: nothing moves, a hint says so.
    state.SceneDirty = false;
    window.corner.reset();
    EXPECT_FALSE(commands.FitCorner().has_value());
    EXPECT_EQ(state.Centre(), QPointF(313, 288));
    EXPECT_FLOAT_EQ(state.AngleA, 9.75f);
    EXPECT_FALSE(state.SceneDirty);
    EXPECT_EQ(window.tooltips, QStringList{QStringLiteral("中心附近没有角")});
    // Two asks: one for the fit that found a corner, one for the fit that did not.
    EXPECT_EQ(window.cornerAsks, 2);
}

TEST_F(Commands, ZeroAngleAndCentreAreAnnouncedForTheMenuMark)
{
    state.AngleA = 0;
    state.AngleB = 30;
    commands.SetZeroAngle(true);
    // With arm A at 0 and arm B at 30, setting the zero angle takes arm B's angle, about 30.
    EXPECT_NEAR(state.ZeroAngle, 30.0f, 1e-4);
    commands.CenterOnScreen();
    EXPECT_EQ(state.ZeroAngle, 0.0f);
    EXPECT_EQ(state.Centre(), QPointF(500, 400));
    // Each of the two commands announces Checks once, so the menu marks can follow.
    EXPECT_EQ(changes, (QList<TCommandChange>{TCommandChange::Checks, TCommandChange::Checks}));
}

TEST_F(Commands, ArmColoursStepInTheSkinAndTheOptions)
{
    commands.NextArmColour(TArm::B);
    EXPECT_EQ(options.SelectedSlideBColor, 1);
    EXPECT_EQ(skins->CurrentSkin->SlideBColorIndex, 1);
    EXPECT_EQ(options.SelectedSlideAColor, 0);
    EXPECT_EQ(window.rebuilds, 1);
}

// Selecting a unit shows no busy cursor; selecting a skin shows it during the rebuild and takes it
// away afterwards, even when the rebuild throws.
TEST_F(Commands, SlowCommandsShowTheHourglassUntilTheyEndEvenByAnError)
{
    commands.SelectUnit(2);
    EXPECT_EQ(units.SelectedUnit(), 2);
    EXPECT_EQ(window.busy, 0);

    commands.SelectSkin(0);
    EXPECT_TRUE(window.busyAtRebuild);
    EXPECT_EQ(window.busy, 0);

    window.throwOnRebuild = true;
    EXPECT_THROW(commands.SelectSkin(0), std::runtime_error);
    EXPECT_EQ(window.busy, 0);
}

TEST_F(Commands, AScriptsUnitSelectionWaitsForTheNextRedraw)
{
    // A selection made only for the selection neither marks the scene for redraw nor announces a
    // change; the next full selection does both.
    commands.SelectUnit(3, TUnitSelection::SelectionOnly);
    EXPECT_EQ(units.SelectedUnit(), 3);
    EXPECT_FALSE(state.SceneDirty);
    EXPECT_TRUE(changes.isEmpty());

    commands.SelectUnit(2);
    EXPECT_EQ(units.SelectedUnit(), 2);
    EXPECT_TRUE(state.SceneDirty);
    EXPECT_EQ(changes, QList<TCommandChange>{TCommandChange::Checks});
}

TEST_F(Commands, UnitsChangedRebuildsTheUnitsMenuAndRedraws)
{
    commands.UnitsChanged();
    EXPECT_EQ(changes, QList<TCommandChange>{TCommandChange::UnitCatalogue});
    EXPECT_TRUE(state.SceneDirty);
}

namespace {

struct OpacityCase {
    int percent;
    int transparency; // stored
    int factor; // active window
};

// The factor scales opacity to 255 and rounds half up: 90 percent gives 229.5, stored as 230; 10
// percent gives 25.5, stored as 26.
const OpacityCase kOpacityCases[] = {
    {100, 0, 255},
    {90, 10, 230},
    {50, 50, 128},
    {10, 90, 26},
    {0, 100, 0},
    // Outside 0..100 is taken within it.
    {150, 0, 255},
    {-20, 100, 0},
};

} // namespace

TEST_F(Commands, OpacityPercentBecomesTransparencyAndFactor)
{
    for (const OpacityCase& c : kOpacityCases) {
        SCOPED_TRACE(c.percent);
        state.SceneDirty = false;
        commands.SetOpacityPercent(c.percent);
        EXPECT_EQ(options.Transparency, c.transparency);
        EXPECT_EQ(OpacityFactorFor(options.Transparency, true), c.factor);
        EXPECT_EQ(commands.OpacityPercent(), 100 - c.transparency);
        // Drawn again, not rebuilt, and not saved until the next save.
        EXPECT_TRUE(state.SceneDirty);
        EXPECT_EQ(window.rebuilds, 0);
        // SetOpacityPercent writes nothing to the file, which keeps the default of 0.
        EXPECT_EQ(saved().Transparency, 0);
    }
}
