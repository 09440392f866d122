#include "app/DialogSupport.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "platform/CursorTable.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TPointerCursors::TPointerCursors(TCursorTable* cursors, const QList<QWidget*>& widgets, QObject* parent)
    : QObject(parent), m_cursors(cursors)
{
    if (!m_cursors) return;
    for (QWidget* w : widgets) {
        if (!w || !m_cursors->cursor(CursorId::Pointer)) continue;
        m_cursors->show(w, CursorId::Pointer);
        w->installEventFilter(this);
    }
}

bool TPointerCursors::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && m_cursors) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            if (m_cursors->cursor(CursorId::Down)) m_cursors->show(w, CursorId::Down);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_cursors->show(w, CursorId::Pointer);
        }
    }
    return QObject::eventFilter(watched, event);
}

void CenterOnScreen(QWidget* dialog)
{
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    dialog->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

QHBoxLayout* MakeOkCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *ok = new QPushButton(QStringLiteral("确定"), dialog);
    (*ok)->setObjectName(QStringLiteral("cmdOk"));
    *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    (*cancel)->setObjectName(QStringLiteral("cmdCancel"));
    (*ok)->setAutoDefault(false);
    (*cancel)->setAutoDefault(false);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}
