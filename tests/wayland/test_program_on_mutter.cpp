// The built program on a private mutter (GNOME's compositor, started as
// MutterSession.h records), nested in Xvfb so that xdotool can drive it:
// no layer shell there, so the protractor is an X window through mutter's
// XWayland, and it says so. Native Wayland windows stand beside it, opened
// before and after it. Skipped where mutter is not installed.

#include "MutterSession.h"
#include "WaylandTestClients.h"
#include "e2e/ProgramFolder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The first start puts the base 200 px right of and 150 px below the
// screen's corner; the shipped skin's centre lies 200 px into it.
const QPoint kCentre(400, 350);
const QPoint kBase = kCentre - QPoint(120, 0);
const QPoint kAway(1100, 700); // transparent, far from the protractor
const QPoint kElsewhere(1000, 650); // another such pixel

QPoint Along(QPoint centre, double length, double degrees)
{
    const double t = degrees * M_PI / 180;
    return centre + QPoint(int(std::lround(length * std::cos(t))), int(std::lround(length * std::sin(t))));
}

class ProgramOnMutter : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!TMutterSession::Installed(&why)) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(session.start(&why)) << why.toStdString();
        // The native window that was there before the protractor.
        before = std::make_unique<TRecordingWindow>(session.socketPath(), TRecordingWindow::TPlacement::Maximized);
        ASSERT_TRUE(WaitFor([&] { return before->shown(); }, 5000, {before->display()}));
        pause(500);

        programFolder = dir.filePath("program");
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
        FreshStores(programFolder);
        QProcessEnvironment env = session.clientEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("LANGUAGE", "zh_CN");
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", session.busAddress());
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        program.start(QDir(programFolder).filePath("Gyrolan"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 10 度")), QString::fromUtf8("Gyrolan 10 度"))
            << session.logTail().toStdString();
        pause(1000);
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void pause(int ms)
    {
        WaitFor([] { return false; }, ms, {before ? before->display() : nullptr});
    }

    QString title() { return session.look({"search", "--name", "^Gyrolan ", "getwindowname", "%@"}); }

    QString waitForTitle(const QString& expected, int ms = 20000)
    {
        QString seen;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && program.state() == QProcess::Running) {
            seen = title();
            if (seen == expected) break;
            pause(100);
        }
        return seen;
    }

    void move(QPoint at)
    {
        session.drive({"mousemove", QString::number(at.x()), QString::number(at.y())});
        pause(200);
    }

    void click(QPoint at, const char* button = "1")
    {
        move(at);
        session.drive({"click", button});
        pause(400);
    }

    void type(const QStringList& keys)
    {
        for (const QString& key : keys) {
            session.drive({"key", key});
            pause(80);
        }
        pause(300);
    }

    // Where the program's X windows show (menus, dialogs, boxes).
    std::vector<QRect> shownXWindows()
    {
        std::vector<QRect> windows;
        const QString out = session.look(
            {"search", "--onlyvisible", "--class", "Gyrolan", "getwindowgeometry", "--shell", "%@"});
        int x = 0, y = 0, width = 0;
        for (const QString& line : out.split('\n')) {
            if (line.startsWith("X=")) x = line.mid(2).toInt();
            if (line.startsWith("Y=")) y = line.mid(2).toInt();
            if (line.startsWith("WIDTH=")) width = line.mid(6).toInt();
            if (line.startsWith("HEIGHT=")) windows.emplace_back(x, y, width, line.mid(7).toInt());
        }
        return windows;
    }

    QString shownXNames()
    {
        return session.look({"search", "--onlyvisible", "--class", "Gyrolan", "getwindowname", "%@"});
    }

    TMutterSession session;
    QTemporaryDir dir;
    QString programFolder;
    QProcess program;
    std::unique_ptr<TRecordingWindow> before;
};

TEST_F(ProgramOnMutter, SaysItRunsThroughXWaylandAndStaysAboveTheWindowOpenedBeforeIt)
{
    const QByteArray errors = program.readAllStandardError();
    EXPECT_TRUE(errors.contains("through XWayland")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("layer shell")) << errors.toStdString();

    // On top of the window that was there first: a click on the base is the protractor's.
    click(kBase);
    pause(300);
    EXPECT_TRUE(before->presses().empty()) << "the protractor is under the window opened before it";
}

// Clicks on the protractor's transparent pixels reach the native Wayland
// windows below it, opened before it or after, also once it has been
// clicked. mutter takes an X window's input shape for its surface only with
// a redraw made after it has seen the shape change, and gives the whole
// window the pointer back at any other redraw; without the window's refresh
// of its shape every such click was lost.
TEST_F(ProgramOnMutter, ClicksOnTransparentPixelsReachNativeWindowsOpenedBeforeAndAfterIt)
{
    click(kAway);
    EXPECT_TRUE(WaitFor([&] { return !before->presses().empty(); }, 3000, {before->display()}))
        << "a click on a transparent pixel did not reach the native window opened before the protractor";

    // Alone under the protractor: mutter may stack a new window below the
    // one that last had a click.
    before.reset();
    TRecordingWindow after(session.socketPath(), TRecordingWindow::TPlacement::Maximized);
    const std::initializer_list<wl_display*> clients = {after.display()};
    ASSERT_TRUE(WaitFor([&] { return after.shown(); }, 5000, clients));
    WaitFor([] { return false; }, 800, clients);
    // A pointer that stays still is not looked for again under a new window.
    click(kElsewhere);
    EXPECT_TRUE(WaitFor([&] { return !after.presses().empty(); }, 3000, clients))
        << "a click on a transparent pixel did not reach the native window opened after the protractor";
    // Still above the new window.
    click(kBase);
    WaitFor([] { return false; }, 500, clients);
    EXPECT_LE(after.presses().size(), 1u) << "the protractor is under the window opened after it";
    // The click gave the protractor the keys; the pixels beside it still let clicks through.
    click(kAway);
    EXPECT_TRUE(WaitFor([&] { return after.presses().size() >= 2; }, 3000, clients))
        << "once clicked, the protractor keeps the clicks beside it";
}

TEST_F(ProgramOnMutter, ADragAndKeysFromAClickOnIt)
{
    // Arm B from 10 to 60 degrees, through XWayland's own test input: from
    // the nesting display a press that follows a pause over the arm is now
    // and then lost on its way through mutter.
    auto to = [&](QPoint p) { session.look({"mousemove", QString::number(p.x()), QString::number(p.y())}); };
    // mutter hands the pointer to XWayland only where the real pointer is
    // over the protractor's pixels.
    move(Along(kCentre, 226, 10));
    to(Along(kCentre, 226, 10));
    pause(200);
    session.look({"mousedown", "1"});
    for (int degrees = 10; degrees <= 60; degrees += 5) {
        to(Along(kCentre, 226, degrees));
        pause(30);
    }
    session.look({"mouseup", "1"});
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 60 度"), 5000), QString::fromUtf8("Gyrolan 60 度"));
    // Only the desktop portal reads the screen here: after the first drag a
    // box says once why the loupe stays off. It is answered first.
    QString box;
    ASSERT_TRUE(WaitFor(
        [&] {
            box = session.look({"search", "--onlyvisible", "--name", "^Gyrolan$"}).section('\n', 0, 0);
            return !box.isEmpty();
        },
        5000, {}))
        << "no word on why the loupe is off";
    // As a user answers it: a click on it, then Return.
    const QString at = session.look({"getwindowgeometry", "--shell", box});
    const QPoint boxCentre(
        at.section("X=", 1).section('\n', 0, 0).toInt() + at.section("WIDTH=", 1).section('\n', 0, 0).toInt() / 2,
        at.section("Y=", 1).section('\n', 0, 0).toInt() + at.section("HEIGHT=", 1).section('\n', 0, 0).toInt() / 2);
    for (int i = 0; i < 10 && !session.look({"search", "--onlyvisible", "--name", "^Gyrolan$"}).isEmpty(); ++i) {
        click(boxCentre);
        type({"Return"});
    }
    ASSERT_TRUE(session.look({"search", "--onlyvisible", "--name", "^Gyrolan$"}).isEmpty()) << "the box stays";

    // An X window has the keys from a click on it until another window is
    // clicked, as on any X11 desktop.
    click(kBase);
    type({"3", "0", "Return"});
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 30 度"), 5000), QString::fromUtf8("Gyrolan 30 度"));
}

TEST_F(ProgramOnMutter, TheMenuTheUnitsDialogAndAnHonestFit)
{
    // The protractor's own X window shows here too. The menu is driven
    // through XWayland's own test input, as the X clients there see it
    // whatever mutter's focus: mutter's grab for an X menu is slow to come
    // and a click from the nesting display sometimes closes it at once.
    // Up to three right-clicks: now and then the first menu closes as soon
    // as it opens here (its pointer grab comes too late under mutter).
    // The menu opens at the pointer (the splash may still show elsewhere).
    auto menuShown = [&] {
        for (const QRect& window : shownXWindows())
            if ((window.topLeft() - kBase).manhattanLength() < 8 && window.width() < 600) return true;
        return false;
    };
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        session.look({"mousemove", QString::number(kBase.x()), QString::number(kBase.y())});
        pause(300);
        session.look({"click", "3"});
        shown = WaitFor(menuShown, 4000, {});
    }
    ASSERT_TRUE(shown) << "no menu showed: " << shownXWindows().size() << " " << shownXNames().toStdString();
    // Down to "单位", into its entries, the first, "校准单位".
    for (const char* key : {"Down", "Right", "Return"}) {
        session.look({"key", key});
        pause(400);
    }
    EXPECT_TRUE(WaitFor([&] { return shownXNames().contains(QString::fromUtf8("配置自定义单位")); }, 10000, {}))
        << "no units dialog: " << shownXNames().toStdString();
    pause(500);
    EXPECT_TRUE(session.running()) << "mutter went down: " << session.logTail().toStdString();
    ASSERT_EQ(program.state(), QProcess::Running) << "the program went down";

    // Nothing on this desktop reads the screen for an X client (the X
    // server holds the X windows alone, no portal answers): the fit says so.
    QDBusConnection connection = QDBusConnection::connectToBus(session.busAddress(), "mutter-test-bus");
    const QDBusMessage reply = connection.call(QDBusMessage::createMethodCall("com.kelvaro.Gyrolan", "/KelvaroGyrolan",
                                                                              "com.kelvaro.Gyrolan.Precision",
                                                                              "FitArmToEdge")
                                                   << 1,
                                               QDBus::Block, 30000);
    EXPECT_EQ(reply.errorName(), QStringLiteral("com.kelvaro.Gyrolan.Error.NoScreen"))
        << reply.errorMessage().toStdString();
    QDBusConnection::disconnectFromBus("mutter-test-bus");
}

} // namespace
