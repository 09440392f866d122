#pragma once

class QHBoxLayout;
class QPushButton;
class QWidget;

// Centres a top-level dialog on the screen it is on (or the primary one).
void CenterOnScreen(QWidget* dialog);

// The right-aligned "确定" / "取消" row of the unit dialogs. Neither button is
// the default: Enter must not confirm behind the user's back (it belongs to
// the field being edited); Esc cancels the dialog.
QHBoxLayout* MakeOkCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel);
