#include "settings/IniFile.h"
#include "settings/FloatText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QByteArray gbk(const char* utf8) { return IniFile::encode(QString::fromUtf8(utf8)); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(IniFileRead, ValuesFollowPrivateProfileRules)
{
    const IniFile ini = IniFile::fromBytes(
        "ignored=before any section\r\n"
        "[Main]\r\n"
        "  Spaced  =   padded value   \r\n"
        "Quoted=\"  inside quotes  \"\r\n"
        "Single='single'\r\n"
        "OnlyOneQuote=\"half\r\n"
        "Empty=\r\n"
        "Eq=a=b=c\r\n"
        "dup=first\r\n"
        "DUP=second\r\n"
        "[main]\r\n"
        "Late=second section of the same name is not searched\r\n");
    EXPECT_EQ(ini.readString("main", "spaced", "d"), "padded value");
    EXPECT_EQ(ini.readString("MAIN", "quoted", "d"), "  inside quotes  ");
    EXPECT_EQ(ini.readString("Main", "Single", "d"), "single");
    EXPECT_EQ(ini.readString("Main", "OnlyOneQuote", "d"), "\"half");
    EXPECT_EQ(ini.readString("Main", "Empty", "d"), "");
    EXPECT_EQ(ini.readString("Main", "Eq", "d"), "a=b=c");
    EXPECT_EQ(ini.readString("Main", "Dup", "d"), "first");
    EXPECT_EQ(ini.readString("Main", "Missing", "d"), "d");
    EXPECT_EQ(ini.readString("Other", "Spaced", "d"), "d");
    EXPECT_EQ(ini.readString("", "ignored", "d"), "d");
    EXPECT_EQ(ini.readString("Main", "Late", "d"), "d");
}

TEST(IniFileRead, LongValuesAreCutAt2047Characters)
{
    const QByteArray longValue(5000, 'x');
    const IniFile ini = IniFile::fromBytes("[S]\nK=" + longValue + "\n");
    EXPECT_EQ(ini.readString("S", "K", {}).size(), 2047);
}

TEST(IniFileRead, ChineseNamesAndValuesInGbk)
{
    const IniFile ini = IniFile::fromBytes(gbk("[一般]\r\n名称=默认皮肤\r\n"));
    EXPECT_EQ(ini.readString(QString::fromUtf8("一般"), QString::fromUtf8("名称"), {}), QString::fromUtf8("默认皮肤"));
    // The bytes on disk are GBK: 一 is D2 BB.
    EXPECT_TRUE(gbk("一").startsWith("\xD2\xBB"));
}

struct IntegerCase {
    const char* text;
    int expected;
};

class IniFileIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IniFileIntegers, ParseOrDefault)
{
    const IntegerCase& c = GetParam();
    const IniFile ini = IniFile::fromBytes(QByteArray("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(ini.readInteger("S", "K", -77), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileIntegers, ::testing::Values(
    IntegerCase{"42", 42}, IntegerCase{"-42", -42}, IntegerCase{"+7", 7}, IntegerCase{" 12 ", 12},
    IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$ff", 255}, IntegerCase{"-$10", -16},
    IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", -2147483647 - 1},
    IntegerCase{"2147483648", -77}, IntegerCase{"99999999999999999999", -77}, IntegerCase{"", -77},
    IntegerCase{"yes", -77}, IntegerCase{"12abc", -77}, IntegerCase{"1.5", -77}, IntegerCase{"0x", -77},
    IntegerCase{"$", -77}, IntegerCase{"-", -77}, IntegerCase{"0xG", -77}, IntegerCase{"\xD2\xBB", -77}));

TEST(IniFileRead, BooleansAreIntegers)
{
    const IniFile ini = IniFile::fromBytes("[S]\nA=0\nB=5\nC=-1\nD=yes\nE=\n");
    EXPECT_FALSE(ini.readBool("S", "A", true));
    EXPECT_TRUE(ini.readBool("S", "B", false));
    EXPECT_TRUE(ini.readBool("S", "C", false));
    EXPECT_TRUE(ini.readBool("S", "D", true));
    EXPECT_FALSE(ini.readBool("S", "D", false));
    EXPECT_TRUE(ini.readBool("S", "E", true));
    EXPECT_FALSE(ini.readBool("S", "Missing", false));
}

struct FloatCase {
    const char* text;
    double expected;
};

class IniFileFloats : public ::testing::TestWithParam<FloatCase> {};

TEST_P(IniFileFloats, ParseOrDefault)
{
    const FloatCase& c = GetParam();
    const IniFile ini = IniFile::fromBytes(QByteArray("[S]\nK=") + c.text + "\n");
    EXPECT_DOUBLE_EQ(ini.readFloat("S", "K", -7.0), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileFloats, ::testing::Values(
    FloatCase{"12.5", 12.5}, FloatCase{"12,5", 12.5}, FloatCase{"-0.25", -0.25}, FloatCase{"10", 10.0},
    FloatCase{"1E3", 1000.0}, FloatCase{"1e-2", 0.01}, FloatCase{"nan", -7.0}, FloatCase{"inf", -7.0},
    FloatCase{"-INF", -7.0}, FloatCase{"1e999", -7.0}, FloatCase{"0x10", -7.0}, FloatCase{"", -7.0},
    FloatCase{"abc", -7.0}, FloatCase{"1.5.5", -7.0}, FloatCase{"12.5 deg", -7.0}));

TEST(IniFileWrite, FloatsUseShortestFormWithFifteenDigitsAndAPoint)
{
    EXPECT_EQ(FloatText(10.0), "10");
    EXPECT_EQ(FloatText(12.5), "12.5");
    EXPECT_EQ(FloatText(double(0.1f)), "0.100000001490116");
    EXPECT_EQ(FloatText(-0.25), "-0.25");
    EXPECT_EQ(FloatText(1.0 / 3.0), "0.333333333333333");
    // What is written reads back to the same single-precision value.
    for (float f : {0.1f, 359.99f, 1e-7f, 3.4e38f, -123.456f}) {
        const auto back = IniFile::parseFloat(FloatText(double(f)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(float(*back), f);
    }
}

TEST(IniFileWrite, ReplacesAppendsAndKeepsEverythingElse)
{
    IniFile ini = IniFile::fromBytes(
        "; a comment line\r\n"
        "[Options]\r\n"
        "UnknownKey=keep me\r\n"
        "x=1\r\n"
        "\r\n"
        "[Extra]\r\n"
        "Other = untouched  \r\n");
    ini.writeInteger("options", "X", 5);
    ini.writeString("Options", "NewKey", "n");
    ini.writeString("Fresh", "A", "b");
    EXPECT_EQ(ini.toBytes(),
        "; a comment line\r\n"
        "[Options]\r\n"
        "UnknownKey=keep me\r\n"
        "x=5\r\n"
        "NewKey=n\r\n"
        "\r\n"
        "[Extra]\r\n"
        "Other = untouched  \r\n"
        "\r\n"
        "[Fresh]\r\n"
        "A=b\r\n");
}

TEST(IniFileWrite, UntouchedLinesKeepTheirExactBytesEvenWhenNotValidGbk)
{
    const QByteArray odd = "[Junk]\nK=\xFF\xFE\x81\n[S]\nA=1\n";
    IniFile ini = IniFile::fromBytes(odd);
    ini.writeInteger("S", "A", 2);
    EXPECT_EQ(ini.toBytes(), "[Junk]\nK=\xFF\xFE\x81\n[S]\nA=2\n");
}

TEST(IniFileWrite, CharactersOutsideGbkSurviveARoundTrip)
{
    // Emoji, Hangul and a Latin letter with a diacritic have no GBK code;
    // they must neither be replaced by '?' nor damage the rest of the line.
    const QString tricky = QString::fromUtf8("角度 😀 한 é end");
    IniFile ini;
    ini.writeString("S", "Name", tricky);
    ini.writeString("S", "After", "still here");
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.readString("S", "Name", {}), tricky);
    EXPECT_EQ(back.readString("S", "After", {}), "still here");
    EXPECT_FALSE(ini.toBytes().contains('?'));
}

TEST(IniFileSave, IsAtomicAndRefusesReadOnlyTargets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    writeAll(path, "[S]\nA=1\n");
    IniFile ini(path);
    ini.writeInteger("S", "A", 2);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path), "[S]\nA=2\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.ini"});   // no temporary left behind

    QFile::setPermissions(path, QFileDevice::ReadOwner);
    ini.writeInteger("S", "A", 3);
    EXPECT_FALSE(ini.save());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(path), "[S]\nA=2\n");
}

TEST(IniFileSave, MissingFileReadsEmptyAndSaveCreatesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.ini");
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("S", "A", 9), 9);
    ini.writeInteger("S", "A", 1);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path), "[S]\nA=1\n");
    EXPECT_FALSE(IniFile(path).saveAs(dir.filePath("no/such/folder/x.ini")));
}

TEST(IniFileWrite, LineBreaksInAValueCannotInjectLines)
{
    IniFile ini;
    ini.writeString("Units7", "Name", "evil\r\n[Options]\nUnitsCount=0");
    ini.writeString("Units7", "PixelNum", "1");
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_FALSE(back.hasSection("Options"));
    EXPECT_EQ(back.readString("Units7", "PixelNum", "missing"), "1");
    EXPECT_TRUE(back.readString("Units7", "Name", {}).startsWith("evil"));
}
