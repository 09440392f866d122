#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Puts a cursor id of the protractor's table on the whole screen; 0 is the
// normal arrow. The small windows share the protractor's animated cursors
// this way instead of owning a table of their own.
using TScreenCursorFn = std::function<void(int id)>;

// The hover and press feedback of the small windows' controls: moving over a
// button or link shows the pointer (3), pressing one shows the pressed pointer
// (4), moving over anything else shows the arrow. Installed as an event filter
// on each control with its role; turns on mouse tracking so that moves without
// a button held arrive.
class TSmallWindowCursor : public QObject {
    Q_OBJECT

public:
    enum Role {
        Control,   // buttons and links: 3 on move, 4 on press
        Normal,    // window, panels, pictures, plain labels: arrow on move
        Strip,     // the help window's tabs: arrow on move, 4 on press
    };
    static constexpr int kPointer = 3;
    static constexpr int kDown = 4;
    static constexpr int kArrow = 0;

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
