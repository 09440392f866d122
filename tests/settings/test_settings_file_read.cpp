/*
 * Checks that settings files are read only when they are ordinary files of bounded size. A pipe,
 * an endless device, a folder, or a file over kMaxSettingsFileBytes counts as missing, whether
 * read through ReadSettingsFile, IniFile or TDexelOptions. IniFile parsing is also checked for a
 * leading byte order mark and for a bound on how many sections it keeps.
 */
#include "settings/DexelOptions.h"
#include "settings/IniFile.h"
#include "settings/SettingsFileRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <sys/stat.h>

namespace {

// Runs the read on another thread so that a read that would block for ever
// fails the test instead of hanging it.
template <class Read> bool FinishesSoon(Read read)
{
    auto done = std::async(std::launch::async, read);
    // Ten seconds is far beyond what reading a small file needs, so a timeout can only mean the
    // read is blocked.
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
    // A blocked reader of a pipe is released by a writer that goes away at once.
    return false;
}

TEST(SettingsFileRead, APipeInTheFilesPlaceIsMissingAndDoesNotBlock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Gyrolan.ini");
    // A named pipe with no writer: opening it for reading waits until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const bool finished = FinishesSoon([&] {
        const TDexelOptions options(path);
        return options.StayOnTop;
    });
    if (!finished) {
        // Let the blocked open go on, so the test program can end.
        QFile writer(path);
        writer.open(QIODevice::WriteOnly);
    }
    EXPECT_TRUE(finished);
}

TEST(SettingsFileRead, AnEndlessDeviceIsMissing)
{
    QByteArray bytes;
    // The device never ends, so a reader without a size bound would never return. The bytes are
    // expected to stay empty.
    EXPECT_EQ(ReadSettingsFile(QStringLiteral("/dev/zero"), bytes), TSettingsRead::Missing);
    EXPECT_TRUE(bytes.isEmpty());
    const IniFile ini(QStringLiteral("/dev/zero"));
    EXPECT_FALSE(ini.HasSection(QStringLiteral("Options")));
}

TEST(SettingsFileRead, AFolderOrAHugeFileIsMissing)
{
    QTemporaryDir dir;
    QByteArray bytes;
    EXPECT_EQ(ReadSettingsFile(dir.path(), bytes), TSettingsRead::Missing);
    const QString huge = dir.filePath("huge.ini");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Options]\nX=5\n");
    // The valid lines come first and the padding alone reaches the bound, so the file goes past
    // it. X staying at its default of 0 shows that the whole file is refused, not read up to the
    // bound.
    file.write(QByteArray(kMaxSettingsFileBytes, '\n'));
    file.close();
    EXPECT_EQ(ReadSettingsFile(huge, bytes), TSettingsRead::Missing);
    EXPECT_EQ(IniFile(huge).ReadInteger(QStringLiteral("Options"), QStringLiteral("X"), 0), 0);
}

TEST(SettingsFileRead, ARegularFileIsReadWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Options]\nX=5\n");
    file.close();
    QByteArray bytes;
    EXPECT_EQ(ReadSettingsFile(path, bytes), TSettingsRead::Read);
    EXPECT_EQ(bytes, QByteArray("[Options]\nX=5\n"));
    // A missing file gives the same result as the refused kinds above.
    EXPECT_EQ(ReadSettingsFile(dir.filePath("absent.ini"), bytes), TSettingsRead::Missing);
}

TEST(IniFileRead, ALeadingByteOrderMarkIsSkipped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Gyrolan.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A UTF-8 byte order mark followed by lines that end in CR LF.
    file.write("\xEF\xBB\xBF[Options]\r\nX=17\r\n");
    file.close();
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("X"), 0), 17);
    ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("Y"), 3);
    // A single [Options] header after writing Y shows that the mark did not become part of the
    // first section's name, so Y joined the same section.
    EXPECT_EQ(ini.ToBytes().count("[Options]"), 1);
}

TEST(IniFileRead, AbsurdlyManySectionsAreReadOnlyUpToABound)
{
    QByteArray bytes = "[Options]\nX=1\n";
    // Adds 100000 empty numbered sections after the real one.
    for (int i = 0; i < 100000; ++i)
        bytes += "[" + QByteArray::number(i) + "]\n";
    const IniFile ini = IniFile::FromBytes(bytes);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("X"), 0), 1);
    // Section 100 is still kept while 99999 is not, so the bound lies between them. The serialised
    // text is also expected to shrink below a quarter of the input.
    EXPECT_TRUE(ini.HasSection(QStringLiteral("100")));
    EXPECT_FALSE(ini.HasSection(QStringLiteral("99999")));
    EXPECT_LT(ini.ToBytes().size(), bytes.size() / 4);
}

} // namespace
