#include "platform/DesktopBeneath.h"

#include "platform/DesktopScale.h"
#include "platform/LayeredWindow.h"
#include "platform/X11Shape.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* ScreenOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window),
                                                                nullptr);
    if (!geometry) return nullptr;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

// The screen's pixels over rect (root coordinates) as opaque RGB32, or a
// null image when the server's format is not 32 bits per pixel, low byte first.
QImage ReadScreenPixels(xcb_connection_t* connection, const xcb_screen_t& screen, const QRect& rect)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return {};
    int bitsPerPixel = 0;
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen.root_depth) bitsPerPixel = it.data->bits_per_pixel;
    if (bitsPerPixel != 32) return {};
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr);
    if (!reply) return {};
    QImage image;
    const int length = xcb_get_image_data_length(reply);
    if (length >= rect.width() * rect.height() * 4) {
        image = QImage(rect.size(), QImage::Format_RGB32);
        const auto* data = reinterpret_cast<const quint32*>(xcb_get_image_data(reply));
        for (int y = 0; y < rect.height(); ++y) {
            auto* out = reinterpret_cast<quint32*>(image.scanLine(y));
            const quint32* in = data + std::size_t(y) * std::size_t(rect.width());
            for (int x = 0; x < rect.width(); ++x)
                out[x] = in[x] | 0xFF000000u;
        }
    }
    std::free(reply);
    return image;
}

// The same over rect in the window's units: on a scaled desktop the device
// pixels beneath are read and brought to the window's size, the size of
// everything the window draws and the fits measure.
QImage ReadScreen(xcb_connection_t* connection, const xcb_screen_t& screen, const QRect& rect)
{
    const double scale = AppliedDesktopScale();
    if (scale == 1) return ReadScreenPixels(connection, screen, rect);
    const QRect device = ScaledOutward(rect, scale)
                             .intersected(QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels));
    const QImage pixels = ReadScreenPixels(connection, screen, device);
    if (pixels.isNull()) return pixels;
    // The device pixels cover at least rect; those past its edges are cut.
    const QRectF within(QPointF(rect.topLeft()) * scale - QPointF(device.topLeft()), QSizeF(rect.size()) * scale);
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(image.rect()), pixels, within);
    return image;
}

// Whether most of the pixels the window covers inside probe look different
// now: the repaint without the window has reached the screen there.
bool RepaintShown(const QImage& own, const QImage& before, const QImage& now)
{
    int ours = 0;
    int changed = 0;
    const QSize size = own.size().boundedTo(before.size()).boundedTo(now.size());
    for (int y = 0; y < size.height(); ++y) {
        const auto* mine = reinterpret_cast<const quint32*>(own.constScanLine(y));
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(now.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if ((mine[x] >> 24) < 32) continue;
            ++ours;
            changed += a[x] != b[x];
        }
    }
    return ours == 0 || changed * 2 >= ours;
}

// Takes the window's pixels off the screen over `area` (window coordinates)
// until destroyed. With a compositor they turn transparent there, which
// costs it a repaint of the area alone; without one the window's bounding
// shape is emptied and the server shows what lies beneath.
class TStepAside {
public:
    TStepAside(TLayeredWindow& window, xcb_connection_t* connection, const QRegion& area)
        : m_window(window)
        , m_connection(connection)
        , m_windowId(xcb_window_t(window.winId()))
    {
        if (window.Blends()) {
            window.SeeThrough(area);
            return;
        }
        m_shaped = true;
        if (window.UsesBoundingShape()) m_shape = QueryShape(connection, m_windowId, TShapeKind::Bounding);
        SetShape(connection, m_windowId, TShapeKind::Bounding, {});
        xcb_flush(connection);
    }
    ~TStepAside()
    {
        if (!m_shaped) {
            m_window.SeeThrough({});
            return;
        }
        if (m_window.UsesBoundingShape())
            SetShape(m_connection, m_windowId, TShapeKind::Bounding,
                     std::vector<QRect>(m_shape.begin(), m_shape.end()));
        else
            ClearShape(m_connection, m_windowId, TShapeKind::Bounding);
        xcb_flush(m_connection);
    }
    TStepAside(const TStepAside&) = delete;
    TStepAside& operator=(const TStepAside&) = delete;

private:
    TLayeredWindow& m_window;
    xcb_connection_t* m_connection;
    xcb_window_t m_windowId;
    bool m_shaped = false;
    QRegion m_shape;
};

} // namespace

std::optional<TDesktopBeneath> ReadDesktopBeneathDirectly(TLayeredWindow& window, const QRect& area,
                                                          const QRect& covered, const QRect& probeArea,
                                                          const QImage& ownProbe, int waitMs)
{
    QElapsedTimer reading;
    reading.start();
    // On a native desktop the X server is XWayland, which does not hold the
    // pixels of the desktop: the compositor copies them.
    if (IPresenter& presenter = window.Presenter(); !presenter.StepsAsideToRead()) {
        const QPoint windowOrigin = window.geometry().topLeft();
        const QRect wanted = area.translated(windowOrigin) & presenter.DesktopRect();
        if (wanted.isEmpty()) return std::nullopt;
        const QRect mine = window.isVisible() ? covered.translated(windowOrigin) : QRect();
        auto image = presenter.ReadBeneath(wanted, mine, waitMs);
        if (!image) return std::nullopt;
        TDesktopBeneath result;
        result.Image = std::move(*image);
        result.Origin = wanted.topLeft() - windowOrigin;
        result.Complete = true;
        result.ReadMs = double(reading.nsecsElapsed()) / 1e6;
        result.HiddenMs = mine.intersects(wanted) ? result.ReadMs : 0;
        return result;
    }
    xcb_connection_t* connection = X11Connection();
    if (!connection) return std::nullopt;
    const auto win = xcb_window_t(window.winId());
    const xcb_screen_t* screen = ScreenOf(connection, win);
    if (!screen) return std::nullopt;
    // Window and desktop coordinates are one; the screen's are the root's.
    const QPoint windowOrigin = window.geometry().topLeft();
    const double scale = AppliedDesktopScale();
    const QRect rootRect(0, 0, int(std::ceil(screen->width_in_pixels / scale)),
                         int(std::ceil(screen->height_in_pixels / scale)));
    const QRect wanted = area.translated(windowOrigin).intersected(rootRect);
    if (wanted.isEmpty()) return std::nullopt;
    const QRect inWindow = wanted.translated(-windowOrigin);

    TDesktopBeneath result;
    result.Origin = inWindow.topLeft();
    // The probe's pixels as the window shows them, cut to the screen.
    const QRect probe = probeArea.translated(windowOrigin).intersected(rootRect).translated(-windowOrigin);
    const QImage own = ownProbe.copy(probe.translated(-probeArea.topLeft()));
    const QRect mine = covered.translated(windowOrigin).intersected(wanted);
    if (!window.isVisible() || probe.isEmpty() || mine.isEmpty()) {
        result.Image = ReadScreen(connection, *screen, wanted);
        if (result.Image.isNull()) return std::nullopt;
        result.Complete = true;
        result.ReadMs = double(reading.nsecsElapsed()) / 1e6;
        return result;
    }
    // Around the protractor the screen shows the desktop already: that part
    // is read with the window in place, only the protractor's own
    // rectangle while it is gone, so it is gone for as short a time as can be.
    if (mine != wanted) {
        result.Image = ReadScreen(connection, *screen, wanted);
        if (result.Image.isNull()) return std::nullopt;
    }

    const QRect probeOnRoot = probe.translated(windowOrigin);
    const QImage before = ReadScreen(connection, *screen, probeOnRoot);
    if (before.isNull()) return std::nullopt;

    QElapsedTimer hidden;
    hidden.start();
    QImage part;
    QImage gone; // the probe without the window
    bool shown = false;
    {
        const TStepAside aside(window, connection, QRegion(mine.translated(-windowOrigin)) + probe);
        while (!shown && hidden.elapsed() < waitMs) {
            QThread::usleep(500);
            gone = ReadScreen(connection, *screen, probeOnRoot);
            shown = !gone.isNull() && RepaintShown(own, before, gone);
        }
        // Without the repaint the screen still shows the window there.
        part = ReadScreen(connection, *screen, mine);
    }
    // The window is back on the screen before this returns: a reading right
    // after this one would otherwise take the screen still without it for
    // the window in place, and the window's return for the repaint without it.
    if (shown) {
        QElapsedTimer back;
        back.start();
        while (back.elapsed() < waitMs) {
            const QImage now = ReadScreen(connection, *screen, probeOnRoot);
            if (!now.isNull() && RepaintShown(own, gone, now)) break;
            QThread::usleep(500);
        }
    }
    result.HiddenMs = double(hidden.nsecsElapsed()) / 1e6;
    if (part.isNull()) return std::nullopt;
    if (result.Image.isNull()) {
        result.Image = part;
    } else {
        const QPoint at = mine.topLeft() - wanted.topLeft();
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(result.Image.scanLine(at.y() + y) + std::size_t(at.x()) * 4, part.constScanLine(y),
                        std::size_t(part.width()) * 4);
    }
    result.Complete = shown;
    result.ReadMs = double(reading.nsecsElapsed()) / 1e6;
    return result;
}
