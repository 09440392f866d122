#pragma once

#include <QPoint>
#include <QString>

#include <xcb/xcb.h>

#include <optional>

// Whether the X window manager keeps the protractor's window as it must be:
// borderless where it was put (over the whole desktop) and, when asked,
// above the other windows. Some do neither (weston's, for one: it frames
// the window, moves it by the frame and does not know "above"); the
// protractor then draws off its place and under other windows, and the
// user is better told once than left guessing.
struct TWindowManagerFacts {
    bool ManagerRuns = false; // someone announces itself on the root window
    bool KnowsAbove = false; // _NET_WM_STATE_ABOVE among what it supports
    bool StayOnTopWanted = false;
    QPoint PlacedAt; // where the window was put (root coordinates)
    QPoint ShownAt; // where its top-left pixel is now
    // Where the desktop's panels leave room (_NET_WORKAREA), where known.
    std::optional<QPoint> WorkAreaAt;
};

// What falls short, as the user is told it (through tr()), or nothing.
std::optional<QString> WindowManagerShortfall(const TWindowManagerFacts& facts);

// The facts of `window` on `connection`, the window meant to be at `placedAt`.
TWindowManagerFacts ReadWindowManagerFacts(xcb_connection_t* connection, xcb_window_t window, QPoint placedAt,
                                           bool stayOnTopWanted);
