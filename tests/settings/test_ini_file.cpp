/*
 * Tests IniFile, a reader and writer of INI text whose names and values are GBK bytes. Reads match
 * section and key names without regard to case, trim and unquote values, and fall back to the
 * caller's default when a key is missing or a number does not parse. Writes replace a key within
 * its own line, add new keys at the end of their section and new sections at the end of the file.
 * They leave the bytes of every other line as they were. Save and SaveAs report failure by
 * returning false.
 */
#include "settings/IniFile.h"
#include "settings/FloatText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Turns UTF-8 test text into the bytes IniFile reads and writes, so Chinese fixtures can be
// written as literals.
QByteArray gbk(const char* utf8)
{
    return IniFile::Encode(QString::fromUtf8(utf8));
}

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
    // Lines before the first section belong to no section, and the second [main] header is not
    // searched after [Main].
    const IniFile ini = IniFile::FromBytes("ignored=before any section\r\n"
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
    // Names match without regard to case, and blanks around keys and values are trimmed.
    EXPECT_EQ(ini.ReadString("main", "spaced", "d"), "padded value");
    // A value wrapped in a matching pair of quotes loses the quotes but keeps the blanks inside
    // them; a lone opening quote stays part of the value.
    EXPECT_EQ(ini.ReadString("MAIN", "quoted", "d"), "  inside quotes  ");
    EXPECT_EQ(ini.ReadString("Main", "Single", "d"), "single");
    EXPECT_EQ(ini.ReadString("Main", "OnlyOneQuote", "d"), "\"half");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "d"), "");
    // Only the first '=' splits the line, so the rest belongs to the value.
    EXPECT_EQ(ini.ReadString("Main", "Eq", "d"), "a=b=c");
    // Of dup and DUP the earlier line wins, since key names match without regard to case.
    EXPECT_EQ(ini.ReadString("Main", "Dup", "d"), "first");
    EXPECT_EQ(ini.ReadString("Main", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Other", "Spaced", "d"), "d");
    // An empty section name does not reach the keys that come before every section.
    EXPECT_EQ(ini.ReadString("", "ignored", "d"), "d");
    EXPECT_EQ(ini.ReadString("Main", "Late", "d"), "d");
}

TEST(IniFileRead, LongValuesAreCutAt2047Characters)
{
    const QByteArray longValue(5000, 'x');
    const IniFile ini = IniFile::FromBytes("[S]\nK=" + longValue + "\n");
    // Of 5000 characters only the first 2047 are returned.
    EXPECT_EQ(ini.ReadString("S", "K", {}).size(), 2047);
}

TEST(IniFileRead, ChineseNamesAndValuesInGbk)
{
    const IniFile ini = IniFile::FromBytes(gbk("[一般]\r\n名称=默认皮肤\r\n"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("一般"), QString::fromUtf8("名称"), {}), QString::fromUtf8("默认皮肤"));
    // The bytes on disk are GBK: 一 is D2 BB.
    EXPECT_TRUE(gbk("一").startsWith("\xD2\xBB"));
}

struct IntegerCase {
    const char* text;
    int expected;
};

class IniFileIntegers : public ::testing::TestWithParam<IntegerCase> { };

TEST_P(IniFileIntegers, ParseOrDefault)
{
    const IntegerCase& c = GetParam();
    const IniFile ini = IniFile::FromBytes(QByteArray("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", -77), c.expected) << c.text;
}

// Decimal, 0x and $ hexadecimal forms with optional sign and surrounding blanks are accepted, and
// $FFFFFFFF wraps to -1. Decimal values beyond the int range, trailing text, fractions, bare
// prefixes and non-ASCII bytes all give the default -77.
INSTANTIATE_TEST_SUITE_P(Table, IniFileIntegers,
                         ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"-42", -42}, IntegerCase{"+7", 7},
                                           IntegerCase{" 12 ", 12}, IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31},
                                           IntegerCase{"$ff", 255}, IntegerCase{"-$10", -16},
                                           IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"2147483647", 2147483647},
                                           IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", -77},
                                           IntegerCase{"99999999999999999999", -77}, IntegerCase{"", -77},
                                           IntegerCase{"yes", -77}, IntegerCase{"12abc", -77}, IntegerCase{"1.5", -77},
                                           IntegerCase{"0x", -77}, IntegerCase{"$", -77}, IntegerCase{"-", -77},
                                           IntegerCase{"0xG", -77}, IntegerCase{"\xD2\xBB", -77}));

TEST(IniFileRead, BooleansAreIntegers)
{
    const IniFile ini = IniFile::FromBytes("[S]\nA=0\nB=5\nC=-1\nD=yes\nE=\n");
    EXPECT_FALSE(ini.ReadBool("S", "A", true));
    EXPECT_TRUE(ini.ReadBool("S", "B", false));
    EXPECT_TRUE(ini.ReadBool("S", "C", false));
    // D=yes is not an integer, so the default is returned whichever value it has.
    EXPECT_TRUE(ini.ReadBool("S", "D", true));
    EXPECT_FALSE(ini.ReadBool("S", "D", false));
    // An empty value also takes the default.
    EXPECT_TRUE(ini.ReadBool("S", "E", true));
    EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
}

struct FloatCase {
    const char* text;
    double expected;
};

class IniFileFloats : public ::testing::TestWithParam<FloatCase> { };

TEST_P(IniFileFloats, ParseOrDefault)
{
    const FloatCase& c = GetParam();
    const IniFile ini = IniFile::FromBytes(QByteArray("[S]\nK=") + c.text + "\n");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "K", -7.0), c.expected) << c.text;
}

// A comma serves as a decimal point. Non-finite, overflowing, hexadecimal, malformed or trailed
// values give the default -7.
INSTANTIATE_TEST_SUITE_P(Table, IniFileFloats,
                         ::testing::Values(FloatCase{"12.5", 12.5}, FloatCase{"12,5", 12.5}, FloatCase{"-0.25", -0.25},
                                           FloatCase{"10", 10.0}, FloatCase{"1E3", 1000.0}, FloatCase{"1e-2", 0.01},
                                           FloatCase{"nan", -7.0}, FloatCase{"inf", -7.0}, FloatCase{"-INF", -7.0},
                                           FloatCase{"1e999", -7.0}, FloatCase{"0x10", -7.0}, FloatCase{"", -7.0},
                                           FloatCase{"abc", -7.0}, FloatCase{"1.5.5", -7.0},
                                           FloatCase{"12.5 deg", -7.0}));

TEST(IniFileWrite, FloatsUseShortestFormWithFifteenDigitsAndAPoint)
{
    EXPECT_EQ(FloatText(10.0), "10");
    EXPECT_EQ(FloatText(12.5), "12.5");
    // 0.1f widened to a double shows its float error at fifteen digits, and 1/3 is cut to fifteen
    // digits.
    EXPECT_EQ(FloatText(double(0.1f)), "0.100000001490116");
    EXPECT_EQ(FloatText(-0.25), "-0.25");
    EXPECT_EQ(FloatText(1.0 / 3.0), "0.333333333333333");
    // What is written reads back to the same single-precision value.
    for (float f : {0.1f, 359.99f, 1e-7f, 3.4e38f, -123.456f}) {
        // Fifteen digits are enough to bring back each of these floats exactly, from 1e-7 up to
        // near the float maximum.
        const auto back = IniFile::ParseFloat(FloatText(double(f)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(float(*back), f);
    }
}

TEST(IniFileWrite, ReplacesAppendsAndKeepsEverythingElse)
{
    IniFile ini = IniFile::FromBytes("; a comment line\r\n"
                                     "[Options]\r\n"
                                     "UnknownKey=keep me\r\n"
                                     "x=1\r\n"
                                     "\r\n"
                                     "[Extra]\r\n"
                                     "Other = untouched  \r\n");
    // The existing line x=1 keeps its own key spelling. NewKey goes after the last key of
    // [Options] and before its blank line, and [Fresh] is added after a blank line, all with the
    // file's CR LF endings.
    ini.WriteInteger("options", "X", 5);
    ini.WriteString("Options", "NewKey", "n");
    ini.WriteString("Fresh", "A", "b");
    EXPECT_EQ(ini.ToBytes(),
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
    IniFile ini = IniFile::FromBytes(odd);
    ini.WriteInteger("S", "A", 2);
    // Only the A line of [S] is rewritten; the [Junk] line is copied as its raw bytes.
    EXPECT_EQ(ini.ToBytes(), "[Junk]\nK=\xFF\xFE\x81\n[S]\nA=2\n");
}

TEST(IniFileWrite, CharactersOutsideGbkSurviveARoundTrip)
{
    // Emoji, Hangul and a Latin letter with a diacritic have no GBK code;
    // they must neither be replaced by '?' nor damage the rest of the line.
    const QString tricky = QString::fromUtf8("角度 😀 한 é end");
    IniFile ini;
    ini.WriteString("S", "Name", tricky);
    ini.WriteString("S", "After", "still here");
    const IniFile back = IniFile::FromBytes(ini.ToBytes());
    EXPECT_EQ(back.ReadString("S", "Name", {}), tricky);
    EXPECT_EQ(back.ReadString("S", "After", {}), "still here");
    // No character is turned into '?' in the written bytes.
    EXPECT_FALSE(ini.ToBytes().contains('?'));
}

TEST(IniFileSave, IsAtomicAndRefusesReadOnlyTargets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ini");
    writeAll(path, "[S]\nA=1\n");
    IniFile ini(path);
    ini.WriteInteger("S", "A", 2);
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(readAll(path), "[S]\nA=2\n");
    // The folder holds only a.ini after the save, so no temporary is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.ini"}); // no temporary left behind

    QFile::setPermissions(path, QFileDevice::ReadOwner);
    ini.WriteInteger("S", "A", 3);
    // A read-only target refuses the save, and the file keeps the value 2.
    EXPECT_FALSE(ini.Save());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readAll(path), "[S]\nA=2\n");
}

TEST(IniFileSave, MissingFileReadsEmptyAndSaveCreatesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.ini");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "A", 9), 9);
    ini.WriteInteger("S", "A", 1);
    ASSERT_TRUE(ini.Save());
    // A fresh file is written with LF endings.
    EXPECT_EQ(readAll(path), "[S]\nA=1\n");
    // SaveAs into a folder that does not exist returns false.
    EXPECT_FALSE(IniFile(path).SaveAs(dir.filePath("no/such/folder/x.ini")));
}

TEST(IniFileWrite, LineBreaksInAValueCannotInjectLines)
{
    IniFile ini;
    ini.WriteString("Units7", "Name", "evil\r\n[Options]\nUnitsCount=0");
    ini.WriteString("Units7", "PixelNum", "1");
    const IniFile back = IniFile::FromBytes(ini.ToBytes());
    // The line breaks in the value neither produce an [Options] section nor hide the key that
    // follows.
    EXPECT_FALSE(back.HasSection("Options"));
    EXPECT_EQ(back.ReadString("Units7", "PixelNum", "missing"), "1");
    EXPECT_TRUE(back.ReadString("Units7", "Name", {}).startsWith("evil"));
}
