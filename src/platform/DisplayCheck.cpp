/*
 * Opens and immediately closes one xcb connection to the DISPLAY, so that a missing or unreachable
 * X server is reported as a one-line reason before Qt would abort.
 */
#include "platform/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>

bool XDisplayAvailable(QString* reason)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (reason) *reason = QStringLiteral("no X display: DISPLAY is not set");
        return false;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = connection && xcb_connection_has_error(connection) == 0;
    if (connection) xcb_disconnect(connection);
    if (!ok && reason)
        *reason = QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(display));
    return ok;
}
