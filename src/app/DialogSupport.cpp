/*
 * Helpers for the unit dialogs. One centres a dialog in the free area of its screen; the other
 * builds the right-aligned "确定"/"取消" row and hands both buttons back through the out-parameters.
 */
#include "app/DialogSupport.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CenterOnScreen(QWidget* dialog)
{
    // Falls back to the primary screen. With no screen at all, the dialog stays where it is.
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    // Centres the frame, decorations included. Example: an area of 1920x1040 at the origin has its
    // centre at (959, 519), so a 400x300 frame moves to (759, 369).
    dialog->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

QHBoxLayout* MakeOkCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    // The stretch comes first, so the buttons sit at the right.
    row->addStretch();
    *ok = new QPushButton(QCoreApplication::translate("DialogSupport", "确定"), dialog);
    (*ok)->setObjectName(QStringLiteral("cmdOk"));
    *cancel = new QPushButton(QCoreApplication::translate("DialogSupport", "取消"), dialog);
    (*cancel)->setObjectName(QStringLiteral("cmdCancel"));
    (*ok)->setAutoDefault(false);
    (*cancel)->setAutoDefault(false);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    // The row has no parent yet; the caller has to place it in the dialog's layout.
    return row;
}
