/*
 * Tests the atomic save shared by writeFileAtomically, IniFile::Save and TDexelOptions::Save. A
 * failed write must leave the old file byte for byte, leave no temporary beside it, and report the
 * system's error text, while a good write replaces the target whole. TFullDisk and TWriteLimit
 * provide the failing conditions, and FolderEntries lists what the folder holds afterwards.
 * removeStaleTemporaries must delete only old files named like the save's temporaries.
 */
#include "settings/AtomicFile.h"
#include "settings/DexelOptions.h"
#include "settings/IniFile.h"
#include "support/FullDisk.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeOld(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

const QByteArray OldOptions = "[Options]\nskinPath=skins/Old/old.ini\n";

// Every saver of the program on the same failing disk: the old file stays
// byte for byte, no temporary is left, and the caller is told.
void ExpectEverySaveRefusedIn(const QString& folder, const QString& expectedReason)
{
    const QString path = folder + QStringLiteral("/Gyrolan.ini");
    // Small enough to sit in a write buffer until the very end, where a
    // failure is easiest to miss.
    const QByteArray bigger(100, 'n');
    QString error;
    // The reported text must equal the strerror message for the code the caller expects.
    EXPECT_FALSE(writeFileAtomically(path, bigger, &error));
    EXPECT_EQ(error, expectedReason);

    IniFile ini(path);
    ini.WriteString(QStringLiteral("Options"), QStringLiteral("skinPath"), QString(100, u'n'));
    EXPECT_FALSE(ini.Save());

    TDexelOptions options(path);
    options.skinPath = QString(100, u'n');
    EXPECT_FALSE(options.Save());

    // After all three refused saves the file still holds exactly what writeOld put there.
    EXPECT_EQ(readAll(path), OldOptions);
    EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("Gyrolan.ini")});
}

TEST(AtomicSave, OnAFullDiskKeepsTheOldFileAndSaysSo)
{
    TFullDisk disk;
    // Where no fillable disk can be set up, the test is skipped with the reason TFullDisk gives.
    if (!disk.Available()) GTEST_SKIP() << disk.Reason().toStdString();
    writeOld(disk.FilePath(QStringLiteral("Gyrolan.ini")), OldOptions);
    disk.Fill();
    ExpectEverySaveRefusedIn(disk.Path(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

TEST(AtomicSave, AWriteFailingMidwayKeepsTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    writeOld(dir.filePath(QStringLiteral("Gyrolan.ini")), OldOptions);
    // The limit object lives until the test ends, so each 100-byte save fails, and the expected
    // reason is the EFBIG text.
    TWriteLimit limit(16);
    ExpectEverySaveRefusedIn(dir.path(), QString::fromLocal8Bit(std::strerror(EFBIG)));
}

TEST(AtomicSave, ReplacesWholeKeepsPermissionsAndFollowsLinks)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    writeOld(real, "old and longer than the new text\n");
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));

    QString error;
    // Saving through the link rewrites the file it points to, and the shorter text must replace
    // the longer one completely.
    ASSERT_TRUE(writeFileAtomically(link, "new\n", &error)) << error.toStdString();
    EXPECT_EQ(readAll(real), "new\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The mode set before the save survives it; the expected set also holds the User flags next to
    // the Owner ones.
    EXPECT_EQ(QFile::permissions(real),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup);
    // Only the link and its target remain, so no temporary is left.
    EXPECT_EQ(FolderEntries(dir.path()), (QStringList{QStringLiteral("link.ini"), QStringLiteral("real.ini")}));
}

TEST(AtomicSave, AMissingFolderIsReported)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("none/a.ini")), "x", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

} // namespace

namespace {

TEST(StaleTemporaries, OnlyOldFilesOfOurNamingAreRemoved)
{
    QTemporaryDir dir;
    const auto make = [&](const QString& name, qint64 ageSeconds) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Options]\n");
        file.flush();
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    };
    // Only this file has the dotted .gyrolan- prefix, the .tmp suffix and an hour of age; the
    // newer one is too young, and the others differ in name.
    make(".gyrolan-abc123.tmp", 3600);  // left by a killed save
    make(".gyrolan-def456.tmp", 0);     // a save in progress in another copy
    make("Gyrolan.ini", 3600);
    make(".other-abc.tmp", 3600);
    make("gyrolan-abc.tmp", 3600);
    EXPECT_EQ(removeStaleTemporaries(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(".gyrolan-abc123.tmp")));
    for (const char* kept : {".gyrolan-def456.tmp", "Gyrolan.ini", ".other-abc.tmp", "gyrolan-abc.tmp"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(kept))) << kept;
    // A folder that does not exist counts as zero files removed.
    EXPECT_EQ(removeStaleTemporaries(dir.filePath("absent")), 0);
}

} // namespace
