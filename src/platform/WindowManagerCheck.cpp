/*
 * Reads from the root window whether a window manager announces itself, whether it supports the
 * above state, the first work area's corner and where the window's corner really is, and turns
 * these facts into one of three translated warnings or none. Each failed request leaves its fact
 * at the default, and the defaults yield no warning.
 */
#include "platform/WindowManagerCheck.h"

#include "platform/Compositor.h"

#include <QCoreApplication>

#include <cstdlib>

std::optional<QString> WindowManagerShortfall(const TWindowManagerFacts& facts)
{
    // Without a window manager the window is where it was put, over the rest.
    if (!facts.ManagerRuns) return std::nullopt;
    // A manager that keeps windows off its panels (GNOME Shell's top bar)
    // puts it at the panel's edge unframed: the protractor draws in its
    // window as anywhere else, only not over the panel.
    const bool moved = facts.ShownAt != facts.PlacedAt && facts.ShownAt != facts.WorkAreaAt;
    const bool under = facts.StayOnTopWanted && !facts.KnowsAbove;
    if (!moved && !under) return std::nullopt;
    // Both faults get one combined message rather than two.
    if (moved && under)
        return QCoreApplication::translate(
            "WindowManagerCheck",
            "此窗口管理器给量角器加了边框并移动了它，也不能让它总在最上面：量角器可能画错位置，并被其他窗口遮住；它旁边的点击和给它的按键也可能到不了该去的窗口。");
    if (moved)
        return QCoreApplication::translate("WindowManagerCheck",
                                           "此窗口管理器给量角器加了边框并移动了它：量角器可能画错位置；它旁边的点击和给它的按键也可能到不了该去的窗口。");
    return QCoreApplication::translate("WindowManagerCheck",
                                       "此窗口管理器不能让量角器总在最上面：它可能被其他窗口遮住。");
}

namespace {

// Reads up to 4096 32-bit values of a root property; nullopt when the atom is None, the request
// fails, or the value is not of `type` in 32-bit format. The caller frees the reply it gets.
std::optional<xcb_get_property_reply_t*> RootProperty(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t name,
                                                      xcb_atom_t type)
{
    if (name == XCB_ATOM_NONE) return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, name, type, 0, 4096), nullptr);
    if (!reply) return std::nullopt;
    if (reply->type != type || reply->format != 32) {
        std::free(reply);
        return std::nullopt;
    }
    return reply;
}

} // namespace

TWindowManagerFacts ReadWindowManagerFacts(xcb_connection_t* connection, xcb_window_t window, QPoint placedAt,
                                           bool stayOnTopWanted)
{
    TWindowManagerFacts facts;
    facts.StayOnTopWanted = stayOnTopWanted;
    facts.PlacedAt = placedAt;
    // Shown equals placed until the real position is read, so a failed read never counts as moved.
    facts.ShownAt = placedAt;
    if (!connection || !window) return facts;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window),
                                                                nullptr);
    if (!geometry) return facts;
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    if (auto check = RootProperty(connection, root, InternAtom(connection, "_NET_SUPPORTING_WM_CHECK", true),
                                  XCB_ATOM_WINDOW)) {
        // The property holds a window id, four bytes; an empty value means no manager.
        facts.ManagerRuns = xcb_get_property_value_length(*check) >= 4;
        std::free(*check);
    }
    const xcb_atom_t above = InternAtom(connection, "_NET_WM_STATE_ABOVE", true);
    if (auto supported = RootProperty(connection, root, InternAtom(connection, "_NET_SUPPORTED", true),
                                      XCB_ATOM_ATOM)) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(*supported));
        // The value's length is in bytes, four per atom.
        const int count = xcb_get_property_value_length(*supported) / 4;
        // With no such atom interned, no supported atom can match it.
        for (int i = 0; i < count && above != XCB_ATOM_NONE; ++i)
            if (atoms[i] == above) facts.KnowsAbove = true;
        std::free(*supported);
    }
    if (auto area = RootProperty(connection, root, InternAtom(connection, "_NET_WORKAREA", true), XCB_ATOM_CARDINAL)) {
        // x, y, width, height of each virtual desktop: the first is shown.
        if (xcb_get_property_value_length(*area) >= 16) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(*area));
            facts.WorkAreaAt = QPoint(int(values[0]), int(values[1]));
        }
        std::free(*area);
    }
    xcb_translate_coordinates_reply_t* where = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (where) {
        facts.ShownAt = QPoint(where->dst_x, where->dst_y);
        std::free(where);
    }
    return facts;
}
