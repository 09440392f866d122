/*
 * Builds the protractor's context menu over a temporary program folder holding a copy of the
 * shipped angles.ini and three test skins, then checks the menu's structure and captions, its
 * initial marks, and what triggering each item does to the options, the saved ini file, the
 * protractor state, the skin list and the recording host window. A test adjusts options, units or
 * host fields first and then calls build(), which creates the skin list, the commands and the menu
 * from their current values. saved() rereads the ini from disk, so a test can prove a change was
 * written and not only held in memory.
 */
#include "app/ContextMenu.h"
#include "app/WaitCursor.h"

#include "protractor/ProtractorFakes.h"

#include "protractor/ProtractorState.h"
#include "protractor/SceneFixture.h"
#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

// A test skin under the given descriptor path, with its own name.
void WriteNamedSkin(const QString& descriptorPath, const QString& name)
{
    // WriteTestSkin fills the descriptor's folder, then that folder's skin.ini is reopened, given
    // the new name and saved under descriptorPath, so the descriptor carries the name whatever its
    // file name is.
    const QString folder = QFileInfo(descriptorPath).path();
    WriteTestSkin(folder);
    IniFile ini(folder + "/skin.ini");
    ini.WriteString(QString::fromUtf8("一般"), QString::fromUtf8("名称"), name);
    ASSERT_TRUE(ini.SaveAs(descriptorPath));
}

class ContextMenuTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, so settings saved by one test never reach another.
    QTemporaryDir program;
    std::unique_ptr<TDexelOptions> options;
    std::unique_ptr<TMeasurements> units;
    TRecordedMessages messages;
    std::unique_ptr<TSkinList> skins;
    TProtractorState state;
    FakeProtractorWindow host;
    std::unique_ptr<TProtractorCommands> commands;
    // Declared after commands so it is destroyed before them, since the menu is built on
    // *commands.
    std::unique_ptr<TContextMenu> menu;

    QString iniPath() const { return program.filePath("Gyrolan.ini"); }
    QString skinPath(const QString& folder) const
    {
        return TSkinList::DescriptorPathIn(TSkinList::SkinsFolderOf(program.path()), folder, "skin.ini");
    }

    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(GYROLAN_SOURCE_DIR "/data/angles.ini"), program.filePath("angles.ini")));
        // Gives the default skin and the skins in folders a and b distinct names, which the skin
        // submenu shows as 默认's item, 甲 and 乙.
        WriteNamedSkin(TSkinList::DefaultSkinPathOf(program.path()), QString::fromUtf8("默认"));
        WriteNamedSkin(skinPath("a"), QString::fromUtf8("甲"));
        WriteNamedSkin(skinPath("b"), QString::fromUtf8("乙"));
        options = std::make_unique<TDexelOptions>(iniPath());
        // The user store path names a file that is never created.
        units = std::make_unique<TMeasurements>(program.path(), program.filePath("no-user-store.ini"));
        state.Options = options.get();
        // With no supported commands, every item the host serves starts greyed; tests needing them
        // set host.supported before build().
        host.supported.clear();
        host.options = options.get();
    }

    void build()
    {
        skins = std::make_unique<TSkinList>(TSkinList::SkinsFolderOf(program.path()), options->skinPath,
                                            TSkinList::DefaultSkinPathOf(program.path()), messages);
        // The old menu is dropped before commands is replaced, because it still refers to the old
        // commands object.
        menu.reset();
        commands = std::make_unique<TProtractorCommands>(
            state, *options, *units, skins, TProgramPaths::PortableIn(program.path(), TBaseFolders::FromEnvironment()),
            host, messages);
        menu = std::make_unique<TContextMenu>(*commands);
    }

    // Uses EXPECT rather than ASSERT so the missing name is printed while the helper still returns
    // a value.
    QAction* item(const QString& name) const
    {
        QAction* found = menu->Item(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QMenu* submenu(const QString& name) const { return menu->findChild<QMenu*>(name); }
    // Builds fresh options from the ini file on disk, not from the in-memory copy.
    TDexelOptions saved() const { return TDexelOptions(iniPath()); }
};

struct ExpectedItem {
    const char* name;
    const char* caption; // "-" for a separator
    bool checkable;
};

struct MenuCase {
    const char* menu; // object name; "PopupMenu1" for the top level
    std::vector<ExpectedItem> items;
};

// Each menu's actions in order, by object name, with the caption shown and whether the item can
// carry a check mark.
const std::vector<MenuCase> kStructure = {
    {"PopupMenu1",
     {{"mnuUnits", "单位", false},
      {"mnuSkins", "皮肤", false},
      {"mnuOptions", "选项", false},
      {"mnuSeparator5", "-", false},
      {"mnuStickyAngle", "粘性角度", true},
      {"mnuLinkAngles", "链角度", true},
      {"mnuSwapAngles", "交换角度", false},
      {"mnuFitCorner", "拟合角", false},
      {"mnuSeparator1", "-", false},
      {"mnuExit", "退出", false},
      {"mnuOpen", "显示量角器", false}}},
    {"mnuSkins",
     {{"mnuQuality", "皮肤质量", false},
      {"mnuSeparator4", "-", false},
      {"mnuDefaultSkin", "基础皮肤", true},
      {"mnuSkin1", "甲", true},
      {"mnuSkin2", "乙", true},
      {"mnuSeparator3", "-", false},
      {"mnuAboutThisSkin", "关于此皮肤", false},
      {"MoreSkins1", "获取更多皮肤", false}}},
    {"mnuQuality", {{"mnuLow", "低", true}, {"mnuHigh", "高", true}}},
    {"mnuOptions",
     {{"mnuStayOnTop", "总在最上面", true},
      {"mnuThinColorBars", "细颜色条", true},
      {"mnuShowTooltips", "显示工具提示", true},
      {"mnuRunatStartUp", "开机时运行", true},
      {"mnuHideSplash", "隐藏初始屏幕", true},
      {"mnuSeparator", "-", false},
      {"mnuTransparency", "透明度", false},
      {"mnuMagnifier", "放大镜", false},
      {"mnuCenterOnScreen", "在屏幕中心", false},
      {"mnuSeparator2", "-", false},
      {"mnuHelp", "帮助", false},
      {"mnuWebLink", "访问网站", false}}},
};

TEST_F(ContextMenuTest, StructureAndCaptions)
{
    build();
    EXPECT_EQ(menu->objectName(), "PopupMenu1");
    for (const MenuCase& c : kStructure) {
        SCOPED_TRACE(c.menu);
        // The top level is the menu object itself; submenus are found among its children by object
        // name.
        const QMenu* m = QString(c.menu) == "PopupMenu1" ? menu.get() : submenu(c.menu);
        ASSERT_NE(m, nullptr);
        const QList<QAction*> actions = m->actions();
        ASSERT_EQ(actions.size(), qsizetype(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            const ExpectedItem& e = c.items[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(actions[qsizetype(i)]->objectName(), QString(e.name));
            if (QString(e.caption) == "-") {
                EXPECT_TRUE(actions[qsizetype(i)]->isSeparator());
            } else {
                EXPECT_EQ(actions[qsizetype(i)]->text(), QString::fromUtf8(e.caption));
                EXPECT_EQ(actions[qsizetype(i)]->isCheckable(), e.checkable);
            }
        }
    }
    // The web link carries an icon, and the open item is the default action but hidden while the
    // window is shown.
    EXPECT_FALSE(item("mnuWebLink")->icon().isNull());
    EXPECT_EQ(menu->defaultAction(), item("mnuOpen"));
    EXPECT_FALSE(item("mnuOpen")->isVisible());
}

TEST_F(ContextMenuTest, UnitsSubmenuListsTheCatalogue)
{
    // Selected before build() so the test shows the initial mark follows the selected unit.
    units->SelectUnit(2);
    build();
    const QList<QAction*> actions = submenu("mnuUnits")->actions();
    // Three fixed actions come first: calibrate units with data -1, the checkable zero angle item
    // with data -2 and a separator; after them comes one action per unit whose data is its index.
    ASSERT_EQ(actions.size(), 3 + units->UnitsCount());
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("校准单位"));
    EXPECT_EQ(actions[0]->data().toInt(), -1);
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("设置零角"));
    EXPECT_EQ(actions[1]->data().toInt(), -2);
    EXPECT_TRUE(actions[1]->isCheckable());
    EXPECT_FALSE(actions[1]->isChecked());
    EXPECT_TRUE(actions[2]->isSeparator());
    for (int i = 0; i < units->UnitsCount(); ++i) {
        QAction* unit = actions[3 + i];
        EXPECT_EQ(unit->text(), units->Name(i));
        EXPECT_EQ(unit->data().toInt(), i);
        EXPECT_EQ(unit->isChecked(), i == 2);
        EXPECT_TRUE(unit->actionGroup() && unit->actionGroup()->isExclusive());
    }
}

struct BoolOptionCase {
    const char* item;
    bool TDexelOptions::*option;
    TOption command;
};

const std::vector<BoolOptionCase> kCheckItems = {
    {"mnuStayOnTop", &TDexelOptions::StayOnTop, TOption::StayOnTop},
    {"mnuThinColorBars", &TDexelOptions::ColorBars, TOption::ColorBars},
    {"mnuShowTooltips", &TDexelOptions::Tooltips, TOption::Tooltips},
    {"mnuRunatStartUp", &TDexelOptions::RunAtStart, TOption::RunAtStart},
    {"mnuHideSplash", &TDexelOptions::HideSplash, TOption::HideSplash},
    {"mnuStickyAngle", &TDexelOptions::StickyAngle, TOption::StickyAngle},
    {"mnuLinkAngles", &TDexelOptions::LinkAngles, TOption::LinkAngles},
};

TEST_F(ContextMenuTest, InitialChecksFollowTheOptions)
{
    // Both passes set every option to the same value before building, so a mark left at its
    // default value cannot pass by chance.
    for (bool value : {false, true}) {
        for (const BoolOptionCase& c : kCheckItems)
            (*options).*c.option = value;
        options->Quality = value;
        build();
        for (const BoolOptionCase& c : kCheckItems)
            EXPECT_EQ(item(c.item)->isChecked(), value) << c.item;
        EXPECT_EQ(item("mnuHigh")->isChecked(), value);
        EXPECT_EQ(item("mnuLow")->isChecked(), !value);
    }
}

TEST_F(ContextMenuTest, OptionTogglesAreStoredAndSaved)
{
    host.supported = kAllWindowCommands;
    build();
    for (const BoolOptionCase& c : kCheckItems) {
        SCOPED_TRACE(c.item);
        // Each toggle is checked in memory, on disk and on the mark; the second trigger restores
        // the value, so every case starts from the original settings.
        const bool before = (*options).*c.option;
        item(c.item)->trigger();
        EXPECT_EQ((*options).*c.option, !before);
        EXPECT_EQ(saved().*c.option, !before);
        EXPECT_EQ(item(c.item)->isChecked(), !before);
        item(c.item)->trigger();
        EXPECT_EQ(saved().*c.option, before);
    }
    // Of the seven options toggled twice, only stay on top, run at start and colour bars reach the
    // host: two stay-on-top calls, run at start given true and then false, and two rebuilds.
    EXPECT_EQ(host.stayOnTops, 2);
    EXPECT_EQ(host.runAtStart, (QList<bool>{true, false}));
    EXPECT_EQ(host.rebuilds, 2); // the colour bars, twice
}

TEST_F(ContextMenuTest, QualityIsARadioPair)
{
    options->Quality = true;
    build();
    // Each choice in the pair is saved and causes its own rebuild, two in all.
    item("mnuLow")->trigger();
    EXPECT_TRUE(item("mnuLow")->isChecked());
    EXPECT_FALSE(item("mnuHigh")->isChecked());
    EXPECT_FALSE(saved().Quality);
    item("mnuHigh")->trigger();
    EXPECT_FALSE(item("mnuLow")->isChecked());
    EXPECT_TRUE(saved().Quality);
    EXPECT_EQ(host.rebuilds, 2);
}

TEST_F(ContextMenuTest, ChoosingAUnitSelectsItWithAnHourglassThatGoesAway)
{
    build();
    // The unit item's object name carries its index; busy back at 0 shows the hourglass was taken
    // down again.
    item("mnuUnit3")->trigger();
    EXPECT_EQ(units->SelectedUnit(), 3);
    EXPECT_TRUE(state.SceneDirty);
    EXPECT_TRUE(item("mnuUnit3")->isChecked());
    EXPECT_FALSE(item("mnuUnit0")->isChecked());
    EXPECT_EQ(host.busy, 0);
}

struct ZeroCase {
    float a;
    float b;
    float zero;
};

TEST_F(ContextMenuTest, ZeroAngleTakesTheAngleBetweenTheArms)
{
    // The zero angle is B minus A wrapped into 0..360: 350 and 20 give 20 - 350 = -330, so 30; 30
    // and 0 give -30, so 330; 45 and 45 give 0, which leaves the item unchecked.
    const std::vector<ZeroCase> cases = {{0, 30, 30}, {350, 20, 30}, {30, 0, 330}, {-10, 20, 30}, {45, 45, 0}};
    build();
    for (const ZeroCase& c : cases) {
        SCOPED_TRACE(c.b);
        state.AngleA = c.a;
        state.AngleB = c.b;
        state.ShownAngleA = c.a;
        state.ShownAngleB = c.b;
        state.ZeroAngle = 0;
        // RefreshItems lets the menu take up the new angles before the trigger; SceneDirty is
        // cleared so the next check proves the trigger set it.
        menu->RefreshItems();
        state.SceneDirty = false;
        item("mnuZeroAngle")->trigger();
        EXPECT_NEAR(state.ZeroAngle, c.zero, 1e-4);
        EXPECT_TRUE(state.SceneDirty);
        const float shown = state.MeasuredAngle();
        // After the offset the measured angle reads 0 or very nearly 360, so the smaller distance
        // to either must be near zero.
        EXPECT_NEAR(std::min(shown, 360.0f - shown), 0.0f, 1e-3);
        // A nonzero offset shows as a checked item, and triggering it again removes the offset and
        // the mark.
        if (c.zero != 0) {
            EXPECT_TRUE(item("mnuZeroAngle")->isChecked());
            item("mnuZeroAngle")->trigger();
            EXPECT_EQ(state.ZeroAngle, 0.0f);
            EXPECT_FALSE(item("mnuZeroAngle")->isChecked());
        }
    }
}

TEST_F(ContextMenuTest, ZeroAngleMarkFollowsTheOffsetInForce)
{
    build();
    state.AngleA = 0;
    state.AngleB = 30;
    // The offset is set through the commands, not the menu; rebuilding the units submenu must
    // still show it as checked.
    commands->SetZeroAngle(true);
    EXPECT_NEAR(state.ZeroAngle, 30.0f, 1e-4);
    menu->RebuildUnitsMenu();
    EXPECT_TRUE(item("mnuZeroAngle")->isChecked());
    // Choosing it now removes the offset, as its mark says.
    item("mnuZeroAngle")->trigger();
    EXPECT_EQ(state.ZeroAngle, 0.0f);
    commands->SetZeroAngle(true);
    EXPECT_TRUE(item("mnuZeroAngle")->isChecked());
    // Centring on screen also removes the zero offset and its mark.
    item("mnuCenterOnScreen")->trigger();
    EXPECT_EQ(state.ZeroAngle, 0.0f);
    EXPECT_FALSE(item("mnuZeroAngle")->isChecked());
}

TEST_F(ContextMenuTest, SkinItemsFormOneRadioGroupCheckedAtTheCurrentSkin)
{
    // Set before build() so the list selects the skin in folder b, shown as 乙.
    options->skinPath = skinPath("b");
    build();
    EXPECT_FALSE(item("mnuDefaultSkin")->isChecked());
    EXPECT_FALSE(item("mnuSkin1")->isChecked());
    EXPECT_TRUE(item("mnuSkin2")->isChecked());
    // A skin item's data is its index in the skin list, the default skin being index 0.
    EXPECT_EQ(item("mnuSkin1")->data().toInt(), 1);
    EXPECT_EQ(item("mnuSkin1")->actionGroup(), item("mnuDefaultSkin")->actionGroup());
}

TEST_F(ContextMenuTest, ChoosingASkinSavesItsPathAndRebuildsUnderAnHourglass)
{
    build();
    EXPECT_TRUE(item("mnuDefaultSkin")->isChecked());
    item("mnuSkin1")->trigger();
    EXPECT_EQ(skins->SelectedIndex, 1);
    EXPECT_EQ(skins->CurrentSkin->SkinName, QString::fromUtf8("甲"));
    EXPECT_EQ(saved().skinPath, skinPath("a"));
    EXPECT_TRUE(item("mnuSkin1")->isChecked());
    EXPECT_FALSE(item("mnuDefaultSkin")->isChecked());
    EXPECT_EQ(host.rebuilds, 1);
    // The hourglass was up while the host rebuilt and gone afterwards.
    EXPECT_TRUE(host.busyAtRebuild);
    EXPECT_EQ(host.busy, 0);

    // The checked skin again: nothing reloaded, still saved and rebuilt.
    const TDexelSkin* current = skins->CurrentSkin.get();
    // The in-memory path is cleared so that the saved path after choosing the same skin again
    // proves it was written anew, although the current skin object is kept.
    options->skinPath.clear();
    item("mnuSkin1")->trigger();
    EXPECT_EQ(skins->CurrentSkin.get(), current);
    EXPECT_EQ(saved().skinPath, skinPath("a"));
    EXPECT_EQ(host.rebuilds, 2);

    item("mnuDefaultSkin")->trigger();
    EXPECT_EQ(saved().skinPath, TSkinList::DefaultSkinPathOf(program.path()));
}

TEST_F(ContextMenuTest, HourglassGoesAwayWhenTheRebuildFails)
{
    build();
    host.throwOnRebuild = true;
    // The host's rebuild throws out of SelectSkin; the hourglass is still removed, and the path of
    // skin 2 is already saved.
    EXPECT_THROW(commands->SelectSkin(2), std::runtime_error);
    EXPECT_TRUE(host.busyAtRebuild);
    EXPECT_EQ(host.busy, 0);
    EXPECT_EQ(saved().skinPath, skinPath("b"));
}

TEST_F(ContextMenuTest, WaitCursorRestoresOnException)
{
    try {
        // The wait cursor sets an override cursor that its destructor removes while the exception
        // unwinds the block.
        TWaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) { }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ContextMenuTest, SkinIndexOutsideTheListChangesNothingButSaves)
{
    build();
    // The list holds indices 0 to 2, so -1, 3 and 99 leave the default skin selected and checked;
    // its path is still saved.
    for (int index : {-1, 3, 99}) {
        commands->SelectSkin(index);
        EXPECT_EQ(skins->SelectedIndex, 0);
        EXPECT_TRUE(item("mnuDefaultSkin")->isChecked());
    }
    EXPECT_EQ(saved().skinPath, TSkinList::DefaultSkinPathOf(program.path()));
}

TEST_F(ContextMenuTest, PopupPicksUpANewSkinFolder)
{
    build();
    // With no skin folder added, showing the menu rebuilds nothing and adds no item.
    emit menu->aboutToShow();
    EXPECT_EQ(host.rebuilds, 0);
    EXPECT_EQ(menu->Item("mnuSkin3"), nullptr);

    WriteNamedSkin(skinPath("c"), QString::fromUtf8("丙"));
    const TSkinList* before = skins.get();
    // After a fourth skin folder appears, showing the menu replaces the skin list and inserts
    // mnuSkin3 before mnuSeparator3, making nine actions: quality, separator, the default skin,
    // three skins, separator, about and more skins.
    emit menu->aboutToShow();
    EXPECT_NE(skins.get(), before);
    ASSERT_NE(menu->Item("mnuSkin3"), nullptr);
    EXPECT_EQ(item("mnuSkin3")->text(), QString::fromUtf8("丙"));
    const QList<QAction*> actions = submenu("mnuSkins")->actions();
    EXPECT_EQ(actions.size(), 9);
    EXPECT_EQ(actions[5], item("mnuSkin3"));
    EXPECT_EQ(actions[6]->objectName(), "mnuSeparator3");
    EXPECT_EQ(host.rebuilds, 1);
}

TEST_F(ContextMenuTest, PopupCopiesTheArmColoursIntoTheSkin)
{
    build();
    // Set after build(), so only the popup can have copied the arm colour indices into the current
    // skin.
    options->SelectedSlideAColor = 2;
    options->SelectedSlideBColor = 1;
    menu->PopupMenu1Popup();
    EXPECT_EQ(skins->CurrentSkin->SlideAColorIndex, 2);
    EXPECT_EQ(skins->CurrentSkin->SlideBColorIndex, 1);
}

TEST_F(ContextMenuTest, OpenItemShowsOnlyWhileHiddenInTray)
{
    build();
    host.hidden = true;
    menu->PopupMenu1Popup();
    EXPECT_TRUE(item("mnuOpen")->isVisible());
    item("mnuOpen")->trigger();
    EXPECT_EQ(host.restores, 1);
    host.hidden = false;
    menu->PopupMenu1Popup();
    EXPECT_FALSE(item("mnuOpen")->isVisible());
}

struct HostItemCase {
    const char* item;
    TWindowCommand command;
};

const std::vector<HostItemCase> kHostItems = {
    {"mnuCustomUnits", TWindowCommand::CustomUnits}, {"mnuAboutThisSkin", TWindowCommand::AboutThisSkin},
    {"MoreSkins1", TWindowCommand::MoreSkins},       {"mnuTransparency", TWindowCommand::Transparency},
    {"mnuMagnifier", TWindowCommand::Magnifier},     {"mnuHelp", TWindowCommand::Help},
    {"mnuWebLink", TWindowCommand::WebSite},         {"mnuRunatStartUp", TWindowCommand::RunAtStart},
};

TEST_F(ContextMenuTest, ItemsTheHostCannotServeAreGreyed)
{
    build();
    for (const HostItemCase& c : kHostItems)
        EXPECT_FALSE(item(c.item)->isEnabled()) << c.item;
    for (const char* always : {"mnuStayOnTop", "mnuCenterOnScreen", "mnuSwapAngles", "mnuExit", "mnuDefaultSkin"})
        EXPECT_TRUE(item(always)->isEnabled()) << always;

    // Supporting one command at a time enables exactly that command's item and greys the rest.
    for (const HostItemCase& c : kHostItems) {
        host.supported = {c.command};
        menu->PopupMenu1Popup();
        for (const HostItemCase& other : kHostItems)
            EXPECT_EQ(item(other.item)->isEnabled(), other.command == c.command) << other.item;
    }
}

TEST_F(ContextMenuTest, HostCommandsReachTheHost)
{
    host.supported = kAllWindowCommands;
    build();
    for (const char* name : {"mnuCustomUnits", "mnuAboutThisSkin", "MoreSkins1", "mnuTransparency", "mnuMagnifier",
                             "mnuHelp", "mnuWebLink", "mnuExit"})
        item(name)->trigger();
    EXPECT_EQ(host.customUnits, 1);
    EXPECT_EQ(host.aboutSkin, 1);
    // More skins asks for the link named "getskins", the web site item for the link with an empty
    // name.
    EXPECT_EQ(host.links, (QStringList{"getskins", QString()}));
    EXPECT_EQ(host.transparency, 1);
    EXPECT_EQ(host.magnifier, 1);
    EXPECT_EQ(host.helps, 1);
    EXPECT_EQ(host.closes, 1);
}

TEST_F(ContextMenuTest, FitCornerAsksForTheCornerBeneathTheCentre)
{
    build();
    // The corner's centre (40.2, 60.7) is rounded to (40, 61), and its two angles become the arm
    // angles unchanged.
    host.corner = TCornerBeneath{QPointF(40.2, 60.7), 15, 75};
    item("mnuFitCorner")->trigger();
    EXPECT_EQ(host.cornerAsks, 1);
    EXPECT_EQ(state.Centre(), QPointF(40, 61));
    EXPECT_EQ(state.AngleA, 15.0f);
    EXPECT_EQ(state.AngleB, 75.0f);
}

TEST_F(ContextMenuTest, SwapTwiceRestoresAndCentreResetsTheShape)
{
    build();
    state.AngleA = 12;
    state.AngleB = 70;
    item("mnuSwapAngles")->trigger();
    EXPECT_EQ(state.AngleA, 70.0f);
    EXPECT_EQ(state.AngleB, 12.0f);
    EXPECT_TRUE(state.SceneDirty);
    item("mnuSwapAngles")->trigger();
    EXPECT_EQ(state.AngleA, 12.0f);
    EXPECT_EQ(state.AngleB, 70.0f);

    state.BasePivot = QPoint(50, 40);
    state.ZeroAngle = 5;
    state.LengthA = 77;
    // Centring resets the angles to 0 and 10, both lengths to 200 and the zero offset to 0, and
    // places the base at (500, 400) less the pivot (50, 40).
    item("mnuCenterOnScreen")->trigger();
    EXPECT_EQ(state.AngleA, 0.0f);
    EXPECT_EQ(state.AngleB, 10.0f);
    EXPECT_EQ(state.LengthA, 200.0f);
    EXPECT_EQ(state.LengthB, 200.0f);
    EXPECT_EQ(state.ZeroAngle, 0.0f);
    EXPECT_EQ(state.BaseX, 500 - 50);
    EXPECT_EQ(state.BaseY, 400 - 40);
}

// The keys and the bus run the same commands; the marks follow at once.
TEST_F(ContextMenuTest, CommandsFromElsewhereMoveTheChecks)
{
    options->StickyAngle = false;
    build();
    for (const BoolOptionCase& c : kCheckItems) {
        SCOPED_TRACE(c.item);
        const bool before = (*options).*c.option;
        const TOption option = c.command;
        // Setting the same value twice must leave one change, not a toggle back, both on the mark
        // and in the saved file.
        commands->SetOption(option, !before);
        commands->SetOption(option, !before);
        EXPECT_EQ(item(c.item)->isChecked(), !before);
        EXPECT_EQ(saved().*c.option, !before);
    }
    // The quality option set outside the menu moves the radio pair to Low.
    commands->SetOption(TOption::Quality, false);
    EXPECT_TRUE(item("mnuLow")->isChecked());
    EXPECT_FALSE(item("mnuHigh")->isChecked());
}

} // namespace
