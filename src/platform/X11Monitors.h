#pragma once

#include <QRect>

#include <optional>
#include <vector>

#include <xcb/xcb.h>

// The monitor layout as the X server has it. Qt learns its screens from
// RandR alone, which on some servers knows only one monitor of several (or
// none, when only Xinerama joins the heads); the X screen itself and
// Xinerama's heads tell the whole story.
struct TX11Layout {
    QRect desktop; // the root window: everything the desktop shows
    std::vector<QRect> monitors; // Xinerama's heads, the primary first (empty: no Xinerama)
};

// The layout of X screen `screen` on `connection`; nullopt when it cannot be read.
std::optional<TX11Layout> ReadX11Layout(xcb_connection_t* connection, int screen);
