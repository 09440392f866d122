/*
 * Turns a 32-bit image into rectangles of its non-zero-alpha pixels, and sends, clears or reads
 * back X SHAPE extension shapes made of them. AlphaRuns scans each row into runs that TRunMerger
 * merges. SetShape sends a single SET request when the server's request length allows it;
 * otherwise it sends an empty SET followed by UNION requests through SendRects.
 * ShapeExtensionPresent accepts only SHAPE 1.1 or later, which the input kind needs.
 */
#include "platform/X11Shape.h"

#include "platform/RunMerger.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>

namespace {

inline bool Opaque(QRgb pixel)
{
    // Any alpha above zero counts as visible, so even a pixel of alpha 1 catches the mouse.
    return (pixel >> 24) != 0;
}

xcb_shape_kind_t XcbKind(TShapeKind kind)
{
    return kind == TShapeKind::Input ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
}

xcb_rectangle_t XcbRect(const QRect& r)
{
    return xcb_rectangle_t{static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                           static_cast<uint16_t>(r.height())};
}

// Keeps each request well under the core protocol's 256 KB limit even
// without BIG-REQUESTS; union is associative, so splitting changes nothing
// but the request count.
constexpr size_t kRectsPerRequest = 16384;

void SendRects(xcb_connection_t* connection, xcb_window_t window, xcb_shape_op_t op, TShapeKind kind,
               const std::vector<QRect>& rects)
{
    std::vector<xcb_rectangle_t> chunk;
    // Room for at most one request's worth is reserved and reused for each chunk; 40000
    // rectangles, for example, go as 16384, 16384 and 7232.
    chunk.reserve(std::min(rects.size(), kRectsPerRequest));
    for (size_t first = 0; first < rects.size(); first += kRectsPerRequest) {
        chunk.clear();
        const size_t last = std::min(rects.size(), first + kRectsPerRequest);
        for (size_t i = first; i < last; ++i) {
            chunk.push_back(XcbRect(rects[i]));
        }
        // With UNION, each chunk adds to what the earlier chunks already put in the shape.
        xcb_shape_rectangles(connection, op, XcbKind(kind), XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<uint32_t>(chunk.size()), chunk.data());
    }
}

} // namespace

std::vector<QRect> AlphaRuns(const QImage& image, const QRect& area)
{
    const QRect r = area & image.rect();
    // An image of any other depth gives no rectangles at all, and so does an area that lies
    // outside the image.
    if (r.isEmpty() || image.depth() != 32) return {};
    TRunMerger runs;
    const int end = r.right() + 1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        runs.BeginRow(y);
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = r.left();
        // Runs are half-open: for a row whose alphas are 0, 255, 255, 0, 9 starting at x 0, Add
        // gets [1, 3) and then [4, 5).
        while (x < end) {
            while (x < end && !Opaque(line[x]))
                ++x;
            if (x == end) break;
            const int start = x;
            while (x < end && Opaque(line[x]))
                ++x;
            runs.Add(start, x);
        }
    }
    return runs.Finish();
}

bool ShapeExtensionPresent(xcb_connection_t* connection)
{
    if (!connection) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shape_id);
    // The extension data is cached by xcb and is not freed here; only the version reply is.
    if (!ext || !ext->present) return false;
    // The input kind arrived with version 1.1.
    xcb_shape_query_version_reply_t* version = xcb_shape_query_version_reply(
        connection, xcb_shape_query_version(connection), nullptr);
    if (!version) return false;
    const bool ok = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 1);
    std::free(version);
    return ok;
}

void SetShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind, const std::vector<QRect>& rects)
{
    // One SET, so that nothing that stays in the shape is ever out of it;
    // the request may be long (BIG-REQUESTS). Only a shape too large even
    // for that goes in pieces: an empty SET, then unions.
    const uint32_t maxUnits = xcb_get_maximum_request_length(connection); // 4-byte units
    // Each rectangle takes 8 bytes, which is two 4-byte units, and 8 units are held back for the
    // request's fixed part. A limit of 65535 units thus fits 32763 rectangles, while a limit of 8
    // or less fits 0, so then only an empty list goes in one request.
    const size_t fits = maxUnits > 8 ? (size_t(maxUnits) - 8) / 2 : 0;
    if (rects.size() <= fits) {
        std::vector<xcb_rectangle_t> all;
        all.reserve(rects.size());
        for (const QRect& r : rects)
            all.push_back(XcbRect(r));
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XcbKind(kind), XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<uint32_t>(all.size()), all.data());
        return;
    }
    // The empty SET leaves nothing in the shape until the unions that follow have built it up
    // again.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XcbKind(kind), XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0,
                         nullptr);
    SendRects(connection, window, XCB_SHAPE_SO_UNION, kind, rects);
}

void ClearShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind)
{
    // Setting the shape from no pixmap removes the shape altogether, unlike an empty rectangle
    // list, which leaves nothing in it.
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XcbKind(kind), window, 0, 0, XCB_PIXMAP_NONE);
}

QRegion QueryShape(xcb_connection_t* connection, xcb_window_t window, TShapeKind kind)
{
    QRegion region;
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XcbKind(kind)), nullptr);
    // A failed request gives an empty region, the same as an empty shape would.
    if (!reply) return region;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    const int count = xcb_shape_get_rectangles_rectangles_length(reply);
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    std::free(reply);
    return region;
}
