/*
 * Tests Refresh, which measures the arms of a TProtractorState in the selected unit, fills
 * MeasurementText and MeasuredValue, clamps the arm lengths and returns the window title. The
 * later SceneTest cases check two things. The scene's UpdateScene only draws, while the whole
 * frame update clears SceneDirty and mirrors the state into the options. The state also
 * round-trips through an options file.
 */
#include "protractor/ProtractorRefresh.h"

#include "protractor/ProtractorState.h"
#include "SceneFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RefreshTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TDexelOptions options{dir.filePath("Gyrolan.ini")};
    TMeasurements units{QStringLiteral(GYROLAN_SOURCE_DIR "/data"), dir.filePath("none.ini")};
    TProtractorState state;

    void SetUp() override
    {
        state.Options = &options;
        state.MaxArmLength = 1000;
        state.HasLayers = true;
    }
};

struct RefreshCase {
    const char* label;
    int unit;
    float a, b, zero;
    bool dragA; // arm A in the user's hand, sticky snapping on
    const char* text;
    const char* title;
    float value;
};

// Unit 0 is degrees and unit 2 gradians, so 90 degrees reads 100. The value is B minus A minus the
// zero angle, folded into one turn: 5 - 10 gives 355, and 100 - 0 - 30 gives 70. In every case
// AngleA must come back as it was set.
const RefreshCase kCases[] = {
    {"degrees", 0, 0, 45, 0, false, "45", "Gyrolan 45 度", 45},
    {"clockwise past zero", 0, 10, 5, 0, false, "355", "Gyrolan 355 度", 355},
    {"less the zero angle", 0, 0, 100, 30, false, "70", "Gyrolan 70 度", 70},
    {"gradians", 2, 0, 90, 0, false, "100", "Gyrolan 100 百分度", 100},
    // The dragged arm shows its snap at 0; the stored angle stays.
    {"dragged arm snaps", 0, 2, 47, 0, true, "47", "Gyrolan 47 度", 47},
};

TEST_F(RefreshTest, MeasuresAndBuildsTextAndTitle)
{
    for (const RefreshCase& c : kCases) {
        SCOPED_TRACE(c.label);
        units.SelectUnit(c.unit);
        state.AngleA = c.a;
        state.AngleB = c.b;
        state.ZeroAngle = c.zero;
        state.Dragging = c.dragA;
        state.DraggedArm = c.dragA ? std::optional<TArm>(TArm::A) : std::nullopt;
        options.StickyAngle = true;
        EXPECT_EQ(Refresh(state, units), QString::fromUtf8(c.title));
        EXPECT_EQ(state.MeasurementText, QString::fromUtf8(c.text));
        EXPECT_FLOAT_EQ(state.MeasuredValue, c.value);
        EXPECT_EQ(state.AngleA, c.a);
    }
}

TEST_F(RefreshTest, ClampsTheLengths)
{
    // 5000 is cut to the fixture's MaxArmLength of 1000, and 0.4 rounds down to 0.
    state.LengthA = 5000;
    state.LengthB = 0.4f;
    Refresh(state, units);
    EXPECT_EQ(state.LengthA, 1000.0f);
    EXPECT_EQ(state.LengthB, 0.0f);
}

// A stray digit, then a key that turns an arm: the entry stays on show,
// while the title reads what the arms measure, not what they measured.
TEST_F(RefreshTest, TypedTextStaysWhileTheValueAndTitleFollowTheArms)
{
    state.AngleA = 0;
    state.AngleB = 40;
    EXPECT_EQ(Refresh(state, units), QString::fromUtf8("Gyrolan 40 度"));
    state.Typing = true;
    state.MeasurementText = "3";
    state.AngleB = 60;
    EXPECT_EQ(Refresh(state, units), QString::fromUtf8("Gyrolan 60 度"));
    EXPECT_EQ(state.MeasurementText, "3");
    EXPECT_FLOAT_EQ(state.MeasuredValue, 60.0f);
}

} // namespace

// The scene only draws: the state and the options stay as they were; the
// frame around it is what clears the dirty mark and mirrors the options.
TEST_F(SceneTest, SceneLeavesStateAndOptionsAlone)
{
    state.AngleA = 20;
    state.AngleB = 80;
    state.LengthA = 5000;
    state.SceneDirty = true;
    const QString text = state.MeasurementText;
    const TSceneDamage drawn = scene->UpdateScene(state, *options, *skin, true);
    EXPECT_TRUE(drawn.OnDesktop);
    EXPECT_FALSE(drawn.Damage.isEmpty());
    EXPECT_TRUE(state.SceneDirty);
    EXPECT_EQ(state.LengthA, 5000.0f);
    EXPECT_EQ(state.MeasurementText, text);
    EXPECT_NE(options->AngleB, 80.0f);

    // The fixture's update runs the whole frame. It clears SceneDirty and writes the position and
    // the stored angles into the options. It also stores the clamped length, so MeasurementA reads
    // 1000 rather than the 5000 the state still held.
    EXPECT_TRUE(update().Presented);
    EXPECT_FALSE(state.SceneDirty);
    EXPECT_EQ(options->AngleA, 20.0f);
    EXPECT_EQ(options->AngleB, 80.0f);
    EXPECT_EQ(options->MeasurementA, 1000.0f);
    EXPECT_EQ(options->X, state.BaseX);
    EXPECT_EQ(options->Y, state.BaseY);
}

TEST_F(SceneTest, StateLoadsFromAndStoresIntoTheOptions)
{
    options->X = 11;
    options->Y = -12;
    options->AngleA = 13;
    options->AngleB = 14;
    options->MeasurementA = 15;
    options->MeasurementB = 16;
    TProtractorState loaded;
    loaded.ZeroAngle = 9;
    // LoadFrom takes the position, angles and lengths from the options and resets ZeroAngle, here
    // 9, to 0.
    loaded.LoadFrom(*options);
    EXPECT_EQ(loaded.BaseX, 11);
    EXPECT_EQ(loaded.BaseY, -12);
    EXPECT_EQ(loaded.AngleA, 13.0f);
    EXPECT_EQ(loaded.AngleB, 14.0f);
    EXPECT_EQ(loaded.LengthA, 15.0f);
    EXPECT_EQ(loaded.LengthB, 16.0f);
    EXPECT_EQ(loaded.ZeroAngle, 0.0f);

    TDexelOptions other(dir.filePath("other.ini"));
    // Storing into a second ini file and loading it again must give back every value loaded above.
    loaded.StoreInto(other);
    TProtractorState back;
    back.LoadFrom(other);
    EXPECT_EQ(back.BaseX, 11);
    EXPECT_EQ(back.BaseY, -12);
    EXPECT_EQ(back.AngleA, 13.0f);
    EXPECT_EQ(back.AngleB, 14.0f);
    EXPECT_EQ(back.LengthA, 15.0f);
    EXPECT_EQ(back.LengthB, 16.0f);
}
