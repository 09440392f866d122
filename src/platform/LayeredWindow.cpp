#include "platform/LayeredWindow.h"

#include "platform/Compositor.h"
#include "platform/DesktopGeometry.h"
#include "platform/NativeDesktop.h"
#include "services/MessageService.h"
#include "platform/X11Shape.h"

#include <QBackingStore>
#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Cost of Present(), medians under Xvfb + picom (xrender) on a 3840x2160
// desktop, Debug build, two busy cores: a 200x200 damage rectangle 0.27 ms
// in Present() itself (run scan and shape requests) and 0.7 ms until the
// server has the pixels; the whole desktop 98 ms and 157 ms. Hence damage
// rectangles only, never a whole pass per frame.

namespace {

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Keeps a tool window out of taskbars and pagers; Qt leaves these states
// alone and merges its own into what the unmapped window already carries.
void SkipTaskbarAndPager(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 InternAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    std::vector<xcb_atom_t> atoms;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
        if (reply->format == 32) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    for (xcb_atom_t atom : wanted) {
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
}

} // namespace

const QString& TLayeredWindow::TransparencyErrorText()
{
    static const QString text = QStringLiteral("Error in setting transparency");
    return text;
}

TLayeredWindow::TLayeredWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    // Must precede the native window: it selects the 32-bit ARGB visual.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);

    const QRect desktop = VirtualDesktopRect();
    m_size = desktop.size().expandedTo(QSize(1, 1));
    setGeometry(desktop);

    m_native = CurrentNativeDesktop();
    if (m_native) {
        // The X window would cover the desktop for the compositor and take
        // every click: it exists for Qt alone and is never mapped.
        setAttribute(Qt::WA_DontShowOnScreen);
        m_native->SetEventTarget(this);
        m_native->OnExposed = [this](const QRegion& area) {
            if (isVisible()) DrawNative(area.translated(-geometry().topLeft()));
        };
    }
}

TLayeredWindow::~TLayeredWindow()
{
    if (m_native) {
        m_native->OnExposed = nullptr;
        m_native->SetEventTarget(nullptr);
    }
}

QImage& TLayeredWindow::Buffer()
{
    if (m_buffer.isNull()) {
        m_buffer = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
        m_buffer.fill(Qt::transparent);
    }
    return m_buffer;
}

void TLayeredWindow::SetRenderer(TRenderer renderer)
{
    m_renderer = std::move(renderer);
    m_buffer = QImage();
}

bool TLayeredWindow::UpdateMask(TShapeMask& mask, const QRegion& area)
{
    if (!m_renderer) return mask.Update(Buffer(), area);
    // Rendered once more, a band at a time: the shapes must follow at once,
    // also while the window is not exposed and so not painted (cut to
    // nothing without a compositor). During drags only the bounding shape
    // needs it, and only without a compositor.
    constexpr int kBandHeight = 64;
    bool changed = false;
    for (const QRect& rect : area) {
        for (int top = rect.top(); top <= rect.bottom(); top += kBandHeight) {
            const QRect band(rect.left(), top, rect.width(), std::min(kBandHeight, rect.bottom() + 1 - top));
            if (m_band.width() < band.width() || m_band.height() < band.height())
                m_band = QImage(band.size().expandedTo(m_band.size()), QImage::Format_ARGB32_Premultiplied);
            m_renderer(m_band, band, band.topLeft(), 1);
            changed |= mask.Update(m_band, band, band.topLeft());
        }
    }
    return changed;
}

void TLayeredWindow::Present(const QRegion& damage)
{
    const QRegion area = damage & QRect(QPoint(0, 0), m_size);
    if (area.isEmpty()) return;
    if (m_native) {
        if (isVisible()) DrawNative(area);
        return;
    }
    if (ShapesReady()) {
        xcb_connection_t* connection = X11Connection();
        const auto window = static_cast<xcb_window_t>(m_preparedWinId);
        if (m_boundingShape && UpdateMask(m_boundingMask, area))
            SetShape(connection, window, TShapeKind::Bounding, m_boundingMask.Rects());
        // A release that reached another window (a menu opened by the press)
        // ends the hold as well.
        if (m_pointerHeld && QGuiApplication::mouseButtons() == Qt::NoButton) m_pointerHeld = false;
        m_inputPending += area;
        if (!m_pointerHeld) UpdateInputShape();
        xcb_flush(connection);
    }
    if (m_push) {
        if (isVisible()) PushPixels(area);
        return;
    }
    update(area);
}

void TLayeredWindow::PushPixels(const QRegion& area)
{
    m_push->Push(area & QRect(QPoint(0, 0), m_size), m_seeThrough, [this](QImage& target, const QRect& rect) {
        if (m_renderer) {
            m_renderer(target, rect, rect.topLeft(), 1);
            return;
        }
        const QImage& buffer = Buffer();
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(target.scanLine(y), buffer.constScanLine(rect.top() + y) + std::size_t(rect.left()) * 4,
                        std::size_t(rect.width()) * 4);
    });
}

void TLayeredWindow::SeeThrough(const QRegion& area)
{
    const QRegion changed = m_seeThrough + area;
    m_seeThrough = area & QRect(QPoint(0, 0), m_size);
    if (changed.isEmpty() || !isVisible()) return;
    // Painted and pushed now, not at the next turn of the event loop; a
    // change of pixels costs the compositor only their rectangles, where a
    // change of shape would cost it the whole desktop-sized window.
    if (m_push) {
        PushPixels(changed);
        return;
    }
    repaint(changed);
    if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
}

void TLayeredWindow::DrawNative(const QRegion& area)
{
    const QPoint origin = geometry().topLeft();
    const QRegion visible = area & QRect(QPoint(0, 0), m_size);
    m_native->Draw(visible.translated(origin), [&](QPainter& painter) {
        // An output of a larger scale gets the renderer's pixels at its own
        // resolution, so edges and text stay sharp there; a buffer of the
        // desktop's logical pixels is shown enlarged.
        const int scale = std::max(1, qRound(painter.device()->devicePixelRatioF()));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const QRect& rect : visible) {
            if (m_renderer) {
                const QRect fine(rect.topLeft() * scale, rect.size() * scale);
                QImage piece(fine.size(), QImage::Format_ARGB32_Premultiplied);
                m_renderer(piece, fine, fine.topLeft(), scale);
                piece.setDevicePixelRatio(scale);
                painter.drawImage(QPointF(rect.translated(origin).topLeft()), piece);
            } else {
                painter.drawImage(QRectF(rect.translated(origin)), Buffer(), QRectF(rect));
            }
        }
    });
}

bool TLayeredWindow::ShapesReady() const
{
    return m_onX11 && m_preparedWinId != 0 && m_preparedWinId == internalWinId();
}

void TLayeredWindow::UpdateInputShape()
{
    const QRegion pending = std::exchange(m_inputPending, QRegion());
    if (!ShapesReady() || pending.isEmpty()) return;
    if (UpdateMask(m_inputMask, pending))
        SetShape(X11Connection(), static_cast<xcb_window_t>(m_preparedWinId), TShapeKind::Input, m_inputMask.Rects());
}

void TLayeredWindow::ReleasePointerHold()
{
    if (!m_pointerHeld) return;
    m_pointerHeld = false;
    UpdateInputShape();
    if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
}

void TLayeredWindow::ResetGeometry()
{
    setGeometry(VirtualDesktopRect());
}

void TLayeredWindow::SetStayOnTop(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (flags == windowFlags()) return;
    if (QWindow* handle = windowHandle()) {
        // QWidget::setWindowFlags would hide the window and map it again;
        // the native window takes the change in place.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
        if (on && isVisible()) raise();
    } else {
        setWindowFlags(flags);
    }
}

bool TLayeredWindow::StayOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TLayeredWindow::SetTransparencyErrorHandler(TMessageHandler handler)
{
    m_messageHandler = std::move(handler);
}

void TLayeredWindow::PrepareNativeWindow()
{
    const WId id = winId();
    if (id == m_preparedWinId) return;
    m_preparedWinId = id;

    xcb_connection_t* connection = X11Connection();
    m_onX11 = connection != nullptr && !m_native;
    if (!m_onX11) {
        // A native desktop's compositor blends; other platforms (the
        // offscreen one of the tests) draw what they get.
        m_blends = true;
        m_boundingShape = false;
        return;
    }

    const auto window = static_cast<xcb_window_t>(id);
    int screen = -1;
    uint8_t depth = 0;
    if (xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window),
                                                                    nullptr)) {
        screen = ScreenOfRoot(connection, geometry->root);
        depth = geometry->depth;
        std::free(geometry);
    }
    const bool shapes = ShapeExtensionPresent(connection);
    m_blends = depth == 32 && CompositorPresent(connection, screen);
    m_boundingShape = !m_blends && shapes;

    SkipTaskbarAndPager(connection, window);
    // Qt's high-DPI scaling is off for this program; with it on, window and
    // device pixels would differ and only Qt's painting knows how.
    if (devicePixelRatio() == 1) m_push = TX11PixelPush::ForWindow(connection, window);
    if (m_push) windowHandle()->installEventFilter(this);
    if (shapes) ApplyWholeShape();
    xcb_flush(connection);

    if (!m_blends) ReportTransparencyError();
}

void TLayeredWindow::ApplyWholeShape()
{
    // Once per native window, not per frame: the whole buffer is scanned.
    xcb_connection_t* connection = X11Connection();
    const auto window = static_cast<xcb_window_t>(m_preparedWinId);
    m_inputMask = TShapeMask(m_size);
    UpdateMask(m_inputMask, QRect(QPoint(0, 0), m_size));
    m_inputPending = QRegion();
    const std::vector<QRect> runs = m_inputMask.Rects();
    SetShape(connection, window, TShapeKind::Input, runs);
    if (m_boundingShape) {
        m_boundingMask = m_inputMask;
        SetShape(connection, window, TShapeKind::Bounding, runs);
    } else {
        m_boundingMask = TShapeMask();
        ClearShape(connection, window, TShapeKind::Bounding);
    }
}

void TLayeredWindow::ReportTransparencyError()
{
    if (m_errorReported) return;
    m_errorReported = true;
    // From the event loop: a message box must not open inside show().
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_messageHandler)
                m_messageHandler(TransparencyErrorText());
            else
                ShowMessage(TransparencyErrorText(), IMessageService::Severity::Error);
        },
        Qt::QueuedConnection);
}

bool TLayeredWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A tool window is not always given the focus by a click; the keys
        // must reach the protractor once the user has touched it. (On a
        // native desktop the keys come from there, with the click.)
        if (!isActiveWindow() && !m_native) activateWindow();
        // While a button is down the server sends every pointer event here
        // whatever the shape, so the input shape may wait for the release:
        // a compositor may take any shape change for a change of the whole
        // window and repaint all of it, at every step of a drag.
        m_pointerHeld = true;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const bool result = QWidget::event(event);
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) ReleasePointerHold();
        return result;
    }
    case QEvent::Enter:
    case QEvent::Hide: ReleasePointerHold(); break;
    case QEvent::CursorChange:
        if (m_native) {
            const QCursor shown = cursor();
            m_native->SetCursorImage(shown.shape() == Qt::BitmapCursor ? shown.pixmap().toImage() : QImage(),
                                     shown.hotSpot());
        }
        break;
    case QEvent::WinIdChange:
        // A new native window starts without our shapes, and its pixels are
        // pushed once it is prepared.
        m_preparedWinId = 0;
        m_push.reset();
        break;
    default: break;
    }
    return QWidget::event(event);
}

bool TLayeredWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_push && watched == windowHandle() && event->type() == QEvent::Expose) {
        // Qt would paint the exposed part into its backing store, a second
        // desktop-sized image, and on later exposes show that image even where
        // the pixels pushed since differ; the window paints it itself.
        if (windowHandle()->isExposed()) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
            QT_WARNING_POP
            PushPixels(exposed.isEmpty() ? QRegion(QRect(QPoint(0, 0), m_size)) : exposed);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TLayeredWindow::showEvent(QShowEvent* event)
{
    // Runs before the window is mapped, so it never appears unshaped.
    PrepareNativeWindow();
    QWidget::showEvent(event);
    if (m_native) {
        m_native->SetVisible(true);
        DrawNative(QRect(QPoint(0, 0), m_size));
    }
}

void TLayeredWindow::hideEvent(QHideEvent* event)
{
    if (m_native) m_native->SetVisible(false);
    QWidget::hideEvent(event);
}

void TLayeredWindow::paintEvent(QPaintEvent* event)
{
    const QRegion seeThrough = m_seeThrough & event->region();
    if (m_renderer) {
        QBackingStore* store = backingStore();
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
        if (image && image->format() == QImage::Format_ARGB32_Premultiplied && devicePixelRatio() == 1) {
            // Straight into the pixels that go to the server: no copy of ours.
            for (const QRect& rect : event->region() - seeThrough)
                m_renderer(*image, rect, QPoint(0, 0), 1);
            for (const QRect& rect : seeThrough)
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    std::memset(image->scanLine(y) + std::size_t(rect.left()) * 4, 0, std::size_t(rect.width()) * 4);
            return;
        }
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : event->region() - seeThrough) {
            QImage piece(rect.size(), QImage::Format_ARGB32_Premultiplied);
            m_renderer(piece, rect, rect.topLeft(), 1);
            painter.drawImage(rect.topLeft(), piece);
        }
        for (const QRect& rect : seeThrough)
            painter.fillRect(rect, Qt::transparent);
        return;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event->region() - seeThrough)
        painter.drawImage(rect.topLeft(), m_buffer, rect);
    for (const QRect& rect : seeThrough)
        painter.fillRect(rect, Qt::transparent);
}
