#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <xcb/xcb.h>

#include <functional>

// Puts premultiplied ARGB32 pixels straight into a 32-bit X window, a band at
// a time, so that neither a desktop-sized image nor a wait for the server is
// needed between two frames: each band is copied into the request itself.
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
    void PutBand(const QRect& band, const QRegion& transparent, const TRender& render);

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    uint32_t m_gc = 0;
    int m_maxBandPixels = 0;
    QImage m_band;
};
