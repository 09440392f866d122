/*
 * Tells whether the X server is XWayland, by asking the server for an extension of that name and,
 * failing that, by the names of Qt's screens.
 */
#include "platform/XWaylandServer.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool LooksLikeXWayland(bool hasXWaylandExtension, const QStringList& outputNames)
{
    if (hasXWaylandExtension) return true;
    return std::any_of(outputNames.begin(), outputNames.end(),
                       [](const QString& name) { return name.startsWith(QLatin1String("XWAYLAND")); });
}

bool XWaylandServer()
{
    // Without a Qt application on the xcb platform there is no connection, and the answer is
    // false.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    static const char kName[] = "XWAYLAND";
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
        connection, xcb_query_extension(connection, uint16_t(std::strlen(kName)), kName), nullptr);
    const bool present = reply && reply->present;
    // The reply is freed whether or not it came, since free of a null pointer does nothing.
    std::free(reply);
    QStringList outputs;
    for (const QScreen* screen : QGuiApplication::screens())
        outputs << screen->name(); // the X server's RandR output names
    return LooksLikeXWayland(present, outputs);
}
