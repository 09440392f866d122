#include "platform/X11PixelPush.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kDepth = 32;
// A band never exceeds this many pixels (1 MiB), whatever the server takes.
constexpr int kBandPixelCap = 256 * 1024;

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
    // The request's header takes 24 of the bytes the server accepts at once.
    const uint64_t maxBytes = uint64_t(xcb_get_maximum_request_length(connection)) * 4;
    m_maxBandPixels = int(std::min<uint64_t>(kBandPixelCap, (maxBytes - 24) / 4));
}

TX11PixelPush::~TX11PixelPush()
{
    xcb_free_gc(m_connection, m_gc);
}

void TX11PixelPush::Push(const QRegion& area, const QRegion& transparent, const TRender& render)
{
    for (const QRect& rect : area) {
        const int rows = std::max(1, m_maxBandPixels / std::max(1, rect.width()));
        for (int top = rect.top(); top <= rect.bottom(); top += rows) {
            const QRect band(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
            PutBand(band, transparent, render);
        }
    }
    xcb_flush(m_connection);
}

void TX11PixelPush::PutBand(const QRect& band, const QRegion& transparent, const TRender& render)
{
    // A row longer than a request can hold is cut into pieces across.
    if (band.width() > m_maxBandPixels) {
        for (int left = band.left(); left <= band.right(); left += m_maxBandPixels)
            PutBand(QRect(left, band.top(), std::min(m_maxBandPixels, band.right() + 1 - left), band.height()),
                    transparent, render);
        return;
    }
    if (m_band.width() < band.width() || m_band.height() < band.height())
        m_band = QImage(band.size().expandedTo(m_band.size()), QImage::Format_ARGB32_Premultiplied);
    // The request wants the band's rows one after another, so it is drawn in
    // an image exactly its width.
    QImage piece(m_band.bits(), band.width(), band.height(), band.width() * 4, QImage::Format_ARGB32_Premultiplied);
    if (!(transparent.intersects(band) && (transparent & band) == QRegion(band))) render(piece, band);
    for (const QRect& clear : transparent & band) {
        const QRect local = clear.translated(-band.topLeft());
        for (int y = local.top(); y <= local.bottom(); ++y)
            std::memset(piece.scanLine(y) + std::size_t(local.left()) * 4, 0, std::size_t(local.width()) * 4);
    }
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(band.width()),
                  uint16_t(band.height()), int16_t(band.left()), int16_t(band.top()), 0, kDepth,
                  uint32_t(std::size_t(band.width()) * band.height() * 4), piece.constBits());
}
