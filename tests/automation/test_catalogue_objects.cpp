/*
 * Exercises the units and skins catalogue objects over the test bus, reading and writing them the
 * way a client would. Units are read by index, and written through members named "Set" plus the
 * read name. Each write is checked three ways: in the bus reply, in m_host->units, and in a fresh
 * reading of the saved store from m_host->SavedUnits(). Refused unit writes and refused skin calls
 * come back as error messages named GyrolanBus::ErrorUnexpected. Skin selection is checked through
 * the "RebuildLayers" entry in m_host->log, and a skin that fails to load must leave the earlier
 * choice in place.
 */
#include "AutomationFixture.h"
#include "skins/SkinMessages.h"
#include "settings/SaveFailures.h"
#include "support/ServiceFakes.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

// The two fixtures add nothing to AutomationBusTest; they only group the unit tests and the skin
// tests under separate names.
class UnitsObjectTest : public AutomationBusTest { };
class SkinsObjectTest : public AutomationBusTest { };

TEST_F(UnitsObjectTest, CountsAndSelection)
{
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("UnitsCount"))).toInt(), 7);
    // The tests below treat index 1 as a built-in unit whose edits are not saved and index 6 as
    // the editable one.
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("UnitsLockedCount"))).toInt(), 6);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("SelectedUnit"))).toInt(), 0);
}

TEST_F(UnitsObjectTest, ReadingsOfAUnit)
{
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("Names"), {1})).toString(), QStringLiteral("弧度"));
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("PixelNums"), {1})).toDouble(), 180.0);
    // UnitNums goes through a float, so the expected value is pi rounded to single precision and
    // then widened; comparing with the double pi would fail.
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("UnitNums"), {1})).toDouble(),
              static_cast<double>(static_cast<float>(3.141592653589793)));
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("DecimalNums"), {1})).toInt(), 4);
}

TEST_F(UnitsObjectTest, ReadingsOutsideTheCatalogueAreEmpty)
{
    const int count = m_host->units->UnitsCount();
    // count is one past the last unit, and INT_MIN is the most negative index a caller can send.
    for (int index : {-1, count, 5000, std::numeric_limits<int>::min()}) {
        // Out of range, every unit reading replies with an empty or zero value rather than an
        // error, unlike the skin readings further down.
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("Names"), {index})).toString(), QString()) << index;
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("PixelNums"), {index})).toDouble(), 0.0);
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("UnitNums"), {index})).toDouble(), 0.0);
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("DecimalNums"), {index})).toInt(), 0);
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("NumeratorIsPI"), {index})).toBool(), false);
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("Denominator"), {index})).toInt(), 0);
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("Padding"), {index})).toInt(), 0);
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("NegativeAngles"), {index})).toBool(), false);
    }
}

TEST_F(UnitsObjectTest, ANamePutAtTheEndGrowsTheCatalogue)
{
    const int count = m_host->units->UnitsCount();
    // Writing a name at index count appends a unit; fields never set on it read back as zero.
    ASSERT_EQ(UnitsCall(QStringLiteral("SetNames"), {count, QStringLiteral("密位")}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("UnitsCount"))).toInt(), count + 1);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("Names"), {count})).toString(), QStringLiteral("密位"));
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("PixelNums"), {count})).toDouble(), 0.0);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("UnitNums"), {count})).toDouble(), 0.0);
    // Saved at once: the next start has it.
    const auto reread = m_host->SavedUnits();
    // SavedUnits reads the store again, so this shows that the new unit reached the store and not
    // only the object in memory.
    EXPECT_EQ(reread->UnitsCount(), count + 1);
    EXPECT_EQ(reread->Name(count), QStringLiteral("密位"));
}

// member is the read name without its "Set" prefix; the test adds the prefix for the write and
// uses the bare name for the read-back.
struct FieldPutCase {
    const char* member;
    QVariant value;
};

TEST_F(UnitsObjectTest, EveryFieldPutIsReadBackAndSaved)
{
    // Index 6 is the editable unit of the fixture's catalogue.
    const int custom = 6;
    const FieldPutCase cases[] = {
        {"PixelNums", 360.0}, {"UnitNums", 6400.0}, {"DecimalNums", 3},       {"NumeratorIsPI", true},
        {"Denominator", 8},   {"Padding", 4},       {"NegativeAngles", true}, {"Names", QStringLiteral("千分")},
    };
    for (const FieldPutCase& c : cases) {
        const QString member = QLatin1String(c.member);
        const QDBusMessage reply = UnitsCall(QStringLiteral("Set") + member, {custom, c.value});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.member << reply.errorMessage().toStdString();
        // The QVariant comparison needs the reply type to match the value sent. 360.0 and 6400.0
        // are exact in single precision, so they survive the float conversion seen in
        // FloatsGoThroughSinglePrecision.
        EXPECT_EQ(ReplyValue(UnitsCall(member, {custom})), c.value) << c.member;
    }
    const auto reread = m_host->SavedUnits();
    // The store keeps long double values, so the expected values are long double literals.
    EXPECT_EQ(reread->PixelNum(custom), 360.0L);
    EXPECT_EQ(reread->UnitNum(custom), 6400.0L);
    EXPECT_EQ(reread->DecimalNum(custom), 3);
    EXPECT_TRUE(reread->NumeratorIsPI(custom));
    EXPECT_EQ(reread->Denominator(custom), 8);
    EXPECT_EQ(reread->Padding(custom), 4);
    EXPECT_TRUE(reread->NegativeAngles(custom));
    EXPECT_EQ(reread->Name(custom), QStringLiteral("千分"));
}

TEST_F(UnitsObjectTest, ABuiltInUnitChangeLastsOnlyUntilTheEnd)
{
    // The change is visible over the bus, but the reread store still holds 180, so edits to a
    // built-in unit are not written.
    ASSERT_EQ(UnitsCall(QStringLiteral("SetPixelNums"), {1, 200.0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("PixelNums"), {1})).toDouble(), 200.0);
    const auto reread = m_host->SavedUnits();
    EXPECT_EQ(reread->PixelNum(1), 180.0L);
}

TEST_F(UnitsObjectTest, FloatsGoThroughSinglePrecision)
{
    ASSERT_EQ(UnitsCall(QStringLiteral("SetUnitNums"), {6, 0.1}).type(), QDBusMessage::ReplyMessage);
    // 0.1 has no exact float; the stored value and the reply both equal 0.1f widened, not the
    // double 0.1.
    EXPECT_EQ(m_host->units->UnitNum(6), static_cast<long double>(0.1f));
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("UnitNums"), {6})).toDouble(), static_cast<double>(0.1f));
}

TEST_F(UnitsObjectTest, SelectChangesOnlyTheSelection)
{
    const int count = m_host->units->UnitsCount();
    // Select with an index out of range (count, then -3) still replies normally but leaves the
    // selection at 0.
    ASSERT_EQ(UnitsCall(QStringLiteral("Select"), {count}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("SelectedUnit"))).toInt(), 0);
    ASSERT_EQ(UnitsCall(QStringLiteral("Select"), {-3}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("SelectedUnit"))).toInt(), 0);
    // SceneDirty is cleared first, so the later check shows that Select itself does not mark the
    // scene dirty.
    m_host->state.SceneDirty = false;
    ASSERT_EQ(UnitsCall(QStringLiteral("Select"), {2}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("SelectedUnit"))).toInt(), 2);
    EXPECT_FALSE(m_host->state.SceneDirty);
    EXPECT_TRUE(m_host->log.isEmpty());
    const auto reread = m_host->SavedUnits();
    // The selection is not saved: the reread store still has unit 0.
    EXPECT_EQ(reread->SelectedUnit(), 0);
}

struct BadPutCase {
    const char* member;
    int index;
    QVariant value;
};

TEST_F(UnitsObjectTest, BadPutsAreRefusedWithAClearError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Refused writes cover indexes outside 0 to MaxUnitsCount - 1, names holding C0, DEL or C1
    // control characters, names one character over the limit, non-finite numbers, 1e300 (beyond
    // float range) and negative integers.
    const BadPutCase cases[] = {
        {"SetNames", -1, QStringLiteral("x")},
        {"SetNames", TMeasurements::MaxUnitsCount, QStringLiteral("x")},
        {"SetNames", std::numeric_limits<int>::max(), QStringLiteral("x")},
        {"SetNames", 6, QStringLiteral("two\nlines")},
        {"SetNames", 6, QStringLiteral("tab\there")},
        {"SetNames", 6, QStringLiteral("bell\a")},
        {"SetNames", 6, QStringLiteral("escape\x1b[31m")},
        {"SetNames", 6, QStringLiteral("delete\x7f")},
        {"SetNames", 6, QString(QStringLiteral("c1 ")) + QChar(0x85)},
        {"SetNames", 6, QString(TKelvaroGyrolanUnits::MaxNameLength + 1, QLatin1Char('x'))},
        {"SetPixelNums", -1, 1.0},
        {"SetPixelNums", 6, nan},
        {"SetPixelNums", 6, inf},
        {"SetUnitNums", 6, -inf},
        {"SetUnitNums", 6, 1e300},
        {"SetDecimalNums", 6, -1},
        {"SetDenominator", 6, -2},
        {"SetPadding", 6, -5},
        {"SetNumeratorIsPI", -7, true},
        {"SetNegativeAngles", -7, true},
    };
    // A snapshot of unit 6 is taken before the bad writes, to show afterwards that none of them
    // was partly applied.
    const UnitRecord before = m_host->units->Unit(6);
    const int count = m_host->units->UnitsCount();
    for (const BadPutCase& c : cases) {
        const QDBusMessage reply = UnitsCall(QLatin1String(c.member), {c.index, c.value});
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.member << " " << c.index;
        EXPECT_EQ(reply.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
        // mid(3) drops "Set", so for "SetPixelNums" the message must begin with "PixelNums",
        // naming the field that was refused.
        EXPECT_TRUE(reply.errorMessage().startsWith(QLatin1String(c.member).mid(3)))
            << reply.errorMessage().toStdString();
    }
    // No refused SetNames grew the catalogue.
    EXPECT_EQ(m_host->units->UnitsCount(), count);
    EXPECT_EQ(m_host->units->Name(6), before.Name);
    EXPECT_EQ(m_host->units->PixelNum(6), before.PixelNum);
    EXPECT_EQ(m_host->units->DecimalNum(6), before.DecimalNum);
}

TEST_F(UnitsObjectTest, NamesWithBlanksQuotesAndOtherScriptsAreTakenAsWritten)
{
    // Blanks at either end, quotes, ';' and '=' and a no-break space are all kept as written, with
    // no trimming or escaping, unlike the control characters refused above.
    const QString names[] = {QStringLiteral("  千分 "), QStringLiteral("\"grad\""), QStringLiteral("a;b=c"),
                             QStringLiteral("密位 \u00a0")};
    for (const QString& name : names) {
        ASSERT_EQ(UnitsCall(QStringLiteral("SetNames"), {6, name}).type(), QDBusMessage::ReplyMessage)
            << name.toStdString();
        EXPECT_EQ(ReplyValue(UnitsCall(QStringLiteral("Names"), {6})).toString(), name);
    }
}

TEST_F(UnitsObjectTest, AFactorOfZeroIsKeptAndTheDisplayFallsBackToDegrees)
{
    // A zero pixel factor is accepted and stored as zero.
    ASSERT_EQ(UnitsCall(QStringLiteral("SetPixelNums"), {6, 0.0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_host->units->PixelNum(6), 0.0L);
    // With a zero factor, UnitValueFromDegrees gives the degrees back unchanged: 30 stays 30.
    EXPECT_EQ(m_host->units->UnitValueFromDegrees(30.0L, 6), 30.0L);
}

TEST_F(SkinsObjectTest, ReadingsOfTheCatalogue)
{
    // The skin is chosen through the host's commands, so SelectedSkin shows that the bus object
    // reports a choice made elsewhere.
    m_host->commands.SelectSkin(1);
    EXPECT_EQ(ReplyValue(SkinsCall(QStringLiteral("SkinsCount"))).toInt(), 3);
    EXPECT_EQ(ReplyValue(SkinsCall(QStringLiteral("SelectedSkin"))).toInt(), 1);
    EXPECT_EQ(ReplyValue(SkinsCall(QStringLiteral("SkinFolder"))).toString(), m_host->SkinsFolder());
    const QStringList names{QStringLiteral("默认"), QStringLiteral("Brass"), QStringLiteral("Glass")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReplyValue(SkinsCall(QStringLiteral("Names"), {i})).toString(), names.at(i));
        // Paths come back exactly as the host's SkinPaths list holds them.
        EXPECT_EQ(ReplyValue(SkinsCall(QStringLiteral("Paths"), {i})).toString(), m_host->skins->SkinPaths.at(i));
    }
}

TEST_F(SkinsObjectTest, ReadingsOutsideTheCatalogueFail)
{
    for (const char* member : {"Names", "Paths"}) {
        // With three skins, 3 is one past the end; each read names the bad index in the message,
        // for example "List index out of bounds (3)".
        for (int index : {-1, 3, std::numeric_limits<int>::min()}) {
            const QDBusMessage reply = SkinsCall(QLatin1String(member), {index});
            ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(reply.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
            EXPECT_EQ(reply.errorMessage(), QStringLiteral("List index out of bounds (%1)").arg(index));
        }
    }
}

TEST_F(SkinsObjectTest, SelectGoesToTheWindowsSkinSwitch)
{
    const struct {
        int index;
        int selected;
    } cases[] = {{2, 2}, {2, 2}, {3, 2}, {99, 2}, {0, 0}};
    for (const auto& c : cases) {
        // The log is cleared each round, so exactly one RebuildLayers must come from each Select,
        // even when nothing changes.
        m_host->log.clear();
        ASSERT_EQ(SkinsCall(QStringLiteral("Select"), {c.index}).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(m_host->log, QStringList{QStringLiteral("RebuildLayers")});
        EXPECT_EQ(m_host->skins->SelectedIndex, c.selected);
    }
    EXPECT_EQ(ReplyValue(SkinsCall(QStringLiteral("SelectedSkin"))).toInt(), 0);
}

TEST_F(SkinsObjectTest, ANegativeSelectIsRefusedAndChangesNothing)
{
    m_host->commands.SelectSkin(1);
    m_host->log.clear();
    // Unlike an index past the end, a negative index is refused before any rebuild.
    const QDBusMessage reply = SkinsCall(QStringLiteral("Select"), {-1});
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorMessage(), QStringLiteral("List index out of bounds (-1)"));
    EXPECT_TRUE(m_host->log.isEmpty());
    EXPECT_EQ(m_host->skins->SelectedIndex, 1);
}

TEST_F(SkinsObjectTest, ASkinThatFailsToLoadFailsTheCall)
{
    // The skin's descriptor became a folder after the list was read.
    ASSERT_TRUE(QFile::remove(m_host->skins->SkinPaths.at(2)));
    // With a folder at the descriptor's path, loading skin 2 fails and the selection stays at skin
    // 0.
    ASSERT_TRUE(QDir().mkpath(m_host->skins->SkinPaths.at(2)));
    const QDBusMessage reply = SkinsCall(QStringLiteral("Select"), {2});
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorMessage(), SkinProblemText());
    EXPECT_EQ(m_host->skins->SelectedIndex, 0);
}

} // namespace

namespace {

TEST_F(SkinsObjectTest, ASkinWhoseImageCannotBeDrawnFailsTheCallAndStaysUnchosen)
{
    // TRecordedQuits counts quit requests; the failed load must not ask the program to end.
    TRecordedQuits quits;
    const QString chosenBefore = m_host->options.skinPath;
    // The descriptor stays, but the image beside it is removed, so the skin loads and only its
    // drawing fails.
    ASSERT_TRUE(QFile::remove(QFileInfo(m_host->skins->SkinPaths.at(2)).path() + QStringLiteral("/skin.png")));
    const QDBusMessage reply = SkinsCall(QStringLiteral("Select"), {2});
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorMessage(), SkinProblemText());
    EXPECT_EQ(m_host->skins->SelectedIndex, 0);
    ASSERT_TRUE(m_host->skins->CurrentSkin);
    // The current skin is still the earlier one, whose image is intact, and options.skinPath is
    // unchanged, so the failed skin is neither shown nor remembered.
    EXPECT_FALSE(m_host->skins->CurrentSkin->ImageFailed);
    EXPECT_EQ(m_host->options.skinPath, chosenBefore);
    EXPECT_EQ(quits.requests, 0);
}

} // namespace

namespace {

TEST_F(UnitsObjectTest, AnEditThatCannotBeSavedRepliesAnError)
{
    QStringList told;
    // Each save failure text lands in told, so the test can count how many times the failure was
    // reported.
    TSaveFailures failures([&](const QString& text) { told << text; });
    m_host->units->SetSaveFailures(&failures);
    // A folder stands where the unit store should be written.
    const QString store = m_host->units->ProgramStorePath();
    QFile::remove(store);
    // The store file is removed and a folder is made in its place, so writing the store fails.
    ASSERT_TRUE(QDir().mkpath(store));
    const QDBusMessage reply = UnitsCall(QStringLiteral("SetNames"), {6, QStringLiteral("毫弧度")});
    // The sink is detached before any ASSERT can return, so the units object never keeps a pointer
    // to the local failures.
    m_host->units->SetSaveFailures(nullptr);
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("could not be saved"))) << reply.errorMessage().toStdString();
    // The failed save is reported once to the sink, as well as in the reply's text.
    EXPECT_EQ(told.size(), 1);
}

} // namespace
