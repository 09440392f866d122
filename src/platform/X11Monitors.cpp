/*
 * Reads the size of the root window of X screen `screen` and, when the Xinerama extension is
 * present and active, the rectangle of each non-empty head. Any failure after the screen is found
 * still returns the desktop, with no monitors.
 */
#include "platform/X11Monitors.h"

#include <xcb/xinerama.h>

#include <cstdlib>

std::optional<TX11Layout> ReadX11Layout(xcb_connection_t* connection, int screen)
{
    if (!connection || xcb_connection_has_error(connection)) return std::nullopt;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Screens past the last leave rem at zero, which gives nullopt.
    for (int i = 0; i < screen && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!roots.rem) return std::nullopt;
    TX11Layout layout;
    layout.desktop = QRect(0, 0, roots.data->width_in_pixels, roots.data->height_in_pixels);

    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xinerama_id);
    if (!extension || !extension->present) return layout;
    xcb_xinerama_is_active_reply_t* active = xcb_xinerama_is_active_reply(connection,
                                                                          xcb_xinerama_is_active(connection), nullptr);
    // A failed query counts as inactive.
    const bool isActive = active && active->state;
    std::free(active);
    if (!isActive) return layout;
    xcb_xinerama_query_screens_reply_t* heads = xcb_xinerama_query_screens_reply(
        connection, xcb_xinerama_query_screens(connection), nullptr);
    if (!heads) return layout;
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(heads);
    const int count = xcb_xinerama_query_screens_screen_info_length(heads);
    for (int i = 0; i < count; ++i) {
        const QRect head(info[i].x_org, info[i].y_org, info[i].width, info[i].height);
        // Heads of zero width or height are left out.
        if (!head.isEmpty()) layout.monitors.push_back(head);
    }
    std::free(heads);
    return layout;
}
