/*
 * Tests how TMeasurements builds a unit catalogue from a program store and an optional user store,
 * fills gaps with built-in and default units, bounds reads and writes by index, formats readings
 * and saves back. Each test writes raw INI bytes into a fresh temporary folder, with unit names
 * encoded through IniFile::Encode. It then constructs TMeasurements from the program folder and
 * the user store path, and checks either the loaded fields or the exact bytes saved. Parameterised
 * suites cover malformed option values and how the default user store path follows
 * XDG_CONFIG_HOME. The installed fixture uses the other constructor, where the shipped store keeps
 * its bytes and a user copy appears only after a change.
 */
#include "units/Measurements.h"

#include "settings/IniFile.h"
#include "units/MeasurementText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Unit names go into the store through the same encoder IniFile uses, so expected file contents
// match what the store writer produces byte for byte.
QByteArray gbk(const QString& text)
{
    return IniFile::Encode(text);
}

// Missing parent folders are made first, since the user store lies several levels below the
// temporary folder. ASSERT_TRUE in a void helper only returns from the helper, so the calling test
// goes on after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives empty bytes when the file cannot be opened, so tests on a missing or unreadable store can
// compare without a separate existence check.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds one [UnitsN] section with a fixed DecimalNum of 2. N is one-based, so section 1 describes
// catalogue index 0. PixelNum and UnitNum are raw text so that values such as 0, 1e999 or nan can
// be stored.
QByteArray unitSection(int number, const QString& name, const char* pixelNum = "1", const char* unitNum = "1")
{
    return "[Units" + QByteArray::number(number) + "]\nName=" + gbk(name) + "\nPixelNum=" + pixelNum
        + "\nUnitNum=" + unitNum + "\nDecimalNum=2\n";
}

// Each test gets its own temporary folder, so stores never carry over between tests. SetUp creates
// only the program folder, so no user store exists unless a test writes one.
class MeasurementsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString programFolder() const { return dir.filePath(QStringLiteral("program")); }
    QString programStore() const { return dir.filePath(QStringLiteral("program/angles.ini")); }
    QString userStore() const { return dir.filePath(QStringLiteral("config/Kelvaro/config/angles.ini")); }
    // The program store is looked up as angles.ini inside the folder, as the first test checks
    // against programStore().
    TMeasurements load() const { return TMeasurements(programFolder(), userStore()); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(programFolder());
    }
};

// With no files at all, seven units appear: six locked built-ins plus one custom unit with a
// generated name, each equal to the shipped data store's unit. UserStorePath stays empty because
// the user file does not exist, and unit 0 is selected.
TEST_F(MeasurementsTest, NoStoreGivesTheBuiltInUnitsAndOneCustomUnit)
{
    const TMeasurements m = load();
    EXPECT_EQ(m.ProgramStorePath(), programStore());
    EXPECT_TRUE(m.UserStorePath().isEmpty());
    ASSERT_EQ(m.UnitsCount(), 7);
    EXPECT_EQ(m.UnitsLockedCount(), 6);
    EXPECT_EQ(m.SelectedUnit(), 0);
    // The same units as the shipped store.
    const TMeasurements shipped(QStringLiteral(GYROLAN_SOURCE_DIR "/data"), userStore());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m.Unit(i), shipped.Unit(i)) << i;
    EXPECT_EQ(m.Name(6), QStringLiteral("自定义6"));
    // Formatting goes through the selected unit 0, which rounds 12.345 to two decimals.
    EXPECT_EQ(FormatMeasurement(12.345, m).Text, QStringLiteral("12.35"));
}

// Saving with no store present creates the program store with a [Units1] section, and reloading it
// still yields seven units with the built-in names.
TEST_F(MeasurementsTest, AStoreWrittenWithoutOneKeepsTheBuiltInUnits)
{
    TMeasurements m = load();
    ASSERT_TRUE(m.SaveCatalogue());
    const TMeasurements reread = load();
    ASSERT_EQ(reread.UnitsCount(), 7);
    EXPECT_EQ(reread.Name(1), QStringLiteral("弧度"));
    QFile file(programStore());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[Units1]"));
}

// Section 3 is left out. Index 2 falls back to its built-in name, while indices 1 and 6 keep the
// names their own sections gave, so a gap does not shift later sections down.
TEST_F(MeasurementsTest, ABuiltInUnitMissingFromTheStoreComesBack)
{
    QByteArray store = "[Options]\nUnitsCount=7\nUnitsLockedCount=6\n";
    for (int i = 1; i <= 7; ++i) {
        if (i != 3) store += unitSection(i, QStringLiteral("单位") + QString::number(i));
    }
    writeBytes(programStore(), store);
    const TMeasurements m = load();
    EXPECT_EQ(m.Name(1), QStringLiteral("单位2"));
    EXPECT_EQ(m.Name(2), QStringLiteral("百分度"));
    EXPECT_EQ(m.Name(6), QStringLiteral("单位7"));
}

// Reads the real data folder from the source tree. Names other than index 0 are looked up by
// value, so the test fixes no order among the other built-ins. Formatting 90 degrees checks each
// unit's own form of text: a π fraction, a plain 100, 1600, and the fraction 1/4.
TEST_F(MeasurementsTest, ShippedStoreHoldsTheBuiltInUnits)
{
    const TMeasurements m(QStringLiteral(GYROLAN_SOURCE_DIR "/data"), userStore());
    ASSERT_EQ(m.UnitsCount(), 7);
    EXPECT_EQ(m.UnitsLockedCount(), 6);
    EXPECT_EQ(m.Name(0), QStringLiteral("度"));
    EXPECT_EQ(m.PixelNum(0), 1.0L);
    EXPECT_EQ(m.UnitNum(0), 1.0L);
    QStringList names;
    for (int i = 0; i < m.UnitsCount(); ++i)
        names << m.Name(i);
    for (const QString& name :
         {QStringLiteral("弧度"), QStringLiteral("百分度"), QStringLiteral("密位"), QStringLiteral("圈")})
        EXPECT_TRUE(names.contains(name)) << name.toStdString();

    auto textIn = [&](const QString& name, double angle) {
        return FormatMeasurement(angle, m.Unit(int(names.indexOf(name)))).Text;
    };
    EXPECT_EQ(textIn(QStringLiteral("弧度"), 90), QStringLiteral("\u03C0/2"));
    EXPECT_EQ(textIn(QStringLiteral("百分度"), 90), QStringLiteral("100"));
    EXPECT_EQ(textIn(QStringLiteral("密位"), 90), QStringLiteral("1600"));
    // 45 degrees is 800 in this unit; the leading zero comes from its padding, giving four digits
    // like 1600.
    EXPECT_EQ(textIn(QStringLiteral("密位"), 45), QStringLiteral("0800"));
    EXPECT_EQ(textIn(QStringLiteral("圈"), 90), QStringLiteral("1/4"));
}

// UnitsCount=9 with only seven sections: indices 7 and 8 get a generated name ending in their
// index, PixelNum 1 and two decimals, while index 6 is read from its section as usual.
TEST_F(MeasurementsTest, MissingSectionsTakeDefaults)
{
    QByteArray store = "[Options]\nUnitsCount=9\nUnitsLockedCount=6\n";
    for (int i = 1; i <= 7; ++i)
        store += unitSection(i, QStringLiteral("单位") + QString::number(i));
    writeBytes(programStore(), store);

    const TMeasurements m = load();
    ASSERT_EQ(m.UnitsCount(), 9);
    EXPECT_EQ(m.Name(6), QStringLiteral("单位7"));
    EXPECT_EQ(m.Name(7), QStringLiteral("自定义7"));
    EXPECT_EQ(m.Name(8), QStringLiteral("自定义8"));
    EXPECT_EQ(m.PixelNum(8), 1.0L);
    EXPECT_EQ(m.DecimalNum(8), 2);
}

// Getters for index 9 (just past a count of 9), 12 and -1 all give zero, false or empty values.
TEST_F(MeasurementsTest, ReadsOutsideAreEmptyAndWritesGrow)
{
    writeBytes(programStore(), "[Options]\nUnitsCount=9\n");
    TMeasurements m = load();
    for (const int index : {12, 9, -1}) {
        EXPECT_EQ(m.Name(index), QString());
        EXPECT_EQ(m.PixelNum(index), 0.0L);
        EXPECT_EQ(m.UnitNum(index), 0.0L);
        EXPECT_EQ(m.DecimalNum(index), 0);
        EXPECT_FALSE(m.NumeratorIsPI(index));
        EXPECT_EQ(m.Denominator(index), 0);
        EXPECT_EQ(m.Padding(index), 0);
        EXPECT_FALSE(m.NegativeAngles(index));
    }

    // A setter past the end grows the catalogue to index + 1, here 13. The gap indices 9 to 11
    // become default UnitRecords, not the generated custom defaults index 8 got on load.
    EXPECT_TRUE(m.SetName(12, QStringLiteral("新")));
    ASSERT_EQ(m.UnitsCount(), 13);
    for (int i = 9; i < 12; ++i)
        EXPECT_EQ(m.Unit(i), UnitRecord{}) << i;
    EXPECT_EQ(m.Name(12), QStringLiteral("新"));
    EXPECT_EQ(m.PixelNum(12), 0.0L);
    EXPECT_EQ(m.Name(8), QStringLiteral("自定义8"));
}

// Index 7 is one past the seven-unit catalogue, so the first setter also grows it. With PixelNum
// 2.5 and UnitNum 4, 5 degrees becomes 5 × 4 / 2.5 = 8 units, and 8 units converts back to 5
// degrees.
TEST_F(MeasurementsTest, EveryFieldWriteReadsBack)
{
    TMeasurements m = load();
    EXPECT_TRUE(m.SetPixelNum(7, 2.5L));
    EXPECT_TRUE(m.SetUnitNum(7, 4));
    EXPECT_TRUE(m.SetDecimalNum(7, 3));
    EXPECT_TRUE(m.SetNumeratorIsPI(7, true));
    EXPECT_TRUE(m.SetDenominator(7, 8));
    EXPECT_TRUE(m.SetPadding(7, 2));
    EXPECT_TRUE(m.SetNegativeAngles(7, true));
    const UnitRecord u = m.Unit(7);
    EXPECT_EQ(u.PixelNum, 2.5L);
    EXPECT_EQ(u.UnitNum, 4.0L);
    EXPECT_EQ(u.DecimalNum, 3);
    EXPECT_TRUE(u.NumeratorIsPI);
    EXPECT_EQ(u.Denominator, 8);
    EXPECT_EQ(u.Padding, 2);
    EXPECT_TRUE(u.NegativeAngles);
    EXPECT_EQ(m.UnitValueFromDegrees(5, 7), 8.0L);
    EXPECT_EQ(m.DegreesFromUnitValue(8, 7), 5.0L);
}

// The names carry surrounding spaces and quote marks, which must survive saving and a reload by a
// fresh object; writing indices 7 to 10 also grows the catalogue.
TEST_F(MeasurementsTest, NamesReadBackAsWrittenAfterARestart)
{
    const QStringList names = {QStringLiteral("  padded  "), QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
                               QStringLiteral(" 度")};
    {
        TMeasurements m = load();
        for (int i = 0; i < names.size(); ++i)
            ASSERT_TRUE(m.SetName(7 + i, names[i]));
        ASSERT_TRUE(m.SaveCatalogue());
    }
    const TMeasurements restarted = load();
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(restarted.Name(7 + i), names[i]);
}

// Negative indices, MaxUnitsCount itself and int max are all refused and leave the count at 7. The
// last valid index, MaxUnitsCount - 1, grows the catalogue to exactly MaxUnitsCount.
TEST_F(MeasurementsTest, WritesFarOutsideAreRefused)
{
    TMeasurements m = load();
    EXPECT_FALSE(m.SetName(-1, QStringLiteral("x")));
    EXPECT_FALSE(m.SetPixelNum(TMeasurements::MaxUnitsCount, 1));
    EXPECT_FALSE(m.SetDenominator(std::numeric_limits<int>::max(), 1));
    EXPECT_EQ(m.UnitsCount(), 7);
    EXPECT_TRUE(m.SetName(TMeasurements::MaxUnitsCount - 1, QStringLiteral("x")));
    EXPECT_EQ(m.UnitsCount(), TMeasurements::MaxUnitsCount);
}

// SelectUnit ignores indices outside the current count (7, -1, 100), and selecting 3 again changes
// nothing. After shrinking to two units, the stored selection stays 3, but DisplayUnitIndex falls
// back to 0.
TEST_F(MeasurementsTest, SelectUnitOnlyTakesOtherIndicesInside)
{
    TMeasurements m = load();
    m.SelectUnit(3);
    EXPECT_EQ(m.SelectedUnit(), 3);
    for (const int index : {7, 3, -1, 100})
        m.SelectUnit(index);
    EXPECT_EQ(m.SelectedUnit(), 3);
    m.ResizeCatalogue(2);
    EXPECT_EQ(m.SelectedUnit(), 3); // not adjusted...
    EXPECT_EQ(m.DisplayUnitIndex(), 0); // ...but not shown either
}

// label names the case in failure output; displayIndex is the expected DisplayUnitIndex, -1 when
// the catalogue is empty.
struct BadStoreCase {
    const char* label;
    QByteArray options;
    int unitsCount;
    int displayIndex;
};

class BadStoreTest : public MeasurementsTest, public ::testing::WithParamInterface<BadStoreCase> { };

// Only an [Options] section is written, so every unit comes from built-ins or defaults. Whatever
// the count, 45 must format as plain 45 with a measured value of 45, both through the degree unit
// and through the empty-catalogue fallback.
TEST_P(BadStoreTest, LoadsSafely)
{
    const BadStoreCase& c = GetParam();
    writeBytes(programStore(), "[Options]\n" + c.options);
    const TMeasurements m = load();
    EXPECT_EQ(m.UnitsCount(), c.unitsCount) << c.label;
    EXPECT_EQ(m.DisplayUnitIndex(), c.displayIndex) << c.label;
    const MeasurementDisplay d = FormatMeasurement(45, m);
    EXPECT_EQ(d.Text, QStringLiteral("45")) << c.label;
    EXPECT_EQ(d.MeasuredValue, 45.0f) << c.label;
}

// Counts are clamped to 0 through MaxUnitsCount, 0x3 yields three units, and unparsable text falls
// back to seven. An out-of-range SelectedUnit leaves the display on index 0.
INSTANTIATE_TEST_SUITE_P(Stores, BadStoreTest,
                         ::testing::Values(BadStoreCase{"count zero", "UnitsCount=0\n", 0, -1},
                                           BadStoreCase{"count negative", "UnitsCount=-5\n", 0, -1},
                                           BadStoreCase{"count absurd", "UnitsCount=2147483647\n",
                                                        TMeasurements::MaxUnitsCount, 0},
                                           BadStoreCase{"count hex", "UnitsCount=0x3\n", 3, 0},
                                           BadStoreCase{"count garbage", "UnitsCount=lots\n", 7, 0},
                                           BadStoreCase{"selected beyond", "SelectedUnit=99\n", 7, 0},
                                           BadStoreCase{"selected negative", "SelectedUnit=-3\n", 7, 0}));

// An empty catalogue still shows a degree unit. DisplayUnitIndex is then -1, which converts values
// unchanged, and the title line joins the program name, the value and that unit's name.
TEST_F(MeasurementsTest, EmptyCatalogueShowsDegrees)
{
    writeBytes(programStore(), "[Options]\nUnitsCount=0\n");
    const TMeasurements m = load();
    EXPECT_EQ(m.DisplayUnit().Name, QStringLiteral("度"));
    EXPECT_EQ(FormatMeasurement(10, m).TitleLine, QStringLiteral("Gyrolan 10 度"));
    EXPECT_EQ(m.DegreesFromUnitValue(30, m.DisplayUnitIndex()), 30.0L);
}

// Zero PixelNum, a UnitNum of 1e999 that overflows, and NaN give factors no conversion can use.
// Each such unit passes values through unchanged, and so does an index outside the catalogue.
TEST_F(MeasurementsTest, UnusableFactorsConvertAsDegrees)
{
    writeBytes(programStore(),
               "[Options]\nUnitsCount=3\n" + unitSection(1, QStringLiteral("零"), "0", "1")
                   + unitSection(2, QStringLiteral("无穷"), "1", "1e999")
                   + unitSection(3, QStringLiteral("非数"), "nan", "0"));
    const TMeasurements m = load();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.UnitValueFromDegrees(30, i), 30.0L) << i;
        EXPECT_EQ(m.DegreesFromUnitValue(30, i), 30.0L) << i;
    }
    // An index outside the catalogue converts as degrees too.
    EXPECT_EQ(m.UnitValueFromDegrees(30, 5), 30.0L);
}

// DecimalNum and Padding of int max are kept as read but capped when formatting, so the text stays
// within 120 characters. It still ends in the plain 45.5, with no fraction from the negative
// Denominator.
TEST_F(MeasurementsTest, HugeFormatFieldsAreHarmless)
{
    writeBytes(programStore(),
               "[Options]\nUnitsCount=1\n[Units1]\nDecimalNum=2147483647\nPadding=2147483647\nDenominator=-4\n");
    const TMeasurements m = load();
    EXPECT_EQ(m.DecimalNum(0), 2147483647); // kept as stored
    const QString text = FormatMeasurement(45.5, m).Text;
    EXPECT_LE(text.size(), 120);
    EXPECT_TRUE(text.endsWith(QStringLiteral("45.5")));
}

// The store starts with six units plus a comment, an extra Options key and an unrelated section.
// Saving must keep all of these and the existing built-in sections in place, and add the missing
// built-in section 2. It must also rewrite UnitsCount and SelectedUnit and leave out the change
// made to built-in index 0.
TEST_F(MeasurementsTest, SaveWritesOnlyCustomUnitsAndTwoOptions)
{
    const QByteArray original =
        "; hand-written comment\n[Options]\nUnitsCount=6\nUnitsLockedCount=6\nSelectedUnit=0\nExtra=keep\n"
        + unitSection(1, QStringLiteral("度")) + unitSection(3, QStringLiteral("百分度"), "9", "10")
        + "[Other]\nKey=value\n";
    writeBytes(programStore(), original);
    TMeasurements m = load();
    m.SetName(0, QStringLiteral("改过的内置")); // built-in changes are not saved
    m.SetName(6, QStringLiteral("毫弧度"));
    // Read back with EXPECT_DOUBLE_EQ, so the saved text must hold this value to double precision.
    m.SetPixelNum(6, 0.0572957795130823L);
    m.SetUnitNum(6, 1);
    // SetName(6) already grew the catalogue from six to seven. This write grows it to eight with
    // an empty record, hence the empty Name and zero factors expected in section 8.
    m.SetDecimalNum(7, 1);
    m.SelectUnit(6);
    ASSERT_TRUE(m.SaveCatalogue());

    const QByteArray saved = readBytes(programStore());
    EXPECT_TRUE(saved.startsWith(
        "; hand-written comment\n[Options]\nUnitsCount=8\nUnitsLockedCount=6\nSelectedUnit=6\nExtra=keep\n"))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(unitSection(1, QStringLiteral("度"))));
    EXPECT_TRUE(saved.contains("[Other]\nKey=value\n"));
    EXPECT_TRUE(saved.contains("[Units7]\nName=" + gbk(QStringLiteral("毫弧度"))));
    // Unit 7 came into being by a write, so its name is empty.
    EXPECT_TRUE(saved.contains("[Units8]\nName=\nPixelNum=0\nUnitNum=0\nDecimalNum=1\n"));
    // A built-in unit the store lacked is written back as built in.
    EXPECT_TRUE(saved.contains("[Units2]\nName=" + gbk(QStringLiteral("弧度"))));
    EXPECT_FALSE(saved.contains(gbk(QStringLiteral("改过的内置"))));

    const TMeasurements again = load();
    ASSERT_EQ(again.UnitsCount(), 8);
    EXPECT_EQ(again.Name(6), QStringLiteral("毫弧度"));
    EXPECT_DOUBLE_EQ(static_cast<double>(again.PixelNum(6)), 0.0572957795130823);
    EXPECT_EQ(again.DecimalNum(7), 1);
    EXPECT_EQ(again.SelectedUnit(), 6);
    EXPECT_EQ(again.Name(0), QStringLiteral("度"));
}

// Shrinking the catalogue does not delete the saved [Units8] section. Reloading reads only as many
// sections as UnitsCount says, so index 7 reads empty.
TEST_F(MeasurementsTest, RemovedUnitSectionStaysButIsNotRead)
{
    TMeasurements m = load();
    m.SetName(7, QStringLiteral("多余"));
    ASSERT_TRUE(m.SaveCatalogue());
    m.ResizeCatalogue(7);
    ASSERT_TRUE(m.SaveCatalogue());

    EXPECT_TRUE(readBytes(programStore()).contains("[Units8]\nName=" + gbk(QStringLiteral("多余"))));
    const TMeasurements again = load();
    EXPECT_EQ(again.UnitsCount(), 7);
    EXPECT_EQ(again.Name(7), QString());
}

// When a user store exists, its sections win over the program store's on load, and SaveCatalogue
// writes the change into both files.
TEST_F(MeasurementsTest, UserCopyIsReadFirstAndBothAreWritten)
{
    writeBytes(programStore(), "[Options]\nUnitsCount=7\n" + unitSection(7, QStringLiteral("程序")));
    writeBytes(userStore(), "[Options]\nUnitsCount=7\n" + unitSection(7, QStringLiteral("用户")));
    TMeasurements m = load();
    EXPECT_EQ(m.UserStorePath(), userStore());
    EXPECT_EQ(m.Name(6), QStringLiteral("用户"));

    m.SetName(6, QStringLiteral("共同"));
    ASSERT_TRUE(m.SaveCatalogue());
    for (const QString& path : {programStore(), userStore()})
        EXPECT_TRUE(readBytes(path).contains("Name=" + gbk(QStringLiteral("共同")))) << path.toStdString();
}

// With no user file present, saving writes the program store only.
TEST_F(MeasurementsTest, UserCopyIsNeverCreated)
{
    TMeasurements m = load();
    ASSERT_TRUE(m.SaveCatalogue());
    EXPECT_TRUE(QFileInfo::exists(programStore()));
    EXPECT_FALSE(QFileInfo::exists(userStore()));
}

// A folder sits at the program store path, so loading can only take the user store and saving the
// program store fails. SaveCatalogue then reports false, yet the user file still gets the change
// and the in-memory name is kept.
TEST_F(MeasurementsTest, AFailedSaveStillWritesTheOtherFile)
{
    writeBytes(userStore(), "[Options]\nUnitsCount=7\n");
    // The program store's name is taken by a folder: it can be neither read nor replaced.
    QDir().mkpath(programStore());
    TMeasurements m = load();
    m.SetName(6, QStringLiteral("仍然保存"));
    EXPECT_FALSE(m.SaveCatalogue());
    EXPECT_TRUE(readBytes(userStore()).contains(gbk(QStringLiteral("仍然保存"))));
    EXPECT_EQ(m.Name(6), QStringLiteral("仍然保存"));
    EXPECT_TRUE(QFileInfo(programStore()).isDir());
}

// A store this process cannot read must not be replaced by a save built without its contents. The
// test skips where permissions do not block reading, as for the root user.
TEST_F(MeasurementsTest, AnUnreadableStoreIsNotReplaced)
{
    const QByteArray original = "[Options]\nUnitsCount=7\n" + unitSection(7, QStringLiteral("珍贵"));
    writeBytes(programStore(), original);
    QFile::setPermissions(programStore(), QFileDevice::WriteOwner);
    QFile probe(programStore());
    if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "permissions do not stop this user from reading";
    TMeasurements other(programFolder(), userStore());
    other.SetName(6, QStringLiteral("覆盖"));
    EXPECT_FALSE(other.SaveCatalogue());
    // Read permission is restored so the original bytes can be compared.
    QFile::setPermissions(programStore(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readBytes(programStore()), original);
}

// fromHome means the expected base is the home folder's .config instead of the variable's value.
struct XdgCase {
    const char* value; // nullptr: unset
    bool fromHome;
};

class UserStoreCandidateTest : public ::testing::TestWithParam<XdgCase> { };

// The variable is restored before any assertion runs, so a failing case leaves the environment as
// it was for later tests. An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
TEST_P(UserStoreCandidateTest, FollowsXdgConfigHome)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const XdgCase& c = GetParam();
    if (c.value)
        qputenv("XDG_CONFIG_HOME", c.value);
    else
        qunsetenv("XDG_CONFIG_HOME");
    const QString candidate = TMeasurements::DefaultUserStoreCandidate();
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");

    const QString base = c.fromHome ? QDir::homePath() + QStringLiteral("/.config") : QString::fromLatin1(c.value);
    EXPECT_EQ(candidate, base + QStringLiteral("/Kelvaro/config/angles.ini"));
}

INSTANTIATE_TEST_SUITE_P(Values, UserStoreCandidateTest,
                         ::testing::Values(XdgCase{"/tmp/xdg-config", false}, XdgCase{"", true}, XdgCase{nullptr, true},
                                           XdgCase{"relative/config", true}));

} // namespace

// An installed program: the shipped store is read-only and the user's copy
// appears with the first change.
class InstalledMeasurementsTest : public MeasurementsTest {
protected:
    // TInstalledStores names both files directly; in this mode the program store is read as the
    // shipped store.
    TMeasurements loadInstalled() const
    {
        return TMeasurements(TMeasurements::TInstalledStores{programStore(), userStore()});
    }
};

// Loading and saving without any change neither creates the user copy nor alters the shipped
// bytes.
TEST_F(InstalledMeasurementsTest, UnchangedCatalogueWritesNothing)
{
    writeBytes(programStore(), "[Options]\nUnitsCount=7\n" + unitSection(7, QStringLiteral("程序")));
    const QByteArray shipped = readBytes(programStore());
    const TMeasurements m = loadInstalled();
    EXPECT_EQ(m.Name(6), QStringLiteral("程序"));
    EXPECT_TRUE(m.SaveCatalogue());
    EXPECT_FALSE(QFileInfo::exists(userStore()));
    EXPECT_EQ(readBytes(programStore()), shipped);
}

// Only the selection changes, yet the first save writes a full user copy with built-in section 1
// and SelectedUnit=6, while the shipped store stays byte-identical. Reloading then reads the
// selection from the copy.
TEST_F(InstalledMeasurementsTest, FirstChangeMakesTheUserCopyFromTheShippedStore)
{
    writeBytes(programStore(),
               "[Options]\nUnitsCount=7\nUnitsLockedCount=6\n" + unitSection(1, QStringLiteral("度"))
                   + unitSection(7, QStringLiteral("程序")));
    const QByteArray shipped = readBytes(programStore());
    TMeasurements m = loadInstalled();
    m.SelectUnit(6);
    ASSERT_TRUE(m.SaveCatalogue());
    EXPECT_EQ(readBytes(programStore()), shipped);
    // The built-in units come along, so the copy stands on its own.
    const QByteArray copy = readBytes(userStore());
    EXPECT_TRUE(copy.contains("[Units1]\nName=" + gbk(QStringLiteral("度")))) << copy.toStdString();
    EXPECT_TRUE(copy.contains("SelectedUnit=6")) << copy.toStdString();

    const TMeasurements again = loadInstalled();
    EXPECT_EQ(again.SelectedUnit(), 6);
    EXPECT_EQ(again.Name(0), QStringLiteral("度"));
}
