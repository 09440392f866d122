/*
 * Scales regions between surface units and buffer pixels at an integer scale, rounding outward on
 * the way down to units.
 */
#include "platform/wayland/BufferScale.h"

#include <algorithm>

namespace {
int FloorDiv(int a, int b)
{
    // Rounds toward minus infinity: FloorDiv(-3, 2) is -2, where -3 / 2 gives -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int CeilDiv(int a, int b)
{
    return -FloorDiv(-a, b);
}
} // namespace

QRegion ToBufferPixels(const QRegion& surfaceArea, int scale)
{
    // A scale of zero or less counts as 1.
    scale = std::max(1, scale);
    if (scale == 1) return surfaceArea;
    QRegion pixels;
    for (const QRect& r : surfaceArea)
        pixels += QRect(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    return pixels;
}

std::vector<QRect> ToSurfaceUnits(const std::vector<QRect>& bufferRects, int scale)
{
    scale = std::max(1, scale);
    std::vector<QRect> units;
    units.reserve(bufferRects.size());
    for (const QRect& r : bufferRects) {
        if (r.isEmpty()) continue;
        const int left = FloorDiv(r.left(), scale);
        const int top = FloorDiv(r.top(), scale);
        // At scale 2, a buffer rectangle at x 3 with width 2 covers pixels 3 and 4, which gives
        // units 1 to 3, so width 2.
        const int right = CeilDiv(r.left() + r.width(), scale);
        const int bottom = CeilDiv(r.top() + r.height(), scale);
        units.emplace_back(left, top, right - left, bottom - top);
    }
    return units;
}
