/*
 * Checks IniFile's line handling as a table of cases. Each file must read its value, save
 * unchanged byte for byte, take the new key New=n in [S] exactly as listed, and keep the same
 * bytes and values over repeated saves and reads. A second table checks that values the reading
 * rules would alter, such as those with edge blanks or quotes, come back exactly, both in a fresh
 * file and over an existing key. A last test shows that line breaks in section and key names
 * cannot split a line.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>

namespace {

// How lines end: LF, CR LF or a CR on its own; a file's lines keep their own
// endings, and new lines take the ending most of the file has.
struct LineCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    const char* value;
    QByteArray afterNewKey; // the file once [S] New=n was written
};

class IniLineRules : public ::testing::TestWithParam<LineCase> { };

TEST_P(IniLineRules, ReadExactlyKeepEndingsAndReadBackWhatWasWritten)
{
    const LineCase& c = GetParam();
    IniFile ini = IniFile::FromBytes(c.file);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "missing"), c.value);
    EXPECT_EQ(ini.ToBytes(), c.file) << "unchanged files save byte for byte";

    ini.WriteString("S", "New", "n");
    EXPECT_EQ(ini.ToBytes(), c.afterNewKey);
    // Saved and read again, any number of times: the same values and bytes.
    IniFile again = IniFile::FromBytes(ini.ToBytes());
    // Three more rounds through ToBytes and FromBytes must not change anything.
    for (int round = 0; round < 3; ++round)
        again = IniFile::FromBytes(again.ToBytes());
    EXPECT_EQ(again.ToBytes(), c.afterNewKey);
    EXPECT_EQ(again.ReadString(c.section, c.key, "missing"), c.value);
    EXPECT_EQ(again.ReadString("S", "New", "missing"), "n");
}

// In CrCrLf the lone CR ends the skinPath line and the CR LF after it is an empty line, so New=n
// goes between them with LF. In StrayCr most lines end in LF, so the first line's CR does not set
// the ending. A last line without an ending gains LF before a new key, but a replaced last line
// still has none.
INSTANTIATE_TEST_SUITE_P(Table, IniLineRules,
                         ::testing::Values(LineCase{"Lf", "[S]\nA=1\n", "S", "A", "1", "[S]\nA=1\nNew=n\n"},
                                           LineCase{"CrLf", "[S]\r\nA=1\r\n", "S", "A", "1", "[S]\r\nA=1\r\nNew=n\r\n"},
                                           LineCase{"LoneCr", "[S]\rA=1\r", "S", "A", "1", "[S]\rA=1\rNew=n\r"},
                                           LineCase{"CrCrLfLeavesNoCrInTheValue", "[S]\nskinPath=a.ini\r\r\n", "S",
                                                    "skinPath", "a.ini", "[S]\nskinPath=a.ini\rNew=n\n\r\n"},
                                           LineCase{"StrayCrOnTheFirstLineDoesNotFlipTheFile", "[S]\r\r\nA=1\nB=2\n",
                                                    "S", "B", "2", "[S]\r\r\nA=1\nB=2\nNew=n\n"},
                                           LineCase{"NoEndingOnTheLastLine", "[S]\nA=1", "S", "A", "1",
                                                    "[S]\nA=1\nNew=n\n"},
                                           LineCase{"NoEndingStaysWhenNothingFollows", "[T]\nA=1\n[S]\nNew=o", "T", "A",
                                                    "1", "[T]\nA=1\n[S]\nNew=n"},
                                           LineCase{"LoneCrSeparatesSections", "[A]\rK=x\n[S]\nK=y\n", "A", "K", "x",
                                                    "[A]\rK=x\n[S]\nK=y\nNew=n\n"},
                                           LineCase{"LoneCrCannotHideAKeyOfAnotherSection", "[A]\rK=x\n[S]\nK=y\n", "S",
                                                    "K", "y", "[A]\rK=x\n[S]\nK=y\nNew=n\n"}),
                         [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

// Values the reading rules would change (blanks, quotes) are written so that
// they come back exactly.
class IniValueReadBack : public ::testing::TestWithParam<const char*> { };

TEST_P(IniValueReadBack, ComesBackAsWritten)
{
    const QString value = QString::fromUtf8(GetParam());
    IniFile fresh;
    fresh.WriteString("Units7", "Name", value);
    // The existing file checks that replacing a key in place follows the same quoting rules.
    IniFile existing = IniFile::FromBytes("[Units7]\nName=old\nPixelNum=1\n");
    existing.WriteString("Units7", "Name", value);
    for (const IniFile* ini : {&fresh, &existing}) {
        const IniFile back = IniFile::FromBytes(ini->ToBytes());
        EXPECT_EQ(back.ReadString("Units7", "Name", "missing"), value) << ini->ToBytes().constData();
        EXPECT_EQ(IniFile::FromBytes(back.ToBytes()).ReadString("Units7", "Name", "missing"), value);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, IniValueReadBack,
                         ::testing::Values("plain", "", " ", "  leading", "trailing  ", "\tboth\t", "\"quoted\"",
                                           "'single'", "\"", "'", "\"half", "half'", "a \"b\" c", "\"'mixed\"'", "度 ",
                                           " 度"));

TEST(IniValueReadBack, OrdinaryValuesAreWrittenWithoutQuotes)
{
    IniFile ini;
    ini.WriteString("S", "A", "a b");
    ini.WriteString("S", "B", " b");
    // Only values the reader would change are quoted: a leading blank would be trimmed, so " b" is
    // written in double quotes.
    EXPECT_EQ(ini.ToBytes(), "[S]\nA=a b\nB=\" b\"\n");
}

TEST(IniLineRules, LineBreaksInSectionAndKeyNamesCannotInjectLines)
{
    IniFile ini;
    ini.WriteString("Units7\r\n[Options", "Name\nUnitsCount", "1");
    const IniFile back = IniFile::FromBytes(ini.ToBytes());
    EXPECT_FALSE(back.HasSection("Options"));
    // Each CR and LF in a name is written as a blank, so the names read back with two blanks and
    // one blank in their place.
    EXPECT_EQ(back.ReadString("Units7  [Options", "Name UnitsCount", "missing"), "1");
}

} // namespace
