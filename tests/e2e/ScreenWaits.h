#pragma once

// Waiting for what the screen shows, by condition with a deadline, so that a
// loaded machine only makes a test slower, never wrong.

#include "XSession.h"

#include "platform/Compositor.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>

// Polls `condition` until it holds, for `timeoutMs` at the most; whether it
// held. The limit only stops a broken test from hanging, it measures nothing.
template <typename Condition> bool WaitUntil(Condition condition, int timeoutMs = 10000, int stepMs = 50)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs) return false;
        QThread::msleep(stepMs);
    }
    return true;
}

// Whether two pictures of the screen differ anywhere (colour only).
inline bool ScreensDiffer(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return true;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff)) return true;
    return false;
}

// The screen once `shows` holds for it and it stays as it is over three
// grabs in a row (the compositor has finished its repaint), or the last
// grab after `timeoutMs`.
template <typename Shows>
inline QImage SettledScreen(const TXSession& session, Shows shows, int timeoutMs = 10000)
{
    QImage last = session.grabScreen();
    int alike = 0;
    WaitUntil(
        [&] {
            const QImage now = session.grabScreen();
            alike = shows(now) && !ScreensDiffer(now, last) ? alike + 1 : 0;
            last = now;
            return alike >= 2;
        },
        timeoutMs, 60);
    return last;
}

// Whether the program's splash shows (its title is the bare name).
inline bool SplashShown(const TXSession& session)
{
    QString error;
    const auto out = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan$"}, &error, 3000);
    return out && !out->trimmed().isEmpty();
}

// Whether a pop-up menu shows on the screen.
inline bool PopupMenuShown(const TXSession& session)
{
    xcb_connection_t* connection = session.connection();
    const xcb_atom_t type = InternAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t menus[] = {InternAtom(connection, "_NET_WM_WINDOW_TYPE_POPUP_MENU"),
                                InternAtom(connection, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")};
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, session.root()),
                                                        nullptr);
    if (!tree) return false;
    bool shown = false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable) continue;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], type, XCB_ATOM_ATOM, 0, 16), nullptr);
        if (property && property->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property));
            for (int a = 0; a < xcb_get_property_value_length(property) / 4; ++a)
                shown |= atoms[a] == menus[0] || atoms[a] == menus[1];
        }
        std::free(property);
    }
    std::free(tree);
    return shown;
}
