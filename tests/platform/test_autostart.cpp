/*
 * Tests the autostart entry with XDG_CONFIG_HOME pointed at a fresh temporary directory for each
 * test and put back afterwards. They check where the entry's path comes from, that enabling writes
 * a desktop entry and disabling removes it, how the Exec line quotes a program path, and that a
 * failed rewrite leaves the old entry in place.
 */
#include "platform/Autostart.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AutostartTest : public ::testing::Test {
protected:
    QTemporaryDir config;
    QByteArray saved;
    // Tells an unset variable from one set to empty, since qgetenv gives an empty array in both
    // cases; TearDown uses it to unset or restore.
    bool hadValue = false;

    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any variable is changed.
        ASSERT_TRUE(config.isValid());
        hadValue = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override
    {
        if (hadValue)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    static QString read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as an empty string, so a missing entry compares as
        // "".
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(AutostartTest, EntryLivesInTheConfigHome)
{
    EXPECT_EQ(autostart::EntryPath(), config.filePath("autostart/gyrolan.desktop"));
    // A relative or empty value is not used: both fall back to the home directory's .config.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(autostart::EntryPath(), QDir::home().filePath(".config/autostart/gyrolan.desktop"));
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(autostart::EntryPath(), QDir::home().filePath(".config/autostart/gyrolan.desktop"));
}

TEST_F(AutostartTest, OnWritesTheEntryAndOffRemovesIt)
{
    EXPECT_FALSE(autostart::IsEnabled());
    ASSERT_TRUE(autostart::SetEnabled(true, "/opt/gyrolan/Gyrolan"));
    EXPECT_TRUE(autostart::IsEnabled());
    const QString text = read(autostart::EntryPath());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The Exec line is the program path followed by " /m m".
    EXPECT_TRUE(text.contains("\nExec=/opt/gyrolan/Gyrolan /m m\n"));
    // Written again: replaced whole, no second entry or leftover temporary file.
    ASSERT_TRUE(autostart::SetEnabled(true, "/usr/bin/Gyrolan"));
    EXPECT_TRUE(read(autostart::EntryPath()).contains("\nExec=/usr/bin/Gyrolan /m m\n"));
    // Exactly one file is left in the folder, so the rewrite left no temporary file behind.
    EXPECT_EQ(QDir(config.filePath("autostart")).entryList(QDir::Files), QStringList{"gyrolan.desktop"});

    ASSERT_TRUE(autostart::SetEnabled(false, "/usr/bin/Gyrolan"));
    EXPECT_FALSE(autostart::IsEnabled());
    // Disabling an entry that is already absent still reports success.
    EXPECT_TRUE(autostart::SetEnabled(false, "/usr/bin/Gyrolan")); // already gone
}

struct ExecCase {
    const char* path;
    const char* exec;
};

TEST_F(AutostartTest, ExecLineQuotesWhatNeedsIt)
{
    // A space makes the whole path quoted, "%" is doubled, and "$" or a double quote inside quotes
    // gets two backslashes in front.
    const std::vector<ExecCase> cases = {
        {"/opt/g/Gyrolan", "/opt/g/Gyrolan /m m"},    {"/home/a b/Gyrolan", "\"/home/a b/Gyrolan\" /m m"},
        {"/x/100%/Gyrolan", "/x/100%%/Gyrolan /m m"}, {"/x/$HOME/G", "\"/x/\\\\$HOME/G\" /m m"},
        {"/x/a\"b/G", "\"/x/a\\\\\"b/G\" /m m"},
    };
    for (const ExecCase& c : cases)
        EXPECT_EQ(autostart::ExecLine(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

TEST_F(AutostartTest, AFailedWriteKeepsTheOldEntryAndSaysSo)
{
    ASSERT_TRUE(autostart::SetEnabled(true, "/opt/gyrolan/Gyrolan"));
    const QString before = read(autostart::EntryPath());
    {
        // The limit lasts only for this block, so the reads after it run without it.
        TWriteLimit limit(16);
        EXPECT_FALSE(autostart::SetEnabled(true, "/usr/bin/Gyrolan"));
    }
    EXPECT_EQ(read(autostart::EntryPath()), before);
    EXPECT_EQ(FolderEntries(config.filePath("autostart")), QStringList{"gyrolan.desktop"});
}

} // namespace
