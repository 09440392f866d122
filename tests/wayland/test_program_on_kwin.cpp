// The built program on a private kwin_wayland (KDE Plasma's compositor,
// started as KwinSession.h records): natively on kwin's layer shell, which
// kwin offers at version 3, with kwin's fake input driving the seat. Its
// small windows and its title live on kwin's XWayland, where xdotool reads
// them. Skipped where kwin_wayland is not installed.

#include "KwinSession.h"
#include "WaylandTestClients.h"
#include "e2e/ProgramFolder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include <optional>

namespace {

// The first start puts the base 200 px right of and 150 px below the
// output's corner; the shipped skin's centre lies 200 px into it.
const QPoint kCentre(400, 350);
const QPointF kBase = QPointF(kCentre - QPoint(120, 0)) + QPointF(0.5, 0.5);
const QPointF kAway(1100.5, 700.5); // transparent, far from the protractor
constexpr std::uint32_t kRightButton = 0x111;
constexpr std::uint32_t kKeyEnter = 28;

QPoint Along(QPoint centre, double length, double degrees)
{
    const double t = degrees * M_PI / 180;
    return centre + QPoint(int(std::lround(length * std::cos(t))), int(std::lround(length * std::sin(t))));
}

// Kernel key codes of the digits.
std::uint32_t DigitKey(char digit)
{
    return digit == '0' ? 11u : std::uint32_t(digit - '1' + 2);
}

class ProgramOnKwin : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!TKwinSession::Installed(&why)) GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(session.start(&why)) << why.toStdString();
        input = std::make_unique<TFakeInput>(session.socketPath());
        ASSERT_TRUE(input->ready()) << "kwin offers no fake input";
        // A window that was there before the protractor, over the whole output.
        before = std::make_unique<TRecordingWindow>(session.socketPath(), TRecordingWindow::TPlacement::Maximized);
        ASSERT_TRUE(WaitFor([&] { return before->shown(); }, 5000, {before->display()}));
        programFolder = dir.filePath("program");
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
        FreshStores(programFolder);
        QProcessEnvironment env = session.clientEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("LANGUAGE", "zh_CN");
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        const QString bus = busAddress();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.isEmpty() ? "unix:path=" + dir.filePath("no-bus") : bus);
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        program.start(QDir(programFolder).filePath("Gyrolan"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 10 度")), QString::fromUtf8("Gyrolan 10 度"))
            << session.logTail().toStdString();
    }

    // The session bus the program finds; none unless a test asks.
    virtual QString busAddress() { return {}; }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(session.clientEnvironment());
        tool.start("xdotool", arguments);
        tool.waitForFinished(3000);
        return QString::fromUtf8(tool.readAllStandardOutput().trimmed());
    }

    QString title() { return xdotool({"search", "--name", "^Gyrolan ", "getwindowname", "%@"}); }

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

    void pause(int ms) { WaitFor([] { return false; }, ms, {input->display(), before ? before->display() : nullptr}); }

    void click(QPointF at, std::uint32_t button = kLeftButton)
    {
        input->moveTo(at);
        pause(150);
        input->button(button, true);
        input->button(button, false);
        pause(300);
    }

    void type(const char* digits)
    {
        for (const char* c = digits; *c; ++c) {
            input->key(DigitKey(*c), true);
            input->key(DigitKey(*c), false);
            pause(60);
        }
        input->key(kKeyEnter, true);
        input->key(kKeyEnter, false);
        pause(300);
    }

    // Where the program's X windows show (menus, dialogs), as XWayland places them.
    std::vector<QRect> shownXWindows()
    {
        std::vector<QRect> windows;
        const QString out = xdotool({"search", "--onlyvisible", "--class", "Gyrolan", "getwindowgeometry", "--shell", "%@"});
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
        return xdotool({"search", "--onlyvisible", "--class", "Gyrolan", "getwindowname", "%@"});
    }

    TKwinSession session;
    QTemporaryDir dir;
    QString programFolder;
    QProcess program;
    std::unique_ptr<TFakeInput> input;
    std::unique_ptr<TRecordingWindow> before;
};

TEST_F(ProgramOnKwin, ShowsOnTheLayerShellAboveWindowsOldAndNewAndPassesClicksOnItsTransparentPixels)
{
    // The native path: no word of a fallback, and the X window that carries
    // the title is never mapped.
    EXPECT_FALSE(program.readAllStandardError().contains("XWayland"));
    EXPECT_TRUE(xdotool({"search", "--onlyvisible", "--name", "^Gyrolan "}).isEmpty());

    // Above the window that was there first.
    click(kBase);
    EXPECT_TRUE(before->presses().empty()) << "the protractor is under the window opened before it";

    TRecordingWindow window(session.socketPath(), TRecordingWindow::TPlacement::Maximized);
    const std::initializer_list<wl_display*> clients = {input->display(), window.display()};
    ASSERT_TRUE(WaitFor([&] { return window.shown(); }, 5000, clients));
    WaitFor([] { return false; }, 500, clients);
    ASSERT_GE(window.size().width(), 1000) << "kwin did not maximise the window below";

    click(kAway);
    ASSERT_TRUE(WaitFor([&] { return !window.presses().empty(); }, 3000, clients))
        << "a click on a transparent pixel did not reach the window below";
    click(kBase);
    WaitFor([] { return false; }, 500, clients);
    EXPECT_EQ(window.presses().size(), 1u) << "the protractor is not above the window opened after it";

    // A drag of arm B from 10 to 60 degrees, over the window.
    input->moveTo(QPointF(Along(kCentre, 226, 10)) + QPointF(0.5, 0.5));
    pause(150);
    input->button(kLeftButton, true);
    for (int degrees = 10; degrees <= 60; degrees += 5) {
        input->moveTo(QPointF(Along(kCentre, 226, degrees)) + QPointF(0.5, 0.5));
        pause(30);
    }
    input->button(kLeftButton, false);
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 60 度"), 5000), QString::fromUtf8("Gyrolan 60 度"));
    EXPECT_EQ(window.presses().size(), 1u);
}

// kwin's layer shell (version 3) has no keyboard "on demand", yet kwin
// gives the protractor the keyboard on a click and keeps it there after the
// pointer left: the program lets keys through itself only from a click on
// it until the pointer leaves.
TEST_F(ProgramOnKwin, KeysReachTheProtractorOnlyFromAClickOnItUntilThePointerLeaves)
{
    TRecordingWindow window(session.socketPath(), TRecordingWindow::TPlacement::Maximized);
    ASSERT_TRUE(WaitFor([&] { return window.shown(); }, 5000, {input->display(), window.display()}));
    pause(500);

    click(kBase);
    type("30");
    ASSERT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 30 度"), 5000), QString::fromUtf8("Gyrolan 30 度"))
        << "keys after a click on the protractor did not reach it";

    // The pointer leaves without a click elsewhere: the next digits are not the protractor's.
    input->moveTo(kAway);
    pause(400);
    type("45");
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 45 度"), 2000), QString::fromUtf8("Gyrolan 30 度"))
        << "keys reached the protractor after the pointer left it";

    // Back over it without a click: still none.
    input->moveTo(kBase);
    pause(400);
    type("50");
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 50 度"), 2000), QString::fromUtf8("Gyrolan 30 度"))
        << "keys reached the protractor without a click on it";

    // A click on the window below, then keys: they are the window's.
    click(kAway);
    type("70");
    EXPECT_EQ(waitForTitle(QString::fromUtf8("Gyrolan 70 度"), 2000), QString::fromUtf8("Gyrolan 30 度"))
        << "keys typed into the window below reached the protractor";
}

TEST_F(ProgramOnKwin, TheMenuAndTheUnitsDialogShowAndKwinLivesOn)
{
    click(kBase, kRightButton);
    std::vector<QRect> shown;
    ASSERT_TRUE(WaitFor([&] { return (shown = shownXWindows()).size() == 1; }, 10000, {input->display()}))
        << "no menu showed";
    // Its first item, "单位", opens the units; their first, "校准单位", the dialog.
    auto pick = [&](const QRect& menu) {
        const QPointF item(menu.left() + 40.5, menu.top() + 14.5);
        input->moveTo(item - QPointF(0, 3));
        pause(200);
        input->moveTo(item);
        pause(200);
        input->button(kLeftButton, true);
        input->button(kLeftButton, false);
        pause(300);
    };
    const QRect menu = shown.front();
    pick(menu);
    ASSERT_TRUE(WaitFor([&] { return (shown = shownXWindows()).size() == 2; }, 5000, {input->display()}))
        << "the units did not open";
    pick(shown.front() == menu ? shown.back() : shown.front());
    EXPECT_TRUE(WaitFor([&] { return shownXNames().contains(QString::fromUtf8("配置自定义单位")); }, 10000,
                        {input->display()}))
        << "no units dialog: " << shownXNames().toStdString();
    pause(1000);
    EXPECT_TRUE(session.running()) << "kwin went down: " << session.logTail().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << "the program went down";
}

// A session bus of the program's own with nothing on it that could read the
// screen: kwin has no copy of the screen to give and no desktop portal
// answers, so the fit has no picture to look at and must say so.
class ProgramOnKwinWithABus : public ProgramOnKwin {
protected:
    QString busAddress() override
    {
        // Nothing activatable: a bare bus, no services found on disk.
        const QString config = dir.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)
            || file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                < 0)
            return {};
        file.close();
        bus.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
        if (!bus.waitForStarted(5000)) return {};
        while (!bus.canReadLine() && bus.waitForReadyRead(5000)) { }
        return address = QString::fromUtf8(bus.readLine().trimmed());
    }

    void TearDown() override
    {
        ProgramOnKwin::TearDown();
        QDBusConnection::disconnectFromBus("kwin-test-bus");
        bus.kill();
        bus.waitForFinished(3000);
    }

    QProcess bus;
    QString address;
};

TEST_F(ProgramOnKwinWithABus, TheFitSaysTheScreenCannotBeReadHereAndNotThatThereIsNoEdge)
{
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    QDBusConnection connection = QDBusConnection::connectToBus(address, "kwin-test-bus");
    ASSERT_TRUE(connection.isConnected());
    QDBusMessage reply;
    ASSERT_TRUE(WaitFor(
        [&] {
            reply = connection.call(QDBusMessage::createMethodCall("com.kelvaro.Gyrolan", "/KelvaroGyrolan",
                                                                   "com.kelvaro.Gyrolan.Precision", "FitArmToEdge")
                                        << 0,
                                    QDBus::Block, 30000);
            return reply.errorName() != "org.freedesktop.DBus.Error.ServiceUnknown";
        },
        10000, {input->display()}))
        << "the program did not come onto the bus";
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QStringLiteral("com.kelvaro.Gyrolan.Error.NoScreen")) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.errorMessage(), QString::fromUtf8("此处无法读取屏幕"));
    // E from the keyboard takes the same way and leaves the arm where it was.
    click(kBase);
    input->key(18, true); // E
    input->key(18, false);
    EXPECT_EQ(waitForTitle(QString(), 2000), QString::fromUtf8("Gyrolan 10 度"));
}

} // namespace
