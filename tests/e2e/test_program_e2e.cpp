// The built program on a private X display with a compositor: what a person
// would see and click. Each test copies the program folder, so that options
// written by one run never leak into another or into the build.

#include "ProgramDesktop.h"
#include "Pointer.h"
#include "ScreenWaits.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QSize kScreen(1280, 800);
// The first start puts the base image 200 px right of and 150 px below the
// monitor's corner; the shipped skin's centre lies 200 px into its base.
const QPoint kCentre(400, 350);

// A point `length` px from the centre in the direction `degrees` (clockwise
// on screen), where an arm at that angle can be gripped.
// A visible window of that name smaller than the desktop. On a busy machine
// the protractor itself can still carry the bare program name for a while
// before its first measurement title, and it covers the whole desktop.
QString FindMessageBox(const TXSession& session, const QString& namePattern)
{
    QString error;
    const auto found = session.runTool("xdotool", {"search", "--onlyvisible", "--name", namePattern}, &error, 3000);
    if (!found) return {};
    for (const QByteArray& id : found->trimmed().split('\n')) {
        if (id.isEmpty()) continue;
        const auto geometry = session.runTool("xdotool", {"getwindowgeometry", "--shell", QString::fromUtf8(id)},
                                              &error, 3000);
        if (!geometry) continue;
        int width = 0;
        for (const QByteArray& line : geometry->split('\n'))
            if (line.startsWith("WIDTH=")) width = line.mid(6).toInt();
        if (width > 0 && width < kScreen.width()) return QString::fromUtf8(id);
    }
    return {};
}

QPoint Along(double length, double degrees)
{
    const double t = degrees * M_PI / 180;
    return kCentre + QPoint(int(std::lround(length * std::cos(t))), int(std::lround(length * std::sin(t))));
}

// The part of the screen that differs from the desktop's colour `desktop`.
QRect Drawn(const QImage& screen, QRgb desktop)
{
    QRect drawn;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.pixel(x, y) & 0xffffff) != (desktop & 0xffffff)) drawn |= QRect(x, y, 1, 1);
    return drawn;
}

// The screen once two grabs a moment apart agree (within a few seconds).
QImage SettledScreen(const TXSession& session)
{
    QImage last = session.grabScreen();
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(250);
        QImage now = session.grabScreen();
        if (now == last) break;
        last = std::move(now);
    }
    return last;
}

// Whether the protractor's window gets the keys (within a few seconds).
bool WaitForFocus(const TXSession& session)
{
    QString error;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        const auto protractor = session.runTool("xdotool", {"search", "--name", "^Gyrolan "}, &error, 3000);
        const auto focus = session.runTool("xdotool", {"getwindowfocus"}, &error, 3000);
        if (protractor && focus && protractor->split('\n').contains(focus->trimmed())) return true;
        QThread::msleep(100);
    }
    return false;
}

class ProgramOnDesktop : public TProgramDesktop<> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(kScreen));
        QString error;
        ASSERT_TRUE(session.setRootColour(0xff2e7d32, &error)) << error.toStdString();
        FreshStores(programFolder);
    }

    void startProgram(const QStringList& arguments = {})
    {
        ASSERT_TRUE(StartProgram(program, session, dir, programFolder, arguments));
    }

    // Presses at `from`, moves in steps to `to` and releases there.
    void drag(QPoint from, QPoint to, int steps = 10)
    {
        QString error;
        ASSERT_TRUE(Pointer::Drag(session, from, to, steps, &error)) << error.toStdString();
    }

    void click(QPoint at)
    {
        QString error;
        ASSERT_TRUE(Pointer::PressAt(session, at, {"click", "1"}, &error)) << error.toStdString();
    }
};

} // namespace

TEST_F(ProgramOnDesktop, ShowsTheProtractorOverTheDesktopAndLetsClicksThrough)
{
    // Stands for the windows below the protractor.
    const xcb_window_t below = session.createClickRecorder(QRect(QPoint(0, 0), kScreen));
    startProgram();
    EXPECT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));

    const QImage onGreen = session.grabScreen();
    ASSERT_EQ(onGreen.size(), kScreen);
    // Far from the protractor the desktop is untouched.
    for (QPoint p : {QPoint(1200, 700), QPoint(5, 5), QPoint(1000, 100), QPoint(kCentre.x(), 790)})
        EXPECT_EQ(onGreen.pixel(p) & 0xffffff, 0x2e7d32u) << p.x() << "," << p.y();

    // The protractor is there, and its body lets the desktop shine through:
    // on another desktop colour its see-through pixels change a lot and its
    // solid ones (ticks, numbers) little. A window that is not in front is
    // drawn at 85 percent, so even solid pixels pass a little.
    QString error;
    ASSERT_TRUE(session.setRootColour(0xffa03020, &error)) << error.toStdString();
    // The compositor repaints the whole screen for the new root.
    const QImage onRed = SettledScreen(session, [](const QImage& screen) {
        for (QPoint p : {QPoint(1200, 700), QPoint(5, 5), QPoint(1000, 100), QPoint(kCentre.x(), 790)})
            if ((screen.pixel(p) & 0xffffff) != 0xa03020u) return false;
        return true;
    });
    int drawn = 0, blended = 0, opaque = 0;
    for (int y = kCentre.y() - 200; y <= kCentre.y() + 200; y += 2)
        for (int x = kCentre.x() - 200; x <= kCentre.x() + 200; x += 2) {
            const QRgb g = onGreen.pixel(x, y) & 0xffffff, r = onRed.pixel(x, y) & 0xffffff;
            if (g == 0x2e7d32u && r == 0xa03020u) continue;
            ++drawn;
            // The share of the desktop that shows through, from the red channel.
            const double through = std::abs(qRed(g) - qRed(r)) / double(0xa0 - 0x2e);
            if (through < 0.25) ++opaque;
            if (through > 0.4) ++blended;
        }
    EXPECT_GT(drawn, 15000);
    EXPECT_GT(blended, 1000);
    EXPECT_GT(opaque, 500);

    // A click on a transparent pixel reaches the window below; one on the
    // protractor does not.
    click(QPoint(1100, 650));
    const auto through = session.waitForButtonPress(below, 3000);
    ASSERT_TRUE(through.has_value());
    EXPECT_EQ(*through, QPoint(1100, 650));
    click(kCentre + QPoint(0, -60));
    EXPECT_FALSE(session.waitForButtonPress(below, 1500).has_value());
}

TEST_F(ProgramOnDesktop, DraggingTheBaseMovesItsPictureAndWhereItCatchesClicks)
{
    const QRgb green = 0x2e7d32u;
    const xcb_window_t below = session.createClickRecorder(QRect(QPoint(0, 0), kScreen));
    // Without the loupe, which shows beside the pointer during a drag.
    FreshStores(programFolder, "Loupe=0\n");
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));

    // A first short drag puts the window in front (a window that is not is
    // drawn fainter), as it is after the drag that is compared.
    const QPoint grip = kCentre + QPoint(0, -60);
    const QPoint start = grip + QPoint(10, 0);
    drag(grip, start, 2);
    ASSERT_TRUE(WaitForFocus(session));
    const QImage before = SettledScreen(session);
    const QRect drawn = Drawn(before, green);
    ASSERT_FALSE(drawn.isEmpty());
    const QPoint by(240, 110);
    ASSERT_TRUE(QRect(QPoint(0, 0), kScreen).contains(drawn.translated(by)));

    drag(start, start + by, 12);
    QImage after;
    QElapsedTimer timer;
    timer.start();
    do {
        after = session.grabScreen();
        if (after.copy(drawn.translated(by)) == before.copy(drawn)) break;
        QThread::msleep(100);
    } while (timer.elapsed() < 10000);
    // The same picture, moved, and nothing left behind.
    EXPECT_EQ(after.copy(drawn.translated(by)), before.copy(drawn));
    EXPECT_EQ(Drawn(after, green), drawn.translated(by));

    // Clicks pass where it was and are caught where it is now.
    ASSERT_EQ(after.pixel(start) & 0xffffff, green);
    click(start);
    const auto through = session.waitForButtonPress(below, 3000);
    ASSERT_TRUE(through.has_value());
    EXPECT_EQ(*through, start);
    click(start + by);
    EXPECT_FALSE(session.waitForButtonPress(below, 1500).has_value());
}

TEST_F(ProgramOnDesktop, TheMenuOfARightClickTakesTheNextClickElsewhereAndThenLetsClicksThrough)
{
    const xcb_window_t below = session.createClickRecorder(QRect(QPoint(0, 0), kScreen));
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    const QPoint at = kCentre + QPoint(-120, 0);
    QString error;
    ASSERT_TRUE(Pointer::MoveTo(session, at, &error)) << error.toStdString();
    // The menu opens below and right of the press.
    const QRect menuArea(at + QPoint(10, 10), QSize(80, 120));
    const QImage closed = session.grabScreen().copy(menuArea);
    // Held a moment, as a hand does: the menu opens while the button is down.
    ASSERT_TRUE(session.runTool("xdotool", {"mousedown", "3"}, &error)) << error.toStdString();
    QThread::msleep(400);
    ASSERT_TRUE(session.runTool("xdotool", {"mouseup", "3"}, &error)) << error.toStdString();
    QImage open;
    ASSERT_TRUE(WaitUntil([&] { return (open = session.grabScreen().copy(menuArea)) != closed; })) << "no menu";
    // The open menu has the pointer: a click beside it only closes it, as a
    // menu does anywhere else.
    const QPoint elsewhere(kScreen.width() - 60, kScreen.height() - 60);
    click(elsewhere);
    EXPECT_FALSE(session.waitForButtonPress(below, 1000).has_value());
    ASSERT_TRUE(WaitUntil([&] { return session.grabScreen().copy(menuArea) != open; })) << "the menu stays";
    click(elsewhere);
    const auto through = session.waitForButtonPress(below, 3000);
    ASSERT_TRUE(through.has_value());
    EXPECT_EQ(*through, elsewhere);
}

TEST_F(ProgramOnDesktop, DraggingArmBChangesTheMeasurement)
{
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    // Grip arm B's slide between its pivot and its buttons, and swing it from
    // 10 to 60 degrees; sticky snapping holds it on 60.
    const auto along = [](double length, double degrees) {
        const double t = degrees * M_PI / 180;
        return kCentre + QPoint(int(std::lround(length * std::cos(t))), int(std::lround(length * std::sin(t))));
    };
    QString error;
    const QPoint grip = along(226, 10);
    ASSERT_TRUE(Pointer::PressAt(session, grip, {"mousedown", "1"}, &error)) << error.toStdString();
    for (int degrees = 15; degrees <= 60; degrees += 5) {
        const QPoint p = along(226, degrees);
        session.runTool("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())}, &error);
        QThread::msleep(30);
    }
    session.runTool("xdotool", {"mouseup", "1"}, &error);
    EXPECT_EQ(WaitForTitle(session, QString::fromUtf8("Gyrolan 60 度")), QString::fromUtf8("Gyrolan 60 度"));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_TRUE(ReadFile(QDir(programFolder).filePath("Gyrolan.ini")).contains("AngleB=60\n"));
}

TEST_F(ProgramOnDesktop, SnappingNeverMovesAnArmNobodyDragged)
{
    FreshStores(programFolder, "AngleA=0\nAngleB=227.5\nStickyAngle=1\n");
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 227.5 度"));
    // Move the protractor by its base: the measurement stays.
    drag(kCentre + QPoint(-120, 0), kCentre + QPoint(-90, 20));
    QThread::msleep(500);
    EXPECT_EQ(WaitForTitle(session, QString::fromUtf8("Gyrolan 227.5 度")), QString::fromUtf8("Gyrolan 227.5 度"));
    // Turn arm A from 0 to 30 degrees about the new centre: it snaps to 30,
    // arm B keeps its 227.5.
    const QPoint moved(30, 20);
    drag(Along(226, 0) + moved, Along(226, 31) + moved);
    EXPECT_EQ(WaitForTitle(session, QString::fromUtf8("Gyrolan 197.5 度")), QString::fromUtf8("Gyrolan 197.5 度"));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    const QString options = ReadFile(QDir(programFolder).filePath("Gyrolan.ini"));
    EXPECT_TRUE(options.contains("AngleA=30\n")) << options.toStdString();
    EXPECT_TRUE(options.contains("AngleB=227.5\n")) << options.toStdString();
}

TEST_F(ProgramOnDesktop, CtrlHeldDuringADragTurnsTheSnappingOff)
{
    FreshStores(programFolder, "StickyAngle=1\n");
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    // Without Ctrl arm B snaps from 10 to 60 degrees, dragged to 62.
    drag(Along(226, 10), Along(226, 62));
    ASSERT_EQ(WaitForTitle(session, QString::fromUtf8("Gyrolan 60 度")), QString::fromUtf8("Gyrolan 60 度"));
    // Ctrl pressed once the arm is gripped: it stays where it is dragged.
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, Along(226, 60), {"mousedown", "1"}, &error)) << error.toStdString();
    ASSERT_TRUE(session.runTool("xdotool", {"keydown", "Control_L"}, &error)) << error.toStdString();
    // Without Ctrl 77 would snap to 75.
    for (const int degrees : {63, 66, 69, 72, 75, 77}) {
        const QPoint p = Along(226, degrees);
        session.runTool("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())}, &error);
        QThread::msleep(30);
    }
    session.runTool("xdotool", {"mouseup", "1"}, &error);
    session.runTool("xdotool", {"keyup", "Control_L"}, &error);
    const QString title = WaitForTitleOtherThan(session, QString::fromUtf8("Gyrolan 60 度"));
    const double angle = title.section(' ', 1, 1).toDouble();
    EXPECT_NEAR(angle, 77, 1) << title.toStdString();
}

TEST_F(ProgramOnDesktop, QuickDoubleClicksAlwaysLandOnThePreset)
{
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    // Arm B goes to 0 from anywhere but 0, and from 0 to 270.
    double angle = 10;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QPoint grip = Along(226, angle);
        QString error;
        ASSERT_TRUE(Pointer::PressAt(session, grip, {"click", "--repeat", "2", "--delay", "1", "1"}, &error))
            << error.toStdString();
        angle = angle == 0 ? 270 : 0;
        const QString expected = QString::fromUtf8("Gyrolan %1 度").arg(angle);
        ASSERT_EQ(WaitForTitle(session, expected), expected);
        // Past the double-click time, so the next pair starts afresh.
        QThread::msleep(600);
        ASSERT_EQ(WaitForTitle(session, expected), expected);
    }
}

TEST_F(ProgramOnDesktop, TypingANumberSetsTheAngle)
{
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    // A click on the base gives the protractor the keyboard.
    click(kCentre + QPoint(-120, 0));
    QString error;
    ASSERT_TRUE(session.runTool("xdotool", {"type", "--delay", "30", "72.5"}, &error)) << error.toStdString();
    ASSERT_TRUE(session.runTool("xdotool", {"key", "Return"}, &error)) << error.toStdString();
    EXPECT_EQ(WaitForTitle(session, QString::fromUtf8("Gyrolan 72.5 度")), QString::fromUtf8("Gyrolan 72.5 度"));
}

TEST_F(ProgramOnDesktop, AnEntryThatIsNotANumberGetsAnError)
{
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    click(kCentre + QPoint(-120, 0));
    QString error;
    ASSERT_TRUE(session.runTool("xdotool", {"type", "--delay", "30", "+."}, &error)) << error.toStdString();
    ASSERT_TRUE(session.runTool("xdotool", {"key", "Return"}, &error)) << error.toStdString();
    // The error box carries the program's bare name.
    QString box;
    QElapsedTimer timer;
    timer.start();
    while (box.isEmpty() && timer.elapsed() < 5000) {
        const auto out = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan$"}, &error, 3000);
        if (out) box = QString::fromUtf8(out->trimmed()).section('\n', 0, 0);
        if (box.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(box.isEmpty()) << "no error box";
    // Answered like the other boxes of these tests; the tool's status tells nothing.
    for (int i = 0; i < 20 && !box.isEmpty(); ++i) {
        session.runTool("xdotool", {"key", "--window", box, "Return"}, &error);
        QThread::msleep(200);
        const auto out = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan$"}, &error, 3000);
        box = out ? QString::fromUtf8(out->trimmed()).section('\n', 0, 0) : QString();
    }
    ASSERT_TRUE(box.isEmpty()) << "the error box stays";
    // Nothing was measured from it (its correction with Backspace is for the
    // unit tests: without a window manager here the keyboard does not
    // reliably come back to the protractor after the box).
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_TRUE(ReadFile(QDir(programFolder).filePath("Gyrolan.ini")).contains("AngleB=10\n"));
}

namespace {

// The top-level windows from the bottom of the stack to the top.
std::vector<xcb_window_t> StackingOrder(const TXSession& session)
{
    std::vector<xcb_window_t> order;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(session.connection(),
                                                        xcb_query_tree(session.connection(), session.root()), nullptr);
    if (!tree) return order;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    order.assign(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    return order;
}

} // namespace

class SplashOnDesktop : public ProgramOnDesktop {
protected:
    void SetUp() override
    {
        ProgramOnDesktop::SetUp();
        QFile file(QDir(programFolder).filePath("Gyrolan.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Options]\nHideSplash=0\n");
    }

    // The first visible window of that name, or 0.
    xcb_window_t windowNamed(const QString& pattern)
    {
        QString error;
        const auto out = session.runTool("xdotool", {"search", "--onlyvisible", "--name", pattern}, &error, 3000);
        return out ? QString::fromUtf8(out->trimmed()).section('\n', 0, 0).toUInt() : 0;
    }

    // Waits until the splash and the protractor with its first measurement
    // both show; their windows.
    std::pair<xcb_window_t, xcb_window_t> waitForSplashAndProtractor()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && program.state() == QProcess::Running) {
            const xcb_window_t splash = windowNamed("^Gyrolan$");
            const xcb_window_t protractor = windowNamed("^Gyrolan ");
            // The protractor carries the bare name too until its first
            // measurement: between the two searches it may have taken the
            // measurement title, and been found as both.
            if (splash && protractor && splash != protractor) return {splash, protractor};
            QThread::msleep(50);
        }
        return {0, 0};
    }
};

TEST_F(SplashOnDesktop, TheSplashStaysAboveTheProtractor)
{
    startProgram();
    const auto [splash, protractor] = waitForSplashAndProtractor();
    ASSERT_NE(splash, 0u);
    ASSERT_NE(protractor, 0u);
    const std::vector<xcb_window_t> order = StackingOrder(session);
    const auto splashAt = std::find(order.begin(), order.end(), splash);
    const auto protractorAt = std::find(order.begin(), order.end(), protractor);
    ASSERT_NE(splashAt, order.end());
    ASSERT_NE(protractorAt, order.end());
    EXPECT_GT(splashAt, protractorAt);
}

TEST_F(SplashOnDesktop, AStartForAClientShowsTheSplashAsUsual)
{
    startProgram({"/AUTOMATION"});
    const auto [splash, protractor] = waitForSplashAndProtractor();
    EXPECT_NE(splash, 0u);
    EXPECT_NE(protractor, 0u);
}

TEST_F(ProgramOnDesktop, TerminationSavesTheOptions)
{
    startProgram();
    ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString options = ReadFile(QDir(programFolder).filePath("Gyrolan.ini"));
    EXPECT_TRUE(options.contains("FirstTime=0"));
    EXPECT_TRUE(options.contains("X=200"));
    EXPECT_TRUE(options.contains("AngleB=10"));
}

// The bus starts the program for a client, from the file that /REGSERVER
// wrote; once the client has gone, the program ends by itself and keeps what
// the client set.
TEST_F(ProgramOnDesktop, AStartForAClientEndsWhenTheClientLeaves)
{
    const QString address = "unix:path=" + dir.filePath("bus");
    QProcessEnvironment env = ProgramEnvironment(session, dir);
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    QProcess registration;
    registration.setProcessEnvironment(env);
    registration.start(QDir(programFolder).filePath("Gyrolan"), {"/REGSERVER"});
    ASSERT_TRUE(registration.waitForFinished(20000));
    ASSERT_EQ(registration.exitCode(), 0);

    // A session bus that reads the services of the test's data folder and
    // hands its environment (display, folders) to what it starts.
    QProcess daemon;
    daemon.setProcessEnvironment(env);
    daemon.start(
        "dbus-daemon",
        {"--config-file=/usr/share/dbus-1/session.conf", "--address=" + address, "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    QByteArray line;
    while (!line.contains('\n') && daemon.waitForReadyRead(10000))
        line += daemon.readAllStandardOutput();
    ASSERT_FALSE(line.isEmpty()) << "dbus-daemon did not start";

    {
        QDBusConnection client = QDBusConnection::connectToBus(address, "e2e-client");
        ASSERT_TRUE(client.isConnected());
        QDBusMessage call = QDBusMessage::createMethodCall("com.kelvaro.Gyrolan", "/KelvaroGyrolan",
                                                           "com.kelvaro.Gyrolan.IKelvaroGyrolan", "SetAngleB");
        call << 77.0;
        const QDBusMessage reply = client.call(call, QDBus::Block, 30000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QDBusConnection::disconnectFromBus("e2e-client");

    bool ended = false;
    {
        QDBusConnection watcher = QDBusConnection::connectToBus(address, "e2e-watcher");
        QElapsedTimer timer;
        timer.start();
        // It waits 10 s for a script's next call before it ends.
        while (!ended && timer.elapsed() < 30000) {
            ended = !watcher.interface()->isServiceRegistered("com.kelvaro.Gyrolan").value();
            if (!ended) QThread::msleep(200);
        }
    }
    QDBusConnection::disconnectFromBus("e2e-watcher");
    daemon.terminate();
    daemon.waitForFinished(5000);
    ASSERT_TRUE(ended) << "the program still runs after its only client left";
    EXPECT_TRUE(ReadFile(QDir(programFolder).filePath("Gyrolan.ini")).contains("AngleB=77"));
}

TEST_F(ProgramOnDesktop, BrokenDefaultSkinEndsTheProgramWithAnError)
{
    ASSERT_TRUE(QFile::remove(QDir(programFolder).filePath("default/default.png")));
    startProgram();
    // The message box waits for the user; answer it.
    QElapsedTimer timer;
    timer.start();
    while (program.state() == QProcess::Running && timer.elapsed() < 20000) {
        QString error;
        session.runTool("xdotool",
                        {"search", "--onlyvisible", "--name", "^Gyrolan$", "key", "--window", "%@", "Return"}, &error,
                        3000);
        program.waitForFinished(500);
    }
    ASSERT_EQ(program.state(), QProcess::NotRunning);
    EXPECT_NE(program.exitCode(), 0);
}

TEST(ProgramWithoutDisplay, SaysSoAndFails)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    program.start(QDir(QStringLiteral(GYROLAN_PROGRAM_DIR)).filePath("Gyrolan"), {});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(err.contains("DISPLAY")) << err.toStdString();
    EXPECT_EQ(err.trimmed().count('\n'), 0);
}

TEST(ProgramWithoutCompositor, WarnsOnceAndStillShowsTheDesktopAroundTheProtractor)
{
    TXSession session;
    QString error;
    ASSERT_TRUE(session.start(kScreen, TXSession::TCompositor::None, &error)) << error.toStdString();
    ASSERT_TRUE(session.setRootColour(0xff2e7d32, &error)) << error.toStdString();
    QTemporaryDir dir;
    const QString programFolder = dir.filePath("program");
    ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
    FreshStores(programFolder);

    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(session, dir));
    program.start(QDir(programFolder).filePath("Gyrolan"), {});
    ASSERT_TRUE(program.waitForStarted(5000));

    // The message box (titled with the program's bare name) is answered once.
    int answered = 0;
    QElapsedTimer timer;
    timer.start();
    qint64 answeredAt = -1;
    // Keep looking a while after the answer, to see that no second box comes.
    while (timer.elapsed() < 10000 && program.state() == QProcess::Running
           && (answeredAt < 0 || timer.elapsed() - answeredAt < 2000)) {
        const QString box = FindMessageBox(session, QStringLiteral("^Gyrolan$"));
        if (!box.isEmpty()) {
            session.runTool("xdotool", {"key", "--window", box, "Return"}, &error, 3000);
            ++answered;
            answeredAt = timer.elapsed();
            QThread::msleep(800);
        } else {
            QThread::msleep(200);
        }
    }
    EXPECT_EQ(answered, 1);
    ASSERT_EQ(program.state(), QProcess::Running);

    const QImage screen = session.grabScreen();
    EXPECT_EQ(screen.pixel(1200, 700) & 0xffffff, 0x2e7d32u);
    EXPECT_EQ(screen.pixel(5, 5) & 0xffffff, 0x2e7d32u);
    // Within the base's box but outside its round edge, the desktop shows.
    EXPECT_EQ(screen.pixel(kCentre.x() - 195, kCentre.y() - 195) & 0xffffff, 0x2e7d32u);
    EXPECT_NE(screen.pixel(kCentre + QPoint(0, -150)) & 0xffffff, 0x2e7d32u);
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
}
