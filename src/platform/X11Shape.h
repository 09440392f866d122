#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <vector>

// The visible pixels of a per-pixel-alpha window as rectangles: runs of
// non-zero alpha along each row, with runs of equal extent on consecutive
// rows merged into one taller rectangle (an unturned skin part then costs a
// handful of rectangles instead of one per row). `image` must have its alpha
// in the top byte (ARGB32 or ARGB32_Premultiplied); `area` is clipped to it.
std::vector<QRect> AlphaRuns(const QImage& image, const QRect& area);

enum class TShapeKind {
    Bounding, // what is drawn and seen
    Input, // what catches the mouse
};

bool ShapeExtensionPresent(xcb_connection_t* connection);

// Replaces the window's shape of that kind by the union of `rects` (empty:
// nothing is seen, or nothing catches the mouse), in one request unless
// there are more rectangles than the server takes in one.
void SetShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind, const std::vector<QRect>& rects);

// Removes the shape of that kind, so the whole window counts again.
void ClearShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind);

// The window's current shape of that kind as the server reports it.
QRegion QueryShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind);
