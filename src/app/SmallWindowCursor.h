#pragma once

#include "services/CursorId.h"

#include <QEvent>
#include <QList>
#include <QObject>

#include <functional>

class QWidget;
class TCursorTable;

// Puts a cursor id of the protractor's table on the whole screen; Arrow is
// the system's arrow. The small windows share the protractor's animated cursors
// this way instead of owning a table of their own.
using TScreenCursorFn = std::function<void(int id)>;

// The hover and press feedback of the small windows' controls, as an event
// filter installed on each control with its role. Moving over a button or
// link shows the pointer (Pointer), pressing one shows the pressed pointer
// (Down), moving over anything else shows the arrow.
//
// The cursor goes either on the whole screen (the splash, help, transparency
// and about-this-skin windows, through a TScreenCursorFn) or on the watched
// widget itself (the unit dialogs, straight from the cursor table); a widget's
// own cursor stays while the mouse is over it, so there the Button role sets
// the pointer once and switches to Down only while a button is held. With no
// table, or a cursor that did not load, the widgets keep the system's.
class TSmallWindowCursor : public QObject {
    Q_OBJECT

public:
    enum Role {
        Control, // buttons and links: Pointer on move, Down on press
        Normal, // window, panels, pictures, plain labels: Arrow on move
        Strip, // the help window's tabs: Arrow on move, Down on press
        Button, // a widget's own cursor: Pointer, Down while pressed
    };

    TSmallWindowCursor(TScreenCursorFn setCursor, QObject* parent);
    TSmallWindowCursor(TCursorTable* cursors, QObject* parent);

    void Watch(QWidget* widget, Role role);
    void Watch(const QList<QWidget*>& widgets, Role role);
    // What a widget watched with role shows for a mouse event of type; -1
    // for no change. Public so that the table can be tested without a mouse.
    static int CursorFor(Role role, QEvent::Type type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts id on the screen or on the widget; false when it cannot be shown.
    std::function<bool(QWidget* widget, int id)> m_setCursor;
};
