// The program on weston (nested in a private Xvfb, its X windows through
// weston's XWayland): a compositor without the layer shell, whose window
// manager frames the protractor and knows no "above", and whose shell went
// down once on the units dialog. Skipped where weston is not installed.

#include "FakePortal.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QSize kScreen(1280, 800);

class ProgramOnWeston : public ::testing::Test {
protected:
    TXSession session;
    TPrivateBus bus;
    QTemporaryDir dir;
    QString programFolder;
    QProcess weston;
    QProcess program;
    QString xDisplay; // weston's XWayland
    QString socket;

    void SetUp() override
    {
        if (QStandardPaths::findExecutable("weston").isEmpty() || QStandardPaths::findExecutable("Xwayland").isEmpty())
            GTEST_SKIP() << "weston or Xwayland is not installed";
        QString error;
        ASSERT_TRUE(session.start(kScreen, TXSession::TCompositor::None, &error)) << error.toStdString();
        const QString runtime = dir.filePath("runtime");
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket = QStringLiteral("gyrolan-weston-%1").arg(QCoreApplication::applicationPid());
        QProcessEnvironment env = session.environment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("HOME", dir.path());
        weston.setProcessEnvironment(env);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        weston.start("weston",
                     {"--backend=x11-backend.so", "--use-pixman", QStringLiteral("--width=%1").arg(kScreen.width()),
                      QStringLiteral("--height=%1").arg(kScreen.height()), "--xwayland", "--socket=" + socket,
                      "--idle-time=0", "--no-config"});
        ASSERT_TRUE(weston.waitForStarted(5000));
        // weston picks its XWayland display itself and names it.
        QByteArray log;
        QElapsedTimer timer;
        timer.start();
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        while (xDisplay.isEmpty() && timer.elapsed() < 15000 && weston.state() == QProcess::Running) {
            weston.waitForReadyRead(200);
            log += weston.readAll();
            const auto match = listening.match(QString::fromUtf8(log));
            if (match.hasMatch()) xDisplay = match.captured(1);
        }
        ASSERT_FALSE(xDisplay.isEmpty()) << "weston did not start its XWayland:\n" << log.toStdString();

        programFolder = dir.filePath("program");
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
        FreshStores(programFolder);
        QProcessEnvironment programEnv = ProgramEnvironment(session, dir);
        programEnv.insert("DISPLAY", xDisplay);
        programEnv.insert("WAYLAND_DISPLAY", socket);
        programEnv.insert("XDG_RUNTIME_DIR", runtime);
        // A bus of its own with no desktop portal on it, as weston has none.
        QString busError;
        ASSERT_TRUE(bus.start(&busError)) << busError.toStdString();
        programEnv.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        program.setProcessEnvironment(programEnv);
        program.start(QDir(programFolder).filePath("Gyrolan"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    void TearDown() override
    {
        StopProgram(program);
        if (weston.state() != QProcess::NotRunning) {
            weston.terminate();
            if (!weston.waitForFinished(5000)) weston.kill();
            weston.waitForFinished(3000);
        }
    }

    // xdotool on weston's XWayland (its input reaches the X clients there).
    QString xdotool(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment env = session.environment();
        env.insert("DISPLAY", xDisplay);
        tool.setProcessEnvironment(env);
        tool.start("xdotool", arguments);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput().trimmed());
    }

    QStringList visible(const QString& namePattern)
    {
        return xdotool({"search", "--onlyvisible", "--name", namePattern}).split('\n', Qt::SkipEmptyParts);
    }

    // Waits until `done` holds (a few seconds).
    static bool WaitFor(const std::function<bool()>& done, int ms = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms) return false;
            QThread::msleep(150);
        }
        return true;
    }

    // The protractor's top-left on the screen, where weston put it.
    QPoint protractorAt()
    {
        const QString id = visible("^Gyrolan ").value(0);
        int x = 0, y = 0;
        for (const QString& line : xdotool({"getwindowgeometry", "--shell", id}).split('\n')) {
            if (line.startsWith("X=")) x = line.mid(2).toInt();
            if (line.startsWith("Y=")) y = line.mid(2).toInt();
        }
        return QPoint(x, y);
    }
};

TEST_F(ProgramOnWeston, SaysItsPathWarnsOfTheWindowManagerOnceAndTheUnitsDialogOpens)
{
    ASSERT_TRUE(WaitFor(
        [&] {
            return !xdotool({"search", "--name", "^Gyrolan ", "getwindowname", "%@"}).isEmpty();
        },
        20000))
        << "no protractor";
    // The path, on standard error.
    QByteArray errors;
    WaitFor([&] {
        program.waitForReadyRead(100);
        errors += program.readAllStandardError();
        return errors.contains("XWayland");
    });
    EXPECT_TRUE(errors.contains("through XWayland")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("layer shell")) << errors.toStdString();

    // weston frames the window and knows no "above": the user is told so.
    QStringList boxes;
    ASSERT_TRUE(WaitFor([&] { return !(boxes = visible("^Gyrolan$")).isEmpty(); })) << "no word on the window manager";
    EXPECT_EQ(boxes.size(), 1);
    for (int i = 0; i < 20 && !visible("^Gyrolan$").isEmpty(); ++i) {
        xdotool({"key", "--window", boxes.first(), "Return"});
        QThread::msleep(200);
    }
    ASSERT_TRUE(visible("^Gyrolan$").isEmpty()) << "the box stays";

    // The units dialog from the menu: weston and the program live on.
    const QPoint base = protractorAt() + QPoint(280, 350);
    const qsizetype before =
        xdotool({"search", "--onlyvisible", "--class", "Gyrolan"}).split('\n', Qt::SkipEmptyParts).size();
    xdotool({"mousemove", QString::number(base.x()), QString::number(base.y())});
    QThread::msleep(300);
    xdotool({"click", "3"});
    QThread::msleep(800);
    for (const char* key : {"Down", "Right", "Return"}) {
        xdotool({"key", key});
        QThread::msleep(400);
    }
    EXPECT_TRUE(WaitFor([&] {
        return xdotool({"search", "--onlyvisible", "--class", "Gyrolan"}).split('\n', Qt::SkipEmptyParts).size()
            > before;
    })) << "no units dialog";
    QThread::msleep(1000);
    EXPECT_EQ(weston.state(), QProcess::Running) << "weston went down";
    EXPECT_EQ(program.state(), QProcess::Running) << "the program went down";
}

// weston offers no copy of the screen and no desktop portal, and its
// XWayland holds only the X windows: a fit says that the screen cannot be
// read here, not that there is no edge.
TEST_F(ProgramOnWeston, TheFitSaysTheScreenCannotBeRead)
{
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "weston-test-bus");
    QDBusMessage reply;
    ASSERT_TRUE(WaitFor(
        [&] {
            QDBusMessage call = QDBusMessage::createMethodCall("com.kelvaro.Gyrolan", "/KelvaroGyrolan",
                                                               "com.kelvaro.Gyrolan.Precision", "FitArmToEdge");
            call.setAutoStartService(false); // the program of this test, not one the bus would start
            reply = connection.call(call << 0, QDBus::Block, 30000);
            return !reply.errorName().startsWith("org.freedesktop.DBus.Error.");
        },
        20000))
        << "the program did not come onto the bus";
    EXPECT_EQ(reply.errorName(), QStringLiteral("com.kelvaro.Gyrolan.Error.NoScreen"))
        << reply.errorMessage().toStdString();
    QDBusConnection::disconnectFromBus("weston-test-bus");
}

} // namespace
