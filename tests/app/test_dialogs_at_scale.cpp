// Every small window laid out on a private X display at 96, 120, 144 and
// 192 dpi (Xft.dpi, as a desktop sets it): the test program runs again on
// that display as the "child", with the scale the program itself would
// take, opens each window and reports every piece of text that does not fit
// where it is drawn. The parent only sets the display up and reads the report.

#include "XSession.h"

#include "app/ContextMenu.h"
#include "app/FrmAboutThisSkin.h"
#include "app/FrmCustomUnits.h"
#include "app/FrmFractionUnits.h"
#include "app/FrmHelp.h"
#include "app/FrmSplash.h"
#include "app/FrmTransparency.h"
#include "platform/DesktopScale.h"
#include "protractor/ProtractorFakes.h"
#include "protractor/ProtractorState.h"
#include "protractor/SceneFixture.h"
#include "settings/DexelOptions.h"
#include "settings/IniFile.h"
#include "skins/SkinList.h"
#include "support/ServiceFakes.h"
#include "units/Measurements.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Checks that no window's text is cut at a given desktop dpi by splitting the work between a
// parent test and a child run of the same binary. For each dpi, the parent starts an X session,
// loads Xft.dpi with xrdb and works out the scale the program would choose. It then reruns this
// binary, filtered to the disabled child test, with that scale's environment plus this variable.
// The child opens each window in turn, checks it with ClippedParts or ClippedItems, and prints
// SCALE, CLIPPED, CHECKED and DONE lines. The parent reads those lines from the merged output and
// turns them into expectations; without this variable the child test skips.
constexpr const char* kChildVariable = "GYROLAN_DIALOG_CHILD";

// Flushing after each line keeps the report from being lost in a buffer if the parent kills the
// child at its timeout.
void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Report label for a widget: its object name, or its class name when it has none, then its
// geometry in its parent as WxH+X+Y, e.g. "QLabel 120x20+8+4".
QString Where(const QWidget& widget)
{
    const QString name = widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                                       : widget.objectName();
    const QRect r = widget.geometry();
    return QStringLiteral("%1 %2x%3+%4+%5").arg(name).arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Drops every '&' so the width measured is that of the drawn text, not the mnemonic markup.
QString PlainText(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    return plain;
}

// How many columns of `image` (device pixels) show ink: the span from the
// first to the last column with a pixel far from the background, the
// commonest colour.
int InkWidth(const QImage& image)
{
    // Counts every pixel's colour to find the background as the commonest one; on a tie, whichever
    // the hash visits first wins.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    // Sum of channel differences above 120 counts as ink, so faint antialiasing next to the
    // background is ignored; mid grey on white differs by about 381.
    const auto far = [background](QRgb c) {
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background))
            + std::abs(qBlue(c) - qBlue(background)) > 120;
    };
    int first = -1, last = -1;
    // Scans column by column and stops each column at its first inked pixel; with ink only in
    // columns 3 to 10 the result is 8, and a blank image gives 0.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (far(image.pixel(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// Every way the text of `widget` can be cut, in words for the report.
QStringList ClippedText(QWidget& widget)
{
    QStringList problems;
    // The contents rect leaves out the widget's contents margins, so text must fit inside them.
    const QRect inside = widget.contentsRect();
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        // Pictures and empty labels have no text to measure.
        if (label->text().isEmpty() || label->pixmap().isNull() == false) return problems;
        const QFontMetrics metrics = label->fontMetrics();
        // Mirrors the label's own choice: AutoText counts as rich when Qt guesses it might be.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (label->wordWrap()) {
            // A wrapping label is cut when the height it needs at its present width exceeds its
            // height.
            if (label->heightForWidth(label->width()) > label->height())
                problems << QStringLiteral("wrapped text needs %1 px of height").arg(label->heightForWidth(label->width()));
        } else if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            // One pixel of slack, since the ideal width is fractional.
            if (document.idealWidth() > inside.width() + 1)
                problems << QStringLiteral("text needs %1 px").arg(document.idealWidth());
        } else {
            const int width = metrics.horizontalAdvance(PlainText(label->text()));
            // Margins are taken off both sides, and a negative indent (the label's automatic one)
            // counts as zero.
            if (width > inside.width() - 2 * label->margin() - std::max(0, label->indent()))
                problems << QStringLiteral("text needs %1 px").arg(width);
            if (metrics.height() > inside.height()) problems << QStringLiteral("text needs %1 px of height").arg(metrics.height());
            // The picture shown holds the whole text: as wide as its ink.
            const QImage grab = label->grab().toImage();
            // The grab is in device pixels, so the expected ink width is scaled by the same ratio.
            const double ratio = grab.devicePixelRatio();
            const int ink = int(metrics.tightBoundingRect(PlainText(label->text())).width() * ratio);
            // Allows two logical pixels plus one device pixel of difference: at ratio 2 with a
            // tight width of 50, ink 100 fails only below 95 inked columns.
            if (!grab.isNull() && InkWidth(grab) < ink - int(2 * ratio) - 1)
                problems << QStringLiteral("%1 of %2 device pixels of its text show").arg(InkWidth(grab)).arg(ink);
        }
    } else if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
        // Each tab must lie inside the bar, be at least as wide as its text, and be at least 4 px
        // taller than a line of it.
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->tabRect(i);
            if (!tabs->rect().contains(tab)) problems << QStringLiteral("tab %1 lies outside its bar").arg(i);
            if (tab.width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                problems << QStringLiteral("tab %1 is narrower than its text").arg(i);
            if (tab.height() < tabs->fontMetrics().height() + 4)
                problems << QStringLiteral("tab %1 is lower than its text").arg(i);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        if (button->text().isEmpty()) return problems;
        const QFontMetrics metrics = button->fontMetrics();
        int needed = metrics.horizontalAdvance(PlainText(button->text()));
        // A check box or radio button also needs room for its indicator and the gap before its
        // label.
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::PixelMetric indicator =
                qobject_cast<QCheckBox*>(button) ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
            needed += button->style()->pixelMetric(indicator, &option, button)
                + button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, button);
        } else {
            needed += 4; // the frame either side
        }
        // Width is compared with the whole button, and height with one line of its font.
        if (needed > button->width()) problems << QStringLiteral("text needs %1 px").arg(needed);
        if (metrics.height() > button->height()) problems << QStringLiteral("text needs %1 px of height").arg(metrics.height());
    }
    return problems;
}

// Widgets whose own drawing is checked; any other widget only counts as a container.
bool Leaf(const QWidget& widget)
{
    return qobject_cast<const QLabel*>(&widget) || qobject_cast<const QAbstractButton*>(&widget)
        || qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QLineEdit*>(&widget)
        || qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QTabBar*>(&widget);
}

// A picture or an empty label that others are laid over by design.
bool Backdrop(const QWidget& widget)
{
    const auto* label = qobject_cast<const QLabel*>(&widget);
    // Such labels are excluded from overlap checks.
    return label && (!label->pixmap().isNull() || label->text().isEmpty());
}

// Scroll bars and pages of a scrolling view are the view's to lay out.
bool InsideScrollArea(const QWidget& widget, const QWidget& window)
{
    // Walks the parents up to, but not including, the window itself.
    for (const QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(up)) return true;
    return false;
}

// Where a widget draws in window coordinates: a tab bar only over its tabs.
QRect Footprint(const QWidget& widget, const QWidget& window)
{
    QRect drawn = widget.rect();
    if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        // A bar with no tabs gives an empty rectangle, which overlaps nothing.
        drawn = QRect();
        for (int i = 0; i < tabs->count(); ++i)
            drawn |= tabs->tabRect(i);
    }
    return drawn.translated(widget.mapTo(&window, QPoint(0, 0)));
}

// What is clipped in `window` as it is shown: texts that do not fit their
// widget, widgets that stick out of the window, and visible controls that
// overlap (a label under a slider).
QStringList ClippedParts(QWidget& window)
{
    QStringList problems;
    std::vector<QWidget*> leaves;
    // findChildren is recursive, so nested layouts are included; hidden widgets are skipped.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !Leaf(*widget)) continue;
        // Pieces of composite widgets (a combo box's button, a scroll bar's
        // arrows) are theirs to lay out.
        if (widget->parentWidget() && widget->parentWidget() != &window && Leaf(*widget->parentWidget())) continue;
        // A scroll area moves and clips its contents by design.
        if (InsideScrollArea(*widget, window)) continue;
        const QRect inWindow = Footprint(*widget, window);
        if (!window.rect().contains(inWindow)) problems << Where(*widget) + QStringLiteral(": outside the window");
        for (const QString& problem : ClippedText(*widget))
            problems << Where(*widget) + QStringLiteral(": ") + problem;
        // Each pair is compared once: the current widget against every earlier leaf.
        for (QWidget* other : leaves) {
            const QRect otherInWindow = Footprint(*other, window);
            const bool pictureBehind = Backdrop(*widget) || Backdrop(*other);
            // Boxes may touch by a pixel or two; a control laid over another is more.
            const QRect common = inWindow & otherInWindow;
            // Overlap must exceed 2 px in both directions: a 3x3 common area is reported, a 2x40
            // one is not.
            if (!pictureBehind && common.width() > 2 && common.height() > 2)
                problems << Where(*widget) + QStringLiteral(" overlaps ") + Where(*other);
        }
        leaves.push_back(widget);
    }
    return problems;
}

// The menu as the user opens it: every item inside it, wide enough for its
// check mark, its text and its shortcut.
QStringList ClippedItems(QMenu& menu)
{
    QStringList problems;
    // A menu narrower than its own size hint has already squeezed some item.
    if (menu.width() < menu.sizeHint().width())
        problems << QStringLiteral("%1 px wide, wants %2").arg(menu.width()).arg(menu.sizeHint().width());
    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    // Width of the check indicator, added to every item's text width.
    const int check = menu.style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, &menu);
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator()) continue;
        const QRect item = menu.actionGeometry(action);
        // Only the text before a tab is measured; the part after it is left out of the width.
        const QString text = PlainText(action->text().section(QLatin1Char('\t'), 0, 0));
        if (!menu.rect().contains(item)) problems << text + QStringLiteral(": outside the menu");
        const int needed = check + menu.fontMetrics().horizontalAdvance(text);
        if (item.width() < needed) problems << text + QStringLiteral(": needs %1 px").arg(needed);
        // Each item must be at least one line of the menu's font high.
        if (item.height() < menu.fontMetrics().height())
            problems << text + QStringLiteral(": lower than its text");
    }
    return problems;
}

// Pictures of the windows as checked, for the documentation's screenshots
// (tools/screenshot/hidpi-shots.sh), when a folder is named.
void KeepPicture(const QString& name, QWidget& window)
{
    const QString folder = qEnvironmentVariable("GYROLAN_DIALOG_PICTURES");
    // Unset or empty means no pictures are kept.
    if (folder.isEmpty()) return;
    QString file = name;
    // Spaces become dashes, so "help tab 1" is saved as help-tab-1.png.
    file.replace(QLatin1Char(' '), QLatin1Char('-'));
    window.grab().save(QStringLiteral("%1/%2.png").arg(folder, file));
}

void Report(const QString& name, const QStringList& problems)
{
    for (const QString& problem : problems)
        Say(QStringLiteral("CLIPPED %1: %2").arg(name, problem));
    // Printed even when no problems were found; the parent looks for this line to know the window
    // was reached.
    Say(QStringLiteral("CHECKED %1").arg(name));
}

void ShowAndCheck(const QString& name, QWidget& window)
{
    window.show();
    // A window that never appears is reported, but is still checked after the wait.
    if (!QTest::qWaitForWindowExposed(&window, 10000)) Say(QStringLiteral("CLIPPED %1: never shown").arg(name));
    // The short wait lets pending layout and paint events run before geometry is read.
    QTest::qWait(50);
    Report(name, ClippedParts(window));
    KeepPicture(name, window);
    window.hide();
}

// The protractor's context menu needs the commands of a protractor.
struct TMenuHost {
    // Members are built in order and destroyed in reverse. The temporary folder comes first, so it
    // outlives everything that reads from it, and the commands, destroyed first, are built last
    // from the others.
    QTemporaryDir program;
    std::unique_ptr<TDexelOptions> options;
    std::unique_ptr<TMeasurements> units;
    std::unique_ptr<TSkinList> skins;
    TProtractorState state;
    FakeProtractorWindow window;
    TRecordedMessages messages;
    std::unique_ptr<TProtractorCommands> commands;

    TMenuHost()
    {
        // Seeds the temporary program folder with the source tree's angles file and a test skin
        // before the options and skin list read it.
        QFile::copy(QStringLiteral(GYROLAN_SOURCE_DIR "/data/angles.ini"), program.filePath("angles.ini"));
        WriteTestSkin(QFileInfo(TSkinList::DefaultSkinPathOf(program.path())).path());
        options = std::make_unique<TDexelOptions>(program.filePath("Gyrolan.ini"));
        units = std::make_unique<TMeasurements>(program.path(), program.filePath("no-user-store.ini"));
        state.Options = options.get();
        window.options = options.get();
        skins = std::make_unique<TSkinList>(TSkinList::SkinsFolderOf(program.path()), options->skinPath,
                                            TSkinList::DefaultSkinPathOf(program.path()), messages);
        commands = std::make_unique<TProtractorCommands>(
            state, *options, *units, skins, TProgramPaths::PortableIn(program.path(), TBaseFolders::FromEnvironment()),
            window, messages);
    }
};

void CheckEveryWindow()
{
    const QString data = QStringLiteral(GYROLAN_SOURCE_DIR "/data");
    // The parent compares this ratio with the scale it computed; both are formatted by the same
    // QString::arg overload.
    Say(QStringLiteral("SCALE %1").arg(qApp->devicePixelRatio()));
    {
        TfrmSplash splash(data, {});
        ShowAndCheck(QStringLiteral("splash"), splash);
    }
    {
        TAboutBox help(data);
        // Only the current page of the tab set is visible, so each tab is shown and checked under
        // its own name.
        for (int tab = 0; tab < help.TabSet1->count(); ++tab) {
            help.TabSet1->setCurrentIndex(tab);
            ShowAndCheck(QStringLiteral("help tab %1").arg(tab), help);
        }
    }
    {
        QTemporaryDir dir;
        TDexelOptions options(dir.filePath("Gyrolan.ini"));
        // Three digits: the widest value the slider shows.
        options.Transparency = 0;
        TfrmTransparency transparency(options, [](int) {});
        ShowAndCheck(QStringLiteral("transparency"), transparency);
    }
    {
        TMenuHost host;
        TfrmCustomUnits units(*host.units, host.commands.get());
        ShowAndCheck(QStringLiteral("custom units"), units);
    }
    {
        TfrmFractionUnits fraction([](const TUnitFormatFields&) {});
        ShowAndCheck(QStringLiteral("fraction units"), fraction);
    }
    {
        TSkinAbout about;
        // The non-Latin strings fill the fields with wide text.
        about.SkinName = QStringLiteral("默认皮肤");
        about.Author = QStringLiteral("Gyrolan");
        about.Description = QStringLiteral("量角器的默认外观，带有两条可以转动和伸缩的臂。");
        about.Contact = QStringLiteral("ab@example.cn");
        about.WebSite = QStringLiteral("example.cn/skin");
        about.Version = 12;
        TfrmAboutThisSkin aboutSkin(about, data, [](const QString&) {});
        ShowAndCheck(QStringLiteral("about this skin"), aboutSkin);
    }
    // Enum values give the names "message box 0" and "message box 2"; the parent requires only the
    // second.
    for (const QMessageBox::Icon icon : {QMessageBox::NoIcon, QMessageBox::Warning}) {
        QMessageBox box(icon, QStringLiteral("Gyrolan"), QStringLiteral("无法保存设置：磁盘已满。"), QMessageBox::Ok);
        ShowAndCheck(QStringLiteral("message box %1").arg(int(icon)), box);
    }
    {
        TMenuHost host;
        TContextMenu menu(*host.commands);
        // The menu has no fixed size, so it is checked as it opens, not through ShowAndCheck.
        menu.popup(QPoint(20, 20));
        if (!QTest::qWaitForWindowExposed(&menu, 10000)) Say(QStringLiteral("CLIPPED menu: never shown"));
        QTest::qWait(50);
        Report(QStringLiteral("menu"), ClippedItems(menu));
        KeepPicture(QStringLiteral("menu"), menu);
        // Each visible submenu is opened and reported as "menu" plus its action's text; one that
        // never appears is skipped without a report.
        for (QAction* action : menu.actions()) {
            QMenu* submenu = action->menu();
            if (!submenu || !action->isVisible()) continue;
            submenu->popup(QPoint(40, 40));
            if (!QTest::qWaitForWindowExposed(submenu, 10000)) continue;
            QTest::qWait(20);
            Report(QStringLiteral("menu ") + PlainText(action->text()), ClippedItems(*submenu));
            submenu->hide();
        }
        menu.hide();
    }
    // Last line; the parent fails outright without it.
    Say(QStringLiteral("DONE"));
}

class DialogsAtDpi : public ::testing::TestWithParam<int> { };

TEST_P(DialogsAtDpi, NothingIsClipped)
{
    const int dpi = GetParam();
    TXSession session;
    QString error;
    // A 1920x1200 screen without a compositor.
    ASSERT_TRUE(session.start(QSize(1920, 1200), TXSession::TCompositor::None, &error)) << error.toStdString();
    QTemporaryDir dir;
    const QString resources = dir.filePath("resources");
    {
        QFile file(resources);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One resource line; the tab separates name and value as in xrdb's format.
        file.write(QStringLiteral("Xft.dpi:\t%1\n").arg(dpi).toLatin1());
    }
    // -nocpp loads the file without running it through the C preprocessor.
    ASSERT_TRUE(session.runTool(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-load"), resources},
                                &error))
        << error.toStdString();

    // What the program does at its start, from the resources just set.
    TScaleInputs inputs;
    // Reading the value back through the session and asserting it proves xrdb applied it before
    // the child starts.
    inputs.XftDpi = ReadXftDpi(session.connection());
    ASSERT_EQ(inputs.XftDpi, double(dpi));
    const TDesktopScale scale = ChooseDesktopScale(inputs);
    QProcessEnvironment env = session.environment();
    // An empty value removes the variable, so a setting inherited from the parent's environment
    // cannot override the chosen scale.
    for (const auto& [name, value] : DesktopScaleEnvironment(scale, false)) {
        if (value)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(*value));
        else
            env.remove(QString::fromLatin1(name));
    }
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child test is disabled, so it runs only with this flag and filter.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DialogsAtDpiChild.DISABLED_Run")});
    ASSERT_TRUE(child.waitForStarted(5000));
    // After 90 seconds the child is killed; whatever it printed is still read, and the missing
    // DONE then fails with the full output.
    if (!child.waitForFinished(90000)) child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    const QStringList lines = output.split(QLatin1Char('\n'));
    ASSERT_TRUE(lines.contains(QStringLiteral("DONE"))) << output.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("SCALE %1").arg(scale.Scale))) << output.toStdString();
    // Only these names must appear; other help tabs and the submenus are held to the CLIPPED check
    // alone.
    for (const QString& name : {QStringLiteral("splash"), QStringLiteral("help tab 1"), QStringLiteral("transparency"),
                                QStringLiteral("custom units"), QStringLiteral("fraction units"),
                                QStringLiteral("about this skin"), QStringLiteral("message box 2"),
                                QStringLiteral("menu")})
        EXPECT_TRUE(lines.contains(QStringLiteral("CHECKED ") + name)) << name.toStdString();
    // Any CLIPPED line fails the test and carries the dpi with it.
    for (const QString& line : lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("CLIPPED"))) << dpi << " dpi: " << line.toStdString();
}

// Each value runs the whole parent test in its own X session.
INSTANTIATE_TEST_SUITE_P(Dpis, DialogsAtDpi, ::testing::Values(96, 120, 144, 192, 288));

TEST(DialogsAtDpiChild, DISABLED_Run)
{
    // Run directly, without the parent's variable, the child has no prepared display and skips.
    if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "plays the windows' side when the test starts it";
    // Scale and resources come from X, so the child must run on Qt's X11 platform.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CheckEveryWindow();
}

} // namespace
