// The ways in that start the program for someone else: a script's one-shot
// calls (a process per call, as shell scripts make them), a bus browser's
// ping, and the desktop's launcher. Each runs against a bus daemon of the
// test's own that starts the program from its activation file.

#include "ProgramFolder.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QSize kScreen(1024, 768);
const QString kName = QStringLiteral("com.kelvaro.Gyrolan");

struct TRun {
    int ExitCode = -1;
    QString Output;
};

TRun RunProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& env, int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromUtf8(process.readAll())};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// A session bus of the test's own that starts services from one folder and
// hands its environment (display, folders) to what it starts.
class TPrivateBus {
public:
    TPrivateBus(const QString& folder, const QString& servicesFolder, QProcessEnvironment env)
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                  "<servicedir>%2</servicedir><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(folder.toHtmlEscaped(), servicesFolder.toHtmlEscaped())
                       .toUtf8());
        file.close();
        m_daemon.setProcessEnvironment(env);
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                       QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
        QByteArray line;
        while (!line.contains('\n') && m_daemon.waitForReadyRead(10000))
            line += m_daemon.readAllStandardOutput();
        m_address = QString::fromUtf8(line).trimmed();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_env = env;
    }
    ~TPrivateBus()
    {
        // The copies the bus started end with the test, by their ids.
        for (const qint64 pid : m_started)
            ::kill(pid_t(pid), SIGKILL);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    const QString& Address() const { return m_address; }
    // The environment of a client of this bus.
    const QProcessEnvironment& Environment() const { return m_env; }

    // One client process, one call, as a script makes it.
    TRun Call(const QString& path, const QString& method, const QStringList& args = {}) const
    {
        return RunProcess(QStringLiteral("gdbus"),
                   QStringList{"call", "--session", "-d", kName, "-o", path, "-m", method} + args, m_env);
    }
    TRun CallProgram(const QString& member, const QStringList& args = {}) const
    {
        return Call(QStringLiteral("/KelvaroGyrolan"), "com.kelvaro.Gyrolan.IKelvaroGyrolan." + member, args);
    }
    bool NameOwned() const
    {
        const TRun run = RunProcess(QStringLiteral("gdbus"),
                             {"call", "--session", "-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                              "org.freedesktop.DBus.NameHasOwner", kName},
                             m_env);
        return run.Output.contains(QLatin1String("true"));
    }
    // Notes the process that owns the name now, to end it with the test.
    void NoteOwner()
    {
        const TRun run = RunProcess(QStringLiteral("gdbus"),
                             {"call", "--session", "-d", "org.freedesktop.DBus", "-o", "/org/freedesktop/DBus", "-m",
                              "org.freedesktop.DBus.GetConnectionUnixProcessID", kName},
                             m_env);
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("(\\d+)")).match(run.Output);
        if (run.ExitCode == 0 && match.hasMatch() && !m_started.contains(match.captured(1).toLongLong()))
            m_started << match.captured(1).toLongLong();
    }
    // Waits up to timeoutMs for the name to be owned (or not).
    bool WaitForOwner(bool owned, int timeoutMs) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (NameOwned() == owned) return true;
            QThread::msleep(250);
        }
        return NameOwned() == owned;
    }

private:
    QProcess m_daemon;
    QString m_address;
    QProcessEnvironment m_env;
    QList<qint64> m_started;
};

// The protractor windows on the display (their titles carry a measurement).
int ProtractorWindows(const TXSession& session)
{
    QString error;
    const auto out = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan "}, &error, 3000);
    return out ? int(out->trimmed().split('\n').size()) : 0;
}

int WaitForProtractorWindows(const TXSession& session, int atLeast, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    int count = 0;
    while ((count = ProtractorWindows(session)) < atLeast && timer.elapsed() < timeoutMs)
        QThread::msleep(250);
    return count;
}

class Activation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty())
            << "gdbus is missing: install the Debian package \"libglib2.0-bin\"";
        QString error;
        ASSERT_TRUE(session.start(kScreen, TXSession::TCompositor::Any, &error)) << error.toStdString();
    }

    // A portable copy registered for the test's bus with /REGSERVER.
    std::unique_ptr<TPrivateBus> PortableCopyOnItsBus()
    {
        programFolder = dir.filePath("program");
        EXPECT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
        FreshStores(programFolder);
        const QProcessEnvironment env = ProgramEnvironment(session, dir);
        const TRun reg = RunProcess(QDir(programFolder).filePath("Gyrolan"), {"/REGSERVER"}, env);
        EXPECT_EQ(reg.ExitCode, 0) << reg.Output.toStdString();
        auto bus = std::make_unique<TPrivateBus>(dir.path(), dir.filePath("data/dbus-1/services"), env);
        EXPECT_FALSE(bus->Address().isEmpty()) << "dbus-daemon (Debian package \"dbus\") did not start";
        return bus;
    }

    TXSession session;
    QTemporaryDir dir;
    QString programFolder;
};

} // namespace

// The README's two lines, and more: each call a process of its own, back to
// back. Every one reaches the copy the first one started; that copy ends by
// itself once the script has been quiet for the grace period, and keeps
// what the script set.
TEST_F(Activation, AScriptsOneShotCallsAllReachTheCopyTheFirstStarted)
{
    const auto bus = PortableCopyOnItsBus();
    ASSERT_FALSE(bus->Address().isEmpty());

    const TRun set = bus->CallProgram("SetAngleB", {"45"});
    ASSERT_EQ(set.ExitCode, 0) << set.Output.toStdString();
    bus->NoteOwner();
    for (int i = 0; i < 12; ++i) {
        const TRun text = bus->CallProgram("DisplayText");
        EXPECT_EQ(text.ExitCode, 0) << "call " << i << ": " << text.Output.toStdString();
        const TRun angle = bus->CallProgram("AngleB");
        EXPECT_EQ(angle.ExitCode, 0) << "call " << i << ": " << angle.Output.toStdString();
        EXPECT_TRUE(angle.Output.contains(QLatin1String("45"))) << angle.Output.toStdString();
    }
    bus->NoteOwner();
    EXPECT_EQ(WaitForProtractorWindows(session, 1, 10000), 1);

    // Quiet for a few seconds: still there for the script's next line.
    QThread::msleep(4000);
    EXPECT_TRUE(bus->NameOwned()) << "the copy ended within seconds of the last call";
    const TRun later = bus->CallProgram("AngleB");
    EXPECT_EQ(later.ExitCode, 0) << later.Output.toStdString();
    EXPECT_TRUE(later.Output.contains(QLatin1String("45"))) << later.Output.toStdString();

    ASSERT_TRUE(bus->WaitForOwner(false, 30000)) << "the copy still runs long after the script went quiet";
    QThread::msleep(500);
    EXPECT_TRUE(ReadFile(QDir(programFolder).filePath("Gyrolan.ini")).contains("AngleB=45"));
}

// Bus browsers start the program by pinging or introspecting it and never
// call a member; such a copy must end all the same.
TEST_F(Activation, ACopyStartedByAPingOrAnIntrospectionEnds)
{
    const auto bus = PortableCopyOnItsBus();
    ASSERT_FALSE(bus->Address().isEmpty());
    const struct {
        const char* path;
        const char* method;
    } lookers[] = {
        {"/", "org.freedesktop.DBus.Peer.Ping"},
        {"/KelvaroGyrolan", "org.freedesktop.DBus.Introspectable.Introspect"},
    };
    for (const auto& looker : lookers) {
        const TRun run = bus->Call(QLatin1String(looker.path), QLatin1String(looker.method));
        ASSERT_EQ(run.ExitCode, 0) << looker.method << ": " << run.Output.toStdString();
        bus->NoteOwner();
        EXPECT_TRUE(bus->WaitForOwner(false, 30000)) << looker.method << ": the copy it started never ends";
    }
}

// The desktop's launcher, as a menu starts the program: exactly one
// protractor comes up, and it stays like a copy the user started; asking
// again brings the same one forward.
TEST_F(Activation, TheLauncherStartsExactlyOneProtractor)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gtk-launch")).isEmpty())
        << "gtk-launch is missing: install the Debian package \"libgtk-3-bin\"";
    // Installed where it lives, so that every file names the real program.
    const QString prefix = dir.filePath("usr");
    const TRun install = RunProcess(QStringLiteral(GYROLAN_CMAKE_COMMAND),
                             {"--install", QStringLiteral(GYROLAN_BINARY_DIR), "--prefix", prefix},
                             QProcessEnvironment::systemEnvironment(), 120000);
    ASSERT_EQ(install.ExitCode, 0) << install.Output.toStdString();

    QProcessEnvironment env = session.environment();
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    env.insert("XDG_DATA_HOME", dir.filePath("home/.local/share"));
    env.insert("XDG_DATA_DIRS", prefix + "/share");
    env.insert("PATH", prefix + "/bin:" + env.value("PATH", "/usr/bin:/bin"));
    env.remove("QT_QPA_PLATFORM");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("home/.config/Kelvaro")));
    {
        // No splash: it would only delay the count.
        QFile options(dir.filePath("home/.config/Kelvaro/Gyrolan.ini"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write("[Options]\nHideSplash=1\n");
    }
    TPrivateBus bus(dir.path(), prefix + "/share/dbus-1/services", env);
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon (Debian package \"dbus\") did not start";

    const TRun launch = RunProcess(QStringLiteral("gtk-launch"), {kName}, bus.Environment(), 30000);
    EXPECT_EQ(launch.ExitCode, 0) << launch.Output.toStdString();
    ASSERT_GE(WaitForProtractorWindows(session, 1, 20000), 1) << "no protractor came up";
    bus.NoteOwner();
    // A second copy would show within this time.
    QThread::msleep(5000);
    bus.NoteOwner();
    EXPECT_EQ(ProtractorWindows(session), 1);

    // It stays past the grace period of a copy started for a script.
    QThread::msleep(8000);
    EXPECT_EQ(ProtractorWindows(session), 1);
    EXPECT_TRUE(bus.NameOwned());

    const TRun again = RunProcess(QStringLiteral("gtk-launch"), {kName}, bus.Environment(), 30000);
    EXPECT_EQ(again.ExitCode, 0) << again.Output.toStdString();
    QThread::msleep(3000);
    bus.NoteOwner();
    EXPECT_EQ(ProtractorWindows(session), 1);

    // Nothing the user did not ask for lands in the user's folders.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("home/.local/share/dbus-1/services/com.kelvaro.Gyrolan.service")));
    bus.CallProgram("Quit");
    EXPECT_TRUE(bus.WaitForOwner(false, 15000));
}
