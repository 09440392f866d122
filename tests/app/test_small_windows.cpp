/*
 * Tests the program's small windows: the splash, the help box, the transparency dialog and the
 * about-this-skin box, along with the cursor roles of the small windows and the JPEG loader. The
 * tests call slots directly, send QTest events and then inspect the widgets. Windows are built
 * over a temporary folder or over the source tree's data folder. The callbacks passed to the
 * constructors (link opener, cursor setter, transparency preview) are lambdas that record each
 * call into local containers, so a test can assert what the window asked for. Windows that free
 * themselves are held in a QPointer, and Flush runs their deferred deletion before the test checks
 * for null.
 */
#include "app/FrmAboutThisSkin.h"
#include "app/FrmHelp.h"
#include "app/FrmSplash.h"
#include "app/FrmTransparency.h"
#include "app/SmallWindowCursor.h"
#include "platform/CursorTable.h"

#include "settings/DexelOptions.h"
#include "skins/DexelSkin.h"
#include "raster/JpegLoader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, so a path such as "help/quickStart.html" can be written
    // into an empty temporary folder. A failed ASSERT here only leaves this helper, not the
    // calling test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lets deleteLater() run.
void Flush()
{
    // Deferred deletions are posted events that processEvents alone does not run, so they are sent
    // explicitly first; only after that does a QPointer to a window closed with deleteLater read
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- splash

TEST(Splash, CaptionsAndLayout)
{
    QTemporaryDir dir;
    // The empty braces give the splash no link opener; these tests only read captions and
    // geometry.
    auto* splash = new TfrmSplash(dir.path(), {});
    EXPECT_EQ(splash->windowTitle(), QStringLiteral("Gyrolan"));
    // The picture is inset 2 pixels on every side: 498 - 2*2 = 494 wide and 304 - 2*2 = 300 high.
    EXPECT_EQ(splash->size(), QSize(498, 304));
    EXPECT_EQ(splash->Image1->geometry(), QRect(2, 2, 494, 300));
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("版本 4.0"));
    EXPECT_EQ(splash->lblLink->pos(), QPoint(52, 278));
    // The link label shows no slash, so its caption is a name rather than a spelled-out address.
    EXPECT_FALSE(splash->lblLink->text().contains(QLatin1Char('/')));
    EXPECT_EQ(splash->Timer1->interval(), 2500);
    // The timer is only set up by the constructor; it starts when the window is shown, as the next
    // test checks.
    EXPECT_FALSE(splash->Timer1->isActive());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    delete splash;
}

TEST(Splash, TimerStartsOnShowAndItsTickClosesAndFrees)
{
    QTemporaryDir dir;
    QPointer<TfrmSplash> splash = new TfrmSplash(dir.path(), {});
    splash->show();
    EXPECT_TRUE(splash->Timer1->isActive());
    // Calling the slot stands in for the 2500 ms tick. It stops the timer and hides the splash,
    // but the window is only gone after Flush.
    splash->Timer1Timer();
    EXPECT_FALSE(splash->Timer1->isActive());
    EXPECT_FALSE(splash->isVisible());
    Flush();
    EXPECT_TRUE(splash.isNull());
}

TEST(Splash, ClickOnPictureClosesAtOnce)
{
    QTemporaryDir dir;
    QPointer<TfrmSplash> splash = new TfrmSplash(dir.path(), {});
    splash->show();
    // A click anywhere inside the picture, here at (100, 100), closes the splash without waiting
    // for the timer.
    QTest::mouseClick(splash->Image1, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(splash->isVisible());
    Flush();
    EXPECT_TRUE(splash.isNull());
}

TEST(Splash, LinkOpensWebSiteAndShowsPointers)
{
    QTemporaryDir dir;
    int opened = 0;
    std::vector<int> cursors;
    // The third argument receives cursor ids, so the test can see which cursors the link asked
    // for.
    auto* splash = new TfrmSplash(
        dir.path(), [&] { ++opened; }, [&](int id) { cursors.push_back(id); });
    splash->show();
    // Moving onto the link first gives it its hover cursor before the click presses it.
    QTest::mouseMove(splash->lblLink, QPoint(2, 2));
    QTest::mouseClick(splash->lblLink, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(opened, 1);
    // Unlike a click on the picture, a click on the link leaves the splash open.
    EXPECT_TRUE(splash->isVisible());
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.front(), CursorId::Pointer);
    EXPECT_NE(std::find(cursors.begin(), cursors.end(), CursorId::Down), cursors.end());
    delete splash;
}

TEST(Splash, ShowsTheShippedPicture)
{
    const QString source = QStringLiteral(GYROLAN_SOURCE_DIR "/data");
    auto* splash = new TfrmSplash(source, {});
    ASSERT_FALSE(splash->Image1->pixmap().isNull());
    // The shipped picture is exactly the size of the picture area, 494 by 300, so the pixel check
    // below lines up with the screen.
    EXPECT_EQ(splash->Image1->pixmap().size(), QSize(494, 300));
    delete splash;
}

namespace {

// WCAG's relative luminance and contrast ratio.
double Luminance(QColor c)
{
    // Linearises an sRGB channel in the range 0 to 1: values up to 0.03928 are divided by 12.92,
    // larger ones are raised to the power 2.4. For example, 0.5 gives (0.555 / 1.055)^2.4 ≈ 0.214.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The ratio runs from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The link's blue stays readable on whatever part of the picture lies under it.
TEST(Splash, TheLinkIsReadableOnThePicture)
{
    auto* splash = new TfrmSplash(QStringLiteral(GYROLAN_SOURCE_DIR "/data"), {});
    const QImage picture = splash->Image1->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    const QColor ink = splash->lblLink->palette().color(QPalette::WindowText);
    // The label's rectangle is moved into the picture's own coordinates by subtracting the
    // picture's offset, then clipped to the picture, so that only pixels actually under the text
    // are measured.
    const QRect under = splash->lblLink->geometry().translated(-splash->Image1->pos()) & picture.rect();
    ASSERT_FALSE(under.isEmpty());
    // Starts at the highest possible ratio, so that any pixel can only lower it.
    double worst = 21;
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x)
            worst = std::min(worst, Contrast(ink, picture.pixelColor(x, y)));
    // 4.5 to 1 is WCAG's minimum contrast for normal text.
    EXPECT_GE(worst, 4.5);
    delete splash;
}

// ---------------------------------------------------------------- cursor roles

TEST(SmallWindowCursor, RoleTable)
{
    using T = TSmallWindowCursor;
    struct Case {
        T::Role role;
        QEvent::Type type;
        int id;
    };
    // An id of -1 means the role sets no cursor for that event, as with a key press or a move over
    // a button.
    const Case cases[] = {
        {T::Control, QEvent::MouseMove, 3},
        {T::Control, QEvent::MouseButtonPress, 4},
        {T::Control, QEvent::MouseButtonRelease, -1},
        {T::Normal, QEvent::MouseMove, 0},
        {T::Normal, QEvent::MouseButtonPress, -1},
        {T::Strip, QEvent::MouseMove, 0},
        {T::Strip, QEvent::MouseButtonPress, 4},
        // A widget's own cursor stays while the mouse is over it.
        {T::Button, QEvent::MouseMove, -1},
        {T::Button, QEvent::MouseButtonPress, 4},
        {T::Button, QEvent::MouseButtonDblClick, 4},
        {T::Button, QEvent::MouseButtonRelease, 3},
        {T::Control, QEvent::KeyPress, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T::CursorFor(c.role, c.type), c.id) << int(c.role) << " " << int(c.type);
}

// The unit dialogs put the cursors on their own buttons, from the table.
TEST(SmallWindowCursor, AButtonShowsThePointerAndTheDownCursorWhileHeld)
{
    TCursorTable table;
    // Loading from the source data folder must report CursorId::Last, the value the test takes to
    // mean the whole cursor set.
    ASSERT_EQ(table.Load(QStringLiteral(GYROLAN_SOURCE_DIR "/data")), CursorId::Last);
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    TSmallWindowCursor cursors(&table, &window);
    // Watching a button gives it the pointer cursor at once, before any mouse event arrives.
    cursors.Watch(button, TSmallWindowCursor::Button);
    EXPECT_TRUE(table.Cursor(CursorId::Pointer)->IsShownOn(button));
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(table.Cursor(CursorId::Down)->IsShownOn(button));
    EXPECT_FALSE(table.Cursor(CursorId::Pointer)->IsShownOn(button));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(table.Cursor(CursorId::Pointer)->IsShownOn(button));

    // Without a table the system's cursor stays.
    auto* plain = new QPushButton(QStringLiteral("y"), &window);
    // With a null table, Watch must leave the widget's cursor alone; WA_SetCursor stays unset
    // because no cursor was ever set on it.
    TSmallWindowCursor none(static_cast<TCursorTable*>(nullptr), &window);
    none.Watch(plain, TSmallWindowCursor::Button);
    EXPECT_FALSE(plain->testAttribute(Qt::WA_SetCursor));
}

// ---------------------------------------------------------------- help

struct HelpFolder {
    QTemporaryDir dir;
    HelpFolder()
    {
        // Each page carries a marker word and a UTF-8 charset declaration, so the tests can tell
        // which page the browser shows.
        WriteFile(dir.filePath("help/quickStart.html"),
                  "<html><head><meta charset=\"utf-8\"></head><body><p>QUICKPAGE 快速</p></body></html>");
        WriteFile(dir.filePath("help/help.html"),
                  "<html><head><meta charset=\"utf-8\"></head><body><p>FULLPAGE 完整</p></body></html>");
    }
};

TEST(Help, CaptionsAndLayout)
{
    HelpFolder folder;
    auto* help = new TAboutBox(folder.dir.path());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Gyrolan帮助"));
    EXPECT_EQ(help->size(), QSize(576, 446));
    ASSERT_EQ(help->TabSet1->count(), 2);
    EXPECT_EQ(help->TabSet1->tabText(0), QStringLiteral("   快速入门   "));
    EXPECT_EQ(help->TabSet1->tabText(1), QStringLiteral("   完整说明   "));
    // The quick-start tab is the one selected when the window opens.
    EXPECT_EQ(help->TabSet1->currentIndex(), 0);
    EXPECT_EQ(help->OKButton->text(), QStringLiteral("确定"));
    EXPECT_EQ(help->EmbeddedWB1->geometry(), QRect(8, 8, 561, 394));
    EXPECT_EQ(help->OKButton->geometry(), QRect(249, 414, 75, 21));
    delete help;
}

// Each tab shows its whole label: inside the strip, the strip inside the
// window, and clear of the OK button.
TEST(Help, TabLabelsAreNotClipped)
{
    HelpFolder folder;
    auto* help = new TAboutBox(folder.dir.path());
    // Polishing applies the style and font first, so the tab sizes measured below are the ones the
    // user would see.
    help->ensurePolished();
    const QTabBar* tabs = help->TabSet1;
    EXPECT_EQ(tabs->pos(), QPoint(8, 400));
    EXPECT_TRUE(help->rect().contains(tabs->geometry()));
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(i);
        const QRect tab = tabs->tabRect(i);
        EXPECT_TRUE(tabs->rect().contains(tab));
        // Each tab must be at least 4 pixels taller than a line of its font.
        EXPECT_GE(tab.height(), tabs->fontMetrics().height() + 4);
        EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        // tabRect is in the tab bar's coordinates; adding the bar's position moves it into window
        // coordinates before it is compared with the OK button.
        EXPECT_FALSE(tab.translated(tabs->pos()).intersects(help->OKButton->geometry()));
    }
    delete help;
}

TEST(Help, TabsSwitchBetweenTheTwoPages)
{
    HelpFolder folder;
    auto* help = new TAboutBox(folder.dir.path());
    const QString quick = QDir(folder.dir.path()).absoluteFilePath("help/quickStart.html");
    const QString full = QDir(folder.dir.path()).absoluteFilePath("help/help.html");
    // CurrentPage is the absolute path of the shown file, resolved against the folder passed in.
    EXPECT_EQ(help->CurrentPage(), quick);
    EXPECT_TRUE(help->EmbeddedWB1->toPlainText().contains(QStringLiteral("QUICKPAGE 快速")));

    help->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(help->CurrentPage(), full);
    EXPECT_TRUE(help->EmbeddedWB1->toPlainText().contains(QStringLiteral("FULLPAGE 完整")));

    help->TabSet1->setCurrentIndex(0);
    EXPECT_EQ(help->CurrentPage(), quick);
    EXPECT_TRUE(help->EmbeddedWB1->toPlainText().contains(QStringLiteral("QUICKPAGE")));
    delete help;
}

TEST(Help, MissingPageShowsANoticeInsteadOfFailing)
{
    QTemporaryDir empty;
    auto* help = new TAboutBox(empty.path());
    // An empty folder has no pages; the browser shows the notice text in their place.
    EXPECT_TRUE(help->EmbeddedWB1->toPlainText().contains(QStringLiteral("找不到")));
    delete help;
}

TEST(Help, AskingAgainRaisesTheOpenWindowInsteadOfOpeningAnother)
{
    HelpFolder folder;
    QPointer<TAboutBox> kept; // the owner's note of its help window
    // ShowOne takes the owner's QPointer by reference: while it is non-null, the same window is
    // shown and raised; once it is null, a new window is made and stored in it.
    QPointer<TAboutBox> first = TAboutBox::ShowOne(kept, folder.dir.path());
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TAboutBox::ShowOne(kept, folder.dir.path()), first.data());
    // Hidden by its button, it comes back.
    first->OKButton->click();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(TAboutBox::ShowOne(kept, folder.dir.path()), first.data());
    EXPECT_TRUE(first->isVisible());
    int open = 0;
    // Counts the top-level help windows, proving that none of the repeated calls made a second
    // one.
    for (QWidget* widget : QApplication::topLevelWidgets())
        open += qobject_cast<TAboutBox*>(widget) != nullptr;
    EXPECT_EQ(open, 1);
    // Once closed for good, the next one is new.
    first->close();
    Flush();
    EXPECT_TRUE(first.isNull());
    QPointer<TAboutBox> second = TAboutBox::ShowOne(kept, folder.dir.path());
    EXPECT_FALSE(second.isNull());
    second->close();
    Flush();
}

TEST(Help, OkEnterAndEscapeHideButDoNotFree)
{
    HelpFolder folder;
    QPointer<TAboutBox> help = new TAboutBox(folder.dir.path());
    // Escape and Return each hide the window; after Flush it must still exist so it can be shown
    // again.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        help->show();
        QTest::keyClick(help.data(), key);
        EXPECT_FALSE(help->isVisible());
        Flush();
        ASSERT_FALSE(help.isNull());
    }
    help->show();
    help->OKButton->click();
    EXPECT_FALSE(help->isVisible());
    Flush();
    ASSERT_FALSE(help.isNull());
    // The close button frees it.
    help->show();
    help->close();
    Flush();
    EXPECT_TRUE(help.isNull());
}

TEST(Help, ShippedPagesAreUtf8ChineseWithCharset)
{
    for (const char* name : {"quickStart.html", "help.html"}) {
        QFile f(QStringLiteral(GYROLAN_SOURCE_DIR "/data/help/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        // The charset may be declared with or without quotes.
        EXPECT_TRUE(bytes.contains("charset=\"utf-8\"") || bytes.contains("charset=utf-8")) << name;
        const QString text = QString::fromUtf8(bytes);
        // A byte that is not valid UTF-8 decodes to a replacement character and encodes back
        // differently, so an exact round trip proves the file is valid UTF-8.
        EXPECT_EQ(text.toUtf8(), bytes) << name; // valid UTF-8
        // Each shipped page must contain this Chinese word, which guards against a page that has
        // lost its Chinese text.
        EXPECT_TRUE(text.contains(QStringLiteral("量角器"))) << name;
    }
}

// ---------------------------------------------------------------- transparency

struct TransparencyFixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TDexelOptions> options;
    std::vector<int> previews;
    // Each test gets fresh options backed by an ini file in its own temporary folder.
    void SetUp() override { options = std::make_unique<TDexelOptions>(dir.filePath("Gyrolan.ini")); }
    std::unique_ptr<TfrmTransparency> Make()
    {
        // The preview callback records the slider positions it receives, not the transparencies.
        return std::make_unique<TfrmTransparency>(*options, [this](int p) { previews.push_back(p); });
    }
    // Reads the file again from disk, which tells a saved value apart from one only set in memory.
    int SavedTransparency() const { return TDexelOptions(dir.filePath("Gyrolan.ini")).Transparency; }
};

TEST(TransparencyKeys, PositionAndKeyConversion)
{
    struct Case {
        int transparency;
        int position;
    };
    // The position is 100 minus the transparency, clamped to the range 10 to 100: 0 gives 100, 90
    // gives 10, 95 would give 5 and becomes 10, and -5 would give 105 and becomes 100. INT_MIN and
    // INT_MAX land on the ends of the range.
    const Case cases[] = {{0, 100}, {50, 50}, {90, 10}, {95, 10}, {-5, 100}, {INT_MIN, 100}, {INT_MAX, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(TfrmTransparency::PositionFromTransparency(c.transparency), c.position) << c.transparency;
    EXPECT_EQ(TfrmTransparency::TransparencyFromPosition(100), 0);
    EXPECT_EQ(TfrmTransparency::TransparencyFromPosition(10), 90);
    // The inverse has no clamp: 100 - 37 = 63.
    EXPECT_EQ(TfrmTransparency::TransparencyFromPosition(37), 63);
}

TEST_F(TransparencyFixture, CaptionsAndSliderFromOption)
{
    options->Transparency = 30;
    auto frm = Make();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("更改透明度"));
    EXPECT_EQ(frm->Label1->text(), QStringLiteral("透明度:"));
    EXPECT_EQ(frm->cmdOk->text(), QStringLiteral("确定"));
    EXPECT_EQ(frm->cmdCancel->text(), QStringLiteral("取消"));
    EXPECT_EQ(frm->size(), QSize(224, 113));
    EXPECT_EQ(frm->trkTransparency->minimum(), 10);
    EXPECT_EQ(frm->trkTransparency->maximum(), 100);
    EXPECT_EQ(frm->trkTransparency->tickInterval(), 10);
    // A transparency of 30 puts the slider at 100 - 30 = 70, and the label shows the slider's
    // value.
    EXPECT_EQ(frm->trkTransparency->value(), 70);
    EXPECT_EQ(frm->lblTrans->text(), QStringLiteral("70"));
    // The remembered value, 30, is what Cancel goes back to.
    EXPECT_EQ(frm->RememberedTransparency(), 30);
}

TEST_F(TransparencyFixture, SliderPreviewsLiveAndCannotGoBelowTen)
{
    auto frm = Make();
    // Clears any preview calls made while the dialog was being built, so that only the slider
    // moves below are counted.
    previews.clear();
    frm->trkTransparency->setValue(60);
    // Moving the slider writes the options at once: 100 - 60 = 40.
    EXPECT_EQ(options->Transparency, 40);
    EXPECT_EQ(frm->lblTrans->text(), QStringLiteral("60"));
    // A value of 3 is below the slider's minimum and becomes 10, which is a transparency of 90.
    frm->trkTransparency->setValue(3);
    EXPECT_EQ(frm->trkTransparency->value(), 10);
    EXPECT_EQ(options->Transparency, 90);
    EXPECT_EQ(previews, (std::vector<int>{60, 10}));
    frm->trkTransparency->setValue(100);
    EXPECT_EQ(options->Transparency, 0);
    // The file still reads 0, the value of a file that was never written, so sliding changes
    // memory only.
    EXPECT_EQ(SavedTransparency(), 0); // nothing saved while sliding
}

TEST_F(TransparencyFixture, OkKeepsAndSaves)
{
    options->Transparency = 20;
    auto frm = Make();
    frm->show();
    frm->trkTransparency->setValue(45);
    frm->cmdOk->click();
    EXPECT_FALSE(frm->isVisible());
    // OK keeps 100 - 45 = 55 in memory and also writes it to the file.
    EXPECT_EQ(options->Transparency, 55);
    EXPECT_EQ(SavedTransparency(), 55);
    EXPECT_EQ(previews.back(), 45);
}

TEST_F(TransparencyFixture, CancelAndEscapeRestore)
{
    // Runs the same checks once for the Cancel button and once for Escape.
    for (bool escape : {false, true}) {
        options->Transparency = 20;
        auto frm = Make();
        frm->show();
        frm->trkTransparency->setValue(45);
        EXPECT_EQ(options->Transparency, 55);
        if (escape)
            QTest::keyClick(frm.get(), Qt::Key_Escape);
        else
            frm->cmdCancel->click();
        EXPECT_FALSE(frm->isVisible());
        EXPECT_EQ(options->Transparency, 20) << escape;
        // The restore sends the original position, 100 - 20 = 80, through the preview, so the
        // window's look follows the restored value.
        EXPECT_EQ(previews.back(), 80) << escape;
        // Cancelling saves nothing, so the file still reads 0.
        EXPECT_EQ(SavedTransparency(), 0) << escape;
    }
}

TEST_F(TransparencyFixture, CancelAfterAnEarlierOkKeepsTheConfirmedValue)
{
    options->Transparency = 20;
    auto frm = Make();
    frm->show();
    frm->trkTransparency->setValue(60);
    // OK confirms 60, a transparency of 40; this becomes the value the later Cancel returns to, in
    // place of the original 20.
    frm->cmdOk->click();
    frm->show();
    EXPECT_EQ(frm->trkTransparency->value(), 60);
    frm->trkTransparency->setValue(90);
    frm->cmdCancel->click();
    EXPECT_EQ(options->Transparency, 40);
}

TEST_F(TransparencyFixture, ReopeningFollowsAValueChangedElsewhere)
{
    auto frm = Make();
    frm->show();
    frm->cmdCancel->click();
    // The value is changed while the dialog is hidden; showing the dialog again reloads it, so 75
    // gives a slider position of 100 - 75 = 25.
    options->Transparency = 75;
    frm->show();
    EXPECT_EQ(frm->trkTransparency->value(), 25);
    EXPECT_EQ(frm->RememberedTransparency(), 75);
    frm->cmdCancel->click();
}

// ---------------------------------------------------------------- about this skin

TSkinAbout SampleSkin()
{
    // Every field is filled with a distinct non-empty value, so each label's text can be matched
    // to its field.
    TSkinAbout s;
    s.SkinName = QStringLiteral("环形");
    s.Author = QStringLiteral("张三");
    s.Description = QStringLiteral("一个圆环皮肤");
    s.Contact = QStringLiteral("zhang@example.com");
    s.WebSite = QStringLiteral("https://example.com/ring");
    s.Version = 3;
    return s;
}

TEST(AboutThisSkin, CaptionsAndPlaceholdersBeforeShow)
{
    QTemporaryDir dir;
    auto* frm = new TfrmAboutThisSkin(SampleSkin(), dir.path(), [](const QString&) {});
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("关于此皮肤"));
    EXPECT_EQ(frm->size(), QSize(384, 216));
    EXPECT_EQ(frm->ProductName->text(), QStringLiteral("关于此皮肤"));
    EXPECT_EQ(frm->Label1->text(), QStringLiteral("名称:"));
    EXPECT_EQ(frm->Label2->text(), QStringLiteral("作者:"));
    EXPECT_EQ(frm->Label3->text(), QStringLiteral("描述:"));
    EXPECT_EQ(frm->Label4->text(), QStringLiteral("联系:"));
    EXPECT_EQ(frm->Label5->text(), QStringLiteral("网站:"));
    EXPECT_EQ(frm->Label6->text(), QStringLiteral("版本:"));
    EXPECT_EQ(frm->cmdOk->text(), QStringLiteral("确定"));
    EXPECT_TRUE(frm->cmdOk->isDefault());
    for (QLabel* l :
         {frm->lblName, frm->lblAuthor, frm->lblDescription, frm->lblContact, frm->lblWebSite, frm->lblVersion})
        EXPECT_EQ(l->text(), QStringLiteral("---"));
    delete frm;
}

TEST(AboutThisSkin, ShowFillsTheFields)
{
    QTemporaryDir dir;
    QPointer<TfrmAboutThisSkin> frm = new TfrmAboutThisSkin(SampleSkin(), dir.path(), [](const QString&) {});
    frm->show();
    EXPECT_EQ(frm->lblName->text(), QStringLiteral("环形"));
    EXPECT_EQ(frm->lblAuthor->text(), QStringLiteral("张三"));
    EXPECT_EQ(frm->lblDescription->text(), QStringLiteral("一个圆环皮肤"));
    EXPECT_EQ(frm->lblContact->text(), QStringLiteral("zhang@example.com"));
    EXPECT_EQ(frm->lblWebSite->text(), QStringLiteral("https://example.com/ring"));
    EXPECT_EQ(frm->lblVersion->text(), QStringLiteral("3"));
    // Unlike the help window, this window frees itself when OK is clicked.
    frm->cmdOk->click();
    Flush();
    EXPECT_TRUE(frm.isNull());
}

// Every word of a description can be read: the shipped skins' ones whole,
// on as many lines as they need, with the rows below moved out of their way;
// one far too long for the window scrolls.
TEST(AboutThisSkin, TheWholeDescriptionCanBeRead)
{
    const QString shipped[] = {QStringLiteral(GYROLAN_SOURCE_DIR "/data/default/default.ini"),
                               QStringLiteral(GYROLAN_SOURCE_DIR "/data/skins/ring/ring.ini")};
    for (const QString& path : shipped) {
        SCOPED_TRACE(path.toStdString());
        QTemporaryDir dir;
        const TDexelSkin skin(path);
        // More than 20 characters is enough for the shipped descriptions to need wrapping, so the
        // layout checks below test something.
        ASSERT_GT(skin.Description.size(), 20);
        auto* frm = new TfrmAboutThisSkin(TSkinAbout::FromSkin(skin), dir.path(), [](const QString&) {});
        frm->show();
        QLabel* text = frm->lblDescription;
        EXPECT_EQ(text->text(), skin.Description);
        // Not cut: the label holds its text wrapped to its width, and all of
        // the label shows, left of the picture and above the rows below.
        const QRect needed = text->fontMetrics().boundingRect(QRect(0, 0, text->width(), 100000), Qt::TextWordWrap,
                                                              text->text());
        EXPECT_LE(needed.height(), text->height());
        EXPECT_LE(needed.width(), text->width());
        // The visible region equals the whole label, so no part of it is hidden by its parent or a
        // sibling.
        EXPECT_EQ(text->visibleRegion().boundingRect(), text->rect());
        // Maps the label into Panel1 coordinates, where the picture and the lower rows are placed.
        const QRect shown(text->mapTo(frm->Panel1, QPoint(0, 0)), text->size());
        EXPECT_LE(shown.right(), frm->Image1->x());
        for (QWidget* w : {static_cast<QWidget*>(frm->Label4), static_cast<QWidget*>(frm->lblContact),
                           static_cast<QWidget*>(frm->lblVersion)})
            EXPECT_GT(w->y(), shown.bottom());
        EXPECT_TRUE(frm->Panel1->rect().contains(frm->lblVersion->geometry()));
        EXPECT_GE(frm->cmdOk->y(), frm->Panel1->geometry().bottom());
        EXPECT_TRUE(frm->rect().contains(frm->cmdOk->geometry()));
        delete frm;
    }

    QTemporaryDir dir;
    TSkinAbout s = SampleSkin();
    // 2000 copies of one CJK character, far more than the window can show in full.
    s.Description = QString(2000, QChar(0x5b57));
    auto* frm = new TfrmAboutThisSkin(s, dir.path(), [](const QString&) {});
    frm->show();
    QCoreApplication::processEvents();
    // Instead of growing with the text, the window stays under 400 pixels high and scrolls.
    EXPECT_LT(frm->height(), 400);
    auto* area = frm->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->isAncestorOf(frm->lblDescription));
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    delete frm;
}

TEST(AboutThisSkin, DefaultsOfASkinWithoutGeneralSection)
{
    QTemporaryDir dir;
    TSkinAbout s;
    s.SkinName = QStringLiteral("未命名");
    s.Author = QStringLiteral("未知");
    auto* frm = new TfrmAboutThisSkin(s, dir.path(), [](const QString&) {});
    frm->show();
    EXPECT_EQ(frm->lblVersion->text(), QStringLiteral("1"));
    EXPECT_EQ(frm->lblDescription->text(), QString());
    delete frm;
}

TEST(AboutThisSkin, LinksGoToTheOpenerWithPressedCursor)
{
    struct Case {
        QString contact;
        QString web;
        QString mail;
    };
    // The contact always gets a "mailto:" prefix, even when it is empty or not an address; the web
    // text reaches the opener as it stands.
    const Case cases[] = {
        {"zhang@example.com", "https://example.com/ring", "mailto:zhang@example.com"},
        {"", "", "mailto:"},
        {"not a mail", "www.example.com", "mailto:not a mail"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        TSkinAbout s = SampleSkin();
        s.Contact = c.contact;
        s.WebSite = c.web;
        QStringList opened;
        std::vector<int> cursors;
        auto* frm = new TfrmAboutThisSkin(
            s, dir.path(), [&](const QString& t) { opened << t; }, [&](int id) { cursors.push_back(id); });
        frm->show();
        QTest::mousePress(frm->lblContact, Qt::LeftButton, {}, QPoint(1, 1));
        // The left button on the contact and the right button on the web site both open their
        // link.
        QTest::mousePress(frm->lblWebSite, Qt::RightButton, {}, QPoint(1, 1));
        EXPECT_EQ(opened, (QStringList{c.mail, c.web}));
        ASSERT_FALSE(cursors.empty());
        EXPECT_EQ(cursors.back(), CursorId::Down);
        cursors.clear();
        frm->cmdOk->click();
        // Clicking OK sends exactly one cursor id, Down.
        EXPECT_EQ(cursors, (std::vector<int>{CursorId::Down}));
        Flush();
    }
}

TEST(AboutThisSkin, OnlyWebAndMailLinksReachTheDesktop)
{
    struct Case {
        const char* text;
        const char* url;
    };
    const Case cases[] = {
        {"https://example.com/a", "https://example.com/a"},
        {"http://example.com", "http://example.com"},
        {"www.example.com", "http://www.example.com"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"mailto:", "mailto:"},
        {"", ""},
        {"file:///bin/sh", ""},
        {"/usr/bin/xterm", ""},
        {"smb://host/share", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinLinkUrl(QString::fromUtf8(c.text)).toString(), QString::fromUtf8(c.url)) << c.text;
}

TEST(AboutThisSkin, DecorativePictureIsLoadedWhenPresent)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("img"));
    // A plain JPEG of the shipped decoration's size, 162 by 113, written at the path the window
    // looks for inside its folder.
    QImage jpeg(162, 113, QImage::Format_RGB32);
    jpeg.fill(Qt::darkCyan);
    QImageWriter writer(dir.filePath("img/aboutSkin.jpg"), "jpeg");
    ASSERT_TRUE(writer.write(jpeg)) << writer.errorString().toStdString();
    auto* frm = new TfrmAboutThisSkin(SampleSkin(), dir.path(), [](const QString&) {});
    EXPECT_FALSE(frm->Image1->pixmap().isNull());
    delete frm;
}

} // namespace

namespace {

TEST(SplashArt, ShippedDecorationLoadsThroughTheJpegLoader)
{
    QString error;
    // The loader reports its failure message through the pointer, which is printed if the image
    // comes back null.
    const QImage image = LoadJpegFile(QStringLiteral(GYROLAN_SOURCE_DIR "/data/img/aboutSkin.jpg"), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(162, 113));
}

} // namespace
