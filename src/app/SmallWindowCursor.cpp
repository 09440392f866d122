/*
 * Sets the program's cursors on the widgets of small windows by filtering their mouse events. Each
 * watched widget carries its role in a dynamic property. The filter maps the role and the event
 * type to a cursor id and passes it to a setter, built either from a screen-wide callback or from
 * a cursor table.
 */
#include "app/SmallWindowCursor.h"

#include "platform/CursorTable.h"

#include <QVariant>
#include <QWidget>

#include <utility>

namespace {
const char* const kRoleProperty = "gyrolanCursorRole";
}

TSmallWindowCursor::TSmallWindowCursor(TScreenCursorFn setCursor, QObject* parent)
    : QObject(parent)
{
    if (setCursor)
        m_setCursor = [setCursor = std::move(setCursor)](QWidget*, int id) {
            setCursor(id);
            return true;
        };
}

TSmallWindowCursor::TSmallWindowCursor(TCursorTable* cursors, QObject* parent)
    : QObject(parent)
{
    if (cursors)
        m_setCursor = [cursors](QWidget* widget, int id) {
            // An id with no cursor in the table reports failure, which Watch uses to leave a
            // Button widget unwatched.
            if (!cursors->Cursor(id)) return false;
            cursors->Show(widget, id);
            return true;
        };
}

void TSmallWindowCursor::Watch(QWidget* widget, Role role)
{
    if (!widget) return;
    if (role == Button) {
        // Only presses and releases change a widget's own cursor.
        if (!m_setCursor || !m_setCursor(widget, CursorId::Pointer)) return;
    } else {
        // The other roles react to moves, which Qt delivers without a pressed button only when
        // mouse tracking is on.
        widget->setMouseTracking(true);
    }
    // The role travels with the widget, so one filter serves widgets of every role.
    widget->setProperty(kRoleProperty, int(role));
    widget->installEventFilter(this);
}

void TSmallWindowCursor::Watch(const QList<QWidget*>& widgets, Role role)
{
    for (QWidget* widget : widgets)
        Watch(widget, role);
}

int TSmallWindowCursor::CursorFor(Role role, QEvent::Type type)
{
    const bool move = type == QEvent::MouseMove;
    const bool press = type == QEvent::MouseButtonPress;
    switch (role) {
    // -1 leaves the cursor as it is. For example, Control shows Pointer on a move and Down on a
    // press, and does nothing on a release.
    case Control: return move ? CursorId::Pointer : press ? CursorId::Down : -1;
    case Normal: return move ? CursorId::Arrow : -1;
    case Strip: return move ? CursorId::Arrow : press ? CursorId::Down : -1;
    case Button:
        // A double-click counts as a press, so a quick second click still shows Down.
        if (press || type == QEvent::MouseButtonDblClick) return CursorId::Down;
        return type == QEvent::MouseButtonRelease ? CursorId::Pointer : -1;
    }
    return -1;
}

bool TSmallWindowCursor::eventFilter(QObject* watched, QEvent* event)
{
    bool ok = false;
    // Objects without the property fail toInt's ok flag and are left alone.
    const int role = watched->property(kRoleProperty).toInt(&ok);
    if (ok && m_setCursor) {
        const int id = CursorFor(Role(role), event->type());
        if (id >= 0) m_setCursor(qobject_cast<QWidget*>(watched), id);
    }
    // The event always goes on to its widget; the filter only sets cursors.
    return QObject::eventFilter(watched, event);
}
