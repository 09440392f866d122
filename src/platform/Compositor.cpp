/*
 * Small XCB helpers for detecting a compositing manager: they build the _NET_WM_CM_S<n> selection
 * name, intern it and ask the server who owns it. ScreenOfRoot maps a root window to the screen
 * index that name needs. Every reply is released with free, and any failed reply reads as "none".
 */
#include "platform/Compositor.h"

#include <cstdlib>

QByteArray CompositorSelectionName(int screen)
{
    return QByteArray("_NET_WM_CM_S") + QByteArray::number(screen);
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const QByteArray& name, bool onlyIfExists)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                                            static_cast<uint16_t>(name.size()), name.constData());
    // A null reply gives XCB_ATOM_NONE, so callers cannot tell a failed request from a name that
    // has no atom.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

bool CompositorPresent(xcb_connection_t* connection, int screen)
{
    if (!connection || screen < 0) return false;
    // A selection nobody ever asked about has no atom yet, and so no owner.
    const xcb_atom_t selection = InternAtom(connection, CompositorSelectionName(screen), true);
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!reply) return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

int ScreenOfRoot(xcb_connection_t* connection, xcb_window_t root)
{
    if (!connection) return -1;
    int index = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it), ++index) {
        // The index counts roots in setup order, which is the screen number used in the selection
        // name.
        if (it.data->root == root) return index;
    }
    return -1;
}
