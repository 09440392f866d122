#include "platform/X11Shape.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>

namespace {

inline bool Opaque(QRgb pixel)
{
    return (pixel >> 24) != 0;
}

xcb_shape_kind_t XcbKind(TShapeKind kind)
{
    return kind == TShapeKind::Input ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
}

// Keeps each request well under the core protocol's 256 KB limit even
// without BIG-REQUESTS; union and subtract are associative, so splitting
// changes nothing but the request count.
constexpr size_t kRectsPerRequest = 16384;

void SendRects(xcb_connection_t* connection, xcb_window_t window, xcb_shape_op_t op, TShapeKind kind,
               const std::vector<QRect>& rects)
{
    std::vector<xcb_rectangle_t> chunk;
    chunk.reserve(std::min(rects.size(), kRectsPerRequest));
    for (size_t first = 0; first < rects.size(); first += kRectsPerRequest) {
        chunk.clear();
        const size_t last = std::min(rects.size(), first + kRectsPerRequest);
        for (size_t i = first; i < last; ++i) {
            const QRect& r = rects[i];
            chunk.push_back(xcb_rectangle_t{static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                                            static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
        }
        xcb_shape_rectangles(connection, op, XcbKind(kind), XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<uint32_t>(chunk.size()), chunk.data());
    }
}

} // namespace

std::vector<QRect> AlphaRuns(const QImage& image, const QRect& area)
{
    std::vector<QRect> done;
    const QRect r = area & image.rect();
    if (r.isEmpty() || image.depth() != 32)
        return done;

    // Runs of the previous row, left to right, possibly already several rows
    // tall; a run of this row with exactly the same extent extends one.
    std::vector<QRect> open;
    std::vector<QRect> next;
    const int end = r.right() + 1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        next.clear();
        size_t k = 0;
        int x = r.left();
        while (x < end) {
            while (x < end && !Opaque(line[x]))
                ++x;
            if (x == end)
                break;
            const int start = x;
            while (x < end && Opaque(line[x]))
                ++x;
            while (k < open.size() && open[k].left() < start)
                done.push_back(open[k++]);
            if (k < open.size() && open[k].left() == start && open[k].right() == x - 1) {
                QRect grown = open[k++];
                grown.setBottom(y);
                next.push_back(grown);
            } else {
                if (k < open.size() && open[k].left() == start)
                    done.push_back(open[k++]);
                next.emplace_back(start, y, x - start, 1);
            }
        }
        while (k < open.size())
            done.push_back(open[k++]);
        std::swap(open, next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

TShapeChange ShapeChangeFor(const QImage& image, const QRegion& damage)
{
    TShapeChange change;
    for (const QRect& rect : damage & image.rect()) {
        change.cleared.push_back(rect);
        std::vector<QRect> runs = AlphaRuns(image, rect);
        change.covered.insert(change.covered.end(), runs.begin(), runs.end());
    }
    return change;
}

void ApplyShapeChange(QRegion& shape, const TShapeChange& change)
{
    for (const QRect& rect : change.cleared)
        shape -= rect;
    for (const QRect& rect : change.covered)
        shape += rect;
}

bool ShapeExtensionPresent(xcb_connection_t* connection)
{
    if (!connection)
        return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!ext || !ext->present)
        return false;
    // The input kind arrived with version 1.1.
    xcb_shape_query_version_reply_t* version =
        xcb_shape_query_version_reply(connection, xcb_shape_query_version(connection), nullptr);
    if (!version)
        return false;
    const bool ok = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 1);
    std::free(version);
    return ok;
}

void ApplyShapeChange(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind, const TShapeChange& change)
{
    SendRects(connection, window, XCB_SHAPE_SO_SUBTRACT, kind, change.cleared);
    SendRects(connection, window, XCB_SHAPE_SO_UNION, kind, change.covered);
}

void SetShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind, const std::vector<QRect>& rects)
{
    // An empty SET first, then unions: the same result as one SET with every
    // rectangle, but in requests of bounded size.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XcbKind(kind), XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0,
                         nullptr);
    SendRects(connection, window, XCB_SHAPE_SO_UNION, kind, rects);
}

void ClearShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind)
{
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XcbKind(kind), window, 0, 0, XCB_PIXMAP_NONE);
}

QRegion QueryShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind)
{
    QRegion region;
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XcbKind(kind)), nullptr);
    if (!reply)
        return region;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    const int count = xcb_shape_get_rectangles_rectangles_length(reply);
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    std::free(reply);
    return region;
}
