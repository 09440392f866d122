/*
 * Checks the custom units dialog TfrmCustomUnits and the unit format dialog TfrmFractionUnits. The
 * fixture writes a seven-unit store, angles.ini, loads it into TMeasurements, and builds
 * TProtractorCommands over a fake window and recorded messages. It counts each unit-catalogue
 * change notice. The dialog edits a copy held in its grid: the catalogue and the file change only
 * on OK, while Cancel and Escape leave both as they were. Format cells open the format dialog
 * through a runner the tests can replace, and Execute allows one open dialog at a time through a
 * QPointer the caller owns.
 */
#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorFakes.h"
#include "app/FrmCustomUnits.h"
#include "app/FrmFractionUnits.h"
#include "units/FormatSummary.h"
#include "units/Measurements.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The commands the dialog reaches, over a window that records the links.
struct FakeHost {
    TRecordedMessages messages;
    TProtractorState state;
    // These are built in SetUp, after the store file exists. skins is never filled, so the
    // commands get an empty pointer.
    std::unique_ptr<TDexelOptions> options;
    std::unique_ptr<TSkinList> skins;
    FakeProtractorWindow window;
    std::unique_ptr<TProtractorCommands> commands;
    int changed = 0; // announcements of a changed catalogue
};

// Six built-in units and one custom unit, as the program ships.
const char* kStore = "[Options]\r\nUnitsCount=7\r\nUnitsLockedCount=6\r\nSelectedUnit=0\r\n"
                     "[Units1]\r\nName=Deg\r\nPixelNum=1\r\nUnitNum=1\r\nDecimalNum=2\r\n"
                     "[Units2]\r\nName=Rad\r\nPixelNum=180\r\nUnitNum=3.14159265358979\r\nDecimalNum=4\r\n"
                     "[Units3]\r\nName=PiRad\r\nPixelNum=180\r\nUnitNum=3.14159265358979\r\nDecimalNum="
                     "3\r\nNumeratorIsPI=1\r\nDenominator=16\r\nPadding=2\r\nNegativeAngles=1\r\n"
                     "[Units4]\r\nName=Grad\r\nPixelNum=0.9\r\nUnitNum=1\r\n"
                     "[Units5]\r\nName=Turn\r\nPixelNum=360\r\nUnitNum=1\r\nDecimalNum=5\r\n"
                     "[Units6]\r\nName=Mil\r\nPixelNum=360\r\nUnitNum=6400\r\nDecimalNum=0\r\n"
                     "[Units7]\r\nName=自定义0\r\nPixelNum=1\r\nUnitNum=1\r\nDecimalNum=2\r\n";

// Each test gets a fresh temporary folder, store, catalogue and command host, so edits and beeps
// never carry from one test to the next.
class UnitDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters because file names are appended to folder directly.
        folder = dir.path() + QStringLiteral("/");
        QFile f(folder + QStringLiteral("angles.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text goes through IniFile::Encode so the file holds the byte form the store reader
        // expects, with CRLF line ends as written.
        f.write(IniFile::Encode(QString::fromUtf8(kStore)));
        f.close();
        // The second path names a user copy that does not exist, so only the shipped store is
        // read, as the count of seven confirms.
        units = std::make_unique<TMeasurements>(folder, dir.path() + QStringLiteral("/no-user-copy.ini"));
        ASSERT_EQ(units->UnitsCount(), 7);
        host.options = std::make_unique<TDexelOptions>(folder + QStringLiteral("Gyrolan.ini"));
        host.commands = std::make_unique<TProtractorCommands>(
            host.state, *host.options, *units, host.skins,
            TProgramPaths::PortableIn(dir.path(), TBaseFolders::FromEnvironment()), host.window,
            host.messages);
        // Only UnitCatalogue notices are counted, so confirming must give exactly one and
        // cancelling none.
        host.commands->SetChangeListener([this](TCommandChange change) {
            if (change == TCommandChange::UnitCatalogue) ++host.changed;
        });
    }

    // Returns the store's raw bytes, or empty if it cannot be opened. Cancel compares them before
    // and after, so even a rewrite with the same content would show up.
    QByteArray storeBytes() const
    {
        QFile f(folder + QStringLiteral("angles.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TfrmCustomUnits> makeDialog()
    {
        // The dialog works on the fixture's own catalogue and commands. SetBeep replaces the sound
        // with a counter, so refused keystrokes can be counted.
        auto d = std::make_unique<TfrmCustomUnits>(*units, host.commands.get());
        d->SetBeep([this] { ++beeps; });
        return d;
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TMeasurements> units;
    FakeHost host;
    int beeps = 0;
};

QString cell(const TfrmCustomUnits& d, int row, int col)
{
    const QTableWidgetItem* item = d.gridUnits->item(row, col);
    return item ? item->text() : QStringLiteral("<none>");
}

} // namespace

// ---- the custom units dialog ---------------------------------------------

TEST_F(UnitDialogs, CaptionsHeadingsAndGrid)
{
    auto d = makeDialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("配置自定义单位"));
    EXPECT_EQ(d->cmdAddUnit->text(), QStringLiteral("添加单位"));
    EXPECT_EQ(d->cmdAddUnit->toolTip(), QStringLiteral("添加新单位到列表"));
    EXPECT_EQ(d->cmdRemoveUnit->text(), QStringLiteral("删除单位"));
    EXPECT_EQ(d->cmdRemoveUnit->toolTip(), QStringLiteral("从列表中删除选择单位"));
    EXPECT_EQ(d->cmdOk->text(), QStringLiteral("确定"));
    EXPECT_EQ(d->cmdCancel->text(), QStringLiteral("取消"));
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("lblHeading"))->text() == QStringLiteral("校准单位"));
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("lblNote"))->text()
                == QStringLiteral("下面列表中包含您自定义的测量单位"));
    EXPECT_TRUE(d->lblHelp->text().contains(QStringLiteral("校准帮助")));

    // Four columns with fixed widths: the name column is 153 wide and the other three are 100.
    ASSERT_EQ(d->gridUnits->columnCount(), 4);
    const char* headings[] = {"单位名称", "度", "长度单位", "单位格式"};
    const int widths[] = {153, 100, 100, 100};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(d->gridUnits->horizontalHeaderItem(c)->text(), QString::fromUtf8(headings[c]));
        EXPECT_EQ(d->gridUnits->columnWidth(c), widths[c]);
    }
    EXPECT_TRUE(d->gridUnits->verticalHeader()->isHidden());

    struct Row {
        const char* name;
        const char* pixel;
        const char* unit;
        const char* format;
    };
    // In a format summary: decimals, then "dec" or numerator/denominator, then padding, then "+"
    // or "-". PiRad stores NumeratorIsPI=1, Denominator=16, Padding=2 and NegativeAngles=1, which
    // gives "3dp, PI/16, 2pad, -". Grad has no DecimalNum key, yet it shows 2dp.
    const Row rows[] = {
        {"Deg", "1", "1", "2dp, dec, 0pad, +"},
        {"Rad", "180", "3.14159265358979", "4dp, dec, 0pad, +"},
        {"PiRad", "180", "3.14159265358979", "3dp, PI/16, 2pad, -"},
        {"Grad", "0.9", "1", "2dp, dec, 0pad, +"},
        {"Turn", "360", "1", "5dp, dec, 0pad, +"},
        {"Mil", "360", "6400", "0dp, dec, 0pad, +"},
        {"自定义0", "1", "1", "2dp, dec, 0pad, +"},
    };
    ASSERT_EQ(d->gridUnits->rowCount(), 7);
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(cell(*d, r, 0), QString::fromUtf8(rows[r].name));
        EXPECT_EQ(cell(*d, r, 1), QString::fromUtf8(rows[r].pixel));
        EXPECT_EQ(cell(*d, r, 2), QString::fromUtf8(rows[r].unit));
        EXPECT_EQ(cell(*d, r, 3), QString::fromUtf8(rows[r].format));
    }
    // Built-in rows: grey, neither selectable nor editable, except the format.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(d->gridUnits->item(0, c)->flags(), Qt::NoItemFlags);
        EXPECT_EQ(d->gridUnits->item(0, c)->foreground().color(), QColor(128, 128, 128));
        EXPECT_TRUE(d->gridUnits->item(6, c)->flags() & Qt::ItemIsEditable);
    }
    // The format column can be selected even on built-in rows, but it is never edited in place,
    // not even on custom rows. It changes only through the format dialog.
    EXPECT_TRUE(d->gridUnits->item(0, 3)->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(d->gridUnits->item(6, 3)->flags() & Qt::ItemIsEditable);

    // The dialog opens on the top-left cell, which the untouched-confirm test relies on.
    EXPECT_EQ(d->gridUnits->currentRow(), 0);
    EXPECT_EQ(d->gridUnits->currentColumn(), 0);
}

namespace {

// The cell as the grid's delegate paints it.
QImage PaintedCell(QTableWidget* grid, int row, int col)
{
    // The delegate paints into an image the size of the cell. Selection and focus are cleared so
    // that the only thing differing between two paintings is the text.
    const QModelIndex index = grid->model()->index(row, col);
    const QRect rect = grid->visualRect(index);
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = QRect(QPoint(0, 0), rect.size());
    option.font = grid->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.state &= ~QStyle::State_Selected;
    option.state &= ~QStyle::State_HasFocus;
    grid->itemDelegate()->paint(&painter, option, index);
    return image;
}

// The columns where two pictures of the same cell differ: where its text is.
std::pair<int, int> InkColumns(const QImage& a, const QImage& b)
{
    // The images are compared column by column, stopping at the first differing pixel in each
    // column. The result is the first and last x that differ, or -1 for both when the images
    // match. Both images must be the same size.
    int first = -1, last = -1;
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

// Each cell shows its text once, clean; a value too long for its column ends
// in "…" and shows whole in the cell's tooltip.
TEST_F(UnitDialogs, CellsShowTheirTextOnceAndElideLongValues)
{
    auto d = makeDialog();
    d->resize(d->size());
    // Showing the dialog gives the grid real geometry, so visualRect returns the cell's on-screen
    // size.
    d->show();
    QTableWidget* grid = d->gridUnits;
    grid->item(6, 0)->setText(QStringLiteral("1"));
    const QImage withText = PaintedCell(grid, 6, 0);
    grid->item(6, 0)->setText(QString());
    const QImage without = PaintedCell(grid, 6, 0);
    // Painting with and without the text leaves only the ink of the "1" as a difference.
    const auto [first, last] = InkColumns(withText, without);
    ASSERT_GE(first, 0);
    // The same glyph drawn once by itself.
    QImage alone(withText.size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::white);
    QImage blank = alone;
    {
        QPainter p(&alone);
        p.setFont(grid->font());
        p.setPen(Qt::black);
        // The glyph is drawn once, 4 pixels in from the left. Only its width is compared below, so
        // the inset does not need to match the delegate's.
        p.drawText(alone.rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1"));
    }
    const auto [aloneFirst, aloneLast] = InkColumns(alone, blank);
    // An equal ink width shows the delegate draws the text once; two overlapping copies at an
    // offset would make it wider.
    EXPECT_EQ(last - first, aloneLast - aloneFirst);

    const QString longName = QStringLiteral("一个名字很长很长很长很长很长很长很长很长很长的自定义单位");
    grid->item(6, 0)->setText(longName);
    const QImage elided = PaintedCell(grid, 6, 0);
    const auto [elidedFirst, elidedLast] = InkColumns(elided, without);
    // The elided text ends inside the column, short of its right edge.
    EXPECT_LT(elidedLast, grid->columnWidth(0) - 1);

    const QModelIndex index = grid->model()->index(6, 0);
    const QRect rect = grid->visualRect(index);
    // The help event is built at the cell's centre and given straight to the delegate's helpEvent,
    // so no real mouse hover is needed.
    QHelpEvent help(QEvent::ToolTip, rect.center(), grid->viewport()->mapToGlobal(rect.center()));
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = rect;
    option.font = grid->font();
    option.fontMetrics = QFontMetrics(option.font);
    EXPECT_TRUE(grid->itemDelegate()->helpEvent(&help, grid, option, index));
    EXPECT_EQ(QToolTip::text(), longName);

    // A value that fits needs no tooltip.
    grid->item(6, 0)->setText(QStringLiteral("短"));
    grid->itemDelegate()->helpEvent(&help, grid, option, index);
    // Once the text fits, the tooltip no longer shows it.
    EXPECT_NE(QToolTip::text(), QStringLiteral("短"));
}

TEST_F(UnitDialogs, HelpLinkAsksTheHost)
{
    auto d = makeDialog();
    // Activating the help link goes through the commands to the host window, which records the
    // link name.
    emit d->lblHelp->linkActivated(QStringLiteral("helpCalibrate"));
    EXPECT_EQ(host.window.links, QStringList{QStringLiteral("helpCalibrate")});
}

TEST_F(UnitDialogs, RemoveButtonOnlyOnLaterCustomRows)
{
    auto d = makeDialog();
    for (int r = 0; r < 7; ++r) {
        // The remove button stays off on all seven shipped rows, including the shipped custom row
        // 6.
        d->gridUnits->setCurrentCell(r, 3);
        EXPECT_FALSE(d->cmdRemoveUnit->isEnabled()) << r;
    }
    d->cmdAddUnit->click();
    EXPECT_EQ(d->gridUnits->rowCount(), 8);
    EXPECT_EQ(d->gridUnits->currentRow(), 7);
    EXPECT_TRUE(d->cmdRemoveUnit->isEnabled());
    d->gridUnits->setCurrentCell(6, 3);
    EXPECT_FALSE(d->cmdRemoveUnit->isEnabled());
    // A click while the button is off removes nothing.
    d->cmdRemoveUnitClick();
    EXPECT_EQ(d->gridUnits->rowCount(), 8);
}

TEST_F(UnitDialogs, AddNumbersAfterTheLargestCustomName)
{
    auto d = makeDialog();
    d->cmdAddUnit->click();
    // A new row takes the custom prefix with one more than the largest number among names of that
    // form. Its factors are 1 and 1, and its format is "2dp, dec, 0pad, +". With 自定义0 present the
    // next is 1; renamed to 自定义6, the next is 7; 自定义x has no number and is passed over, so the
    // next is 7 again.
    EXPECT_EQ(cell(*d, 7, 0), QStringLiteral("自定义1"));
    EXPECT_EQ(cell(*d, 7, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(*d, 7, 2), QStringLiteral("1"));
    EXPECT_EQ(cell(*d, 7, 3), QStringLiteral("2dp, dec, 0pad, +"));
    d->gridUnits->item(7, 0)->setText(QStringLiteral("自定义6"));
    d->cmdAddUnit->click();
    EXPECT_EQ(cell(*d, 8, 0), QStringLiteral("自定义7"));
    d->gridUnits->item(8, 0)->setText(QStringLiteral("自定义x"));
    d->cmdAddUnit->click();
    EXPECT_EQ(cell(*d, 9, 0), QStringLiteral("自定义7"));
}

TEST_F(UnitDialogs, RemoveKeepsThePositionOrTakesTheNewLastRow)
{
    auto d = makeDialog();
    for (int i = 0; i < 3; ++i)
        d->cmdAddUnit->click(); // rows 7, 8, 9
    d->gridUnits->setCurrentCell(8, 0);
    d->cmdRemoveUnit->click();
    ASSERT_EQ(d->gridUnits->rowCount(), 9);
    EXPECT_EQ(d->gridUnits->currentRow(), 8);
    // The added rows are named 自定义1 to 自定义3. Removing row 8 (自定义2) moves 自定义3 up into row 8, which
    // stays current.
    EXPECT_EQ(cell(*d, 8, 0), QStringLiteral("自定义3"));
    d->cmdRemoveUnit->click(); // the last row: the new last row becomes current
    ASSERT_EQ(d->gridUnits->rowCount(), 8);
    EXPECT_EQ(d->gridUnits->currentRow(), 7);
    EXPECT_TRUE(d->cmdRemoveUnit->isEnabled());
    d->cmdRemoveUnit->click();
    EXPECT_EQ(d->gridUnits->rowCount(), 7);
    // After the last added row is gone, row 6 is current and removal is off again.
    EXPECT_EQ(d->gridUnits->currentRow(), 6);
    EXPECT_FALSE(d->cmdRemoveUnit->isEnabled());
}

TEST_F(UnitDialogs, FactorCellsAcceptOnlyNumbers)
{
    auto d = makeDialog();
    struct Step {
        const char* typed;
        const char* kept;
        bool beep;
    };
    // Each step gives the text typed, the text kept and whether it beeps. A refused entry keeps
    // the previous text and beeps once. "12." passes as unfinished input and empty passes
    // silently, while "inf", "nan", a lone "-" and an overflowing exponent are all refused.
    const Step steps[] = {
        {"1", "1", false},       {"12", "12", false}, {"12a", "12", true}, {"12.", "12.", false},
        {"12.5", "12.5", false}, {"", "", false},     {"x", "", true},     {"inf", "", true},
        {"nan", "", true},       {"-", "", true},     {"7", "7", false},   {"7e99999", "7", true},
    };
    // The arguments are column then row; this starts an edit of the degrees cell in row 6, with
    // "1" as its text.
    d->gridUnitsGetEditText(1, 6, QStringLiteral("1"));
    for (const Step& s : steps) {
        const int before = beeps;
        EXPECT_EQ(d->gridUnitsSetEditText(1, 6, QString::fromUtf8(s.typed)), QString::fromUtf8(s.kept)) << s.typed;
        EXPECT_EQ(beeps - before, s.beep ? 1 : 0) << s.typed;
    }
    // The name column takes anything.
    EXPECT_EQ(d->gridUnitsSetEditText(0, 6, QStringLiteral("a/b c")), QStringLiteral("a/b c"));
}

TEST_F(UnitDialogs, TypingALetterIntoADegreesCellKeepsItsText)
{
    auto d = makeDialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    d->gridUnits->setCurrentCell(6, 1);
    // A real editor is opened and typed into, so each keystroke passes through the same check as
    // above.
    d->gridUnits->editItem(d->gridUnits->item(6, 1));
    auto* editor = d->gridUnits->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2.5"));
    EXPECT_EQ(editor->text(), QStringLiteral("2.5"));
    QTest::keyClicks(editor, QStringLiteral("q"));
    EXPECT_EQ(editor->text(), QStringLiteral("2.5"));
    EXPECT_EQ(beeps, 1);
    // Confirming with the editor still open takes what it shows.
    d->cmdOk->click();
    // Comparing long doubles exactly shows the value came from the open editor's text, with
    // nothing lost on the way.
    EXPECT_EQ(units->PixelNum(6), 2.5L);
}

TEST_F(UnitDialogs, ConfirmWritesTheCatalogueAndSaves)
{
    const UnitRecord rad = units->Unit(1);
    auto d = makeDialog();
    d->cmdAddUnit->click(); // 自定义1, row 7
    d->gridUnits->item(7, 0)->setText(QStringLiteral("Tenth"));
    d->gridUnits->item(7, 1)->setText(QStringLiteral("36"));
    d->gridUnits->item(7, 2)->setText(QStringLiteral("0")); // 0 is stored as 1
    d->gridUnits->item(6, 1)->setText(QString()); // empty is stored as 1
    d->gridUnits->item(6, 2)->setText(QStringLiteral("4"));
    // The fields are decimals, PI numerator, denominator, padding and negative angles, matching
    // the checks on unit 7 below.
    d->SetCurrentRowFormat({3, true, 16, 2, true}); // current row is 7
    d->cmdOk->click();

    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(host.changed, 1);
    ASSERT_EQ(units->UnitsCount(), 8);
    // Confirming selects the unit in the current row, which is the added row 7.
    EXPECT_EQ(units->SelectedUnit(), 7);
    EXPECT_EQ(units->Name(7), QStringLiteral("Tenth"));
    EXPECT_EQ(units->PixelNum(7), 36);
    EXPECT_EQ(units->UnitNum(7), 1);
    EXPECT_EQ(units->DecimalNum(7), 3);
    EXPECT_TRUE(units->NumeratorIsPI(7));
    EXPECT_EQ(units->Denominator(7), 16);
    EXPECT_EQ(units->Padding(7), 2);
    EXPECT_TRUE(units->NegativeAngles(7));
    EXPECT_EQ(units->PixelNum(6), 1);
    EXPECT_EQ(units->UnitNum(6), 4);
    // Built-in units come through unchanged, to the last digit.
    EXPECT_EQ(units->Unit(1), rad);
    EXPECT_EQ(units->Name(2), QStringLiteral("PiRad"));

    // A second catalogue read from the same files shows the changes were saved, not only held in
    // memory.
    TMeasurements reread(folder, dir.path() + QStringLiteral("/no-user-copy.ini"));
    ASSERT_EQ(reread.UnitsCount(), 8);
    EXPECT_EQ(reread.SelectedUnit(), 7);
    EXPECT_EQ(reread.Name(7), QStringLiteral("Tenth"));
    EXPECT_EQ(reread.Denominator(7), 16);
    EXPECT_EQ(reread.UnitNum(6), 4);
}

TEST_F(UnitDialogs, ConfirmUntouchedSelectsTheFirstUnit)
{
    // Unit 4 is selected beforehand, but the dialog starts at row 0, so an untouched confirm
    // selects unit 0.
    units->SelectUnit(4);
    auto d = makeDialog();
    d->cmdOk->click();
    EXPECT_EQ(units->SelectedUnit(), 0);
    EXPECT_EQ(units->UnitsCount(), 7);
}

TEST_F(UnitDialogs, ValuesBeyondTheTextsSurviveAnUntouchedConfirm)
{
    // A third shows in the grid with fewer digits than it holds, so an unchanged cell must not be
    // written back from its text.
    units->SetPixelNum(6, 1.0L / 3.0L); // more digits than the grid shows
    units->SetDecimalNum(6, 12); // more than the format dialog takes
    auto d = makeDialog();
    // The summary shows 12 decimals, even though the format dialog's one-character edit could not
    // enter them.
    EXPECT_EQ(cell(*d, 6, 3), QStringLiteral("12dp, dec, 0pad, +"));
    d->cmdOk->click();
    EXPECT_EQ(units->PixelNum(6), 1.0L / 3.0L);
    EXPECT_EQ(units->DecimalNum(6), 12);
}

TEST_F(UnitDialogs, CancelLeavesCatalogueAndFilesAlone)
{
    const QByteArray before = storeBytes();
    std::vector<UnitRecord> was;
    for (int i = 0; i < units->UnitsCount(); ++i)
        was.push_back(units->Unit(i));

    // Both ways of cancelling follow the same edits: an added row, a new name and factor on row 6,
    // and a new format on built-in row 0.
    for (const bool byEscape : {false, true}) {
        auto d = makeDialog();
        d->cmdAddUnit->click();
        d->gridUnits->item(6, 0)->setText(QStringLiteral("changed"));
        d->gridUnits->item(6, 1)->setText(QStringLiteral("99"));
        d->gridUnits->setCurrentCell(0, 3);
        d->SetCurrentRowFormat({7, false, 3, 1, true});
        if (byEscape) {
            d->show();
            QTest::keyClick(d.get(), Qt::Key_Escape);
        } else {
            d->cmdCancel->click();
        }
        EXPECT_EQ(d->result(), QDialog::Rejected);
    }
    EXPECT_EQ(host.changed, 0);
    ASSERT_EQ(units->UnitsCount(), static_cast<int>(was.size()));
    for (int i = 0; i < units->UnitsCount(); ++i)
        EXPECT_EQ(units->Unit(i), was[i]) << i;
    // The store's bytes are identical, so cancelling wrote nothing.
    EXPECT_EQ(storeBytes(), before);
}

TEST_F(UnitDialogs, ClickingAFormatCellTwiceOpensTheFormatDialog)
{
    auto d = makeDialog();
    int opened = 0;
    TUnitFormatFields shown;
    // The runner replaces showing the format dialog: it records the fields the dialog was filled
    // with, sets 5 decimals, confirms and returns the result.
    d->SetFormatDialogRunner([&](TfrmFractionUnits& f) {
        ++opened;
        shown = f.Fields();
        f.txtDecimalUnits->setText(QStringLiteral("5"));
        f.cmdOk->click();
        return f.result();
    });
    d->gridUnits->setCurrentCell(2, 3); // the move is a click: remembered, nothing opens
    EXPECT_EQ(opened, 0);
    // A release on the remembered cell opens the dialog, which is filled from that row (PiRad).
    // Its 5 decimals then reach the cell's summary.
    d->gridUnitsClick(); // the release on the same cell
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shown, (TUnitFormatFields{3, true, 16, 2, true}));
    EXPECT_EQ(cell(*d, 2, 3), QStringLiteral("5dp, PI/16, 2pad, -"));

    d->gridUnits->setCurrentCell(6, 2); // a factor cell never opens it
    d->gridUnitsClick();
    EXPECT_EQ(opened, 1);
}

TEST_F(UnitDialogs, MouseClickOnAFormatCellOpensIt)
{
    auto d = makeDialog();
    int opened = 0;
    d->SetFormatDialogRunner([&](TfrmFractionUnits& f) {
        ++opened;
        // Rejecting and returning 0 stands for a cancelled format dialog, so the cell must keep
        // its text.
        f.reject();
        return 0;
    });
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    const QRect r = d->gridUnits->visualItemRect(d->gridUnits->item(6, 3));
    // One real click both moves the current cell and releases on it, so a single click opens the
    // dialog. A second click on the same cell opens it again.
    QTest::mouseClick(d->gridUnits->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(d->gridUnits->currentRow(), 6);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(cell(*d, 6, 3), QStringLiteral("2dp, dec, 0pad, +")); // cancelled: unchanged
    QTest::mouseClick(d->gridUnits->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(opened, 2);
    // A press on a grey built-in cell forgets the remembered cell.
    const QRect grey = d->gridUnits->visualItemRect(d->gridUnits->item(1, 1));
    QTest::mouseClick(d->gridUnits->viewport(), Qt::LeftButton, {}, grey.center());
    EXPECT_EQ(opened, 2);
    // Grey cells carry no flags, so the press does not move the current row away from 6.
    EXPECT_EQ(d->gridUnits->currentRow(), 6);
}

// ---- the unit format dialog ----------------------------------------------

TEST_F(UnitDialogs, ASecondOpeningBringsTheOpenDialogForward)
{
    QPointer<TfrmCustomUnits> open; // the owner's note of its dialog
    QPointer<QWidget> first;
    bool firstOpened = false;
    bool secondReturned = false;
    bool secondResult = true;
    bool secondDialogOpened = false;
    // Should a second dialog open anyway, it is cancelled so that the test ends.
    QTimer guard;
    // Every 100 ms the guard rejects any modal dialog other than the first, so a wrongly opened
    // second dialog cannot hang the test.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && first && modal != first) {
            secondDialogOpened = true;
            qobject_cast<QDialog*>(modal)->reject();
        }
    });
    guard.start(100);
    // This runs inside the first dialog's event loop. It records the first dialog, then calls
    // Execute again, which must return false without opening another. Finally it rejects the first
    // dialog so the outer Execute returns.
    QTimer::singleShot(0, [&] {
        first = QApplication::activeModalWidget();
        firstOpened = first != nullptr;
        secondResult = TfrmCustomUnits::Execute(open, *units, host.commands.get(), nullptr, nullptr);
        secondReturned = true;
        if (first) qobject_cast<QDialog*>(first.data())->reject();
    });
    // The first dialog is rejected, so the outer Execute returns false.
    EXPECT_FALSE(TfrmCustomUnits::Execute(open, *units, host.commands.get(), nullptr, nullptr));
    EXPECT_TRUE(firstOpened);
    EXPECT_TRUE(secondReturned);
    EXPECT_FALSE(secondResult);
    EXPECT_FALSE(secondDialogOpened);

    // Once it is closed, the next opening shows a dialog again.
    bool nextOpened = false;
    // After the first dialog is closed, a later Execute must open a modal dialog again, which this
    // single shot then rejects.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        nextOpened = modal != nullptr;
        if (modal) qobject_cast<QDialog*>(modal)->reject();
    });
    TfrmCustomUnits::Execute(open, *units, host.commands.get(), nullptr, nullptr);
    EXPECT_TRUE(nextOpened);
}

TEST(FractionUnits, CaptionsAndInitialState)
{
    // The constructor's argument is called with the fields on OK and is not called on Cancel; here
    // it is null.
    TfrmFractionUnits f(nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("定义单位格式"));
    EXPECT_EQ(f.txtDecimalUnits->text(), QStringLiteral("0"));
    EXPECT_EQ(f.txtUnitPadding->text(), QStringLiteral("0"));
    EXPECT_EQ(f.txtDenominator->text(), QStringLiteral("8"));
    EXPECT_EQ(f.cboNumerator->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(f.chkFractions->isChecked());
    EXPECT_FALSE(f.cboNumerator->isEnabled());
    EXPECT_FALSE(f.txtDenominator->isEnabled());
    EXPECT_FALSE(f.lblDividedBy->isEnabled());
    EXPECT_EQ(f.chkFractions->text(), QStringLiteral("此分数的倍数作为显示角度:"));
    EXPECT_EQ(f.chkNegativeAngles->text(), QStringLiteral("显示角度>180°为负"));
    EXPECT_EQ(f.cmdOk->text(), QStringLiteral("确定"));
    EXPECT_EQ(f.cmdCancel->text(), QStringLiteral("取消"));
    // Decimals and padding take a single digit, and the denominator up to five, so 99999 at most.
    EXPECT_EQ(f.txtDecimalUnits->maxLength(), 1);
    EXPECT_EQ(f.txtUnitPadding->maxLength(), 1);
    EXPECT_EQ(f.txtDenominator->maxLength(), 5);
    // Checking fractions turns on the numerator, denominator and "divided by" label together.
    f.chkFractions->setChecked(true);
    EXPECT_TRUE(f.cboNumerator->isEnabled());
    EXPECT_TRUE(f.txtDenominator->isEnabled());
    EXPECT_TRUE(f.lblDividedBy->isEnabled());
}

TEST(FractionUnits, FieldsRoundTrip)
{
    // Each case goes to a summary, is parsed, filled into the dialog, confirmed and turned back
    // into a summary. Comparing summaries leaves out any denominator that the "dec" form does not
    // show.
    const TUnitFormatFields cases[] = {
        {2, false, 0, 0, false},
        {3, true, 16, 2, true},
        {0, false, 1, 9, false},
        {9, true, 99999, 0, true},
    };
    for (const TUnitFormatFields& c : cases) {
        QString written;
        TfrmFractionUnits f([&](const TUnitFormatFields& got) { written = FormatSummary(got); });
        // These summaries all come from FormatSummary, so parsing is expected to succeed before
        // the result is dereferenced.
        f.Fill(*ParseFormatSummary(FormatSummary(c)));
        f.cmdOk->click();
        EXPECT_EQ(written, FormatSummary(c));
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
}

TEST(FractionUnits, FilledFromSummaries)
{
    TfrmFractionUnits plain(nullptr);
    plain.Fill(*ParseFormatSummary(QStringLiteral("2dp, dec, 0pad, +")));
    EXPECT_EQ(plain.txtDecimalUnits->text(), QStringLiteral("2"));
    EXPECT_FALSE(plain.chkFractions->isChecked());
    EXPECT_FALSE(plain.txtDenominator->isEnabled());
    // A "dec" summary leaves the fraction edits at their defaults: denominator 8 and numerator 1.
    EXPECT_EQ(plain.txtDenominator->text(), QStringLiteral("8"));
    EXPECT_EQ(plain.cboNumerator->currentText(), QStringLiteral("1"));

    TfrmFractionUnits pi(nullptr);
    pi.Fill(*ParseFormatSummary(QStringLiteral("3dp, PI/16, 2pad, -")));
    EXPECT_TRUE(pi.chkFractions->isChecked());
    EXPECT_TRUE(pi.txtDenominator->isEnabled());
    EXPECT_EQ(pi.cboNumerator->currentText(), QStringLiteral("PI"));
    EXPECT_EQ(pi.txtDenominator->text(), QStringLiteral("16"));
    EXPECT_EQ(pi.txtUnitPadding->text(), QStringLiteral("2"));
    EXPECT_TRUE(pi.chkNegativeAngles->isChecked());
}

TEST(FractionUnits, LeavingAnEditTidiesIt)
{
    TfrmFractionUnits f(nullptr);
    struct Case {
        QLineEdit* edit;
        void (TfrmFractionUnits::*exit)();
        const char* typed;
        const char* after;
    };
    // Leaving an edit tidies its text. The denominator drops leading zeros and becomes at least 1,
    // so "00042" gives "42" and "00000" gives "1". Empty decimals and padding become "0".
    const Case cases[] = {
        {f.txtDenominator, &TfrmFractionUnits::txtDenominatorExit, "0", "1"},
        {f.txtDenominator, &TfrmFractionUnits::txtDenominatorExit, "00042", "42"},
        {f.txtDenominator, &TfrmFractionUnits::txtDenominatorExit, "", "1"},
        {f.txtDenominator, &TfrmFractionUnits::txtDenominatorExit, "00000", "1"},
        {f.txtDecimalUnits, &TfrmFractionUnits::txtDecimalUnitsExit, "", "0"},
        {f.txtDecimalUnits, &TfrmFractionUnits::txtDecimalUnitsExit, "0", "0"},
        {f.txtUnitPadding, &TfrmFractionUnits::txtUnitPaddingExit, "", "0"},
        {f.txtUnitPadding, &TfrmFractionUnits::txtUnitPaddingExit, "7", "7"},
    };
    for (const Case& c : cases) {
        c.edit->setText(QString::fromUtf8(c.typed));
        (f.*c.exit)();
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.after)) << c.typed;
    }
}

TEST(FractionUnits, OnlyDigitsCanBeTyped)
{
    TfrmFractionUnits f(nullptr);
    f.chkFractions->setChecked(true);
    for (QLineEdit* e : {f.txtDecimalUnits, f.txtUnitPadding, f.txtDenominator}) {
        e->clear();
        // Letters, signs, separators, spaces and "e" are all dropped. Fractions are checked first
        // so the denominator edit is enabled and accepts keys.
        QTest::keyClicks(e, QStringLiteral("a-.,/ +e"));
        EXPECT_EQ(e->text(), QString());
        QTest::keyClicks(e, QStringLiteral("4x"));
        EXPECT_EQ(e->text(), QStringLiteral("4"));
    }
    f.txtDenominator->clear();
    QTest::keyClicks(f.txtDenominator, QStringLiteral("1234567"));
    // The five-character limit cuts 1234567 down to 12345.
    EXPECT_EQ(f.txtDenominator->text(), QStringLiteral("12345"));
}

TEST(FractionUnits, UncheckedFractionsWriteDecAndEmptyEditsTakeDefaults)
{
    TUnitFormatFields got;
    TfrmFractionUnits f([&](const TUnitFormatFields& g) { got = g; });
    f.Fill({3, true, 16, 2, true});
    f.chkFractions->setChecked(false);
    f.txtDecimalUnits->clear(); // confirmed without leaving the edit
    f.txtUnitPadding->clear();
    f.cmdOk->click();
    // With fractions off the summary says "dec". The cleared edits read as 0 on confirm, and the
    // negative setting stays as Fill left it.
    EXPECT_EQ(FormatSummary(got), QStringLiteral("0dp, dec, 0pad, -"));

    bool called = false;
    TfrmFractionUnits c([&](const TUnitFormatFields&) { called = true; });
    // Cancelling never calls the callback, and the dialog ends Rejected.
    c.cmdCancel->click();
    EXPECT_FALSE(called);
    EXPECT_EQ(c.result(), QDialog::Rejected);
}
