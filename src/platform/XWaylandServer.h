#pragma once

#include <QStringList>

// Whether the X server is XWayland: it says so by an extension of that name
// since 23.1; before that (Debian 12 has 22.1) only its outputs' names
// ("XWAYLAND0", …) tell.
bool LooksLikeXWayland(bool hasXWaylandExtension, const QStringList& outputNames);

// Whether the X server of this run is XWayland (asks the server).
bool XWaylandServer();
