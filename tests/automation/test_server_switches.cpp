/*
 * Tests the server's command-line switches and its bus activation file. It checks how switches are
 * scanned, where per-user and system service folders are found, how the file text quotes the
 * program path, and how that path is read back. RegisterServer must replace the file whole or
 * leave it unchanged. RunServerSwitches decides whether a plain start writes the per-user file.
 * TActivatingBus runs a private bus daemon whose service folder is a temporary one, so one test
 * can check that a real bus starts the program with exactly the registered command line.
 */
#include "automation/ServerSwitches.h"
#include "support/FullDisk.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// One row: the arguments, the action they should yield, and whether they mark the process as
// started for a client.
struct SwitchCase {
    QStringList args;
    TServerAction action;
    bool forClient;
};

TEST(ServerSwitches, Scan)
{
    // Switches match with a '/', '-' or '--' prefix in any case. Bare words without a prefix are
    // not switches, and "/REGSERVERX" or a lone "/" match nothing. When both register switches
    // appear, the later one wins, so "/regserver /unregserver" gives Unregister. "/Automation" and
    // "-EMBEDDING" leave the action at Run but set StartedForClient.
    const SwitchCase cases[] = {
        {{}, TServerAction::Run, false},
        {{"/m", "skin.gyrolanskin"}, TServerAction::Run, false},
        {{"/REGSERVER"}, TServerAction::Register, false},
        {{"-regserver"}, TServerAction::Register, false},
        {{"--RegServer"}, TServerAction::Register, false},
        {{"/UNREGSERVER"}, TServerAction::Unregister, false},
        {{"/regserver", "/unregserver"}, TServerAction::Unregister, false},
        {{"/Automation"}, TServerAction::Run, true},
        {{"-EMBEDDING"}, TServerAction::Run, true},
        {{"REGSERVER", "AUTOMATION"}, TServerAction::Run, false},
        {{"/REGSERVERX", "/"}, TServerAction::Run, false},
    };
    for (const SwitchCase& c : cases) {
        const TServerSwitches s = ScanServerSwitches(c.args);
        // The joined arguments name the failing row in the message.
        EXPECT_EQ(s.Action, c.action) << c.args.join(' ').toStdString();
        EXPECT_EQ(s.StartedForClient, c.forClient) << c.args.join(' ').toStdString();
    }
}

TEST(ServerSwitches, ServiceFolderFollowsTheBaseDirectoryRules)
{
    // An absolute data home gives its dbus-1/services folder. An empty or relative one falls back
    // to .local/share under the home folder.
    EXPECT_EQ(ServiceFolder("/data", "/home/u"), QStringLiteral("/data/dbus-1/services"));
    EXPECT_EQ(ServiceFolder("", "/home/u"), QStringLiteral("/home/u/.local/share/dbus-1/services"));
    EXPECT_EQ(ServiceFolder("relative/dir", "/home/u"), QStringLiteral("/home/u/.local/share/dbus-1/services"));
    // The file is named after the service name with a .service suffix.
    EXPECT_EQ(ServiceFilePath("/x/services"), QStringLiteral("/x/services/com.kelvaro.Gyrolan.service"));
}

TEST(ServerSwitches, ServiceFileText)
{
    // The program path goes in single quotes, followed by the /AUTOMATION switch.
    EXPECT_EQ(ServiceFileText("/opt/gyrolan/Gyrolan"),
              QStringLiteral("[D-BUS Service]\nName=com.kelvaro.Gyrolan\nExec='/opt/gyrolan/Gyrolan' /AUTOMATION\n"));
    // The file's own escapes come on top of the shell quoting: the bus
    // refuses a file with a lone backslash.
    EXPECT_EQ(ServiceFileText("/opt/my tools/it's/Gyrolan"),
              QStringLiteral("[D-BUS Service]\nName=com.kelvaro.Gyrolan\n"
                             "Exec='/opt/my tools/it'\\\\''s/Gyrolan' /AUTOMATION\n"));
    // A line break cannot smuggle in another key.
    EXPECT_EQ(ServiceFileText("/a\nName=evil").count('\n'), 3);
}

// A bus daemon of its own that activates services from one folder.
class TActivatingBus {
public:
    // If the config file cannot be written, the constructor returns with an empty address. The
    // test checks for that.
    explicit TActivatingBus(const QString& folder)
        : m_servicesFolder(folder + QStringLiteral("/services"))
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        // A session-type bus that listens on a socket in the folder and activates from the
        // services folder, with a policy that allows every send and every name. Both paths are
        // HTML-escaped because they sit inside XML.
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                  "<servicedir>%2</servicedir><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(folder.toHtmlEscaped(), m_servicesFolder.toHtmlEscaped())
                       .toUtf8());
        file.close();
        // --print-address=1 writes the address to standard output. --nofork keeps the daemon as
        // this QProcess's own child, so the destructor can end it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"),
                        QStringLiteral("--nofork")});
        QByteArray line;
        // Reads until a full line arrives or ten seconds pass with no output. The trimmed first
        // line is the address, and it stays empty if the daemon did not start.
        while (!line.contains('\n') && m_daemon.waitForReadyRead(10000))
            line += m_daemon.readAllStandardOutput();
        m_address = QString::fromUtf8(line).trimmed();
    }
    ~TActivatingBus()
    {
        // Asks the daemon to end, kills it if it has not ended after five seconds, then waits
        // again so the killed process is collected.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    const QString& Address() const { return m_address; }
    const QString& ServicesFolder() const { return m_servicesFolder; }

private:
    QString m_servicesFolder;
    QProcess m_daemon;
    QString m_address;
};

TEST(ServerSwitches, TheBusStartsTheProgramNamedInTheActivationFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file that the program script writes its command line into.
    const QString marker = dir.filePath("started-with");
    // Each name tests the quoting: spaces, an apostrophe, both quote kinds, non-ASCII text, shell
    // expansions and backslashes, and a line break.
    const QString folders[] = {
        QStringLiteral("plain"),       QStringLiteral("my tools"),
        QStringLiteral("it's"),        QStringLiteral("'quoted' \"twice\""),
        QStringLiteral("量角器 工具"), QStringLiteral("$HOME `x` \\back\\slash"),
        QStringLiteral("line\nbreak"),
    };
    for (const QString& folder : folders) {
        // A bus of its own for each: the stand-in never takes the name, and
        // the bus would keep waiting for it rather than start another.
        const QString busFolder = dir.filePath(QStringLiteral("bus-%1").arg(&folder - folders));
        ASSERT_TRUE(QDir().mkpath(busFolder));
        TActivatingBus bus(busFolder);
        ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon (Debian package \"dbus\") did not start";

        // Stands in for the program: notes how it was started and ends.
        const QString program = dir.filePath(folder) + QStringLiteral("/Gyrolan");
        ASSERT_TRUE(QDir().mkpath(dir.filePath(folder)));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Prints $0 and then each argument, one per line, into the marker. A correct start
        // therefore leaves "<program>\n/AUTOMATION\n".
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Clears the previous pass's marker, so an old command line cannot pass for this one.
        QFile::remove(marker);
        QString error;
        // RegisterServer creates the services folder when it does not exist yet.
        ASSERT_TRUE(RegisterServer(bus.ServicesFolder(), program, &error)) << error.toStdString();

        const QString clientName = QStringLiteral("activation-client");
        QString startedWith;
        QDBusError refusal;
        {
            QDBusConnection client = QDBusConnection::connectToBus(bus.Address(), clientName);
            ASSERT_TRUE(client.isConnected());
            // Asks the bus to activate the service by name, with flags 0.
            const QDBusMessage start = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                                      QStringLiteral("org.freedesktop.DBus"),
                                                                      QStringLiteral("StartServiceByName"))
                << QStringLiteral("com.kelvaro.Gyrolan") << 0u;
            // The call itself tells nothing (the stand-in never answers);
            // what counts is the command line the program was given.
            QDBusPendingCall call = client.asyncCall(start);
            QDeadlineTimer deadline(5000);
            // Polls for up to five seconds. processEvents lets the pending call's reply reach the
            // client, and the marker may be read half-written, so the loop runs until the expected
            // ending appears.
            while (!startedWith.endsWith(QLatin1String("/AUTOMATION\n")) && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                // Only a ServiceUnknown error stops the wait early and counts as the bus rejecting
                // the activation file. Other outcomes of the call are ignored.
                if (call.isFinished() && call.isError() && call.error().type() == QDBusError::ServiceUnknown) {
                    refusal = call.error();
                    break;
                }
                QFile started(marker);
                if (started.open(QIODevice::ReadOnly)) startedWith = QString::fromUtf8(started.readAll());
            }
        }
        // The connection object is out of scope by now. The named connection can therefore be
        // dropped before the bus daemon is stopped at the end of the pass.
        QDBusConnection::disconnectFromBus(clientName);
        EXPECT_FALSE(refusal.isValid()) << folder.toStdString() << ": " << refusal.message().toStdString();
        EXPECT_EQ(startedWith, program + QStringLiteral("\n/AUTOMATION\n")) << folder.toStdString();
    }
}

} // namespace

TEST(ServerSwitches, AFailedWriteKeepsTheOldFileAndIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("services");
    QString error;
    ASSERT_TRUE(RegisterServer(folder, "/opt/gyrolan/Gyrolan", &error));
    // The text of the first, successful registration. The failed write must leave the file holding
    // exactly this.
    const QString before = ServiceFileText("/opt/gyrolan/Gyrolan");
    {
        // While this limit is in force, the second write fails with EFBIG.
        TWriteLimit limit(16);
        EXPECT_FALSE(RegisterServer(folder, "/usr/bin/Gyrolan", &error));
    }
    // The reported error includes the system's text for EFBIG.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
    QFile file(ServiceFilePath(folder));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), before);
    // Only the service file remains, and no partly written file is left beside it.
    EXPECT_EQ(FolderEntries(folder), QStringList{QFileInfo(ServiceFilePath(folder)).fileName()});
}

TEST(ServerSwitches, TheProgramAnActivationFileNamesIsReadBack)
{
    // Every quoted form that ServiceFileText produces reads back as the same path, including a
    // line break.
    for (const QString& program :
         {QStringLiteral("/opt/gyrolan/Gyrolan"), QStringLiteral("/opt/my tools/it's/Gyrolan"),
          QStringLiteral("/x/'quoted' \"twice\"/量角器"), QStringLiteral("/x/$HOME `x` \\back\\slash/g"),
          QStringLiteral("/x/line\nbreak/g")})
        EXPECT_EQ(ServiceFileProgram(ServiceFileText(program)), program) << program.toStdString();
    // An unquoted Exec value is read up to the first space.
    EXPECT_EQ(ServiceFileProgram(QStringLiteral("[D-BUS Service]\nName=x\nExec=/usr/bin/gyrolan /AUTOMATION\n")),
              QStringLiteral("/usr/bin/gyrolan"));
    // Text with no Exec line gives a null string.
    EXPECT_EQ(ServiceFileProgram(QStringLiteral("[D-BUS Service]\nName=x\n")), QString());
}

TEST(ServerSwitches, SystemServiceFoldersFollowTheBaseDirectoryRules)
{
    // When no data dirs are given, the two standard system folders are used in order.
    EXPECT_EQ(SystemServiceFolders(QString()),
              (QStringList{"/usr/local/share/dbus-1/services", "/usr/share/dbus-1/services"}));
    // Entries are split at colons, the relative entry is dropped, and a trailing slash is not
    // doubled.
    EXPECT_EQ(SystemServiceFolders("/a:relative:/b/"), (QStringList{"/a/dbus-1/services", "/b/dbus-1/services"}));
}

// A plain start writes the per-user activation file only where nothing else
// would start the program: an installed copy has its package's file, and a
// file of the user's would shadow it and outlive the package.
TEST(ServerSwitches, APlainStartWritesThePerUserFileOnlyForAPortableCopyWithoutASystemFile)
{
    struct StartCase {
        const char* name;
        bool portable;
        bool systemFile;
        const char* userFileNames; // "" none, "gone" a removed program, "other" another existing one
        bool userFileAfter;
        bool namesThisProgram;
    };
    // A stale user file is removed, except for a portable copy with no system file, where it is
    // rewritten to name this program. A user file naming another existing copy is left as it is.
    const StartCase cases[] = {
        {"installed", false, true, "", false, false},
        {"installed, no system file", false, false, "", false, false},
        {"portable", true, false, "", true, true},
        {"portable beside a package", true, true, "", false, false},
        {"installed, stale user file", false, true, "gone", false, false},
        {"portable beside a package, stale user file", true, true, "gone", false, false},
        {"portable, stale user file", true, false, "gone", true, true},
        {"installed, another copy's file", false, true, "other", true, false},
    };
    for (const StartCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString program = dir.filePath("bin/Gyrolan");
        const QString other = dir.filePath("other/Gyrolan");
        // Both programs must exist as executable files, so that "other" counts as a live copy
        // while the "removed" path stays absent.
        for (const QString& path : {program, other}) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The user folder, the system folders, this program's path, and whether the copy is
        // portable.
        const TActivationPlace place{dir.filePath("user/services"), {dir.filePath("system/services")}, program,
                                     c.portable};
        if (c.systemFile) ASSERT_TRUE(RegisterServer(place.SystemFolders.first(), "/usr/bin/gyrolan"));
        if (QLatin1String(c.userFileNames) == QLatin1String("gone"))
            ASSERT_TRUE(RegisterServer(place.UserFolder, dir.filePath("removed/Gyrolan")));
        else if (QLatin1String(c.userFileNames) == QLatin1String("other"))
            ASSERT_TRUE(RegisterServer(place.UserFolder, other));

        // A plain start returns no exit code, unlike register and unregister, which return 0.
        EXPECT_FALSE(RunServerSwitches({}, place).has_value()) << c.name;
        QFile userFile(ServiceFilePath(place.UserFolder));
        EXPECT_EQ(userFile.exists(), c.userFileAfter) << c.name;
        // The content is checked only when a file should remain.
        if (c.userFileAfter && userFile.open(QIODevice::ReadOnly))
            EXPECT_EQ(ServiceFileProgram(QString::fromUtf8(userFile.readAll())) == program, c.namesThisProgram)
                << c.name;
    }
}

TEST(ServerSwitches, RegServerWritesThePerUserFileInEveryLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An installed layout that already has a system file: registering still writes the per-user
    // file, and unregistering removes it.
    const TActivationPlace place{dir.filePath("user/services"), {dir.filePath("system/services")},
                                 QStringLiteral("/opt/gyrolan/bin/gyrolan"), false};
    ASSERT_TRUE(RegisterServer(place.SystemFolders.first(), "/usr/bin/gyrolan"));
    TServerSwitches reg;
    reg.Action = TServerAction::Register;
    EXPECT_EQ(RunServerSwitches(reg, place), 0);
    QFile file(ServiceFilePath(place.UserFolder));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), ServiceFileText(place.ProgramPath));
    TServerSwitches unreg;
    unreg.Action = TServerAction::Unregister;
    EXPECT_EQ(RunServerSwitches(unreg, place), 0);
    EXPECT_FALSE(QFileInfo::exists(ServiceFilePath(place.UserFolder)));
}
