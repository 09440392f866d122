// Showing animated cursors on widgets and as the application's override, and
// the table of the protractor's sixteen cursors.

#include "AniFixtures.h"

#include "platform/AnimatedCursor.h"
#include "platform/CursorTable.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace anifix;

namespace {

QImage solid(QRgb colour, int side = 8)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Frames told apart by colour: 0 red, 1 green, 2 blue.
TAniCursor threeFrames(int ms = 50)
{
    // Each frame pairs a solid picture with its own hotspot. The sequence is 0,1,2, and each step
    // lasts ms.
    TAniCursor c;
    c.frames = {{solid(qRgb(255, 0, 0)), {1, 2}}, {solid(qRgb(0, 255, 0)), {3, 4}}, {solid(qRgb(0, 0, 255)), {5, 6}}};
    c.sequence = {0, 1, 2};
    c.durationsMs = {ms, ms, ms};
    return c;
}

QRgb colourOf(const QCursor& cursor)
{
    // Reads the top-left pixel of the cursor's picture. The frames are solid, so one pixel
    // identifies the frame.
    return cursor.pixmap().toImage().pixel(0, 0);
}

QRgb widgetColour(const QWidget& w)
{
    return colourOf(w.cursor());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent directories first, such as img/ under the temporary directory. A failed
    // ASSERT here aborts only this helper, not the calling test.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class OverrideGuard {
public:
    // Clears the override when the scope ends, so a failing test never leaves an override cursor
    // for later tests.
    ~OverrideGuard() { TOverrideCursor::Show(nullptr); }
};

} // namespace

TEST(AnimatedCursor, SingleFrameIsAPlainCursor)
{
    TAniCursor data;
    data.frames = {{solid(qRgb(255, 0, 0)), {3, 5}}};
    data.sequence = {0};
    data.durationsMs = {100};
    TAnimatedCursor cursor(data);
    // With one frame there is nothing to animate, yet ShowOn must still set the widget's cursor
    // and its hotspot.
    EXPECT_FALSE(cursor.IsAnimated());
    QWidget w;
    cursor.ShowOn(&w);
    EXPECT_TRUE(w.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(w.cursor().hotSpot(), QPoint(3, 5));
    EXPECT_EQ(widgetColour(w), qRgb(255, 0, 0));
}

TEST(AnimatedCursor, StepsFollowTheSequence)
{
    TAniCursor data = threeFrames();
    data.sequence = {2, 0, 2, 1};
    data.durationsMs = {10, 20, 30, 40};
    TAnimatedCursor cursor(data);
    ASSERT_EQ(cursor.StepCount(), 4);
    // Each step shows the frame its sequence entry names: 2 → blue, 0 → red, 2 → blue, 1 → green.
    // Durations are taken per step, not per frame.
    const QRgb expected[] = {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(colourOf(cursor.CursorAt(step)), expected[step]) << step;
        EXPECT_EQ(cursor.DurationMs(step), (step + 1) * 10);
    }
    // Step 3 shows frame 1, so it takes frame 1's hotspot, (3,4).
    EXPECT_EQ(cursor.CursorAt(3).hotSpot(), QPoint(3, 4));
}

TEST(AnimatedCursor, TheTimerMovesTheWidgetsCursor)
{
    TAnimatedCursor cursor(threeFrames(20));
    QWidget w;
    cursor.ShowOn(&w);
    EXPECT_EQ(widgetColour(w), qRgb(255, 0, 0));
    // Steps last 20 ms and each wait allows up to 2 s. The last wait checks that the animation
    // returns to frame 0 after the final step.
    EXPECT_TRUE(QTest::qWaitFor([&] { return widgetColour(w) == qRgb(0, 255, 0); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return widgetColour(w) == qRgb(0, 0, 255); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return widgetColour(w) == qRgb(255, 0, 0); }, 2000)); // wraps
}

TEST(AnimatedCursor, StoppedWidgetsKeepTheirCursor)
{
    TAnimatedCursor cursor(threeFrames());
    QWidget a, b;
    cursor.ShowOn(&a);
    cursor.ShowOn(&b);
    // After StopOn, a keeps its current red cursor, and Advance updates only b, which turns green.
    cursor.StopOn(&a);
    cursor.Advance();
    EXPECT_EQ(widgetColour(a), qRgb(255, 0, 0));
    EXPECT_EQ(widgetColour(b), qRgb(0, 255, 0));
    EXPECT_FALSE(cursor.IsShownOn(&a));
    EXPECT_TRUE(cursor.IsShownOn(&b));
}

TEST(AnimatedCursor, SurvivesADestroyedWidget)
{
    TAnimatedCursor cursor(threeFrames());
    {
        QWidget w;
        cursor.ShowOn(&w);
    }
    // The widget died while shown, so Advance must not touch it and still moves to step 1.
    cursor.Advance();
    EXPECT_EQ(cursor.CurrentStep(), 1);
}

TEST(AnimatedCursor, FromFileFailsWithoutACursor)
{
    QString error;
    EXPECT_EQ(TAnimatedCursor::FromFile(QStringLiteral("/nonexistent/x.ani"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(OverrideCursor, OneEntryOnQtsStackWhateverIsShown)
{
    OverrideGuard guard;
    TAnimatedCursor first(threeFrames()), second(threeFrames());
    // Starts second one step ahead, so the two cursors show different colours once both are in
    // use.
    second.Advance();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    TOverrideCursor::Show(&first);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(colourOf(*QGuiApplication::overrideCursor()), qRgb(255, 0, 0));
    first.Advance();
    EXPECT_EQ(colourOf(*QGuiApplication::overrideCursor()), qRgb(0, 255, 0));

    // Switching the shown cursor must replace the override in place. The single Show(nullptr) at
    // the end must then leave no override at all.
    TOverrideCursor::Show(&second);
    EXPECT_EQ(TOverrideCursor::Current(), &second);
    first.Advance(); // no longer the override: changes nothing
    EXPECT_EQ(colourOf(*QGuiApplication::overrideCursor()), qRgb(0, 255, 0));
    second.Advance();
    EXPECT_EQ(colourOf(*QGuiApplication::overrideCursor()), qRgb(0, 0, 255));

    TOverrideCursor::Show(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(OverrideCursor, DestroyingTheShownCursorRemovesTheOverride)
{
    OverrideGuard guard;
    {
        // Destroying the shown cursor must both clear Current() and remove the override from the
        // application.
        TAnimatedCursor cursor(threeFrames());
        TOverrideCursor::Show(&cursor);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(TOverrideCursor::Current(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- the table ---------------------------------------------------------------

struct TIdName {
    int id;
    const char* file;
};

class CursorFileName : public ::testing::TestWithParam<TIdName> { };

TEST_P(CursorFileName, IsTheShippedName)
{
    EXPECT_EQ(TCursorTable::FileName(GetParam().id), QLatin1String(GetParam().file));
}

// Ids 1 to 16 map to files under img/, while 0, 17 and -1 fall outside the table and give an empty
// name.
INSTANTIATE_TEST_SUITE_P(Ids, CursorFileName,
                         ::testing::Values(TIdName{1, "img/hand.ani"}, TIdName{2, "img/grab.ani"},
                                           TIdName{3, "img/pointer.ani"}, TIdName{4, "img/down.ani"},
                                           TIdName{5, "img/handExtend.ani"}, TIdName{6, "img/grabExtend.ani"},
                                           TIdName{7, "img/handRotate.ani"}, TIdName{8, "img/grabRotate.ani"},
                                           TIdName{9, "img/handMove.ani"}, TIdName{10, "img/grabMove.ani"},
                                           TIdName{11, "img/handRelative.ani"}, TIdName{12, "img/grabRelative.ani"},
                                           TIdName{13, "img/pointerPlus.ani"}, TIdName{14, "img/downPlus.ani"},
                                           TIdName{15, "img/handLink.ani"}, TIdName{16, "img/grabLink.ani"},
                                           TIdName{0, ""}, TIdName{17, ""}, TIdName{-1, ""}));

TEST(CursorTable, MissingAndBrokenFilesLeaveTheirIdsEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TAniParts good;
    good.icons = {curOf(solid(qRgb(255, 0, 0)), {1, 1})};
    writeFile(dir.filePath("img/hand.ani"), aniFile(good));
    // 30 bytes cut the file short, so it exists but fails to read.
    writeFile(dir.filePath("img/grab.ani"), aniFile(good).left(30)); // cut off
    writeFile(dir.filePath("img/pointer.ani"), aniFile(good));

    TCursorTable table;
    QStringList errors;
    // Load returns how many of the 16 files read. Two loaded and 14 failed: 13 files are missing
    // and grab.ani is broken. Each failure gives its own message.
    EXPECT_EQ(table.Load(dir.path(), &errors), 2);
    EXPECT_EQ(errors.size(), 14);
    EXPECT_TRUE(errors.join('\n').contains("grab.ani"));
    EXPECT_NE(table.Cursor(CursorId::Hand), nullptr);
    EXPECT_EQ(table.Cursor(CursorId::Grab), nullptr);
    EXPECT_NE(table.Cursor(CursorId::Pointer), nullptr);
    EXPECT_EQ(table.Cursor(CursorId::GrabLink), nullptr);
    EXPECT_EQ(table.Cursor(0), nullptr);
    EXPECT_EQ(table.Cursor(17), nullptr);
}

TEST(CursorTable, ShowingSwitchesTheWidgetBetweenCursors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TAniParts red, green;
    red.icons = {curOf(solid(qRgb(255, 0, 0)), {1, 1}), curOf(solid(qRgb(0, 0, 255)), {1, 1})};
    green.icons = {curOf(solid(qRgb(0, 255, 0)), {2, 2})};
    writeFile(dir.filePath("img/hand.ani"), aniFile(red));
    writeFile(dir.filePath("img/grab.ani"), aniFile(green));
    TCursorTable table;
    // hand.ani has two frames and grab.ani one, while pointer.ani is never written.
    table.Load(dir.path());

    QWidget w;
    table.Show(&w, CursorId::Hand);
    EXPECT_EQ(widgetColour(w), qRgb(255, 0, 0));
    table.Show(&w, CursorId::Grab);
    EXPECT_EQ(widgetColour(w), qRgb(0, 255, 0));
    // Showing another id first stops the old cursor on the widget, so its later Advance no longer
    // reaches it.
    EXPECT_FALSE(table.Cursor(CursorId::Hand)->IsShownOn(&w));
    table.Cursor(CursorId::Hand)->Advance(); // the old animation no longer reaches the widget
    EXPECT_EQ(widgetColour(w), qRgb(0, 255, 0));

    // An id that did not load falls back to the system's arrow and stops whatever was shown
    // before.
    table.Show(&w, CursorId::Pointer); // did not load: the system's cursor
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(table.Cursor(CursorId::Grab)->IsShownOn(&w));

    OverrideGuard guard;
    table.ShowScreenWide(CursorId::Grab);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(colourOf(*QGuiApplication::overrideCursor()), qRgb(0, 255, 0));
    // Asking to show an unloaded id screen-wide removes the override instead of keeping the
    // previous one.
    table.ShowScreenWide(CursorId::Pointer);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
