#pragma once

#include "platform/SecondClick.h"
#include "platform/X11PointerEvents.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <xcb/xcb.h>

#include <memory>
#include <vector>

class QSocketNotifier;

// What a client asked XInput 2 for on a window, for one device.
struct TX11Selection {
    std::uint16_t device = 0;
    std::vector<std::uint32_t> mask; // bit n of the mask for event type n
};
class QWidget;

// The protractor window's pointer, read on a connection to the X server of
// the program's own and handed to the window on the main thread as soon as
// the server sends it. Through Qt every motion of a drag would wake Qt's
// event reader thread first and the main thread after it, twice the wait
// for a core on a busy machine; here the main thread wakes once.
//
// The server gives a press to every client that asked for it on the window
// and the drag that follows to the first of them, so Qt's connection gives
// up the window's presses, releases and motions to this one; it keeps the
// crossings and the keys, and every other window of the program is Qt's as
// before. As through Qt, a widget gets the second press of a double click
// as the double click alone, and a motion that changes nothing is dropped.
class TX11PointerInput final : public QObject {
    Q_OBJECT

public:
    // Null where the server or the window cannot give the pointer to this
    // connection; Qt's own events serve then.
    static std::unique_ptr<TX11PointerInput> ForWindow(QWidget& target, xcb_window_t window,
                                                       xcb_connection_t* qtConnection, double scale);
    ~TX11PointerInput() override;

    // The buttons held and modifiers as the latest event had them.
    Qt::MouseButtons Buttons() const { return m_buttons; }
    Qt::KeyboardModifiers Modifiers() const { return m_modifiers; }
    // How many events came so far.
    std::uint64_t Count() const { return m_count; }

private:
    TX11PointerInput(xcb_connection_t* connection, std::uint8_t opcode, QWidget& target, xcb_window_t window,
                     xcb_connection_t* qtConnection, std::vector<TX11Selection> qtSelections, double scale);
    void Read();
    void Deliver(const TX11PointerEvent& event);
    // Where the event happened in the window's units, and on the desktop.
    QPointF Local(const TX11PointerEvent& event) const;
    QPointF Global(QPointF local) const;
    void SendMouse(QEvent::Type type, const TX11PointerEvent& event, Qt::MouseButton button);
    void SendWheel(const TX11PointerEvent& event);
    // A press opened a menu: the menu's window must have the pointer now,
    // not this connection until the release.
    void LetPopupGrab(const TX11PointerEvent& event);

    xcb_connection_t* m_connection;
    std::uint8_t m_opcode;
    QPointer<QWidget> m_target;
    xcb_window_t m_window;
    xcb_connection_t* m_qtConnection;
    std::vector<TX11Selection> m_qtSelections; // as Qt had them, for when this connection fails
    double m_scale;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Qt::MouseButtons m_buttons;
    Qt::KeyboardModifiers m_modifiers;
    QPointF m_lastRoot{-1e9, -1e9};
    std::uint64_t m_count = 0;
    TSecondClick m_secondClick;
};
