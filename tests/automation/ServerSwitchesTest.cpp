/*
 * Checks the pure helpers behind the server command-line switches: parsing the switches, locating
 * the service folder, building the service file text, and writing or removing that file.
 * RunServerSwitches ties them together, returning an exit code when the program should stop or
 * nullopt when it should go on. File tests run in temporary folders, and blocked paths are made by
 * placing an ordinary file where a folder is needed.
 */
#include "automation/ServerSwitches.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The arguments, the action expected, and whether the start counts as launched for a client.
struct SwitchCase {
    QStringList args;
    TServerAction action;
    bool forClient;
};

TEST(ServerSwitches, Scan)
{
    // Switches match case-insensitively after /, - or --. The last one wins, so /regserver
    // followed by /unregserver unregisters. Words without a prefix, a longer word, or a bare / are
    // ignored.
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
        EXPECT_EQ(s.Action, c.action) << c.args.join(' ').toStdString();
        EXPECT_EQ(s.StartedForClient, c.forClient) << c.args.join(' ').toStdString();
    }
}

// An absolute data folder is used as is; an empty or relative one falls back to .local/share under
// home.
TEST(ServerSwitches, ServiceFolderFollowsTheBaseDirectoryRules)
{
    EXPECT_EQ(ServiceFolder("/data", "/home/u"), QStringLiteral("/data/dbus-1/services"));
    EXPECT_EQ(ServiceFolder("", "/home/u"), QStringLiteral("/home/u/.local/share/dbus-1/services"));
    EXPECT_EQ(ServiceFolder("relative/dir", "/home/u"), QStringLiteral("/home/u/.local/share/dbus-1/services"));
    // The file is named after the bus name with .service appended.
    EXPECT_EQ(ServiceFilePath("/x/services"), QStringLiteral("/x/services/com.kelvaro.Gyrolan.service"));
}

TEST(ServerSwitches, ServiceFileText)
{
    EXPECT_EQ(ServiceFileText("/opt/gyrolan/Gyrolan"),
              QStringLiteral("[D-BUS Service]\nName=com.kelvaro.Gyrolan\nExec='/opt/gyrolan/Gyrolan' /AUTOMATION\n"));
    // The executable path is single-quoted, and an embedded quote is written as quote, backslash
    // quote, quote, quote.
    EXPECT_EQ(ServiceFileText("/opt/my tools/it's/Gyrolan"),
              QStringLiteral("[D-BUS Service]\nName=com.kelvaro.Gyrolan\n"
                             "Exec='/opt/my tools/it'\\''s/Gyrolan' /AUTOMATION\n"));
    // A line break cannot smuggle in another key.
    EXPECT_EQ(ServiceFileText("/a\nName=evil").count('\n'), 3);
}

TEST(ServerSwitches, RegisterWritesAndUnregisterRemoves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder does not exist yet, so RegisterServer must create the missing levels.
    const QString folder = dir.filePath("share/dbus-1/services");
    QString error;
    ASSERT_TRUE(RegisterServer(folder, "/opt/gyrolan/Gyrolan", &error)) << error.toStdString();
    QFile file(ServiceFilePath(folder));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), ServiceFileText("/opt/gyrolan/Gyrolan"));
    file.close();
    // Again: the same text, nothing to do.
    EXPECT_TRUE(RegisterServer(folder, "/opt/gyrolan/Gyrolan", &error));
    // A different executable rewrites the file with the new path.
    ASSERT_TRUE(RegisterServer(folder, "/usr/bin/Gyrolan", &error));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/usr/bin/Gyrolan"));
    file.close();

    EXPECT_TRUE(UnregisterServer(folder, &error));
    EXPECT_FALSE(QFile::exists(ServiceFilePath(folder)));
    // Removing a file that is already gone still counts as success.
    EXPECT_TRUE(UnregisterServer(folder, &error));
}

TEST(ServerSwitches, RegisterFailuresAreReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // An empty executable path is refused with a message.
    EXPECT_FALSE(RegisterServer(dir.path(), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    // A file where the folder should be.
    QFile blocker(dir.filePath("services"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    error.clear();
    // Creating the folder fails because an ordinary file holds its name.
    EXPECT_FALSE(RegisterServer(dir.filePath("services"), "/opt/gyrolan/Gyrolan", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ServerSwitches, RunServerSwitches)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("services");
    const QString file = ServiceFilePath(folder);
    QString message;

    // Register and Unregister finish the program with exit code 0.
    EXPECT_EQ(RunServerSwitches({TServerAction::Register, false}, folder, "/opt/g/Gyrolan", &message), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(RunServerSwitches({TServerAction::Unregister, false}, folder, "/opt/g/Gyrolan", &message), 0);
    EXPECT_FALSE(QFile::exists(file));
    // An ordinary start registers too, and goes on.
    EXPECT_EQ(RunServerSwitches({TServerAction::Run, true}, folder, "/opt/g/Gyrolan", &message), std::nullopt);
    EXPECT_TRUE(QFile::exists(file));

    // Where nothing can be written: REGSERVER reports, the others stay quiet.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString blocked = dir.filePath("blocked/services");
    message.clear();
    // An explicit register that cannot write exits with 1 and a message.
    EXPECT_EQ(RunServerSwitches({TServerAction::Register, false}, blocked, "/opt/g/Gyrolan", &message), 1);
    EXPECT_FALSE(message.isEmpty());
    message.clear();
    // An ordinary start tries to register, ignores the failure, and keeps running.
    EXPECT_EQ(RunServerSwitches({TServerAction::Run, false}, blocked, "/opt/g/Gyrolan", &message), std::nullopt);
    // Unregister with no file to remove returns 0 and stays silent.
    EXPECT_EQ(RunServerSwitches({TServerAction::Unregister, false}, blocked, "/opt/g/Gyrolan", &message), 0);
    EXPECT_TRUE(message.isEmpty());
}

} // namespace
