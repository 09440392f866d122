#pragma once

#include "units/FormatSummary.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCursorTable;

// Edits the display format of one unit. It never touches the catalogue: it
// is filled from a grid cell's summary and, when confirmed, hands the five
// fields to whoever opened it, which writes them back into its grid.
class TfrmFractionUnits : public QDialog {
    Q_OBJECT

public:
    using Confirmed = std::function<void(const TUnitFormatFields&)>;

    // cursors may be null (the standard arrow everywhere then).
    explicit TfrmFractionUnits(Confirmed onConfirmed, TCursorTable* cursors = nullptr, QWidget* parent = nullptr);

    // Filling, in this order, before the dialog is shown.
    void Decimals(int d);
    void Fraction(bool isPi, int n);
    void Padding(int q);
    void Negative(bool g);
    // All four from one set of fields.
    void Fill(const TUnitFormatFields& fields);

    // What confirming would hand over now (after the leave-an-edit rules).
    TUnitFormatFields Fields();

    QLineEdit* txtDecimalUnits = nullptr;
    QCheckBox* chkFractions = nullptr;
    QComboBox* cboNumerator = nullptr;
    QLabel* lblDividedBy = nullptr;
    QLineEdit* txtDenominator = nullptr;
    QLineEdit* txtUnitPadding = nullptr;
    QCheckBox* chkNegativeAngles = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Leaving an edit: leading zeros go, and an empty (or zero denominator)
    // text takes its default.
    void txtDecimalUnitsExit();
    void txtDenominatorExit();
    void txtUnitPaddingExit();
    void chkFractionsClick();
    void cmdOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Confirmed m_onConfirmed;
    TCursorTable* m_cursors;
};
