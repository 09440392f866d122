#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

// Per-pixel alpha on X11 only blends when a compositing manager runs; it
// announces itself by owning the selection _NET_WM_CM_S<screen>.
QByteArray CompositorSelectionName(int screen);

// Whether someone owns the compositing manager selection of that screen.
bool CompositorPresent(xcb_connection_t* connection, int screen);

// Index of the X screen whose root is `root`, or -1.
int ScreenOfRoot(xcb_connection_t* connection, xcb_window_t root);

// Interns an atom; XCB_ATOM_NONE on failure.
xcb_atom_t InternAtom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists = false);
