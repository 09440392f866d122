/*
 * Builds the unit format dialog's four groups of controls and moves one set of format fields in
 * and out of them. Fill, or the four setters in its order, loads fields into the edits, clamping
 * each value to what its edit can hold. While the user works, leaving an edit runs its leave rule,
 * which rewrites the text as a plain whole number or as its default. Fields runs the same leave
 * rules once more and reads the controls back, and cmdOkClick hands that result to the callback
 * given at construction before accepting. The fraction controls are enabled only while
 * chkFractions is checked.
 */
#include "app/FrmFractionUnits.h"

#include "app/DialogSupport.h"
#include "app/SmallWindowCursor.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes a digits-only edit sized for maxLength characters: one zero's width per character plus one
// spare, and 12 px for the frame, so a five-digit edit is six zero widths plus 12 px wide.
QLineEdit* digitsEdit(int maxLength, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaxLength(maxLength);
    // Only digits reach the edit; anything else is dropped as it is typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * (maxLength + 1) + 12);
    return edit;
}

// Rewrites the text as its integer value (007 gives 7); text that is not a
// whole number stays as it is.
void dropLeadingZeros(QLineEdit* edit)
{
    // An empty or non-numeric text fails the conversion and is left untouched, so the caller's own
    // empty-text default still applies afterwards.
    bool ok = false;
    const qint64 v = edit->text().toLongLong(&ok);
    if (ok) edit->setText(QString::number(v));
}

// Reads the edit as an int, or returns fallback when the text does not convert, an empty text for
// instance.
int integerOf(const QLineEdit* edit, int fallback)
{
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// The edits start at 0 decimals, denominator 8 and padding 0, with the fraction box unchecked and
// the numerator combo on its first item.
TfrmFractionUnits::TfrmFractionUnits(Confirmed onConfirmed, TCursorTable* cursors, QWidget* parent)
    : QDialog(parent)
    , m_onConfirmed(std::move(onConfirmed))
    , m_cursors(cursors)
{
    setObjectName(QStringLiteral("frmFractionUnits"));
    setWindowTitle(QCoreApplication::translate("TfrmFractionUnits", "定义单位格式"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma"), f.family()});
    setFont(f);

    auto* layout = new QVBoxLayout(this);

    auto* grpDecimals = new QGroupBox(QCoreApplication::translate("TfrmFractionUnits", "小数位数"), this);
    grpDecimals->setObjectName(QStringLiteral("grpDecimals"));
    auto* decLayout = new QHBoxLayout(grpDecimals);
    decLayout->addWidget(
        new QLabel(QCoreApplication::translate("TfrmFractionUnits", "显示单位的小数位数"), grpDecimals));
    txtDecimalUnits = digitsEdit(1, QStringLiteral("0"), grpDecimals);
    txtDecimalUnits->setObjectName(QStringLiteral("txtDecimalUnits"));
    decLayout->addWidget(txtDecimalUnits);
    decLayout->addStretch();
    layout->addWidget(grpDecimals);

    auto* grpFractions = new QGroupBox(QCoreApplication::translate("TfrmFractionUnits", "分数"), this);
    grpFractions->setObjectName(QStringLiteral("grpFractions"));
    auto* fracLayout = new QGridLayout(grpFractions);
    chkFractions = new QCheckBox(QCoreApplication::translate("TfrmFractionUnits", "此分数的倍数作为显示角度:"),
                                 grpFractions);
    chkFractions->setObjectName(QStringLiteral("chkFractions"));
    fracLayout->addWidget(chkFractions, 0, 0, 1, 4);
    cboNumerator = new QComboBox(grpFractions);
    cboNumerator->setObjectName(QStringLiteral("cboNumerator"));
    // Index 0 is the 1 item and index 1 the PI item; Fraction selects by these positions and
    // Fields compares against this exact text.
    cboNumerator->addItems({QStringLiteral("1"), QStringLiteral("PI")});
    fracLayout->addWidget(cboNumerator, 1, 0);
    lblDividedBy = new QLabel(QStringLiteral("/"), grpFractions);
    lblDividedBy->setObjectName(QStringLiteral("lblDividedBy"));
    QFont big = lblDividedBy->font();
    big.setPixelSize(19);
    lblDividedBy->setFont(big);
    fracLayout->addWidget(lblDividedBy, 1, 1);
    // Five digits, so 99999 is the largest denominator the edit takes, the cap that Fraction
    // applies.
    txtDenominator = digitsEdit(5, QStringLiteral("8"), grpFractions);
    txtDenominator->setObjectName(QStringLiteral("txtDenominator"));
    fracLayout->addWidget(txtDenominator, 1, 2);
    fracLayout->setColumnStretch(3, 1);
    layout->addWidget(grpFractions);

    auto* grpPadding = new QGroupBox(QCoreApplication::translate("TfrmFractionUnits", "单位填充"), this);
    grpPadding->setObjectName(QStringLiteral("GroupBox1"));
    auto* padLayout = new QHBoxLayout(grpPadding);
    // The edit sits inside the sentence, where the label's run of blanks is.
    padLayout->addWidget(new QLabel(QCoreApplication::translate("TfrmFractionUnits", "总是显示填充显示"), grpPadding));
    txtUnitPadding = digitsEdit(1, QStringLiteral("0"), grpPadding);
    txtUnitPadding->setObjectName(QStringLiteral("txtUnitPadding"));
    padLayout->addWidget(txtUnitPadding);
    padLayout->addWidget(new QLabel(QCoreApplication::translate("TfrmFractionUnits", "数字"), grpPadding));
    padLayout->addStretch();
    layout->addWidget(grpPadding);

    auto* grpNegative = new QGroupBox(QCoreApplication::translate("TfrmFractionUnits", "负角度"), this);
    grpNegative->setObjectName(QStringLiteral("GroupBox2"));
    auto* negLayout = new QHBoxLayout(grpNegative);
    chkNegativeAngles = new QCheckBox(QCoreApplication::translate("TfrmFractionUnits", "显示角度>180°为负"),
                                      grpNegative);
    chkNegativeAngles->setObjectName(QStringLiteral("chkNegativeAngles"));
    negLayout->addWidget(chkNegativeAngles);
    layout->addWidget(grpNegative);

    layout->addLayout(MakeOkCancelRow(this, &cmdOk, &cmdCancel));

    // Runs once before the signal is connected, so the fraction controls start disabled to match
    // the unchecked box.
    chkFractionsClick();
    connect(chkFractions, &QCheckBox::toggled, this, [this] { chkFractionsClick(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {txtDecimalUnits, txtDenominator, txtUnitPadding})
        e->installEventFilter(this);

    (new TSmallWindowCursor(m_cursors, this))
        ->Watch({cmdOk, cmdCancel, chkFractions, chkNegativeAngles}, TSmallWindowCursor::Button);
    // Fixed at the layout's preferred size, but never smaller than 264 by 248.
    setFixedSize(sizeHint().expandedTo(QSize(264, 248)));
}

void TfrmFractionUnits::Decimals(int d)
{
    // The edit holds one digit; a store value beyond it is shown at the nearest end.
    txtDecimalUnits->setText(QString::number(std::clamp(d, 0, 9)));
    if (txtDecimalUnits->text().isEmpty()) txtDecimalUnits->setText(QStringLiteral("0"));
}

void TfrmFractionUnits::Fraction(bool isPi, int n)
{
    // A zero or negative n means no fraction: the box and the denominator keep their current
    // state, which is unchecked and 8 on a fresh dialog.
    if (n <= 0) return;
    chkFractions->setChecked(true);
    chkFractionsClick();
    // Capped at what the five-digit edit holds: 250000 is shown as 99999.
    txtDenominator->setText(QString::number(std::min(n, 99999)));
    if (txtDenominator->text().isEmpty()) txtDenominator->setText(QStringLiteral("1"));
    cboNumerator->setCurrentIndex(isPi ? 1 : 0);
}

void TfrmFractionUnits::Padding(int q)
{
    // One digit: 15 shows as 9, and -2 as 0.
    txtUnitPadding->setText(QString::number(std::clamp(q, 0, 9)));
    if (txtUnitPadding->text().isEmpty()) txtUnitPadding->setText(QStringLiteral("0"));
}

void TfrmFractionUnits::Negative(bool g)
{
    chkNegativeAngles->setChecked(g);
}

void TfrmFractionUnits::Fill(const TUnitFormatFields& fields)
{
    Decimals(fields.DecimalNum);
    Fraction(fields.NumeratorIsPI, fields.Denominator);
    Padding(fields.Padding);
    Negative(fields.NegativeAngles);
}

// Enables or disables the numerator, slash and denominator together from the box's current state;
// it runs at construction, from Fraction and on every toggle.
void TfrmFractionUnits::chkFractionsClick()
{
    const bool on = chkFractions->isChecked();
    cboNumerator->setEnabled(on);
    txtDenominator->setEnabled(on);
    lblDividedBy->setEnabled(on);
}

void TfrmFractionUnits::txtDecimalUnitsExit()
{
    // An empty text becomes 0 decimals; 05 becomes 5.
    dropLeadingZeros(txtDecimalUnits);
    if (txtDecimalUnits->text().isEmpty()) txtDecimalUnits->setText(QStringLiteral("0"));
}

void TfrmFractionUnits::txtDenominatorExit()
{
    dropLeadingZeros(txtDenominator);
    // A zero denominator, typed as 0 or 000 (which dropLeadingZeros turns into 0), becomes 1, as
    // does an empty text, so Fields never hands over a zero divisor while the box is checked.
    if (txtDenominator->text().isEmpty() || txtDenominator->text() == QStringLiteral("0"))
        txtDenominator->setText(QStringLiteral("1"));
}

void TfrmFractionUnits::txtUnitPaddingExit()
{
    dropLeadingZeros(txtUnitPadding);
    if (txtUnitPadding->text().isEmpty()) txtUnitPadding->setText(QStringLiteral("0"));
}

TUnitFormatFields TfrmFractionUnits::Fields()
{
    // Enter or a shortcut can confirm while an edit still has the focus (and
    // perhaps an empty text); the leave rules make every text a whole number.
    txtDecimalUnitsExit();
    txtDenominatorExit();
    txtUnitPaddingExit();

    TUnitFormatFields f;
    // Read from the combo even when the fraction box is unchecked, so this flag can be true while
    // Denominator is 0.
    f.NumeratorIsPI = cboNumerator->currentText() == QStringLiteral("PI");
    // Denominator 0 stands for no fraction; when the box is checked, the leave rule has already
    // made the text at least 1.
    f.Denominator = chkFractions->isChecked() ? integerOf(txtDenominator, 1) : 0;
    f.Padding = integerOf(txtUnitPadding, 0);
    f.NegativeAngles = chkNegativeAngles->isChecked();
    f.DecimalNum = integerOf(txtDecimalUnits, 0);
    return f;
}

void TfrmFractionUnits::cmdOkClick()
{
    // The callback sees the normalised values; it may be empty, and the dialog is accepted either
    // way.
    const TUnitFormatFields f = Fields();
    if (m_onConfirmed) m_onConfirmed(f);
    accept();
}

bool TfrmFractionUnits::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtDecimalUnits)
            txtDecimalUnitsExit();
        else if (watched == txtDenominator)
            txtDenominatorExit();
        else if (watched == txtUnitPadding)
            txtUnitPaddingExit();
    }
    // The event is passed on, not consumed, so the edit still loses focus normally after its text
    // is rewritten.
    return QDialog::eventFilter(watched, event);
}

void TfrmFractionUnits::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred after the base show, once the window's fixed size is in place.
    CenterOnScreen(this);
}
