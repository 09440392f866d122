#include "app/SmallWindowCursor.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace {
const char* const kRoleProperty = "gyrolanCursorRole";
}

TSmallWindowCursor::TSmallWindowCursor(TScreenCursorFn setCursor, QObject* parent)
    : QObject(parent), m_setCursor(std::move(setCursor)) {}

void TSmallWindowCursor::Watch(QWidget* widget, Role role)
{
    if (!widget)
        return;
    widget->setProperty(kRoleProperty, int(role));
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

int TSmallWindowCursor::CursorFor(Role role, bool press)
{
    switch (role) {
    case Control: return press ? CursorId::Down : CursorId::Pointer;
    case Normal: return press ? -1 : CursorId::Arrow;
    case Strip: return press ? CursorId::Down : CursorId::Arrow;
    }
    return -1;
}

bool TSmallWindowCursor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_setCursor && (type == QEvent::MouseMove || type == QEvent::MouseButtonPress)) {
        bool ok = false;
        const int role = watched->property(kRoleProperty).toInt(&ok);
        if (ok) {
            const int id = CursorFor(Role(role), type == QEvent::MouseButtonPress);
            if (id >= 0)
                m_setCursor(id);
        }
    }
    return QObject::eventFilter(watched, event);
}
