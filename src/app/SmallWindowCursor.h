#pragma once

#include "services/CursorId.h"

#include <QObject>

#include <functional>

class QWidget;

// Puts a cursor id of the protractor's table on the whole screen; Arrow is
// the system's arrow. The small windows share the protractor's animated cursors
// this way instead of owning a table of their own.
using TScreenCursorFn = std::function<void(int id)>;

// The hover and press feedback of the small windows' controls: moving over a
// button or link shows the pointer (Pointer), pressing one shows the pressed
// pointer (Down), moving over anything else shows the arrow. Installed as an event filter
// on each control with its role; turns on mouse tracking so that moves without
// a button held arrive.
class TSmallWindowCursor : public QObject {
    Q_OBJECT

public:
    enum Role {
        Control,   // buttons and links: Pointer on move, Down on press
        Normal,    // window, panels, pictures, plain labels: arrow on move
        Strip,     // the help window's tabs: arrow on move, Down on press
    };

    TSmallWindowCursor(TScreenCursorFn setCursor, QObject* parent);

    void Watch(QWidget* widget, Role role);
    // What a widget watched with role shows for an event of type; -1 for
    // none. Public so that the table can be tested without a mouse.
    static int CursorFor(Role role, bool press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TScreenCursorFn m_setCursor;
};
