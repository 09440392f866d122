#include "platform/X11PixelPush.h"

#include "platform/StepTrace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/shm.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kDepth = 32;
// No request carries more than this many pixels (4 MiB), whatever the
// server takes; it bounds the scratch image as well.
constexpr qint64 kRequestPixelCap = 1024 * 1024;
// How far a moved picture may go from where it was and still be sent in one
// request with the pixels it leaves (transparent) from around the kept
// picture: further than a step of a fast drag goes.
constexpr int kPictureMargin = 128;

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
    // Segments are handed over as file descriptors (version 1.2), which
    // leaves nothing behind in the system's segment table if we die.
    bool shm = false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension && extension->present) {
        if (xcb_shm_query_version_reply_t* version =
                xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr)) {
            shm = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
            std::free(version);
        }
    }
    return std::unique_ptr<TX11PixelPush>(new TX11PixelPush(connection, window, shm));
}

TX11PixelPush::TX11PixelPush(xcb_connection_t* connection, xcb_window_t window, bool shm)
    : m_connection(connection)
    , m_window(window)
    , m_shm(shm)
{
    m_gc = xcb_generate_id(connection);
    xcb_create_gc(connection, m_gc, window, 0, nullptr);
}

qint64 TX11PixelPush::RequestPixels() const
{
    // The request's header takes 24 of the bytes the server accepts at once;
    // without big requests that still holds more than a 16-bit wide row.
    return (qint64(xcb_get_maximum_request_length(m_connection)) * 4 - 24) / 4;
}

qint64 TX11PixelPush::FramePixels() const
{
    return m_shm ? kRequestPixelCap : std::min(kRequestPixelCap, RequestPixels());
}

TX11PixelPush::~TX11PixelPush()
{
    for (TSegment& segment : m_segments)
        Release(segment);
    Release(m_picture);
    xcb_free_gc(m_connection, m_gc);
}

void TX11PixelPush::Release(TSegment& segment)
{
    if (segment.FencePending) xcb_discard_reply(m_connection, segment.Fence);
    if (segment.Pixels) {
        xcb_shm_detach(m_connection, segment.Id);
        munmap(segment.Pixels, segment.Bytes);
    }
    segment = TSegment();
}

bool TX11PixelPush::Grow(TSegment& segment, std::size_t bytes)
{
    Release(segment);
    const int fd = memfd_create("gyrolan-window-pixels", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* pixels = ftruncate(fd, off_t(bytes)) == 0 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                                    : MAP_FAILED;
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    const uint32_t id = xcb_generate_id(m_connection);
    // The request takes the descriptor and closes it once sent; the mapping
    // stays. Checked, once per segment: a server that cannot map it (another
    // machine, a sandbox) gets the pixels inside the requests from then on.
    xcb_generic_error_t* error = xcb_request_check(m_connection, xcb_shm_attach_fd_checked(m_connection, id, fd, 1));
    if (error) {
        std::free(error);
        munmap(pixels, bytes);
        return false;
    }
    segment.Id = id;
    segment.Pixels = static_cast<uchar*>(pixels);
    segment.Bytes = bytes;
    return true;
}

void TX11PixelPush::AwaitRead(TSegment& segment)
{
    if (!segment.FencePending) return;
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus_cookie_t{segment.Fence}, nullptr));
    segment.FencePending = false;
}

QImage TX11PixelPush::Scratch(QSize size, TSegment** segment)
{
    const std::size_t pixels = std::size_t(size.width()) * std::size_t(size.height());
    uchar* bits = nullptr;
    if (segment) {
        *segment = nullptr;
        TSegment& next = m_segments[m_nextSegment];
        m_nextSegment = 1 - m_nextSegment;
        // Read by the server two frames ago: its reply is long there, so
        // this does not wait in practice.
        AwaitRead(next);
        if (next.Bytes >= pixels * 4 || Grow(next, std::max<std::size_t>(pixels * 4, 256 * 1024))) {
            *segment = &next;
            bits = next.Pixels;
        } else {
            m_shm = false;
        }
    }
    if (!bits) {
        if (m_scratch.size() < pixels) m_scratch.resize(pixels);
        bits = reinterpret_cast<uchar*>(m_scratch.data());
    }
    return QImage(bits, size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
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

void TX11PixelPush::Put(const QImage& pixels, QPoint at, TSegment* segment)
{
    const auto width = uint16_t(pixels.width());
    const auto height = uint16_t(pixels.height());
    if (segment) {
        xcb_shm_put_image(m_connection, m_window, m_gc, width, height, 0, 0, width, height, int16_t(at.x()),
                          int16_t(at.y()), kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment->Id, 0);
        segment->Fence = xcb_get_input_focus(m_connection).sequence;
        segment->FencePending = true;
        return;
    }
    // As many rows as one request holds (fewer than the whole only when
    // shared memory failed after the frame was laid out for it).
    const int rows = int(std::clamp<qint64>(RequestPixels() / std::max<int>(1, width), 1, height));
    for (int top = 0; top < height; top += rows) {
        const int count = std::min(rows, height - top);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, width, uint16_t(count),
                      int16_t(at.x()), int16_t(at.y() + top), 0, kDepth, uint32_t(std::size_t(width) * count * 4),
                      pixels.constScanLine(top));
    }
}

void TX11PixelPush::Push(const QRegion& area, const QRegion& transparent, const TRender& render,
                         const std::function<void()>& rendered)
{
    if (area.isEmpty()) return;
    const QRect bounds = area.boundingRect();
    const qint64 framePixels = FramePixels();
    if (qint64(bounds.width()) * bounds.height() <= framePixels) {
        // One request: the server, and so a compositor, takes the change
        // whole; what lies between the rectangles is clipped away.
        TSegment* segment = nullptr;
        QImage frame = Scratch(bounds.size(), m_shm ? &segment : nullptr);
        for (const QRect& rect : area)
            Draw(frame, bounds.topLeft(), rect, transparent, render);
        if (rendered) rendered();
        SetClip(area.rectCount() > 1 ? &area : nullptr);
        Put(frame, bounds.topLeft(), segment);
    } else {
        // An expose of much of the desktop: a band at a time, each segment
        // waiting for the server to have read it two bands before.
        SetClip(nullptr);
        for (const QRect& rect : area) {
            const int rows = int(std::max<qint64>(1, framePixels / rect.width()));
            for (int top = rect.top(); top <= rect.bottom(); top += rows) {
                const QRect band(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
                TSegment* segment = nullptr;
                QImage pixels = Scratch(band.size(), m_shm ? &segment : nullptr);
                Draw(pixels, band.topLeft(), band, transparent, render);
                Put(pixels, band.topLeft(), segment);
            }
        }
        if (rendered) rendered();
    }
    xcb_flush(m_connection);
    steptrace::Pushed();
}

bool TX11PixelPush::PushPicture(const QRegion& area, const QImage& picture, std::uint64_t version, const QRect& place)
{
    if (area.isEmpty()) return true;
    const QRect bounds = area.boundingRect();
    const QRect kept = place.adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, kPictureMargin);
    if (!m_shm || picture.size() != place.size() || picture.format() != QImage::Format_ARGB32_Premultiplied
        || !kept.contains(bounds) || kept.width() > 0xffff || kept.height() > 0xffff)
        return false;
    if (!m_picture.Pixels || version != m_pictureVersion || picture.size() != m_pictureSize) {
        const auto bytes = std::size_t(kept.width()) * std::size_t(kept.height()) * 4;
        if (m_pictureSent) {
            // The server has read every request sent before its answer.
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
            m_pictureSent = false;
        }
        if (m_picture.Bytes < bytes && !Grow(m_picture, bytes)) {
            Release(m_picture);
            return false;
        }
        // The margin's pixels are the transparent ones a move leaves behind.
        const auto stride = std::size_t(kept.width());
        auto* pixels = reinterpret_cast<std::uint32_t*>(m_picture.Pixels);
        std::fill_n(pixels, stride * std::size_t(kept.height()), 0u);
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(pixels + (std::size_t(y) + kPictureMargin) * stride + kPictureMargin, picture.constScanLine(y),
                        std::size_t(picture.width()) * 4);
        m_pictureVersion = version;
        m_pictureSize = picture.size();
    }
    // One request, as Push sends, so that a compositor never shows the
    // picture gone from its old place and not yet at its new one; and one
    // rectangle, unclipped, for the server and the compositor to take in:
    // what lies around the area is transparent on the screen and in the
    // picture's margin alike.
    SetClip(nullptr);
    const QPoint from = bounds.topLeft() - kept.topLeft();
    xcb_shm_put_image(m_connection, m_window, m_gc, uint16_t(kept.width()), uint16_t(kept.height()),
                      uint16_t(from.x()), uint16_t(from.y()), uint16_t(bounds.width()), uint16_t(bounds.height()),
                      int16_t(bounds.x()), int16_t(bounds.y()), kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_picture.Id, 0);
    // No fence as for a frame: its reply would wake the toolkit's reader of
    // the connection at every step; the picture is rewritten only when it
    // changes, after a round trip.
    m_pictureSent = true;
    xcb_flush(m_connection);
    steptrace::Pushed();
    return true;
}

void TX11PixelPush::DropPicture()
{
    // The server keeps its own mapping until it has taken the detach, in
    // turn after every request that reads the segment.
    Release(m_picture);
    m_pictureSent = false;
    m_pictureVersion = 0;
    m_pictureSize = QSize();
}
