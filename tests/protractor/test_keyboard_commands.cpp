/*
 * Checks TKeyboardCommands in these areas: key-down commands that move the base, change arm
 * lengths, turn or snap arms and call on the host window; key-up cursor switching; typed
 * characters building a measurement entry; Enter evaluating that entry in the selected unit; and
 * clipboard paste. The Keys fixture wires the real state, options, measurement units, scene,
 * protractor commands, motion and mouse interaction over a fake cursor, clock, timer and window.
 * It builds the keyboard object last because that object takes all of them. Tests call
 * FormKeyDown, FormKeyUp, FormKeyPress, EvaluateEntry and PasteAngle directly, then judge them by
 * TProtractorState fields and the counters the fake window keeps.
 */
#include "protractor/KeyboardCommands.h"

#include "ProtractorFakes.h"
#include "protractor/MotionCommands.h"
#include "protractor/ProtractorCommands.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "units/Measurements.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Modifier sets in field order Shift, Alt, Ctrl, which matches how kAlt and kCtrl are read through
// .Alt and .Ctrl in the tests below.
constexpr TShiftState kNone{};
constexpr TShiftState kShift{true, false, false};
constexpr TShiftState kAlt{false, true, false};
constexpr TShiftState kCtrl{false, false, true};
constexpr TShiftState kShiftAlt{true, true, false};
constexpr TShiftState kShiftCtrl{true, false, true};

// Slot numbers passed to the measurement units; SetUp gives each slot its name and conversion
// pair.
enum TUnit { Degrees = 0, Gradians = 1, Radians = 2 };

// The shipped default skin on a 1280 x 800 desktop; the mouse rests at
// (5, 5), away from every layer, so the cursor logic keeps what it is given.
class Keys : public ::testing::Test {
protected:
    // Declared first because members are built in declaration order, and the options, units and
    // program paths below take their file paths from it; the directory and what is written there
    // are removed when the fixture ends.
    QTemporaryDir dir;
    // Settings file inside the temporary directory; tests open a second TDexelOptions on IniPath
    // to see whether a toggle was written out.
    TDexelOptions options{dir.filePath("Gyrolan.ini")};
    TMeasurements units{dir.path(), dir.filePath("none.ini")};
    TDexelSkin skin{QStringLiteral(GYROLAN_SOURCE_DIR "/data/default/default.ini")};
    // Matches the 1280 x 800 desktop named above; RebuildLayers in SetUp lays the skin out on it.
    TScene scene{QSize(1280, 800)};
    TProtractorState state;
    FakeCursor cursor;
    FakeClock clock;
    FakeTimer timer;
    TRecordedMessages messages;
    // Messages raised while loading the shipped skins go to messages; LetterCommands compares
    // CurrentSkin pointers to detect a reload.
    std::unique_ptr<TSkinList> skins = ShippedSkins(messages);
    FakeProtractorWindow host;
    // Holds references to the members above, so it must stay declared after them.
    TProtractorCommands commands{
        state, options, units, skins, TProgramPaths::PortableIn(dir.path(), TBaseFolders::FromEnvironment()), host,
        messages};
    // Made in SetUp rather than here: motion, mouse and keys are built in that order, each taking
    // the one before, and only after units, state and layers are set up.
    std::unique_ptr<TMotionCommands> motion;
    std::unique_ptr<TMouseInteraction> mouse;
    std::unique_ptr<TKeyboardCommands> keys;

    void SetUp() override
    {
        // Each unit is given by a pair: UnitNum of it equal PixelNum degrees, so 400 gradians are
        // 360 degrees and pi radians are 180; the evaluation cases depend on this, e.g. an entry
        // of 100 gradians measures 90 degrees.
        units.SetName(Degrees, QStringLiteral("度"));
        units.SetPixelNum(Degrees, 1);
        units.SetUnitNum(Degrees, 1);
        units.SetName(Gradians, QStringLiteral("百分度"));
        units.SetPixelNum(Gradians, 360);
        units.SetUnitNum(Gradians, 400);
        units.SetName(Radians, QStringLiteral("弧度"));
        units.SetPixelNum(Radians, 180);
        units.SetUnitNum(Radians, std::numbers::pi_v<long double>);
        // Degrees is the unit every test uses unless it selects another.
        units.SelectUnit(Degrees);

        // The state is pointed at the fixture's options before the layers are built from it.
        state.Options = &options;
        state.MaxArmLength = 2000;
        state.AngleA = 30;
        state.AngleB = 100;
        scene.RebuildLayers(skin, options, state);
        motion = std::make_unique<TMotionCommands>(state, cursor, clock, timer);
        // Placed before the mouse interaction is created, and kept equal to LastMouseX and
        // LastMouseY set below.
        cursor.at = QPoint(5, 5);
        mouse = std::make_unique<TMouseInteraction>(state, scene, options, *motion, commands, host);
        keys = std::make_unique<TKeyboardCommands>(state, *motion, *mouse, units, options, commands, host);
        state.LastMouseX = 5;
        state.LastMouseY = 5;
        // Equal arm lengths let the length tests see which arm changed.
        state.LengthA = 200;
        state.LengthB = 200;
        // The shown measurement; an entry that starts with Backspace works on this text, so one
        // Backspace leaves "12.5".
        state.MeasurementText = QStringLiteral("12.50");
        // Both flags are cleared so each test sees only what its own keys did.
        state.Typing = false;
        state.SceneDirty = false;
    }

    // Sends each character as its own key press and ignores whether it was consumed, as typing
    // them one by one would.
    void Type(const QString& chars)
    {
        for (QChar c : chars)
            keys->FormKeyPress(c);
    }
};

// --- key-down ---------------------------------------------------------------

TEST_F(Keys, ArrowsWithoutShiftMoveTheProtractorByTheStep)
{
    // Each case gives a key, its modifiers and the expected move of the base in pixels; Ctrl steps
    // 10, and Alt steps 1 like no modifier.
    const struct {
        int key;
        TShiftState shift;
        int dx, dy;
    } cases[] = {
        {Qt::Key_Left, kNone, -1, 0}, {Qt::Key_Right, kNone, 1, 0},  {Qt::Key_Up, kNone, 0, -1},
        {Qt::Key_Down, kNone, 0, 1},  {Qt::Key_Left, kCtrl, -10, 0}, {Qt::Key_Right, kCtrl, 10, 0},
        {Qt::Key_Up, kCtrl, 0, -10},  {Qt::Key_Down, kCtrl, 0, 10},  {Qt::Key_Left, kAlt, -1, 0},
        {Qt::Key_Down, kAlt, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " ctrl " << c.shift.Ctrl << " alt " << c.shift.Alt);
        // Reset per case so every move is measured from (200, 150).
        state.BaseX = 200;
        state.BaseY = 150;
        state.SceneDirty = false;
        EXPECT_TRUE(keys->FormKeyDown(c.key, c.shift));
        EXPECT_EQ(state.BaseX, 200 + c.dx);
        EXPECT_EQ(state.BaseY, 150 + c.dy);
        // Moving the base leaves the arm lengths alone.
        EXPECT_FLOAT_EQ(state.LengthA, 200);
        EXPECT_TRUE(state.SceneDirty);
    }
    // Keys neither move the mouse cursor nor start the repeat.
    EXPECT_EQ(cursor.moves, 0);
    EXPECT_EQ(timer.starts, 0);
}

// Shift turns the arrows into length steps on arm A, or on arm B with Alt, by 10 with Ctrl, and
// which key lengthens depends on where arm A points. Angles are on screen with y growing downward,
// so 90 points down. At 45, Right and Down lengthen by one step while Left and Up shorten. At 0
// and 180, Up and Down change nothing.
TEST_F(Keys, ShiftArrowsFollowArmA)
{
    // Length change of the chosen arm for Left, Right, Up, Down.
    const struct {
        // Stored angle of arm A, then the sign of the length change for each arrow key.
        float a;
        int left, right, up, down;
    } cases[] = {
        {45, -1, +1, -1, +1},
        {90, 0, 0, -1, +1},
        {135, +1, -1, -1, +1},
        {0, -1, +1, 0, 0},
        {180, +1, -1, 0, 0},
        {-45, -1, +1, +1, -1},
        {270, +1, -1, +1, -1},
        {-89, -1, +1, +1, -1},
        // Stored outside (-90, 270]: read as the same direction inside it
        // (300 is -60), so Right still lengthens an arm pointing up and right.
        {300, -1, +1, +1, -1},
        {315, -1, +1, +1, -1},
        {405, -1, +1, -1, +1},
        {-180, +1, -1, 0, 0},
    };
    const int keysInOrder[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (const auto& c : cases) {
        const int expected[] = {c.left, c.right, c.up, c.down};
        for (int i = 0; i < 4; ++i) {
            for (const TShiftState shift : {kShift, kShiftAlt, kShiftCtrl}) {
                SCOPED_TRACE(testing::Message()
                             << "a " << c.a << " key " << i << " alt " << shift.Alt << " ctrl " << shift.Ctrl);
                state.AngleA = c.a;
                state.AngleB = 180; // arm B's own direction never matters
                state.LengthA = state.LengthB = 200;
                state.BaseX = 200;
                EXPECT_TRUE(keys->FormKeyDown(keysInOrder[i], shift));
                const float step = shift.Ctrl ? 10.0f : 1.0f;
                // Picked after the call from the same modifiers: with Alt, arm B changes and arm A
                // must stay at 200.
                const float& changed = shift.Alt ? state.LengthB : state.LengthA;
                const float& other = shift.Alt ? state.LengthA : state.LengthB;
                EXPECT_FLOAT_EQ(changed, 200 + step * float(expected[i]));
                EXPECT_FLOAT_EQ(other, 200);
                EXPECT_EQ(state.BaseX, 200);
                // The angle is read, not rewritten: 405 or -180 stays as stored.
                EXPECT_FLOAT_EQ(state.AngleA, c.a);
            }
        }
    }
    EXPECT_EQ(cursor.moves, 0);
    EXPECT_EQ(timer.starts, 0);
}

// Shift with Period or Greater turns the chosen arm one step forward, and Shift with Comma or Less
// turns it one step back. Alt chooses arm B and Ctrl makes the step 10; e.g. Shift+Ctrl+Comma
// takes A from 30 to 20.
TEST_F(Keys, ShiftCommaAndPeriodTurnTheChosenArm)
{
    const struct {
        int key;
        TShiftState shift;
        float a, b;
    } cases[] = {
        {Qt::Key_Period, kShift, 31, 100},
        {Qt::Key_Greater, kShift, 31, 100},
        {Qt::Key_Comma, kShift, 29, 100},
        {Qt::Key_Less, kShift, 29, 100},
        {Qt::Key_Period, kShiftAlt, 30, 101},
        {Qt::Key_Comma, kShiftAlt, 30, 99},
        {Qt::Key_Period, kShiftCtrl, 40, 100},
        {Qt::Key_Comma, kShiftCtrl, 20, 100},
        // Without Shift they are no commands.
        {Qt::Key_Period, kNone, 30, 100},
        {Qt::Key_Comma, kAlt, 30, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " shift " << c.shift.Shift << " alt " << c.shift.Alt);
        state.AngleA = 30;
        state.AngleB = 100;
        // The key counts as handled exactly when Shift is held.
        EXPECT_EQ(keys->FormKeyDown(c.key, c.shift), c.shift.Shift);
        EXPECT_FLOAT_EQ(state.AngleA, c.a);
        EXPECT_FLOAT_EQ(state.AngleB, c.b);
    }
}

// What arrives for "<" and ">" on two layouts: one that shifts the comma and
// full-stop keys for them, one with a key of their own where "<" is
// unshifted and ">" is its shifted form.
TEST_F(Keys, LessAndGreaterTurnTheArmOnEveryLayout)
{
    // Alt and Ctrl without Shift, for the layout where "<" needs no Shift; together they turn arm
    // B back by 10, from 100 to 90.
    constexpr TShiftState kAltCtrl{false, true, true};
    const struct {
        const char* layout;
        const char* keys;
        int key;
        TShiftState shift;
        float a, b;
    } cases[] = {
        {"us", "<", Qt::Key_Less, kShift, 29, 100},
        {"us", "Alt+<", Qt::Key_Less, kShiftAlt, 30, 99},
        {"us", "Ctrl+<", Qt::Key_Less, kShiftCtrl, 20, 100},
        {"us", ">", Qt::Key_Greater, kShift, 31, 100},
        {"de", "<", Qt::Key_Less, kNone, 29, 100},
        {"de", "Alt+<", Qt::Key_Less, kAlt, 30, 99},
        {"de", "Ctrl+<", Qt::Key_Less, kCtrl, 20, 100},
        {"de", "Alt+Ctrl+<", Qt::Key_Less, kAltCtrl, 30, 90},
        {"de", ">", Qt::Key_Greater, kShift, 31, 100},
        {"de", "Ctrl+>", Qt::Key_Greater, kShiftCtrl, 40, 100},
        // The comma and full stop themselves are no commands.
        {"de", ",", Qt::Key_Comma, kNone, 30, 100},
        {"de", ".", Qt::Key_Period, kCtrl, 30, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.keys);
        state.AngleA = 30;
        state.AngleB = 100;
        // The handled flag is not checked here; only the resulting angles are compared.
        keys->FormKeyDown(c.key, c.shift);
        EXPECT_FLOAT_EQ(state.AngleA, c.a);
        EXPECT_FLOAT_EQ(state.AngleB, c.b);
    }
}

// Walks the letter commands in one sequence, so host counters accumulate: R, C and K each rebuild
// once, giving three.
TEST_F(Keys, LetterCommands)
{
    // Start values are the opposite of what S and A should leave, so each toggle shows.
    options.StickyAngle = true;
    options.LinkAngles = false;
    const TDexelSkin* before = skins->CurrentSkin.get();
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_R, kNone));
    EXPECT_NE(skins->CurrentSkin.get(), before); // read again from its files
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_C, kNone));
    // C moves slide A to colour 1 in both the options and the current skin.
    EXPECT_EQ(options.SelectedSlideAColor, 1);
    EXPECT_EQ(skins->CurrentSkin->SlideAColorIndex, 1);
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_K, kNone));
    EXPECT_EQ(options.SelectedSlideBColor, 1);
    EXPECT_EQ(skins->CurrentSkin->SlideBColorIndex, 1);
    EXPECT_EQ(host.rebuilds, 3);
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_I, kNone));
    EXPECT_FLOAT_EQ(state.AngleA, 100);
    EXPECT_FLOAT_EQ(state.AngleB, 30);
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_S, kNone));
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_A, kNone));
    EXPECT_FALSE(options.StickyAngle);
    EXPECT_TRUE(options.LinkAngles);
    // A fresh TDexelOptions read from the same file shows both toggles were saved, not only held
    // in memory.
    EXPECT_FALSE(TDexelOptions(options.IniPath).StickyAngle);
    EXPECT_TRUE(TDexelOptions(options.IniPath).LinkAngles);
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_N, kNone));
    EXPECT_EQ(host.copies, 1);
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_F1, kNone));
    EXPECT_EQ(host.helps, 1);
    // Cleared so the check after Q sees Q's own marking.
    state.SceneDirty = false;
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_Q, kNone));
    EXPECT_EQ(host.closes, 1);
    EXPECT_TRUE(state.SceneDirty);
}

// E asks the host to fit arm A to an edge and Alt+E asks for arm B; the recorded list keeps their
// order.
TEST_F(Keys, EFitsArmAAndAltEArmBToTheEdgeBeneath)
{
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_E, kNone));
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_E, kAlt));
    EXPECT_EQ(host.edgeAsks, (QList<TArm>{TArm::A, TArm::B}));
    // The key goes down once; its release does nothing more.
    keys->FormKeyUp(kNone);
    EXPECT_EQ(host.edgeAsks.size(), 2);
}

TEST_F(Keys, VFitsTheCornerAndCtrlVStillPastes)
{
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_V, kNone));
    EXPECT_EQ(host.cornerAsks, 1);
    keys->FormKeyUp(kNone);
    // A number on the clipboard, so Ctrl+V takes the paste path; the corner count must not rise.
    host.clipboard = QStringLiteral("45");
    keys->FormKeyDown(Qt::Key_V, kCtrl);
    EXPECT_EQ(host.cornerAsks, 1);
}

TEST_F(Keys, MSwitchesTheLoupe)
{
    options.Loupe = true;
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_M, kNone));
    EXPECT_FALSE(options.Loupe);
    // Switching the loupe also writes the new value to the settings file.
    EXPECT_FALSE(TDexelOptions(options.IniPath).Loupe);
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_M, kNone));
    EXPECT_TRUE(options.Loupe);
    // Each switch tells the host once.
    EXPECT_EQ(host.loupes, 2);
}

// F turns the chosen arm up to the next multiple of 45 and L turns it down to the one below: A at
// 30 becomes 45 or 0, and with Alt, B at 100 becomes 135 or 90.
TEST_F(Keys, SnapKeysTurnTheChosenArmToA45DegreeMultiple)
{
    const struct {
        int key;
        TShiftState shift;
        float a, b;
    } cases[] = {
        {Qt::Key_F, kNone, 45, 100},
        {Qt::Key_L, kNone, 0, 100},
        {Qt::Key_F, kAlt, 30, 135},
        {Qt::Key_L, kAlt, 30, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " alt " << c.shift.Alt);
        state.AngleA = 30;
        state.AngleB = 100;
        keys->FormKeyDown(c.key, c.shift);
        EXPECT_FLOAT_EQ(state.AngleA, c.a);
        EXPECT_FLOAT_EQ(state.AngleB, c.b);
    }
}

// H hides to the tray only when both the tray icon and the right-click menu are on; otherwise it
// is reported unhandled. It never closes the window.
TEST_F(Keys, HideNeedsTrayIconAndRightClickMenu)
{
    const struct {
        bool tray, menu;
        int hides;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tray " << c.tray << " menu " << c.menu);
        // Reset per case; closes is not reset, so it must stay 0 across all four cases.
        host.trayHides = 0;
        options.SystemTrayIcon = c.tray;
        options.RightClickMenu = c.menu;
        EXPECT_EQ(keys->FormKeyDown(Qt::Key_H, kNone), c.hides == 1);
        EXPECT_EQ(host.trayHides, c.hides);
        EXPECT_EQ(host.closes, 0);
    }
}

// Ctrl+C copies MeasurementText unchanged, while plain C cycles the slide A colour and copies
// nothing.
TEST_F(Keys, CtrlCCopiesAndNeverChangesTheColour)
{
    state.MeasurementText = QStringLiteral("45.00");
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_C, kCtrl));
    EXPECT_EQ(host.clipboard, QStringLiteral("45.00"));
    EXPECT_EQ(options.SelectedSlideAColor, 0);
    // Emptied so a copy by plain C would show.
    host.clipboard.clear();
    keys->FormKeyDown(Qt::Key_C, kNone);
    EXPECT_EQ(options.SelectedSlideAColor, 1);
    EXPECT_TRUE(host.clipboard.isEmpty());
}

// Keys without a command return false, even with Ctrl and with an entry in progress, yet still
// mark the scene dirty; the entry, Typing, angles and base stay as they were.
TEST_F(Keys, OtherKeysOnlyMarkTheSceneDirty)
{
    // Key_5 arrives here as a key-down; digits reach the entry only through FormKeyPress.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Delete), int(Qt::Key_Z), int(Qt::Key_Control), int(Qt::Key_5)}) {
        SCOPED_TRACE(key);
        state.Typing = true;
        state.MeasurementText = QStringLiteral("+4");
        state.SceneDirty = false;
        EXPECT_FALSE(keys->FormKeyDown(key, kCtrl));
        EXPECT_TRUE(state.SceneDirty);
        EXPECT_TRUE(state.Typing);
        EXPECT_EQ(state.MeasurementText, QStringLiteral("+4"));
        EXPECT_FLOAT_EQ(state.AngleA, 30);
        EXPECT_FLOAT_EQ(state.AngleB, 100);
        EXPECT_EQ(state.BaseX, 200);
    }
    // Summed so one check shows no host command ran for any of these keys.
    EXPECT_EQ(host.rebuilds + host.closes + host.trayHides + host.copies + host.helps, 0);
    EXPECT_EQ(options.SelectedSlideAColor + options.SelectedSlideBColor, 0);
}

// An unmapped Shift+Z still makes one cursor call, and the cursor stays Pointer, unlike key-up,
// where Pointer with Shift held becomes PointerPlus.
TEST_F(Keys, KeyDownChoosesTheCursorFirst)
{
    mouse->Cursor = CursorId::Pointer;
    keys->FormKeyDown(Qt::Key_Z, kShift);
    EXPECT_EQ(host.cursorCalls, 1);
    EXPECT_EQ(host.cursor, CursorId::Pointer);
}

// --- key-up -------------------------------------------------------------------

TEST_F(Keys, KeyUpSwitchesBetweenPointerAndPointerPlus)
{
    // Each case gives the cursor before the release, the modifiers still held and the expected
    // cursor after: Pointer and PointerPlus swap according to whether any modifier is held, while
    // Hand and Down stay.
    const struct {
        int before;
        TShiftState held;
        int after;
    } cases[] = {
        {CursorId::Pointer, kShift, CursorId::PointerPlus},
        {CursorId::Pointer, kAlt, CursorId::PointerPlus},
        {CursorId::Pointer, kCtrl, CursorId::PointerPlus},
        {CursorId::Pointer, kNone, CursorId::Pointer},
        {CursorId::PointerPlus, kNone, CursorId::Pointer},
        {CursorId::PointerPlus, kShiftAlt, CursorId::PointerPlus},
        {CursorId::Hand, kCtrl, CursorId::Hand},
        {CursorId::Down, kNone, CursorId::Down},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << " any " << c.held.Any());
        mouse->Cursor = c.before;
        keys->FormKeyUp(c.held);
        EXPECT_EQ(mouse->Cursor, c.after);
        // The window receives the same cursor the mouse object now holds.
        EXPECT_EQ(host.cursor, c.after);
    }
}

// --- key-press: building the entry ------------------------------------------

TEST_F(Keys, TypedCharactersBuildTheEntry)
{
    // The entry grammar is an optional leading +, -, * or / followed by digits with at most one
    // point. A character that cannot extend the entry but can begin one starts it afresh, so
    // "1.5." ends as "." and "12+-" ends as "-". Backspace removes one character, and outside an
    // entry it works on the shown "12.50".
    const struct {
        const char16_t* typed;
        const char16_t* text;
        bool typing;
    } cases[] = {
        {u"45", u"45", true},           {u"4", u"4", true},     {u".", u".", true},   {u"5.5", u"5.5", true},
        {u"1.5.", u".", true},          {u"..", u".", true},    {u"3+", u"+", true},  {u"+10", u"+10", true},
        {u"-1.25", u"-1.25", true},     {u"*2", u"*2", true},   {u"/0", u"/0", true}, {u"12+-", u"-", true},
        {u"12\b", u"1", true},          {u"\b", u"12.5", true}, // the shown measurement becomes the entry
        {u"\b\b\b\b\b\b\b", u"", true}, // nothing left to remove
        {u"x", u"12.50", false}, // not part of the grammar
        {u"\r", u"12.50", false}, // Enter without an entry
        {u"\x0663", u"12.50", false}, // a digit of another script
        {u"7\x1b", u"7", true}, // Escape keeps the entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        // Every case starts from the shown measurement with no entry in progress.
        state.MeasurementText = QStringLiteral("12.50");
        state.Typing = false;
        Type(QString::fromUtf16(c.typed));
        EXPECT_EQ(state.MeasurementText, QString::fromUtf16(c.text));
        EXPECT_EQ(state.Typing, c.typing);
        // None of these cases reaches an evaluation: the only Enter comes without an entry.
        EXPECT_FLOAT_EQ(state.AngleB, 100);
    }
}

// FormKeyPress consumes grammar characters and Backspace, and consumes Enter only while an entry
// is in progress; letters, space and Escape pass through. Every case marks the scene dirty,
// consumed or not.
TEST_F(Keys, WhichCharactersAreConsumed)
{
    const struct {
        QChar ch;
        bool typing;
        bool consumed;
    } cases[] = {
        {u'5', false, true},   {u'.', false, true}, {u'+', false, true}, {u'/', true, true},   {u'\b', false, true},
        {u'\r', false, false}, {u'\r', true, true}, {u'a', true, false}, {u' ', false, false}, {u'\x1b', true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.ch.unicode()));
        state.MeasurementText = QStringLiteral("+5");
        state.Typing = c.typing;
        state.SceneDirty = false;
        EXPECT_EQ(keys->FormKeyPress(c.ch), c.consumed);
        EXPECT_TRUE(state.SceneDirty);
    }
}

TEST_F(Keys, BackspaceRemovesASurrogatePairWhole)
{
    // U+1D70B lies outside the Basic Multilingual Plane, so QString holds it as two UTF-16 units;
    // one Backspace must remove both.
    state.MeasurementText = QStringLiteral("1") + QString::fromUcs4(U"\U0001D70B");
    keys->FormKeyPress(u'\b');
    EXPECT_EQ(state.MeasurementText, QStringLiteral("1"));
}

// --- evaluation ---------------------------------------------------------------

struct EvalCase {
    // Fields are the selected unit; arm angles A and B and ZeroAngle before Enter; the entry text;
    // the outcome EvaluateEntry must return; and arm B afterwards.
    TUnit unit;
    float a, b, zero;
    const char* text;
    TEntryOutcome outcome;
    float expectedB;
};

// The cases fix these rules, in degrees after conversion. A plain number n sets B to A + ZeroAngle
// + n, wrapped into [0, 360), so 30 + 0 + 350 gives 20. An entry of +n or -n turns B itself, so 5
// - 10 gives 355. Entries *k and /k scale the angle from A to B, so (130 - 30) / 2 = 50 puts B at
// 80, and both *0 and /0 put B on A.
TEST_F(Keys, EnterEvaluatesTheEntry)
{
    constexpr auto Applied = TEntryOutcome::Applied;
    constexpr auto Pending = TEntryOutcome::Pending;
    constexpr auto Rejected = TEntryOutcome::Rejected;
    // The measured angle is taken after wrapping: with A at 350 and B at 20 it is 30, so *2 gives
    // 60 and B lands at 410, kept as 50. Gradian and radian numbers are converted first, so 100
    // gradians with A at 30 and zero at 15 gives 30 + 15 + 90 = 135.
    const EvalCase cases[] = {
        // The measured angle becomes the number.
        {Degrees, 30, 100, 0, "45", Applied, 75},
        {Degrees, 0, 100, 0, "45", Applied, 45},
        {Degrees, 30, 100, 15, "45", Applied, 90},
        {Degrees, 30, 100, 0, "350", Applied, 20},
        {Degrees, 30, 100, 0, "0.5", Applied, 30.5f},
        {Degrees, 30, 100, 0, "7.", Applied, 37},
        {Degrees, 30, 100, 0, ".25", Applied, 30.25f},
        {Gradians, 30, 100, 15, "100", Applied, 135},
        {Radians, 30, 100, 15, "3.141592653589793", Applied, 225},
        // Turned by the number.
        {Degrees, 30, 100, 15, "+10", Applied, 110},
        {Degrees, 30, 355, 0, "+10", Applied, 5},
        {Degrees, 30, 5, 0, "-10", Applied, 355},
        {Degrees, 30, 100, 0, "-0", Applied, 100},
        {Gradians, 30, 10, 15, "+100", Applied, 100},
        {Gradians, 30, 10, 0, "-100", Applied, 280},
        {Radians, 30, 10, 0, "+1.5707963267948966", Applied, 100},
        // The measured angle times or over a plain factor; ZeroAngle plays no part.
        {Degrees, 30, 75, 15, "*2", Applied, 120},
        {Degrees, 30, 130, 0, "*0.5", Applied, 80},
        {Degrees, 350, 20, 0, "*2", Applied, 50},
        {Degrees, 30, 75, 0, "*0", Applied, 30},
        {Gradians, 30, 75, 0, "*2", Applied, 120},
        {Degrees, 30, 130, 15, "/2", Applied, 80},
        {Degrees, 0, 90, 0, "/3", Applied, 30},
        {Radians, 0, 90, 0, "/3", Applied, 30},
        {Degrees, 30, 130, 0, "/0", Applied, 30},
        {Degrees, 30, 130, 0, "/0.000", Applied, 30},
        // An operator alone waits for its number.
        {Degrees, 30, 100, 0, "+", Pending, 100},
        {Degrees, 30, 100, 0, "*", Pending, 100},
        {Degrees, 30, 100, 0, "/", Pending, 100},
        // Not numbers.
        {Degrees, 30, 100, 0, ".", Rejected, 100},
        {Degrees, 30, 100, 0, "+.", Rejected, 100},
        {Degrees, 30, 100, 0, "", Rejected, 100},
        {Degrees, 30, 100, 0, "1e5", Rejected, 100},
        {Degrees, 30, 100, 0, "nan", Rejected, 100},
        {Degrees, 30, 100, 0, "inf", Rejected, 100},
        {Degrees, 30, 100, 0, "12.50°", Rejected, 100},
        {Degrees, 30, 100, 0, "1,5", Rejected, 100},
        {Degrees, 30, 100, 0, "1.2.3", Rejected, 100},
        {Degrees, 30, 100, 0, "--5", Rejected, 100},
        {Degrees, 30, 100, 0, " 5", Rejected, 100},
        {Degrees, 30, 100, 0, "5+", Rejected, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " a " << c.a << " b " << c.b << " zero " << c.zero
                                        << " '" << c.text << "'");
        units.SelectUnit(c.unit);
        state.AngleA = c.a;
        state.AngleB = c.b;
        state.ZeroAngle = c.zero;
        state.MeasurementText = QString::fromUtf8(c.text);
        state.Typing = true;
        state.SceneDirty = false;
        EXPECT_EQ(keys->EvaluateEntry(), c.outcome);
        // A tolerance rather than equality, because gradian and radian entries go through a
        // conversion.
        EXPECT_NEAR(state.AngleB, c.expectedB, 1e-4);
        EXPECT_FLOAT_EQ(state.AngleA, c.a);
        // Only an applied entry ends typing and marks the scene dirty; Pending and Rejected leave
        // both so more keys can follow.
        EXPECT_EQ(state.Typing, c.outcome != TEntryOutcome::Applied);
        EXPECT_EQ(state.SceneDirty, c.outcome == TEntryOutcome::Applied);
        // In every case here EvaluateEntry leaves the entry text as typed.
        EXPECT_EQ(state.MeasurementText, QString::fromUtf8(c.text));
    }
}

// Enter on an entry that is not a number says so and keeps the entry for
// Backspace; an operator alone waits quietly; Escape does not cancel.
TEST_F(Keys, EnterOnAnEntryThatIsNotANumberTellsTheUser)
{
    // Entries of only a sign and a point get an error that names them; a lone * waits and a plain
    // number applies, and neither says anything.
    const struct {
        const char* typed;
        bool error;
    } cases[] = {{".", true}, {"+.", true}, {"-.", true}, {"*", false}, {"5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host.errors.clear();
        state.Typing = false;
        state.AngleB = 100;
        Type(QString::fromUtf8(c.typed));
        // Escape is sent both as a key-down and as its character, as a window delivers it; the
        // entry must survive both.
        keys->FormKeyDown(Qt::Key_Escape, kNone);
        keys->FormKeyPress(QChar(0x1b));
        EXPECT_TRUE(state.Typing);
        Type(QStringLiteral("\r"));
        if (c.error) {
            ASSERT_EQ(host.errors.size(), 1);
            // The error text must equal EntryErrorText of the entry and quote the entry itself.
            EXPECT_EQ(host.errors[0], EntryErrorText(QString::fromUtf8(c.typed)));
            EXPECT_TRUE(host.errors[0].contains(QString::fromUtf8(c.typed)));
            EXPECT_TRUE(state.Typing);
            EXPECT_EQ(state.MeasurementText, QString::fromUtf8(c.typed));
            EXPECT_FLOAT_EQ(state.AngleB, 100);
        } else {
            EXPECT_TRUE(host.errors.isEmpty());
        }
    }
}

// With A at 30, typing 45 and Enter sets B to 75, so the measured angle reads 45. Then "+" and
// Enter waits, and the following "10" joins it as "+10", which turns B from 75 to 85.
TEST_F(Keys, TypingFourFiveEnterShowsFortyFive)
{
    state.AngleA = 30;
    state.AngleB = 200;
    Type(QStringLiteral("45\r"));
    EXPECT_FLOAT_EQ(state.AngleB, 75);
    EXPECT_FALSE(state.Typing);
    // Shown angles are refreshed before MeasuredAngle is read.
    state.UpdateShownAngles();
    EXPECT_FLOAT_EQ(state.MeasuredAngle(), 45);

    Type(QStringLiteral("+\r"));
    EXPECT_TRUE(state.Typing);
    EXPECT_EQ(state.MeasurementText, QStringLiteral("+"));
    Type(QStringLiteral("10\r"));
    EXPECT_FLOAT_EQ(state.AngleB, 85);
    EXPECT_FALSE(state.Typing);
}

// These entries run past double's range: runs of 300 or 400 nines, a decimal with 330 zeros before
// its 1, and 5000 ones. Whatever EvaluateEntry decides, it must not leave them pending, B must end
// finite within [0, 360), and a rejection must leave B at 100.
TEST_F(Keys, HugeAndTinyNumbersNeverGiveAnInvalidAngle)
{
    const QString nines300(300, u'9');
    const QString nines400(400, u'9');
    // 1e-331, which is below the smallest positive double.
    const QString tiny = QStringLiteral("0.") + QString(330, u'0') + QStringLiteral("1");
    const QString tooLong(5000, u'1');
    const QString entries[] = {
        QStringLiteral("*") + nines300,
        QStringLiteral("*") + nines400,
        QStringLiteral("/") + tiny,
        QStringLiteral("/0.") + QString(300, u'0') + QStringLiteral("1"),
        QStringLiteral("+") + nines300,
        QStringLiteral("-") + nines400,
        nines300,
        nines400,
        tiny,
        tooLong,
        QStringLiteral("*") + tooLong,
    };
    for (TUnit unit : {Degrees, Radians}) {
        units.SelectUnit(unit);
        for (const QString& entry : entries) {
            SCOPED_TRACE(entry.left(12).toStdString());
            state.AngleA = 30;
            state.AngleB = 100;
            state.MeasurementText = entry;
            state.Typing = true;
            const TEntryOutcome outcome = keys->EvaluateEntry();
            EXPECT_NE(outcome, TEntryOutcome::Pending);
            EXPECT_TRUE(std::isfinite(state.AngleB));
            EXPECT_GE(state.AngleB, 0.0f);
            EXPECT_LT(state.AngleB, 360.0f);
            if (outcome == TEntryOutcome::Rejected) {
                EXPECT_FLOAT_EQ(state.AngleB, 100);
            }
        }
    }
}

// --- paste and copy -----------------------------------------------------------

TEST_F(Keys, PasteSetsTheMeasuredAngle)
{
    // Paste reads the clipboard in the selected unit and sets B to A + ZeroAngle + the value in
    // degrees. It writes that degree value back as shortest decimal text, so 100 gradians shows as
    // "90", 1 radian as "57.29577951308232", and "45.50" as "45.5". Surrounding whitespace is
    // dropped, and +400 with A at 30 gives 430, wrapped to 70.
    const struct {
        TUnit unit;
        float a, zero;
        const char* clip;
        const char* text;
        float b;
    } cases[] = {
        {Degrees, 0, 0, "90", "90", 90},          {Degrees, 30, 0, "90", "90", 120},
        {Degrees, 30, 15, "90", "90", 135},       {Degrees, 30, 0, " 90\n", "90", 120},
        {Degrees, 30, 0, "45.50", "45.5", 75.5f}, {Degrees, 30, 0, "-30", "-30", 0},
        {Degrees, 30, 0, "+400", "400", 70},      {Degrees, 30, 0, ".5", "0.5", 30.5f},
        {Gradians, 30, 0, "100", "90", 120},      {Radians, 0, 0, "1", "57.29577951308232", 57.29578f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        units.SelectUnit(c.unit);
        state.AngleA = c.a;
        state.AngleB = 200;
        state.ZeroAngle = c.zero;
        state.Typing = true;
        state.SceneDirty = false;
        host.clipboard = QString::fromUtf8(c.clip);
        EXPECT_TRUE(keys->PasteAngle());
        EXPECT_EQ(state.MeasurementText, QString::fromUtf8(c.text));
        EXPECT_NEAR(state.AngleB, c.b, 1e-4);
        // A paste ends any entry in progress and marks the scene dirty.
        EXPECT_FALSE(state.Typing);
        EXPECT_TRUE(state.SceneDirty);
    }
}

// Anything that is not a plain decimal within range is refused: exponents, hex, separators, digits
// of other scripts, a doubled sign and over-long digit runs. PasteAngle then returns false and
// changes neither B, the entry, Typing nor SceneDirty.
TEST_F(Keys, PasteIgnoresWhatIsNotANumber)
{
    const QString clips[] = {
        QString(),
        QStringLiteral("abc"),
        QStringLiteral("."),
        QStringLiteral("-"),
        QStringLiteral("1e999"),
        QStringLiteral("1e5"),
        QStringLiteral("nan"),
        QStringLiteral("inf"),
        QStringLiteral("-inf"),
        QStringLiteral("1,5"),
        QStringLiteral("1.2.3"),
        QStringLiteral("0x10"),
        QStringLiteral("12 34"),
        QStringLiteral("\x0663"),
        QString(400, u'9'),
        QString(5000, u'1'),
        QStringLiteral("+-1"),
    };
    for (const QString& clip : clips) {
        SCOPED_TRACE(clip.left(12).toStdString());
        state.AngleB = 100;
        state.MeasurementText = QStringLiteral("+4");
        state.Typing = true;
        state.SceneDirty = false;
        host.clipboard = clip;
        EXPECT_FALSE(keys->PasteAngle());
        EXPECT_FLOAT_EQ(state.AngleB, 100);
        EXPECT_EQ(state.MeasurementText, QStringLiteral("+4"));
        EXPECT_TRUE(state.Typing);
        EXPECT_FALSE(state.SceneDirty);
    }
}

// Ctrl+V goes through PasteAngle: 90 on the clipboard with A at 10 puts B at 100.
TEST_F(Keys, CtrlVPastes)
{
    state.AngleA = 10;
    host.clipboard = QStringLiteral("90");
    EXPECT_TRUE(keys->FormKeyDown(Qt::Key_V, kCtrl));
    EXPECT_FLOAT_EQ(state.AngleB, 100);
    state.UpdateShownAngles();
    EXPECT_FLOAT_EQ(state.MeasuredAngle(), 90);
    EXPECT_EQ(state.MeasurementText, QStringLiteral("90"));
}

// DecimalText writes the shortest text that reads back as the same double, with no trailing ".0",
// and turns -0 into "0"; 1/3 needs 16 digits.
TEST(KeyboardNumbers, DecimalTextIsShortestWithAPoint)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {{90, "90"}, {45.5, "45.5"}, {-0.0, "0"}, {0.1, "0.1"}, {-30, "-30"}, {1.0 / 3, "0.3333333333333333"}};
    for (const auto& c : cases)
        EXPECT_EQ(TKeyboardCommands::DecimalText(c.v), QString::fromUtf8(c.text));
}

} // namespace
