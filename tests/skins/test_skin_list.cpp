/*
 * Tests TSkinList against a temporary program folder. Each test writes skin descriptors (GBK text
 * naming a PNG) under the skins folder and builds a list. It then checks the names and paths
 * listed, which index is selected, whether a current skin is loaded, which texts the messages
 * fixture records in its shown list, and whether SkinFolderChanged notices later changes on disk.
 * The fixture writes the default skin before every test, so index 0 is the default unless a test
 * removes or breaks that descriptor. Installed skins are expected after the default, and skins
 * that cannot be read or drawn are expected to be reported through messages.
 */
#include "skins/SkinList.h"
#include "skins/SkinMessages.h"

#include "SkinFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace skin_fixtures;

namespace {

// Each test starts with a fresh temporary program folder holding an empty skins folder and a
// drawable default skin. Tests that need a missing or broken default remove or overwrite it
// afterwards.
class SkinListTest : public SkinTest {
protected:
    void SetUp() override
    {
        // QTemporaryDir can fail to create its folder; stopping here keeps every later path from
        // pointing into a directory that does not exist.
        ASSERT_TRUE(program.isValid());
        QDir(program.path()).mkdir("skins");
        writeSkin(defaultPath(), QStringLiteral("默认"));
    }

    // These paths come from TSkinList's own static helpers, so the tests compare against the very
    // strings the list builds. PathsAreBuiltTheSameWithOrWithoutATrailingSlash pins two of the
    // helpers to literal paths.
    QString skinsFolder() const { return TSkinList::SkinsFolderOf(program.path()); }
    QString defaultPath() const { return TSkinList::DefaultSkinPathOf(program.path()); }
    QString installedPath(const QString& folder, const QString& file = "skin.ini") const
    {
        return TSkinList::DescriptorPathIn(skinsFolder(), folder, file);
    }

    // A complete skin: GBK descriptor naming a small PNG beside it.
    static void writeSkin(const QString& descriptorPath, const QString& name, const QString& extra = {})
    {
        // The image is 20 by 10 pixels and is named skin.png to match the Image key written below,
        // so the skin can be drawn when it is selected.
        WriteImage(QFileInfo(descriptorPath).path() + "/skin.png", 20, 10, "PNG");
        // extra is appended after the Image line, so any keys it carries fall in the Horizontal
        // section.
        WriteGbkFile(descriptorPath,
                     QStringLiteral("[一般]\r\n名称=") + name + QStringLiteral("\r\n[Horizontal]\r\nImage=skin.png\r\n")
                         + extra);
    }
    void install(const QString& folder, const QString& name) { writeSkin(installedPath(folder), name); }

    // An empty selected path matches no entry, and the tests expect index 0 then. messages is
    // handed over so that problems found while listing are recorded.
    std::unique_ptr<TSkinList> build(const QString& selected = {})
    {
        return std::make_unique<TSkinList>(skinsFolder(), selected, defaultPath(), messages);
    }

    QTemporaryDir program;
};

TEST_F(SkinListTest, AnEmptySkinsFolderListsTheDefaultSkinOnly)
{
    auto list = build(defaultPath());
    EXPECT_EQ(list->SkinFolder, skinsFolder());
    EXPECT_EQ(list->SkinNames, QStringList{QStringLiteral("默认")});
    EXPECT_EQ(list->SkinPaths, QStringList{defaultPath()});
    EXPECT_EQ(list->SelectedIndex, 0);
    ASSERT_TRUE(list->CurrentSkin);
    EXPECT_EQ(list->CurrentSkin->DescriptorPath, defaultPath());
    // Right after building, nothing on disk has moved, so the change check must report false.
    EXPECT_FALSE(list->SkinFolderChanged());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SkinListTest, AMissingSkinsFolderListsTheDefaultSkinSilently)
{
    // The whole skins folder is removed, yet the default skin lives outside it and is still
    // listed, with no message.
    QDir(skinsFolder()).removeRecursively();
    auto list = build();
    EXPECT_EQ(list->SkinPaths, QStringList{defaultPath()});
    EXPECT_FALSE(list->SkinFolderChanged());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Skins are installed in the order c, A, b and a Chinese-named folder, yet they are expected by
// folder name, not install order.
TEST_F(SkinListTest, InstalledSkinsFollowTheDefaultSortedByFolderName)
{
    install("c", "Gamma");
    install("A", "Alpha");
    install("b", "Beta");
    install(QStringLiteral("量角"), QStringLiteral("中文"));
    auto list = build();
    EXPECT_EQ(list->SkinNames, (QStringList{QStringLiteral("默认"), "Alpha", "Beta", "Gamma", QStringLiteral("中文")}));
    EXPECT_EQ(list->SkinPaths,
              (QStringList{defaultPath(), installedPath("A"), installedPath("b"), installedPath("c"),
                           installedPath(QStringLiteral("量角"))}));
}

// Entries are matched by path, not name: two skins share the default's name, and the selected
// installed one is index 1.
TEST_F(SkinListTest, TheDefaultSkinIsFirstEvenWhenAnotherHasItsName)
{
    install("a", QStringLiteral("默认"));
    auto list = build(installedPath("a"));
    EXPECT_EQ(list->SkinNames, (QStringList{QStringLiteral("默认"), QStringLiteral("默认")}));
    EXPECT_EQ(list->SkinPaths[0], defaultPath());
    EXPECT_EQ(list->SelectedIndex, 1);
    EXPECT_EQ(list->CurrentSkin->DescriptorPath, installedPath("a"));
}

// name feeds CaseName for the generated test name; selected turns the installed path of "two" into
// the path passed to the list; index is the expected SelectedIndex.
struct SelectionCase {
    const char* name;
    QString (*selected)(const SkinListTest&, const QString& installed);
    qint32 index;
};

class SkinListSelection : public SkinListTest, public ::testing::WithParamInterface<SelectionCase> { };

TEST_P(SkinListSelection, PicksTheSkinPathExactly)
{
    install("one", "One");
    install("two", "Two");
    auto list = build(GetParam().selected(*this, installedPath("two")));
    EXPECT_EQ(list->SelectedIndex, GetParam().index);
    EXPECT_EQ(list->CurrentSkin->DescriptorPath, list->SkinPaths[list->SelectedIndex]);
}

// The list is default 0, "one" 1, "two" 2. The exact path gives 2. The upper-cased path gives 0,
// so matching is case-sensitive. A path with ".old" appended and an empty path match nothing and
// also give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinListSelection,
    ::testing::Values(SelectionCase{"Exact", [](const SkinListTest&, const QString& p) { return p; }, 2},
                      SelectionCase{"OtherCase", [](const SkinListTest&, const QString& p) { return p.toUpper(); }, 0},
                      SelectionCase{"Deleted", [](const SkinListTest&, const QString& p) { return p + ".old"; }, 0},
                      SelectionCase{"Empty", [](const SkinListTest&, const QString&) { return QString(); }, 0}),
    CaseName());

// With the default path equal to the installed skin, the same path is listed twice, and selecting
// it yields 1, the later of the two equal entries.
TEST_F(SkinListTest, TheLastEqualEntryWins)
{
    install("a", "A");
    // The default path passed in may name an installed skin too.
    TSkinList list(skinsFolder(), installedPath("a"), installedPath("a"), messages);
    EXPECT_EQ(list.SkinPaths, (QStringList{installedPath("a"), installedPath("a")}));
    EXPECT_EQ(list.SelectedIndex, 1);
}

TEST_F(SkinListTest, OnlyTheFirstDescriptorOfAFolderIsListed)
{
    // b.ini is written before a.ini, yet a.ini is listed, so the file order on disk does not
    // decide; the second descriptor in the folder is ignored, not counted as a change.
    writeSkin(installedPath("two", "b.ini"), "Second");
    writeSkin(installedPath("two", "a.ini"), "First");
    auto list = build();
    EXPECT_EQ(list->SkinNames, (QStringList{QStringLiteral("默认"), "First"}));
    EXPECT_EQ(list->SkinPaths[1], installedPath("two", "a.ini"));
    EXPECT_FALSE(list->SkinFolderChanged());
}

TEST_F(SkinListTest, FoldersWithoutADescriptorAreNeitherListedNorCounted)
{
    // Four non-skins: an empty folder, a folder with only an image, a folder with a subfolder
    // named like a descriptor, and a descriptor lying loose in the skins folder itself.
    QDir(skinsFolder()).mkpath("empty");
    WriteImage(skinsFolder() + "/pictures/skin.png", 4, 4, "PNG");
    QDir(skinsFolder()).mkpath("dironly/fake.ini"); // a folder named like a descriptor
    WriteBytes(skinsFolder() + "/loose.ini", "[一般]"); // a file, not a skin folder
    auto list = build();
    EXPECT_EQ(list->SkinPaths, QStringList{defaultPath()});
    EXPECT_FALSE(list->SkinFolderChanged());
}

TEST_F(SkinListTest, DescriptorExtensionsMatchWhateverTheirCase)
{
    writeSkin(installedPath("upper", "SKIN.INI"), "Upper");
    auto list = build();
    EXPECT_EQ(list->SkinNames.value(1), "Upper");
}

TEST_F(SkinListTest, HiddenSkinFoldersAndDescriptorsAreListed)
{
    writeSkin(installedPath(".hidden", ".skin.ini"), "Hidden");
    auto list = build();
    EXPECT_EQ(list->SkinNames.value(1), "Hidden");
}

// Adding folder b, and later removing folder a, must each make SkinFolderChanged true until the
// list is rebuilt.
TEST_F(SkinListTest, NewAndRemovedSkinFoldersAreNoticed)
{
    install("a", "A");
    auto list = build();
    EXPECT_FALSE(list->SkinFolderChanged());

    install("b", "B");
    EXPECT_TRUE(list->SkinFolderChanged());
    list = build();
    EXPECT_EQ(list->SkinNames, (QStringList{QStringLiteral("默认"), "A", "B"}));
    EXPECT_FALSE(list->SkinFolderChanged());

    QDir(skinsFolder() + "/a").removeRecursively();
    EXPECT_TRUE(list->SkinFolderChanged());
}

TEST_F(SkinListTest, SkinsOfSeveralFoldersAreListedFolderByFolder)
{
    // The shipped skins, then those the user installed; packages go to the last.
    const QString userSkins = program.filePath("user/skins");
    install("b", "Shipped");
    writeSkin(TSkinList::DescriptorPathIn(userSkins, "a", "skin.ini"), "Mine");
    // The folders are scanned in the order given, each one's skins after the previous folder's,
    // and SkinFolder is expected to be the last folder in the list.
    auto list = std::make_unique<TSkinList>(QStringList{skinsFolder(), userSkins}, QString(), defaultPath(), messages);
    EXPECT_EQ(list->SkinNames, (QStringList{QStringLiteral("默认"), "Shipped", "Mine"}));
    EXPECT_EQ(list->SkinFolder, userSkins);
    EXPECT_FALSE(list->SkinFolderChanged());

    writeSkin(TSkinList::DescriptorPathIn(userSkins, "c", "skin.ini"), "Another");
    EXPECT_TRUE(list->SkinFolderChanged());
}

// One skin folder is removed and another added, so a bare count would be unchanged; the check must
// still report a change.
TEST_F(SkinListTest, ASkinSwappedForAnotherIsNoticedThoughTheCountStays)
{
    install("a", "A");
    auto list = build();
    QDir(skinsFolder() + "/a").removeRecursively();
    install("z", "Z");
    EXPECT_TRUE(list->SkinFolderChanged());
}

TEST_F(SkinListTest, SelectingLoadsTheChosenSkin)
{
    install("a", "A");
    install("b", "B");
    auto list = build();
    list->SelectSkinIndex(2);
    EXPECT_EQ(list->SelectedIndex, 2);
    ASSERT_TRUE(list->CurrentSkin);
    EXPECT_EQ(list->CurrentSkin->SkinName, "B");
    EXPECT_EQ(list->CurrentSkin->DescriptorPath, installedPath("b"));
}

TEST_F(SkinListTest, SelectingTheCurrentOrAMissingIndexChangesNothing)
{
    install("a", "A");
    auto list = build(installedPath("a"));
    // The list holds only 2 entries (default 0, "a" 1). So 1 is the current index, 2 and 3 are
    // past the end, and the negatives are below 0. The smallest int is written as -2147483647 - 1
    // because 2147483648 does not fit in an int literal.
    for (const int index : {1, 2, 3, -1, -2147483647 - 1}) {
        const TDexelSkin* before = list->CurrentSkin.get();
        list->SelectSkinIndex(index);
        EXPECT_EQ(list->SelectedIndex, 1) << index;
        EXPECT_EQ(list->CurrentSkin.get(), before) << index;
    }
}

TEST_F(SkinListTest, ReloadingReadsTheCurrentSkinAgainFromItsFiles)
{
    install("a", "Old");
    auto list = build(installedPath("a"));
    // This field is set on the loaded object only. After reload it must read 0, proving the skin
    // was read again from disk rather than kept.
    list->CurrentSkin->SlideAColorIndex = 3;
    writeSkin(installedPath("a"), "Old", "BaseRect=1, 1, 2, 2\r\n");
    EXPECT_TRUE(list->ReloadCurrentSkin());
    ASSERT_TRUE(list->CurrentSkin);
    // The BaseRect values 1, 1, 2, 2 are expected back as {1, 1, 3, 3}, so the last two numbers
    // are added to the first two.
    EXPECT_EQ(list->CurrentSkin->BaseRect, (TSkinRect{1, 1, 3, 3}));
    EXPECT_EQ(list->CurrentSkin->SlideAColorIndex, 0);
    EXPECT_EQ(list->SelectedIndex, 1);
}

TEST_F(SkinListTest, ANewerSkinWarnsWhenListedAndAgainWhenCurrent)
{
    writeSkin(installedPath("new"), "New");
    // The descriptor is rewritten with a GyrolanVersion of 6, which is expected to draw the
    // newer-version warning.
    WriteGbkFile(installedPath("new"),
                 QStringLiteral("[一般]\r\n名称=New\r\nGyrolanVersion=6\r\n[Horizontal]\r\nImage=skin.png\r\n"));
    auto list = build(installedPath("new"));
    // One warning is raised while listing and another when the same skin is loaded as current;
    // neither asks the program to quit.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0], SkinVersionWarningText("New", 6));
    EXPECT_EQ(messages.shown[1], SkinVersionWarningText("New", 6));
    EXPECT_EQ(list->SkinNames.size(), 2);
    EXPECT_EQ(quit.requests, 0);
}

TEST_F(SkinListTest, AMissingDefaultSkinIsReportedOnceAndLeavesNoCurrentSkin)
{
    QFile::remove(defaultPath());
    auto list = build();
    ASSERT_EQ(messages.shown.size(), 1);
    // Without a readable descriptor there is no skin name, so the message carries the fallback
    // name instead. The path stays listed, but nothing is loaded.
    EXPECT_EQ(messages.shown[0], SkinUnrecoverableText(QStringLiteral("未命名")));
    EXPECT_EQ(quit.requests, 0);
    EXPECT_EQ(list->SkinPaths, QStringList{defaultPath()});
    EXPECT_FALSE(list->CurrentSkin);
}

// A descriptor naming an image that is not there.
void writeSkinWithoutImage(const QString& descriptor, const QString& name)
{
    WriteGbkFile(descriptor, QStringLiteral("[一般]\r\n名称=") + name
                                 + QStringLiteral("\r\n[Horizontal]\r\nImage=none.png\r\n"));
}

// Listing reads descriptors only, so a skin whose image is missing is listed without any message.
TEST_F(SkinListTest, ListingReadsNoImage)
{
    // Only the chosen skin's image is read: a broken one elsewhere costs
    // nothing, says nothing, and is listed for the user to see.
    writeSkinWithoutImage(installedPath("broken"), "Broken");
    auto list = build();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(quit.requests, 0);
    EXPECT_EQ(list->SkinNames, (QStringList{QStringLiteral("默认"), "Broken"}));
    EXPECT_FALSE(list->SkinFolderChanged());
}

TEST_F(SkinListTest, ASelectedSkinThatCannotBeDrawnGivesWayToTheDefaultOnce)
{
    install("a", "A");
    writeSkinWithoutImage(installedPath("broken"), "Broken");
    // Loading the selected skin fails on its image. The list reports it once, selects index 0 and
    // loads the default.
    auto list = build(installedPath("broken"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], SkinUnrecoverableText("Broken"));
    EXPECT_EQ(quit.requests, 0);
    EXPECT_EQ(list->SelectedIndex, 0);
    ASSERT_TRUE(list->CurrentSkin);
    EXPECT_EQ(list->CurrentSkin->SkinName, QStringLiteral("默认"));
}

TEST_F(SkinListTest, ChoosingASkinThatCannotBeDrawnKeepsTheCurrentOne)
{
    install("a", "A");
    writeSkinWithoutImage(installedPath("broken"), "Broken");
    auto list = build(installedPath("a"));
    const TDexelSkin* before = list->CurrentSkin.get();
    // Index 2 is the broken skin. Selection stays at 1 and the current skin object is the same
    // pointer, not a reload.
    list->SelectSkinIndex(2);
    EXPECT_EQ(list->SelectedIndex, 1);
    EXPECT_EQ(list->CurrentSkin.get(), before);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], SkinUnrecoverableText("Broken"));
    EXPECT_EQ(quit.requests, 0);
}

// A descriptor that cannot be read at all: far too large to be one.
void breakDescriptor(const QString& path)
{
    // 2 MiB of spaces is expected to be refused outright when the descriptor is read.
    WriteBytes(path, QByteArray(2 * 1024 * 1024, ' '));
}

TEST_F(SkinListTest, AnUnreadableSkinIsReportedOnceAndLeftOut)
{
    install("a", "A");
    install("b", "B");
    install("c", "C");
    breakDescriptor(installedPath("b"));
    // The broken skin is also the selected one. It is reported once with the general problem text,
    // left out of the list, and selection falls back to the default.
    auto list = build(installedPath("b"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], SkinProblemText());
    EXPECT_EQ(list->SkinNames, (QStringList{QStringLiteral("默认"), "A", "C"}));
    EXPECT_EQ(list->SelectedIndex, 0);
    ASSERT_TRUE(list->CurrentSkin);
    // Checking the folder again does not rebuild the list (and repeat the message) each time.
    EXPECT_FALSE(list->SkinFolderChanged());
    EXPECT_FALSE(list->AddSkin(installedPath("b")));
    EXPECT_EQ(list->SkinNames.size(), 3);
}

TEST_F(SkinListTest, ASkinThatBreaksAfterListingKeepsThePreviousOneCurrent)
{
    install("a", "A");
    install("b", "B");
    auto list = build(installedPath("a"));
    const TDexelSkin* before = list->CurrentSkin.get();
    breakDescriptor(installedPath("b"));

    // The descriptor broke after listing, so selecting it fails at load time. The previous skin
    // stays current, and the problem text is shown once.
    list->SelectSkinIndex(2);
    EXPECT_EQ(list->SelectedIndex, 1);
    EXPECT_EQ(list->CurrentSkin.get(), before);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], SkinProblemText());

    breakDescriptor(installedPath("a"));
    // A failed reload returns false and keeps the old in-memory skin rather than leaving none.
    EXPECT_FALSE(list->ReloadCurrentSkin());
    EXPECT_EQ(list->CurrentSkin.get(), before);
    EXPECT_EQ(list->CurrentSkin->SkinName, "A");
}

TEST_F(SkinListTest, AnUnreadableDefaultSkinLeavesTheOthersUsable)
{
    install("a", "A");
    breakDescriptor(defaultPath());
    // The unreadable default is dropped, so index 0 is skin "a". The requested default path then
    // matches nothing, and "a" becomes current.
    auto list = build(defaultPath());
    EXPECT_EQ(list->SkinPaths, QStringList{installedPath("a")});
    ASSERT_TRUE(list->CurrentSkin);
    EXPECT_EQ(list->CurrentSkin->SkinName, "A");
}

TEST_F(SkinListTest, WithNoUsableSkinThereIsNoCurrentSkin)
{
    breakDescriptor(defaultPath());
    auto list = build();
    // With only an unreadable default, the list is empty. Reload and selecting index 0 must both
    // cope with having no current skin.
    EXPECT_TRUE(list->SkinPaths.isEmpty());
    EXPECT_FALSE(list->CurrentSkin);
    EXPECT_FALSE(list->ReloadCurrentSkin());
    list->SelectSkinIndex(0);
    EXPECT_FALSE(list->CurrentSkin);
}

TEST_F(SkinListTest, PathsAreBuiltTheSameWithOrWithoutATrailingSlash)
{
    install("a", "A");
    // The folder is given with a trailing slash, yet the listed path must equal the one built
    // without it.
    TSkinList list(skinsFolder() + "/", QString(), defaultPath(), messages);
    EXPECT_EQ(list.SkinPaths.value(1), installedPath("a"));
    EXPECT_EQ(TSkinList::DescriptorPathIn(skinsFolder(), "a", "skin.ini"), skinsFolder() + "/a/skin.ini");
    EXPECT_EQ(TSkinList::DefaultSkinPathOf(program.path()), program.path() + "/default/default.ini");
}

TEST(SkinMessages, TheCatalogueProblemText)
{
    EXPECT_EQ(SkinProblemText(), QStringLiteral("There is a problem with one of the skins."));
}

} // namespace
