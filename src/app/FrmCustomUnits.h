#pragma once

#include "units/FormatSummary.h"
#include "units/UnitRecord.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <vector>

class TProtractorCommands;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TCursorTable;
class TMeasurements;
class TfrmFractionUnits;

// The calibration window: every unit of the catalogue in a grid, where the
// user names custom units, says how many units make how many degrees, sets
// their display formats, adds and removes them and picks the unit to use.
//
// The grid is the working copy: nothing reaches the catalogue before the
// user confirms, so cancelling (the button, Esc, closing the window) leaves
// the catalogue and its files exactly as they were.
class TfrmCustomUnits : public QDialog {
    Q_OBJECT

public:
    // units must outlive the dialog; commands and cursors may be null.
    TfrmCustomUnits(TMeasurements& units, TProtractorCommands* commands, TCursorTable* cursors = nullptr,
                    QWidget* parent = nullptr);
    ~TfrmCustomUnits() override;

    // Creates the dialog, shows it modally and frees it; true when confirmed.
    // open is its owner's note of the dialog while it runs: while one is
    // open, another call with the same note brings it to the front and
    // returns false at once.
    static bool Execute(QPointer<TfrmCustomUnits>& open, TMeasurements& units, TProtractorCommands* commands,
                        TCursorTable* cursors, QWidget* parent);

    // Column headings and widths, and the grid's row for each unit.
    void UpdateFields();

    // cmdRemoveUnit is enabled exactly on a custom unit's row other than the
    // first custom unit's.
    void UpdateRemoveButton();

    // The in-place editor opened on a cell: its text is the last accepted one.
    void gridUnitsGetEditText(int col, int row, const QString& text);
    // The editor's text changed. In the factor columns a text that is neither
    // empty nor a finite number is refused: a beep, and the last accepted
    // text is put back (returned). Other columns take any text.
    QString gridUnitsSetEditText(int col, int row, const QString& value);
    // The grid's click: the current cell moved, or a mouse click was
    // released or doubled. A click on the cell clicked last time, when it is
    // a format cell, opens the unit format dialog.
    void gridUnitsClick();
    void cmdAddUnitClick();
    void cmdRemoveUnitClick();
    void cmdOkClick();

    // Writes a format into column 3 of the current row (the format dialog's
    // confirmation).
    void SetCurrentRowFormat(const TUnitFormatFields& fields);

    // How the format dialog is run; by default modally (exec). Tests replace
    // it to drive the dialog without a nested event loop.
    using FormatDialogRunner = std::function<int(TfrmFractionUnits&)>;
    void SetFormatDialogRunner(FormatDialogRunner runner) { m_runFormatDialog = std::move(runner); }
    // The beep of a refused keystroke; QApplication::beep by default.
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    QTableWidget* gridUnits = nullptr;
    QPushButton* cmdAddUnit = nullptr;
    QPushButton* cmdRemoveUnit = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblHelp = nullptr;

    // The grid's number of unit rows and the row of a catalogue index.
    int UnitRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TUnitsGridDelegate;
    void FillRow(int row, const UnitRecord& unit, int originalIndex);
    void SetRowFlags(int row, bool builtIn);
    bool IsBuiltInRow(int row) const;
    QString CellText(int row, int col) const;
    UnitRecord ConfirmedUnit(int row) const;
    void EditorOpened(QLineEdit* editor, int col, int row);

    TMeasurements& m_units;
    TProtractorCommands* m_commands;
    TCursorTable* m_cursors;
    // The catalogue as it was when the dialog opened: cells left as shown
    // keep their exact values (factors beyond 15 digits, formats beyond one
    // digit), which the texts alone could not carry.
    std::vector<UnitRecord> m_original;
    int m_lockedCount = 0;
    QString m_lastAcceptedText;
    QPoint m_lastClickCell{-1, -1}; // (column, row), none at first
    QPointer<QLineEdit> m_editor;
    QPersistentModelIndex m_editorIndex;
    FormatDialogRunner m_runFormatDialog;
    std::function<void()> m_beep;
};
