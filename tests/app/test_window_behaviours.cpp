/*
 * Drives the window's hide, close and restore behaviours, the tray picture and balloon, the web
 * links and the magnifier offer against fakes. Each test builds a Rig: a temporary program folder
 * with both tray pictures and an options file, fakes for the window, tray icon, registry, shell,
 * questions and messages, and a real TTrayBehaviour and TWindowBehaviours wired to them. The fake
 * window closes by asking the behaviours through FormClose, and the tray's restore handler calls
 * back into the behaviours, so hiding and restoring run the same loop as in the program.
 */
#include "BehaviourFakes.h"

#include "app/TrayBehaviour.h"
#include "app/WindowBehaviours.h"
#include "settings/DexelOptions.h"
#include "support/ServiceFakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <memory>

namespace {

// A window that closes as the protractor window does: its close event asks
// the behaviours whether to end or to hide.
struct FakeWindow : IWindowBehaviourHost {
    // Must be set before CloseWindow is called; the Rig does this right after building the
    // behaviours.
    TWindowBehaviours* behaviours = nullptr;
    bool shown = true;
    bool ended = false;
    int hides = 0, showings = 0, closeResets = 0, dirty = 0;

    void HideWindow() override
    {
        shown = false;
        ++hides;
    }
    void ShowWindow() override
    {
        shown = true;
        ++showings;
    }
    void CloseWindow() override
    {
        // ended is set only when FormClose returns true, which is how the tests tell ending from
        // hiding.
        if (behaviours->FormClose()) ended = true;
    }
    void ResetCloseControl() override { ++closeResets; }
    void MarkSceneDirty() override { ++dirty; }
};

// A program folder with both tray pictures, an options file and the fakes.
struct Rig {
    // Members are destroyed in reverse order. The behaviours and tray, declared last, therefore go
    // before the fakes and options they hold references to, and the folder goes last.
    QTemporaryDir dir;
    std::unique_ptr<TDexelOptions> options;
    QMenu menu;
    FakeTrayIcon icon;
    FakeRegistry registry;
    FakeShell shell;
    FakeQuestions questions;
    FakeWindow window;
    TRecordedMessages messages;
    std::unique_ptr<TTrayBehaviour> tray;
    std::unique_ptr<TWindowBehaviours> behaviours;

    explicit Rig(bool systemTrayIcon = true, bool rightClickMenu = true, bool withIcons = true)
    {
        if (withIcons) {
            // The pictures are written before the tray is built, because the tray already hands
            // the icon a picture while it is being constructed.
            writeIcon(QStringLiteral("AppTray.ico"), Qt::blue);
            writeIcon(QStringLiteral("AppTrayGray.ico"), Qt::gray);
        }
        // Options are read and saved through Gyrolan.ini in the temporary folder, so a second
        // TDexelOptions over the same path sees what was saved.
        options = std::make_unique<TDexelOptions>(iniPath());
        options->SystemTrayIcon = systemTrayIcon;
        options->RightClickMenu = rightClickMenu;
        tray = std::make_unique<TTrayBehaviour>(icon, *options, dir.path(), &menu);
        behaviours = std::make_unique<TWindowBehaviours>(window, *options, *tray, registry, shell, questions,
                                                         messages);
        window.behaviours = behaviours.get();
        // As the main window wires it, through its commands.
        tray->SetRestoreHandler([this] { behaviours->RestoreFromTray(); });
    }
    QString iniPath() const { return dir.filePath(QStringLiteral("Gyrolan.ini")); }
    void writeIcon(const QString& name, QColor colour)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        // An ICO file the tray loads by name; the uniform 16 by 16 fill makes the centre pixel
        // read back as the fill colour.
        image.save(dir.filePath(name), "ICO");
    }
    // The colour at the centre of the icon last given to the tray.
    QColor lastIconColour() const { return icon.icons.last().pixmap(16, 16).toImage().pixelColor(8, 8); }
};

struct CloseCase {
    bool systemTrayIcon;
    bool rightClickMenu;
    bool trayAvailable;
    bool hides;
};

class HideOrCloseTest : public ::testing::TestWithParam<CloseCase> { };

// Hiding needs both options on and a tray present; every other row here ends the program.
// QuitOnClose stays true in all five rows.
const CloseCase kCloseCases[] = {
    {true, true, true, true},
    {false, true, true, false},
    {true, false, true, false},
    {false, false, true, false},
    // No tray on the desktop: hiding would leave the program out of reach.
    {true, true, false, false},
};

} // namespace

TEST_P(HideOrCloseTest, HidesOnlyWithBothOptionsAndATray)
{
    const CloseCase& c = GetParam();
    Rig rig(c.systemTrayIcon, c.rightClickMenu);
    // Set after the Rig is built and before HideOrClose, so the tray's presence counts at the time
    // hiding is asked for.
    rig.icon.available = c.trayAvailable;
    rig.behaviours->HideOrClose();
    EXPECT_EQ(rig.window.ended, !c.hides);
    EXPECT_EQ(rig.behaviours->HiddenInTray(), c.hides);
    EXPECT_EQ(rig.window.shown, !c.hides);
    EXPECT_TRUE(rig.behaviours->QuitOnClose);
}

INSTANTIATE_TEST_SUITE_P(Cases, HideOrCloseTest, ::testing::ValuesIn(kCloseCases));

TEST(WindowBehaviours, APlainCloseEndsTheProgram)
{
    Rig rig;
    rig.window.CloseWindow();
    EXPECT_TRUE(rig.window.ended);
    // Cleared so the second check shows that CloseForGood ends the program on its own.
    rig.window.ended = false;
    rig.behaviours->CloseForGood();
    EXPECT_TRUE(rig.window.ended);
}

TEST(WindowBehaviours, AHiddenStartGoesToTheTrayWhateverTheOptions)
{
    Rig rig(false, false);
    rig.behaviours->HideAtStart();
    EXPECT_FALSE(rig.window.ended);
    EXPECT_TRUE(rig.behaviours->HiddenInTray());
    EXPECT_TRUE(rig.behaviours->QuitOnClose);
    // With "SystemTrayIcon" off the icon ignores the mouse, but a window
    // hidden in the tray can still be brought back.
    rig.icon.click(ITrayIcon::Click::Double);
    EXPECT_FALSE(rig.behaviours->HiddenInTray());
    EXPECT_TRUE(rig.window.shown);
}

TEST(WindowBehaviours, HidingTurnsTheIconGreyAndRestoringBackToColour)
{
    Rig rig;
    rig.behaviours->HideOrClose();
    EXPECT_EQ(rig.window.hides, 1);
    // Gray matches the AppTrayGray.ico fill written by the Rig, and blue matches the AppTray.ico
    // fill.
    EXPECT_EQ(rig.lastIconColour(), QColor(Qt::gray));
    rig.icon.click(ITrayIcon::Click::Double);
    EXPECT_EQ(rig.window.showings, 1);
    EXPECT_EQ(rig.lastIconColour(), QColor(Qt::blue));
    // Restoring also resets the close control and marks the scene dirty, once each per restore.
    EXPECT_EQ(rig.window.closeResets, 1);
    EXPECT_EQ(rig.window.dirty, 1);
    EXPECT_FALSE(rig.behaviours->HiddenInTray());
}

TEST(WindowBehaviours, MissingPicturesKeepThePreviousOneAndStillHide)
{
    Rig rig(true, true, false);
    const qsizetype before = rig.icon.icons.size();
    ASSERT_GE(before, 1); // a stand-in picture, so the tray is never empty
    EXPECT_FALSE(rig.icon.icons.last().isNull());
    rig.behaviours->HideToTray();
    // Without picture files, neither hiding nor restoring adds a picture, so the one set at
    // construction stays.
    EXPECT_EQ(rig.icon.icons.size(), before);
    EXPECT_TRUE(rig.behaviours->HiddenInTray());
    rig.behaviours->RestoreFromTray();
    EXPECT_EQ(rig.icon.icons.size(), before);
    EXPECT_TRUE(rig.window.shown);
}

TEST(WindowBehaviours, TheBalloonShowsOnceInTheLifeOfTheOptionsFile)
{
    {
        Rig rig;
        rig.behaviours->HideToTray();
        // The first hide to the tray shows one balloon for 30000 ms and turns ShowMinimizeBalloon
        // off.
        ASSERT_EQ(rig.icon.balloons.size(), 1);
        EXPECT_EQ(rig.icon.balloons[0].title, QStringLiteral("Gyrolan仍在运行"));
        EXPECT_EQ(rig.icon.balloons[0].text, QStringLiteral("点击此图标显示Gyrolan"));
        EXPECT_EQ(rig.icon.balloons[0].ms, 30000);
        EXPECT_FALSE(rig.options->ShowMinimizeBalloon);
        rig.behaviours->RestoreFromTray();
        rig.behaviours->HideToTray();
        // There is still only one balloon after a restore and a second hide, because the option is
        // now off.
        EXPECT_EQ(rig.icon.balloons.size(), 1);
        // Saved: a new options object over the same file has it off.
        EXPECT_FALSE(TDexelOptions(rig.iniPath()).ShowMinimizeBalloon);
    }
}

TEST(WindowBehaviours, MinimisingHidesToTheTray)
{
    Rig rig;
    rig.behaviours->WindowMinimised();
    EXPECT_TRUE(rig.behaviours->HiddenInTray());
    EXPECT_FALSE(rig.window.ended);
}

TEST(WindowBehaviours, WebLinkOpensTheAddressOrNothing)
{
    Rig rig;
    rig.registry.values.Version = QStringLiteral("4.0");
    rig.registry.values.AppId = QStringLiteral("7");
    EXPECT_TRUE(rig.behaviours->OpenWebLink(QStringLiteral("getskins")));
    ASSERT_EQ(rig.shell.urls.size(), 1);
    // The shell fake records each URL it is asked to open, so the path and the query can be
    // checked apart.
    EXPECT_EQ(rig.shell.urls[0].path(), QStringLiteral("/link.asp"));
    EXPECT_EQ(rig.shell.urls[0].query(), QStringLiteral("app=7&ver=4&minorver=0&action=getskins"));

}

// Nothing on this desktop writes the installer's "Version": a fresh install
// has none, and a value no installer would write is no better. The links go
// by the program's own version then.
TEST(WindowBehaviours, WebLinkOpensOnAFreshInstall)
{
    const std::optional<QString> versions[] = {std::nullopt, QStringLiteral(""), QStringLiteral("four"),
                                               QStringLiteral("nan")};
    for (const std::optional<QString>& version : versions) {
        Rig rig;
        rig.registry.values.Version = version;
        EXPECT_TRUE(rig.behaviours->OpenWebLink(QString())) << version.value_or("(none)").toStdString();
        ASSERT_EQ(rig.shell.urls.size(), 1);
        // Every bad value gives the same query. app is empty because AppId was never set, and ver
        // and minorver come from the program's own version.
        EXPECT_EQ(rig.shell.urls[0].query(), QStringLiteral("app=&ver=4&minorver=0"));
    }
}

// Without a browser or an opener the user learns what could not be opened,
// from every link: the web site, more skins, the splash, the calibration
// help and the magnifier download.
TEST(WindowBehaviours, ALinkThatCannotBeOpenedIsReported)
{
    Rig rig;
    rig.registry.values.Version = QStringLiteral("4.0");
    rig.registry.values.AppId = QStringLiteral("7");
    // With urlOpens false the shell fake still records the URL it was asked for, so the message
    // can be checked against it.
    rig.shell.urlOpens = false;
    EXPECT_FALSE(rig.behaviours->OpenWebLink(QStringLiteral("getskins")));
    ASSERT_EQ(rig.messages.shown.size(), 1);
    EXPECT_TRUE(rig.messages.shown[0].contains(rig.shell.urls[0].toString())) << rig.messages.shown[0].toStdString();

    // Answering yes to the download offer, with no magnifier path set, leads to the getmagnifier
    // link, which also fails and is reported.
    rig.questions.answer = true;
    rig.behaviours->LaunchMagnifier();
    ASSERT_EQ(rig.messages.shown.size(), 2);
    EXPECT_TRUE(rig.messages.shown[1].contains(QStringLiteral("action=getmagnifier"))) << rig.messages.shown[1].toStdString();

    // An address that opens says nothing.
    rig.shell.urlOpens = true;
    EXPECT_TRUE(rig.behaviours->OpenWebLink(QString()));
    EXPECT_EQ(rig.messages.shown.size(), 2);
}

TEST(WindowBehaviours, MagnifierStartsWhenInstalled)
{
    Rig rig;
    rig.registry.magnifier = QStringLiteral("/opt/magnifier/magnifier");
    rig.behaviours->LaunchMagnifier();
    // A magnifier that is installed and opens is started by its path, with no question asked.
    EXPECT_EQ(rig.shell.paths, QStringList{QStringLiteral("/opt/magnifier/magnifier")});
    EXPECT_TRUE(rig.questions.asked.isEmpty());
}

namespace {

struct MagnifierCase {
    const char* path;
    bool opens;
    bool yes;
    bool linkOpened;
};

// The offer comes when no path is stored or the stored path fails to open; the getmagnifier link
// is opened only when the user answers yes.
const MagnifierCase kMagnifierCases[] = {
    {"", true, true, true},
    {"", true, false, false},
    {"/opt/magnifier/magnifier", false, true, true},
    {"/opt/magnifier/magnifier", false, false, false},
};

class MagnifierOfferTest : public ::testing::TestWithParam<MagnifierCase> { };

} // namespace

TEST_P(MagnifierOfferTest, OffersTheDownload)
{
    const MagnifierCase& c = GetParam();
    Rig rig;
    rig.registry.values.Version = QStringLiteral("4.0");
    rig.registry.values.AppId = QStringLiteral("7");
    rig.registry.magnifier = QString::fromUtf8(c.path);
    rig.shell.pathOpens = c.opens;
    rig.questions.answer = c.yes;
    rig.behaviours->LaunchMagnifier();
    // Exactly one question is asked per launch, whichever way the magnifier failed.
    ASSERT_EQ(rig.questions.asked.size(), 1);
    EXPECT_EQ(rig.questions.asked[0], QStringLiteral("Kelvaro放大镜|未安装免费的Kelvaro放大镜. 你想下载它吗?"));
    ASSERT_EQ(rig.shell.urls.size(), c.linkOpened ? 1 : 0);
    if (c.linkOpened) {
        EXPECT_EQ(rig.shell.urls[0].query(), QStringLiteral("app=7&ver=4&minorver=0&action=getmagnifier"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MagnifierOfferTest, ::testing::ValuesIn(kMagnifierCases));

TEST(WindowBehaviours, WithoutATrayTheWindowStaysWhereTheUserCanReachIt)
{
    Rig rig;
    rig.icon.available = false;
    // With no tray, hiding at start would leave nothing to click, so the window stays shown and no
    // balloon is used up.
    rig.behaviours->HideAtStart();
    EXPECT_FALSE(rig.window.ended);
    EXPECT_TRUE(rig.window.shown);
    EXPECT_FALSE(rig.behaviours->HiddenInTray());
    EXPECT_TRUE(rig.icon.balloons.isEmpty());
    // The balloon option is untouched, so the first real hide to a tray will still show it.
    EXPECT_TRUE(rig.options->ShowMinimizeBalloon);
}
