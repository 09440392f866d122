#pragma once

#include <QList>
#include <QObject>

class QHBoxLayout;
class QPushButton;
class QWidget;
class TCursorTable;

// The small windows show the program's pointer cursor over their buttons,
// links and check boxes and its pressed-pointer cursor while the mouse
// button is held on them; everywhere else the standard arrow. With no cursor
// table (or a cursor that did not load) the widgets keep the system's.
class TPointerCursors : public QObject {
    Q_OBJECT

public:
    TPointerCursors(TCursorTable* cursors, const QList<QWidget*>& widgets, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCursorTable* m_cursors;
};

// Centres a top-level dialog on the screen it is on (or the primary one).
void CenterOnScreen(QWidget* dialog);

// The right-aligned "确定" / "取消" row of the unit dialogs. Neither button is
// the default: Enter must not confirm behind the user's back (it belongs to
// the field being edited); Esc cancels the dialog.
QHBoxLayout* MakeOkCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel);
