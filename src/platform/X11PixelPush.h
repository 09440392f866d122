#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Puts premultiplied ARGB32 pixels straight into a 32-bit X window, so that
// no desktop-sized image is kept in the process and no frame waits for the
// server: a change of up to a few MiB is drawn into one of two shared memory
// segments and goes in one request, clipped to its rectangles, so that a
// compositor never shows half of it; the other segment is free for the next
// frame by then. A larger change (an expose of the whole desktop) goes a band
// at a time; a server without shared memory gets the pixels inside the
// requests instead.
class TX11PixelPush {
public:
    // Writes the pixels of `rect` (window coordinates) into `target`, whose
    // top-left pixel is rect's top-left.
    using TRender = std::function<void(QImage& target, const QRect& rect)>;

    // Null when the window's pixels cannot be written this way (not 32 bits
    // deep, or a server of the other byte order).
    static std::unique_ptr<TX11PixelPush> ForWindow(xcb_connection_t* connection, xcb_window_t window);
    ~TX11PixelPush();

    TX11PixelPush(const TX11PixelPush&) = delete;
    TX11PixelPush& operator=(const TX11PixelPush&) = delete;

    // Renders and sends `area`, `transparent` as alpha 0 whatever `render`
    // gives; the requests are flushed to the server on return. `rendered`,
    // when given, runs once all of `area` was rendered, before its pixels
    // are sent when they go in one request (after them when the change is
    // too large for one).
    void Push(const QRegion& area, const QRegion& transparent, const TRender& render,
              const std::function<void()>& rendered = {});

    // Sends `area` from `picture`, which shows the window's pixels over
    // `place` while every pixel outside it is transparent, in one request
    // straight from a segment that keeps the picture as long as `version`
    // stays: a move of the picture then costs no composing and no copying.
    // False, with nothing sent, when that cannot be done (no shared memory,
    // or `area` reaches further from `place` than the kept margin).
    bool PushPicture(const QRegion& area, const QImage& picture, std::uint64_t version, const QRect& place);
    // Frees what PushPicture keeps.
    void DropPicture();

    // Whether frames go through shared memory (else inside the requests).
    bool SharesMemory() const { return m_shm; }

private:
    struct TSegment {
        uint32_t Id = 0;
        uchar* Pixels = nullptr;
        std::size_t Bytes = 0;
        // A reply that comes once the server has read the segment.
        unsigned int Fence = 0;
        bool FencePending = false;
    };

    TX11PixelPush(xcb_connection_t* connection, xcb_window_t window, bool shm);
    // An image of `size` over pixels nobody else reads, its rows one after
    // another as the request wants them; in a segment when `segment` is given.
    QImage Scratch(QSize size, TSegment** segment);
    bool Grow(TSegment& segment, std::size_t bytes);
    // Waits until the server has read what was last sent from `segment`.
    void AwaitRead(TSegment& segment);
    void Release(TSegment& segment);
    void SetClip(const QRegion* clip);
    void Put(const QImage& pixels, QPoint at, TSegment* segment);
    // Pixels one PutImage request can carry, and the most one frame sends at
    // once (through a segment, or inside a request).
    qint64 RequestPixels() const;
    qint64 FramePixels() const;

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    uint32_t m_gc = 0;
    bool m_clipped = false;
    bool m_shm = false;
    std::vector<uint32_t> m_scratch;
    TSegment m_segments[2];
    int m_nextSegment = 0;
    // The picture PushPicture sends from, inside a transparent margin, and
    // its version and size.
    TSegment m_picture;
    std::uint64_t m_pictureVersion = 0;
    QSize m_pictureSize;
    bool m_pictureSent = false; // since the last round trip
};
