/*
 * Checks TTrayBehaviour against a FakeTrayIcon, which records visibility, the attached menu,
 * popups, tool tips and balloons. The options come from a TDexelOptions file in a temporary
 * folder. A left click is held pending so that a double click can take its place, and
 * FlushPendingClick delivers it without waiting. Options are read at construction and again only
 * on ApplyOptions. The last tests load icon files and count pixels to check colour, greyness and
 * image sizes.
 */
#include "BehaviourFakes.h"

#include "app/TrayBehaviour.h"
#include "settings/DexelOptions.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each row pairs one combination of the two options with the results expected from it.
struct MenuCase {
    bool systemTrayIcon;
    bool rightClickMenu;
    bool hasMenu;
    // Whether a left click, once flushed, pops the menu up.
    bool leftPopsMenu;
    bool doubleRestores; // while the window shows
};

// In these rows the menu is attached only when both options are on. A double click restores only
// when the tray icon option is on, yet the icon itself shows in every row.
const MenuCase kMenuCases[] = {
    {true, true, true, true, true},
    {true, false, false, false, true},
    {false, true, false, false, false},
    {false, false, false, false, false},
};

class TrayMenuTest : public ::testing::TestWithParam<MenuCase> { };

} // namespace

TEST_P(TrayMenuTest, MenuAndClicksFollowTheOptions)
{
    const MenuCase& c = GetParam();
    QTemporaryDir dir;
    TDexelOptions options(dir.filePath(QStringLiteral("Gyrolan.ini")));
    options.SystemTrayIcon = c.systemTrayIcon;
    options.RightClickMenu = c.rightClickMenu;
    QMenu menu;
    FakeTrayIcon icon;
    TTrayBehaviour tray(icon, options, dir.path(), &menu);
    int restores = 0;
    tray.SetRestoreHandler([&] { ++restores; });

    EXPECT_TRUE(icon.visible);
    // The fake keeps the menu pointer it was given, or nullptr when the behaviour attached none.
    EXPECT_EQ(icon.menu, c.hasMenu ? &menu : nullptr);
    icon.click(ITrayIcon::Click::Left);
    EXPECT_TRUE(icon.popups.isEmpty()); // not before a second click could come
    tray.FlushPendingClick();
    EXPECT_EQ(icon.popups.size(), c.leftPopsMenu ? 1 : 0);
    icon.click(ITrayIcon::Click::Right);
    EXPECT_EQ(icon.popups.size(), c.leftPopsMenu ? 1 : 0); // the tray opens its own
    icon.click(ITrayIcon::Click::Double);
    // While the window shows, a left click never restores. Only the double click can raise the
    // count, and only in rows with the tray icon option on.
    EXPECT_EQ(restores, c.doubleRestores ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrayMenuTest, ::testing::ValuesIn(kMenuCases));

// Here the left click is still pending when the double click arrives, so the double click replaces
// it. Flushing afterwards pops no menu, and the window is restored exactly once.
TEST(TrayClicks, ADoubleClickRestoresWithoutOpeningTheMenu)
{
    QTemporaryDir dir;
    TDexelOptions options(dir.filePath(QStringLiteral("Gyrolan.ini")));
    QMenu menu;
    FakeTrayIcon icon;
    TTrayBehaviour tray(icon, options, dir.path(), &menu);
    int restores = 0;
    tray.SetRestoreHandler([&] { ++restores; });
    icon.click(ITrayIcon::Click::Left);
    icon.click(ITrayIcon::Click::Double);
    tray.FlushPendingClick();
    EXPECT_TRUE(icon.popups.isEmpty());
    EXPECT_EQ(restores, 1);
}

// The balloon tells the user to click the icon: a hidden window comes back
// with one click, straight away when the icon has no menu, through the
// menu's "显示量角器" when it has one.
TEST(TrayClicks, OneClickOnTheIconOfAHiddenWindowShowsItOrItsMenu)
{
    // Each row gives the restores and popups expected after one flushed left click on a hidden
    // window. Only the row with the menu attached pops it; in every other row the click restores
    // at once.
    const struct {
        bool systemTrayIcon, rightClickMenu;
        int restores, popups;
    } cases[] = {
        {true, true, 0, 1},
        {true, false, 1, 0},
        {false, true, 1, 0},
        {false, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.systemTrayIcon << c.rightClickMenu);
        QTemporaryDir dir;
        TDexelOptions options(dir.filePath(QStringLiteral("Gyrolan.ini")));
        options.SystemTrayIcon = c.systemTrayIcon;
        options.RightClickMenu = c.rightClickMenu;
        QMenu menu;
        FakeTrayIcon icon;
        TTrayBehaviour tray(icon, options, dir.path(), &menu);
        int restores = 0;
        tray.SetRestoreHandler([&] { ++restores; });
        // Marking the window hidden changes what a left click does. Without it, as in the first
        // test, a left click never restores.
        tray.SetHidden(true);
        icon.click(ITrayIcon::Click::Left);
        tray.FlushPendingClick();
        EXPECT_EQ(restores, c.restores);
        EXPECT_EQ(icon.popups.size(), c.popups);
    }
}

TEST(TrayBehaviour, OptionsAreTakenWhenApplied)
{
    QTemporaryDir dir;
    TDexelOptions options(dir.filePath(QStringLiteral("Gyrolan.ini")));
    QMenu menu;
    FakeTrayIcon icon;
    TTrayBehaviour tray(icon, options, dir.path(), &menu);
    // Changing the options after construction has no effect on the icon until ApplyOptions reads
    // them again.
    options.RightClickMenu = false;
    EXPECT_EQ(icon.menu, &menu);
    tray.ApplyOptions();
    EXPECT_EQ(icon.menu, nullptr);
    EXPECT_FALSE(tray.HasMenu());
}

TEST(TrayBehaviour, ToolTipStartsAsTheNameAndFollowsTheMeasurementLine)
{
    QTemporaryDir dir;
    TDexelOptions options(dir.filePath(QStringLiteral("Gyrolan.ini")));
    FakeTrayIcon icon;
    TTrayBehaviour tray(icon, options, dir.path(), nullptr);
    // Construction sets the tool tip once, to the program's name.
    EXPECT_EQ(icon.toolTips, QStringList{QStringLiteral("Gyrolan")});
    tray.SetToolTip(QStringLiteral("Gyrolan 45.0 度"));
    tray.SetToolTip(QStringLiteral("Gyrolan 45.0 度")); // unchanged: not set again
    tray.SetToolTip(QStringLiteral("Gyrolan 0.79 弧度"));
    EXPECT_EQ(icon.toolTips,
              (QStringList{QStringLiteral("Gyrolan"), QStringLiteral("Gyrolan 45.0 度"),
                           QStringLiteral("Gyrolan 0.79 弧度")}));
    // ToolTip() reports the last text that was set, not the one the icon first showed.
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Gyrolan 0.79 弧度"));
}

TEST(TrayBehaviour, BalloonOnlyWhileTheOptionIsOn)
{
    QTemporaryDir dir;
    TDexelOptions options(dir.filePath(QStringLiteral("Gyrolan.ini")));
    // With this option off, ShowBalloonOnce shows nothing at all.
    options.ShowMinimizeBalloon = false;
    FakeTrayIcon icon;
    TTrayBehaviour tray(icon, options, dir.path(), nullptr);
    tray.ShowBalloonOnce();
    EXPECT_TRUE(icon.balloons.isEmpty());
}

TEST(TrayBehaviour, IconPathsAreInTheProgramFolder)
{
    QTemporaryDir dir;
    TDexelOptions options(dir.filePath(QStringLiteral("Gyrolan.ini")));
    FakeTrayIcon icon;
    TTrayBehaviour tray(icon, options, dir.path(), nullptr);
    // The file is looked up in the folder passed to the constructor; true selects the grey picture
    // and false the coloured one.
    EXPECT_EQ(tray.IconPath(false), QDir(dir.path()).filePath(QStringLiteral("AppTray.ico")));
    EXPECT_EQ(tray.IconPath(true), QDir(dir.path()).filePath(QStringLiteral("AppTrayGray.ico")));
}

TEST(TrayBehaviour, ABrokenPictureIsRefused)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("AppTray.ico")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An icon header followed by junk; the terminating NUL is not part of it.
    static const char header[] = "\0\0\1\0\x40\0garbage";
    // sizeof counts the terminating NUL, so one is taken off to write exactly the literal's bytes.
    file.write(header, sizeof header - 1);
    file.close();
    // A corrupt file and a missing file both give a null image, so callers test only for null.
    EXPECT_TRUE(TTrayBehaviour::LoadIcon(file.fileName()).isNull());
    EXPECT_TRUE(TTrayBehaviour::LoadIcon(dir.filePath(QStringLiteral("none.ico"))).isNull());
}

// The pictures that ship: both sizes, the grey one without colour.
TEST(TrayBehaviour, ShippedPicturesReadBackInColourAndGrey)
{
    // GYROLAN_SOURCE_DIR is a string literal joined to "/data" at compile time, so the pictures
    // are read from the source tree, not from a build folder.
    const QDir data(QStringLiteral(GYROLAN_SOURCE_DIR "/data"));
    for (const bool grey : {false, true}) {
        const QString path = data.filePath(grey ? QStringLiteral("AppTrayGray.ico") : QStringLiteral("AppTray.ico"));
        QImageReader reader(path);
        // Each shipped icon file must hold exactly two images.
        ASSERT_EQ(reader.imageCount(), 2) << path.toStdString();
        int coloured = 0, opaque = 0;
        QList<int> sizes;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(reader.jumpToImage(i));
            // Converting to ARGB32 gives both images an alpha channel, so transparency is tested
            // the same way whatever format the file stored.
            const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
            ASSERT_FALSE(image.isNull());
            sizes.append(image.width());
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    if (p.alpha() > 0) ++opaque;
                    // A pixel counts as coloured only when it is visible and its channels differ.
                    // Fully transparent pixels count as neither opaque nor coloured.
                    if (p.alpha() > 0 && (p.red() != p.green() || p.green() != p.blue())) ++coloured;
                }
        }
        // The sizes are sorted because the order of images inside the file is not assumed.
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, (QList<int>{16, 32}));
        EXPECT_GT(opaque, 0);
        if (grey) {
            EXPECT_EQ(coloured, 0);
        } else {
            EXPECT_GT(coloured, 0);
        }
    }
}
