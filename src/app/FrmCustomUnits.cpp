/*
 * Edits the unit catalogue in a four-column grid and writes it back only on OK. Each row
 * remembers, through OriginalIndexRole, the record it came from in the snapshot m_original; rows
 * added here carry -1. The delegate paints the cells and sends every keystroke in an editor
 * through gridUnitsSetEditText, which refuses degree and length texts that do not parse. Reaching
 * the same format cell twice in a row opens TfrmFractionUnits, which writes a new summary into
 * that cell. cmdOkClick turns every row back into a UnitRecord through ConfirmedUnit, then
 * resizes, fills and saves the catalogue and notifies the commands.
 */
#include "app/FrmCustomUnits.h"

#include "protractor/ProtractorCommands.h"

#include "app/DialogSupport.h"
#include "app/FrmFractionUnits.h"
#include "app/SmallWindowCursor.h"
#include "settings/FloatText.h"
#include "units/Measurements.h"

#include <QCoreApplication>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The column order matches the header labels in UpdateFields and the texts in FillRow.
enum Column { ColName = 0, ColPixelNum = 1, ColUnitNum = 2, ColFormat = 3 };
// The grid row's tie to the catalogue as it was opened: its index there, or
// -1 for a unit added in this dialog.
constexpr int OriginalIndexRole = Qt::UserRole + 1;

// Gathers a record's five format fields in the order TUnitFormatFields takes them, so
// ConfirmedUnit can compare and copy them as one value.
TUnitFormatFields formatOf(const UnitRecord& u)
{
    return {u.DecimalNum, u.NumeratorIsPI, u.Denominator, u.Padding, u.NegativeAngles};
}

// A zero, infinite or NaN factor is never kept from the original record; ConfirmedUnit then reads
// the cell text instead.
bool usableFactor(long double v)
{
    return std::isfinite(v) && v != 0;
}

} // namespace

// In-place editing and the cell look: text half an "X" in from the left and
// centred vertically; each editor reports to the dialog as it opens and as
// its text changes.
class TUnitsGridDelegate : public QStyledItemDelegate {
    // The text starts half an "X" in from the left and ends one pixel short of the right edge.
    // paint and helpEvent both use this rectangle, so a tooltip appears exactly when the painted
    // text was cut short.
    static QRect TextRect(const QStyleOptionViewItem& opt)
    {
        const int indent = opt.fontMetrics.horizontalAdvance(QLatin1Char('X')) / 2;
        return opt.rect.adjusted(indent, 0, -1, 0);
    }

public:
    TUnitsGridDelegate(TfrmCustomUnits& dialog)
        : QStyledItemDelegate(&dialog)
        , m_dialog(dialog)
    { }

    // The persistent index follows the cell if rows above it are removed while the editor is open.
    // Each edit passes through gridUnitsSetEditText, and the editor is reset whenever the returned
    // text differs from the typed one.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        const int col = index.column();
        const QPersistentModelIndex cell(index);
        QObject::connect(editor, &QLineEdit::textEdited, editor, [this, editor, col, cell](const QString& text) {
            const QString kept = m_dialog.gridUnitsSetEditText(col, cell.row(), text);
            if (kept != text) editor->setText(kept);
        });
        return editor;
    }

    // The dialog is told only after the text is set, so it records the opening text as the last
    // accepted one.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = static_cast<QLineEdit*>(editor);
        line->setText(index.data(Qt::EditRole).toString());
        m_dialog.EditorOpened(line, index.column(), index.row());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The cell's background, selection and focus from the style, without
        // its text: the base paint would draw the text a second time, a
        // pixel or two beside this one.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        // A foreground colour stored on the item, such as the grey of built-in rows, wins even for
        // a selected cell. Without one, a selected cell uses the highlighted text colour.
        const bool selected = opt.state & QStyle::State_Selected;
        QColor colour = opt.palette.color(QPalette::Text);
        if (const QVariant fg = index.data(Qt::ForegroundRole); fg.isValid())
            colour = qvariant_cast<QBrush>(fg).color();
        else if (selected)
            colour = opt.palette.color(QPalette::HighlightedText);
        const QRect textRect = TextRect(opt);
        painter->save();
        painter->setPen(colour);
        painter->setFont(opt.font);
        // Only one line is drawn, cut short at the right with an ellipsis when it is too wide.
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          opt.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        painter->restore();
    }

    // A value cut short in its cell shows whole in the tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // Other help events go to the base class. For tooltips it returns true either way, so the
        // view adds nothing of its own.
        if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        if (opt.fontMetrics.horizontalAdvance(opt.text) > TextRect(opt).width())
            QToolTip::showText(event->globalPos(), opt.text, view->viewport(), option.rect);
        else
            QToolTip::hideText();
        return true;
    }

private:
    TfrmCustomUnits& m_dialog;
};

// The snapshot of every record is taken before the grid is filled. The format dialog runner and
// the beep are held as functions, which default to exec and the system beep.
TfrmCustomUnits::TfrmCustomUnits(TMeasurements& units, TProtractorCommands* commands, TCursorTable* cursors,
                                 QWidget* parent)
    : QDialog(parent)
    , m_units(units)
    , m_commands(commands)
    , m_cursors(cursors)
    , m_runFormatDialog([](TfrmFractionUnits& d) { return d.exec(); })
    , m_beep([] { QApplication::beep(); })
{
    setObjectName(QStringLiteral("frmCustomUnits"));
    setWindowTitle(QCoreApplication::translate("TfrmCustomUnits", "配置自定义单位"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // A negative locked count is raised to 0, and then no row counts as built-in.
    m_lockedCount = std::max(0, m_units.UnitsLockedCount());
    for (int i = 0; i < m_units.UnitsCount(); ++i)
        m_original.push_back(m_units.Unit(i));

    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlUnits"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    layout->addWidget(panel);

    auto* panelLayout = new QVBoxLayout(panel);
    auto* heading = new QLabel(QCoreApplication::translate("TfrmCustomUnits", "校准单位"), panel);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    panelLayout->addWidget(heading);
    auto* noteRow = new QHBoxLayout;
    auto* note = new QLabel(QCoreApplication::translate("TfrmCustomUnits", "下面列表中包含您自定义的测量单位"), panel);
    note->setObjectName(QStringLiteral("lblNote"));
    noteRow->addWidget(note);
    noteRow->addStretch();
    // Activating the link does nothing unless commands were given.
    lblHelp = new QLabel(
        QStringLiteral("<a href=\"helpCalibrate\" style=\"color:#0000ff; text-decoration:underline\">%1</a>")
            .arg(QCoreApplication::translate("TfrmCustomUnits", "校准帮助")),
        panel);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setTextFormat(Qt::RichText);
    lblHelp->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblHelp->setCursor(Qt::PointingHandCursor);
    connect(lblHelp, &QLabel::linkActivated, this, [this] {
        if (m_commands) m_commands->OpenWebLink(QStringLiteral("helpCalibrate"));
    });
    noteRow->addWidget(lblHelp);
    panelLayout->addLayout(noteRow);

    auto* unitButtons = new QHBoxLayout;
    cmdAddUnit = new QPushButton(QCoreApplication::translate("TfrmCustomUnits", "添加单位"), panel);
    cmdAddUnit->setObjectName(QStringLiteral("cmdAddUnit"));
    cmdAddUnit->setToolTip(QCoreApplication::translate("TfrmCustomUnits", "添加新单位到列表"));
    cmdRemoveUnit = new QPushButton(QCoreApplication::translate("TfrmCustomUnits", "删除单位"), panel);
    cmdRemoveUnit->setObjectName(QStringLiteral("cmdRemoveUnit"));
    cmdRemoveUnit->setToolTip(QCoreApplication::translate("TfrmCustomUnits", "从列表中删除选择单位"));
    for (QPushButton* b : {cmdAddUnit, cmdRemoveUnit}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        unitButtons->addWidget(b);
    }
    unitButtons->addStretch();
    panelLayout->addLayout(unitButtons);

    gridUnits = new QTableWidget(panel);
    gridUnits->setObjectName(QStringLiteral("gridUnits"));
    gridUnits->setColumnCount(4);
    gridUnits->verticalHeader()->hide();
    gridUnits->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gridUnits->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    gridUnits->horizontalHeader()->setHighlightSections(false);
    // 15 pixels unless the font needs more; clipped Chinese names help nobody.
    const int rowHeight = std::max(15, gridUnits->fontMetrics().height() + 2);
    gridUnits->verticalHeader()->setMinimumSectionSize(1);
    gridUnits->verticalHeader()->setDefaultSectionSize(rowHeight);
    gridUnits->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gridUnits->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Because of AnyKeyPressed, typing on a current cell starts editing it.
    gridUnits->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    gridUnits->setItemDelegate(new TUnitsGridDelegate(*this));
    // The viewport filter lets eventFilter see the grid's presses, releases and double clicks.
    gridUnits->viewport()->installEventFilter(this);
    panelLayout->addWidget(gridUnits, 1);

    layout->addLayout(MakeOkCancelRow(this, &cmdOk, &cmdCancel));

    connect(cmdAddUnit, &QPushButton::clicked, this, [this] { cmdAddUnitClick(); });
    connect(cmdRemoveUnit, &QPushButton::clicked, this, [this] { cmdRemoveUnitClick(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    (new TSmallWindowCursor(m_cursors, this))
        ->Watch({cmdAddUnit, cmdRemoveUnit, cmdOk, cmdCancel, lblHelp}, TSmallWindowCursor::Button);

    UpdateFields();
    // The first unit's name cell is current even when it is a grey built-in
    // one that the user cannot select.
    if (gridUnits->rowCount() > 0)
        gridUnits->selectionModel()->setCurrentIndex(gridUnits->model()->index(0, ColName),
                                                     QItemSelectionModel::NoUpdate);
    // The cell made current above is then forgotten, so it does not count as already clicked. The
    // connection below is made only after this, so none of the setup runs gridUnitsClick.
    m_lastClickCell = QPoint(-1, -1);
    // Every later move of the current cell is one of the grid's clicks.
    connect(gridUnits, &QTableWidget::currentCellChanged, this, [this] { gridUnitsClick(); });
    UpdateRemoveButton();

    // The window is fixed at its size hint, but never smaller than 513 by 359.
    setFixedSize(sizeHint().expandedTo(QSize(513, 359)));
}

TfrmCustomUnits::~TfrmCustomUnits() = default;

// The dialog lives on this stack frame. The QPointer clears itself when the dialog is destroyed at
// return, so the next call opens a new one. The result is true only when the dialog was accepted;
// it is false when an open dialog was raised instead.
bool TfrmCustomUnits::Execute(QPointer<TfrmCustomUnits>& open, TMeasurements& units, TProtractorCommands* commands,
                              TCursorTable* cursors, QWidget* parent)
{
    // One dialog at a time: each one confirms its own copy of the catalogue,
    // so the one confirmed last would silently undo the other's changes.
    if (open) {
        open->raise();
        open->activateWindow();
        return false;
    }
    TfrmCustomUnits dialog(units, commands, cursors, parent);
    open = &dialog;
    return dialog.exec() == QDialog::Accepted;
}

// Headers and widths are set again on every call. The rows are rebuilt from m_units, and each row
// is tied to the same index in the snapshot.
void TfrmCustomUnits::UpdateFields()
{
    gridUnits->setHorizontalHeaderLabels({QCoreApplication::translate("TfrmCustomUnits", "单位名称"),
                                          QCoreApplication::translate("TfrmCustomUnits", "度"),
                                          QCoreApplication::translate("TfrmCustomUnits", "长度单位"),
                                          QCoreApplication::translate("TfrmCustomUnits", "单位格式")});
    const int widths[] = {153, 100, 100, 100};
    for (int c = 0; c < 4; ++c)
        gridUnits->setColumnWidth(c, widths[c]);

    const int count = m_units.UnitsCount();
    gridUnits->setRowCount(count);
    for (int i = 0; i < count; ++i)
        FillRow(i, m_units.Unit(i), i);
}

// All four cells are replaced. Only the name cell holds the original index, and ConfirmedUnit
// reads it from there.
void TfrmCustomUnits::FillRow(int row, const UnitRecord& unit, int originalIndex)
{
    const QString texts[] = {unit.Name, FloatText(unit.PixelNum), FloatText(unit.UnitNum),
                             FormatSummary(formatOf(unit))};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        gridUnits->setItem(row, c, item);
    }
    gridUnits->item(row, ColName)->setData(OriginalIndexRole, originalIndex);
    SetRowFlags(row, IsBuiltInRow(row));
}

// Built-in rows are always the first m_lockedCount rows.
bool TfrmCustomUnits::IsBuiltInRow(int row) const
{
    return row >= 0 && row < m_lockedCount;
}

// The format column is left out of the loop because its flags do not depend on builtIn.
void TfrmCustomUnits::SetRowFlags(int row, bool builtIn)
{
    for (int c = ColName; c <= ColUnitNum; ++c) {
        QTableWidgetItem* item = gridUnits->item(row, c);
        if (builtIn) {
            // Neither selectable nor editable, and drawn in grey.
            item->setFlags(Qt::NoItemFlags);
            item->setForeground(QColor(128, 128, 128));
        } else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
    }
    // The format is changed through the format dialog only, so the cell
    // always holds a summary that reads back.
    gridUnits->item(row, ColFormat)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

int TfrmCustomUnits::UnitRows() const
{
    return gridUnits->rowCount();
}

QString TfrmCustomUnits::CellText(int row, int col) const
{
    const QTableWidgetItem* item = gridUnits->item(row, col);
    return item ? item->text() : QString();
}

// Remove is enabled only when the current row index is greater than m_lockedCount, the same bound
// cmdRemoveUnitClick checks; with no current row the index is -1. Add is disabled once the grid
// has MaxUnitsCount rows.
void TfrmCustomUnits::UpdateRemoveButton()
{
    cmdRemoveUnit->setEnabled(gridUnits->currentRow() > m_lockedCount);
    cmdAddUnit->setEnabled(gridUnits->rowCount() < TMeasurements::MaxUnitsCount);
}

// The editor and its cell are kept for gridUnitsSetEditText and cmdOkClick, and the opening text
// becomes the last accepted text.
void TfrmCustomUnits::EditorOpened(QLineEdit* editor, int col, int row)
{
    m_editor = editor;
    m_editorIndex = QPersistentModelIndex(gridUnits->model()->index(row, col));
    gridUnitsGetEditText(col, row, editor->text());
}

void TfrmCustomUnits::gridUnitsGetEditText(int, int, const QString& text)
{
    m_lastAcceptedText = text;
}

// Only the degree and length columns are checked. Empty text is accepted so a cell can be cleared
// before a new number is typed. If "1.5" was accepted and the user types "1.5x", ParseGridNumber
// refuses it, the system beeps and "1.5" comes back.
QString TfrmCustomUnits::gridUnitsSetEditText(int col, int row, const QString& value)
{
    if (col != ColPixelNum && col != ColUnitNum) return value;
    if (value.isEmpty() || ParseGridNumber(value)) {
        m_lastAcceptedText = value;
        return value;
    }
    if (m_beep) m_beep();
    // With no editor open the refused text never reached the cell; with one,
    // the caller puts the returned text back into it.
    if (!m_editor || m_editorIndex.row() != row || m_editorIndex.column() != col) {
        if (QTableWidgetItem* item = gridUnits->item(row, col)) item->setText(m_lastAcceptedText);
    }
    return m_lastAcceptedText;
}

// A click counts as a repeat only when it lands on the same cell of the format column as the
// previous one. The first call on a cell just records that cell.
void TfrmCustomUnits::gridUnitsClick()
{
    UpdateRemoveButton();
    const QPoint current(gridUnits->currentColumn(), gridUnits->currentRow());
    const bool again = current == m_lastClickCell && current.y() >= 0 && current.x() == ColFormat;
    m_lastClickCell = current;
    if (!again) return;

    // A summary that does not parse opens the format dialog with default fields.
    const auto fields = ParseFormatSummary(CellText(current.y(), ColFormat)).value_or(TUnitFormatFields{});
    // The callback writes to whatever row is current when the format dialog reports, and
    // m_runFormatDialog decides how the dialog is run.
    TfrmFractionUnits format([this](const TUnitFormatFields& f) { SetCurrentRowFormat(f); }, m_cursors, this);
    format.Fill(fields);
    m_runFormatDialog(format);
}

void TfrmCustomUnits::SetCurrentRowFormat(const TUnitFormatFields& fields)
{
    const int row = gridUnits->currentRow();
    if (QTableWidgetItem* item = gridUnits->item(row, ColFormat)) item->setText(FormatSummary(fields));
}

// Nothing happens at the row limit. The new row is named from NextCustomUnitNumber over all
// current names; its factors are 1 and 1, it shows two decimals, and it has no original record
// (-1).
void TfrmCustomUnits::cmdAddUnitClick()
{
    if (gridUnits->rowCount() >= TMeasurements::MaxUnitsCount) return;
    gridUnits->setUpdatesEnabled(false);
    const int row = gridUnits->rowCount();
    QStringList names;
    for (int r = 0; r < row; ++r)
        names << CellText(r, ColName);
    const qint64 n = NextCustomUnitNumber(names);

    gridUnits->setRowCount(row + 1);
    UnitRecord unit;
    unit.Name = QStringLiteral("自定义") + QString::number(n);
    unit.PixelNum = 1;
    unit.UnitNum = 1;
    unit.DecimalNum = 2;
    FillRow(row, unit, -1);

    const int col = std::max(0, gridUnits->currentColumn());
    // The column stays the same, unless the new row counts as built-in and the column is one of
    // the first three; the cell then goes to the format column.
    gridUnits->setCurrentCell(row, IsBuiltInRow(row) && col < ColFormat ? ColFormat : col);
    gridUnits->setUpdatesEnabled(true);
    UpdateRemoveButton();
}

// Rows up to index m_lockedCount are kept. After a removal, the current cell stays at the same row
// index, or the new last row, in the same column.
void TfrmCustomUnits::cmdRemoveUnitClick()
{
    const int row = gridUnits->currentRow();
    if (row <= m_lockedCount || row >= gridUnits->rowCount()) return;
    const int col = std::max(0, gridUnits->currentColumn());
    gridUnits->removeRow(row);
    gridUnits->setCurrentCell(std::min(row, gridUnits->rowCount() - 1), col);
    UpdateRemoveButton();
}

// With no name item, or an index outside the snapshot, the row has no original record and every
// field comes from its cell texts.
UnitRecord TfrmCustomUnits::ConfirmedUnit(int row) const
{
    const QTableWidgetItem* nameItem = gridUnits->item(row, ColName);
    const int oi = nameItem ? nameItem->data(OriginalIndexRole).toInt() : -1;
    const UnitRecord* was = (oi >= 0 && oi < static_cast<int>(m_original.size())) ? &m_original[oi] : nullptr;

    UnitRecord u;
    u.Name = CellText(row, ColName);
    // If the cell still reads exactly FloatText of the original usable factor, the original long
    // double is kept, with any digits the text leaves out. Any other text, and every text in an
    // added row, goes to ConfirmedFactor.
    const auto factor = [&](int col, long double old) {
        const QString text = CellText(row, col);
        if (was && usableFactor(old) && text == FloatText(old)) return old;
        return ConfirmedFactor(text);
    };
    u.PixelNum = factor(ColPixelNum, was ? was->PixelNum : 0);
    u.UnitNum = factor(ColUnitNum, was ? was->UnitNum : 0);

    // The original format is kept when the summary is unchanged. Otherwise a parsed summary is
    // used, then the original format, and for an added row with an unreadable summary the default
    // fields.
    const QString summary = CellText(row, ColFormat);
    TUnitFormatFields f;
    if (was && summary == FormatSummary(formatOf(*was)))
        f = formatOf(*was);
    else if (const auto parsed = ParseFormatSummary(summary))
        f = *parsed;
    else if (was)
        f = formatOf(*was);
    u.DecimalNum = f.DecimalNum;
    u.NumeratorIsPI = f.NumeratorIsPI;
    u.Denominator = f.Denominator;
    u.Padding = f.Padding;
    u.NegativeAngles = f.NegativeAngles;
    return u;
}

void TfrmCustomUnits::cmdOkClick()
{
    // A cell still being edited counts with the text its editor shows.
    if (m_editor && m_editorIndex.isValid()) {
        if (QTableWidgetItem* item = gridUnits->item(m_editorIndex.row(), m_editorIndex.column()))
            item->setText(m_editor->text());
    }

    // All rows are converted first. The catalogue is then resized to the grid's row count and
    // overwritten in grid order, so removed units drop out and added ones come last.
    const int rows = gridUnits->rowCount();
    std::vector<UnitRecord> confirmed;
    confirmed.reserve(rows);
    for (int r = 0; r < rows; ++r)
        confirmed.push_back(ConfirmedUnit(r));

    m_units.ResizeCatalogue(rows);
    for (int r = 0; r < rows; ++r)
        m_units.SetUnit(r, confirmed[r]);
    // The grid's current row becomes the selected unit; with no current row the selection is left
    // alone.
    if (gridUnits->currentRow() >= 0) m_units.SelectUnit(gridUnits->currentRow());
    m_units.SaveCatalogue();
    if (m_commands) m_commands->UnitsChanged();
    accept();
}

bool TfrmCustomUnits::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridUnits->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QModelIndex index = gridUnits->indexAt(me->position().toPoint());
            // A press on a built-in cell that cannot be selected forgets the
            // remembered click.
            if (index.isValid() && !(index.flags() & Qt::ItemIsSelectable)) m_lastClickCell = QPoint(-1, -1);
            break;
        }
        case QEvent::MouseButtonRelease:
            // A left-button release and a double click both count as clicks. Together with
            // currentCellChanged, they let a format cell reached twice in a row open the format
            // dialog.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) gridUnitsClick();
            break;
        case QEvent::MouseButtonDblClick: gridUnitsClick(); break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCustomUnits::showEvent(QShowEvent* event)
{
    // Centring comes after the base show, so it uses the dialog's final size.
    QDialog::showEvent(event);
    CenterOnScreen(this);
}
