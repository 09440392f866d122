#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

// Puts premultiplied ARGB32 pixels straight into a 32-bit X window, so that
// neither a desktop-sized image nor a wait for the server is needed between
// two frames: the pixels travel inside the requests. A change of up to a few
// MiB goes in one request, clipped to its rectangles, so that a compositor
// never shows half of it; a larger one (an expose of the whole desktop) goes
// a band at a time.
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
    // gives; the requests are flushed to the server on return.
    void Push(const QRegion& area, const QRegion& transparent, const TRender& render);

private:
    TX11PixelPush(xcb_connection_t* connection, xcb_window_t window);
    // An image of `size` over the scratch pixels, its rows one after another
    // as the request wants them.
    QImage Scratch(QSize size);
    void SetClip(const QRegion* clip);
    void Put(const QImage& pixels, QPoint at);

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    uint32_t m_gc = 0;
    bool m_clipped = false;
    qint64 m_maxPixels = 0;
    std::vector<uint32_t> m_scratch;
};
