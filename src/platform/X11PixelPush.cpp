#include "platform/X11PixelPush.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kDepth = 32;
// No request carries more than this many pixels (4 MiB), whatever the
// server takes; it bounds the scratch image as well.
constexpr qint64 kRequestPixelCap = 1024 * 1024;

// Renders `rect` of the window into `target` (whose top-left shows window
// point `origin`), clearing what lies in `transparent`.
void Draw(QImage& target, QPoint origin, const QRect& rect, const QRegion& transparent,
          const TX11PixelPush::TRender& render)
{
    const QPoint offset = rect.topLeft() - origin;
    QImage view(target.bits() + std::size_t(offset.y()) * target.bytesPerLine() + std::size_t(offset.x()) * 4,
                rect.width(), rect.height(), target.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    const QRegion cleared = transparent & rect;
    if (cleared != QRegion(rect)) render(view, rect);
    for (const QRect& clear : cleared) {
        const QRect local = clear.translated(-rect.topLeft());
        for (int y = local.top(); y <= local.bottom(); ++y)
            std::memset(view.scanLine(y) + std::size_t(local.left()) * 4, 0, std::size_t(local.width()) * 4);
    }
}

} // namespace

std::unique_ptr<TX11PixelPush> TX11PixelPush::ForWindow(xcb_connection_t* connection, xcb_window_t window)
{
    if (!connection || !window) return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndianHost = [] {
        const uint16_t one = 1;
        unsigned char first = 0;
        std::memcpy(&first, &one, 1);
        return first == 1;
    }();
    const uint8_t hostOrder = littleEndianHost ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hostOrder) return nullptr;
    bool depthOk = false;
    if (xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr)) {
        depthOk = geometry->depth == kDepth;
        std::free(geometry);
    }
    bool formatOk = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == kDepth) formatOk = formats.data->bits_per_pixel == 32;
    if (!depthOk || !formatOk) return nullptr;
    return std::unique_ptr<TX11PixelPush>(new TX11PixelPush(connection, window));
}

TX11PixelPush::TX11PixelPush(xcb_connection_t* connection, xcb_window_t window)
    : m_connection(connection)
    , m_window(window)
{
    m_gc = xcb_generate_id(connection);
    xcb_create_gc(connection, m_gc, window, 0, nullptr);
    // The request's header takes 24 of the bytes the server accepts at once;
    // without big requests that still holds more than a 16-bit wide row.
    const qint64 maxBytes = qint64(xcb_get_maximum_request_length(connection)) * 4;
    m_maxPixels = std::min(kRequestPixelCap, (maxBytes - 24) / 4);
}

TX11PixelPush::~TX11PixelPush()
{
    xcb_free_gc(m_connection, m_gc);
}

QImage TX11PixelPush::Scratch(QSize size)
{
    const std::size_t pixels = std::size_t(size.width()) * std::size_t(size.height());
    if (m_scratch.size() < pixels) m_scratch.resize(pixels);
    return QImage(reinterpret_cast<uchar*>(m_scratch.data()), size.width(), size.height(), size.width() * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

void TX11PixelPush::SetClip(const QRegion* clip)
{
    if (!clip) {
        if (!m_clipped) return;
        const uint32_t none = XCB_NONE;
        xcb_change_gc(m_connection, m_gc, XCB_GC_CLIP_MASK, &none);
        m_clipped = false;
        return;
    }
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::size_t(clip->rectCount()));
    for (const QRect& rect : *clip)
        rects.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    xcb_set_clip_rectangles(m_connection, XCB_CLIP_ORDERING_UNSORTED, m_gc, 0, 0, uint32_t(rects.size()),
                            rects.data());
    m_clipped = true;
}

void TX11PixelPush::Put(const QImage& pixels, QPoint at)
{
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(pixels.width()),
                  uint16_t(pixels.height()), int16_t(at.x()), int16_t(at.y()), 0, kDepth,
                  uint32_t(std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4), pixels.constBits());
}

void TX11PixelPush::Push(const QRegion& area, const QRegion& transparent, const TRender& render)
{
    if (area.isEmpty()) return;
    const QRect bounds = area.boundingRect();
    if (qint64(bounds.width()) * bounds.height() <= m_maxPixels) {
        // One request: the server, and so a compositor, takes the change
        // whole; what lies between the rectangles is sent as it is and
        // clipped away.
        QImage frame = Scratch(bounds.size());
        for (const QRect& rect : area)
            Draw(frame, bounds.topLeft(), rect, transparent, render);
        SetClip(area.rectCount() > 1 ? &area : nullptr);
        Put(frame, bounds.topLeft());
    } else {
        SetClip(nullptr);
        for (const QRect& rect : area) {
            const int rows = int(std::max<qint64>(1, m_maxPixels / rect.width()));
            for (int top = rect.top(); top <= rect.bottom(); top += rows) {
                const QRect band(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
                QImage pixels = Scratch(band.size());
                Draw(pixels, band.topLeft(), band, transparent, render);
                Put(pixels, band.topLeft());
            }
        }
    }
    xcb_flush(m_connection);
}
