/*
 * Tests how TDexelOptions reads and saves its options file through IniFile. It covers defaults for
 * missing or unparsable keys, key order and foreign content on save, floats that ignore the
 * locale, and GBK-encoded skin paths. It also checks that a refused save leaves both the file and
 * the fields alone. The OptionsFile fixture gives each test its own temporary folder with
 * Gyrolan.ini as the path. The last test shows Save writing skinPath only when this object changed
 * it.
 */
#include "settings/DexelOptions.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OptionsFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The file is not created here; tests that need contents call write first.
    QString path() const { return dir.filePath("Gyrolan.ini"); }
    void write(const QByteArray& bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(OptionsFile, MissingFileGivesEveryDefault)
{
    const TDexelOptions o(path());
    EXPECT_TRUE(o.FirstTime);
    EXPECT_TRUE(o.StayOnTop && o.ColorBars && o.ThinColorBars && o.StickyAngle && o.SystemTrayIcon && o.RightClickMenu
                && o.Tooltips && o.ShowMinimizeBalloon && o.Quality);
    EXPECT_FALSE(o.RunAtStart || o.HideSplash || o.LinkAngles);
    // The default skin path is resolved against the folder of the options file.
    EXPECT_EQ(o.skinPath, QDir(dir.path()).filePath("default/default.ini"));
    EXPECT_EQ(o.MaxLength, 0);
    EXPECT_EQ(o.Transparency, 0);
    EXPECT_EQ(o.X, 200);
    EXPECT_EQ(o.Y, 150);
    EXPECT_EQ(o.AngleA, 0.0f);
    EXPECT_EQ(o.AngleB, 10.0f);
    EXPECT_EQ(o.MeasurementA, 200.0f);
    EXPECT_EQ(o.MeasurementB, 200.0f);
    EXPECT_EQ(o.SelectedSlideAColor, 0);
    EXPECT_EQ(o.SelectedSlideBColor, 0);
    EXPECT_FALSE(QFile::exists(path())); // reading creates nothing
}

TEST_F(OptionsFile, UnparsableAndNonFiniteValuesTakeTheirDefaults)
{
    write("[Options]\nStayOnTop=yes\nQuality=5\nX=abc\nY=$20\nAngleA=nan\nAngleB=inf\n"
          "MeasurementA=1e300\nMeasurementB=12,5\nMaxLength=0x10\n");
    const TDexelOptions o(path());
    // StayOnTop=yes is not an integer, so its default true stays; Quality=5 is nonzero and reads
    // as true.
    EXPECT_TRUE(o.StayOnTop);
    EXPECT_TRUE(o.Quality);
    EXPECT_EQ(o.X, 200);
    // $20 is read as hexadecimal, so Y is 32 rather than its default.
    EXPECT_EQ(o.Y, 32);
    EXPECT_EQ(o.AngleA, 0.0f);
    EXPECT_EQ(o.AngleB, 10.0f);
    // 1e300 is finite as a double but beyond float range, so MeasurementA keeps its default; the
    // comma in 12,5 is taken as a decimal point.
    EXPECT_EQ(o.MeasurementA, 200.0f);
    EXPECT_EQ(o.MeasurementB, 12.5f);
    // 0x10 is accepted as hexadecimal 16.
    EXPECT_EQ(o.MaxLength, 16);
}

TEST_F(OptionsFile, SaveWritesEveryKeyInOrderAndKeepsForeignContent)
{
    write("[Options]\r\nFirstTime=1\r\nQuality=5\r\nCustomKey=mine\r\nAngleA=12.5\r\n\r\n[Mine]\r\nz=1\r\n");
    TDexelOptions o(path());
    EXPECT_TRUE(o.FirstTime);
    EXPECT_EQ(o.AngleA, 12.5f);
    o.AngleB = 0.1f;
    ASSERT_TRUE(o.Save());
    const QByteArray saved = read();
    // Keys already in the file keep their place and their CR LF endings while their values are
    // rewritten: FirstTime is saved as 0 though it read as true, and Quality=5 becomes 1. Missing
    // keys then follow in table order.
    EXPECT_TRUE(saved.startsWith("[Options]\r\nFirstTime=0\r\nQuality=1\r\nCustomKey=mine\r\nAngleA=12.5\r\n"
                                 "StayOnTop=1\r\nColorBars=1\r\n"))
        << saved.constData();
    // The float 0.1f is written from its double value with fifteen significant digits, and reading
    // it back gives 0.1f again.
    EXPECT_TRUE(saved.contains("AngleB=0.100000001490116\r\n"));
    // Loupe is the last key appended, and the blank line and [Mine] section after [Options] stay
    // as they were.
    EXPECT_TRUE(saved.endsWith("SelectedSlideBColor=0\r\nLoupe=1\r\n\r\n[Mine]\r\nz=1\r\n")) << saved.constData();

    const TDexelOptions again(path());
    EXPECT_FALSE(again.FirstTime);
    EXPECT_EQ(again.AngleB, 0.1f);
}

TEST_F(OptionsFile, FreshFileListsKeysInTableOrder)
{
    TDexelOptions o(path());
    o.Quality = false;
    ASSERT_TRUE(o.Save());
    QStringList keys;
    for (const QByteArray& line : read().split('\n'))
        if (line.contains('=')) keys << QString::fromLatin1(line.left(line.indexOf('=')));
    // A file without keys of its own gets every key in the table's order, with LF endings.
    EXPECT_EQ(keys,
              (QStringList{"FirstTime",
                           "StayOnTop",
                           "ColorBars",
                           "ThinColorBars",
                           "RunAtStart",
                           "skinPath",
                           "MaxLength",
                           "HideSplash",
                           "Quality",
                           "Transparency",
                           "StickyAngle",
                           "LinkAngles",
                           "SystemTrayIcon",
                           "RightClickMenu",
                           "Tooltips",
                           "ShowMinimizeBalloon",
                           "X",
                           "Y",
                           "AngleA",
                           "AngleB",
                           "MeasurementA",
                           "MeasurementB",
                           "SelectedSlideAColor",
                           "SelectedSlideBColor",
                           "Loupe"}));
    EXPECT_TRUE(read().contains("\nQuality=0\n"));
}

TEST_F(OptionsFile, ReadOnlyFileChangesNothing)
{
    write("[Options]\nX=5\n");
    QFile::setPermissions(path(), QFileDevice::ReadOwner);
    TDexelOptions o(path());
    o.X = 99;
    // The refused save leaves the field as it was set in memory.
    EXPECT_FALSE(o.Save());
    EXPECT_EQ(o.X, 99);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(read(), "[Options]\nX=5\n");
}

TEST_F(OptionsFile, FloatsIgnoreTheUserLocale)
{
    const QLocale saved;
    // A German default locale would format 12.5 with a comma; QLocale and the C numeric locale are
    // both reset before the check.
    QLocale::setDefault(QLocale(QLocale::German));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // harmless where the locale is not installed
    TDexelOptions o(path());
    o.AngleA = 12.5f;
    o.Save();
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
    EXPECT_TRUE(read().contains("AngleA=12.5\n"));
}

TEST_F(OptionsFile, ChineseSkinPathRoundTripsAsGbk)
{
    TDexelOptions o(path());
    o.skinPath = QString::fromUtf8("/opt/量角器/skins/蓝色/skin.ini");
    o.Save();
    // The skin path is stored as IniFile::Encode bytes and decodes back to the same text.
    EXPECT_TRUE(read().contains(IniFile::Encode(o.skinPath)));
    EXPECT_EQ(TDexelOptions(path()).skinPath, o.skinPath);
}

namespace {

TEST(DexelOptionsSkinChoice, ASkinChosenInTheFileMeanwhileSurvivesASaveThatDidNotChooseOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Gyrolan.ini");
    TDexelOptions running(path);
    running.skinPath = dir.filePath("skins/old/old.ini");
    ASSERT_TRUE(running.Save());

    // A start without a window installs a package, which chooses its skin.
    TDexelOptions installer(path);
    installer.skinPath = dir.filePath("skins/new/new.ini");
    ASSERT_TRUE(installer.Save());

    running.X = 321; // the running copy quits and saves its own options
    // running has not reassigned skinPath since its last save, so this save keeps the skin
    // installer wrote while still storing X.
    ASSERT_TRUE(running.Save());
    const TDexelOptions after(path);
    EXPECT_EQ(after.skinPath, dir.filePath("skins/new/new.ini"));
    EXPECT_EQ(after.X, 321);

    // A skin the running copy chooses itself is saved as always.
    running.skinPath = dir.filePath("skins/mine/mine.ini");
    ASSERT_TRUE(running.Save());
    EXPECT_EQ(TDexelOptions(path).skinPath, dir.filePath("skins/mine/mine.ini"));
}

} // namespace
