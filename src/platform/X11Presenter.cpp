#include "platform/X11Presenter.h"

#include "platform/Compositor.h"
#include "platform/DesktopScale.h"
#include "platform/StepTrace.h"
#include "platform/X11Shape.h"
#include "platform/XWaylandServer.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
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

TX11Presenter::TX11Presenter() = default;
TX11Presenter::~TX11Presenter() = default;

void TX11Presenter::DropPointerInput()
{
    // May be called while the input hands an event on: it goes when that is done.
    if (m_pointer) m_pointer.release()->deleteLater();
}

Qt::MouseButtons TX11Presenter::HeldButtons() const
{
    return m_pointer ? m_pointer->Buttons() : QGuiApplication::mouseButtons();
}

QRect TX11Presenter::DesktopRect() const
{
    return ScaledDown(m_layout.DesktopRect(), AppliedDesktopScale());
}

std::vector<QRect> TX11Presenter::MonitorRects() const
{
    std::vector<QRect> monitors = m_layout.MonitorRects();
    const double scale = AppliedDesktopScale();
    for (QRect& monitor : monitors)
        monitor = ScaledDown(monitor, scale);
    return monitors;
}

void TX11Presenter::Attach(QWidget& window, QSize size, TSource source)
{
    m_window = &window;
    m_size = size;
    m_source = std::move(source);
    // The X window is as many device pixels as Qt makes of the window's.
    m_scale = AppliedDesktopScale();
    m_deviceSize = ScaledOutward(WindowRect(), m_scale).size();
}

bool TX11Presenter::Prepare()
{
    const WId id = m_window->winId();
    if (id == m_preparedWinId) return false;
    m_preparedWinId = id;

    xcb_connection_t* connection = X11Connection();
    m_onX11 = connection != nullptr;
    if (!m_onX11) {
        // Other platforms (the offscreen one of the tests) draw what they get.
        m_blends = true;
        m_boundingShape = false;
        return true;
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
    // On a scaled desktop the pixels pushed are device pixels, drawn at the
    // scale, as are the shapes: what catches the mouse is what shows.
    m_push = TX11PixelPush::ForWindow(connection, window);
    m_shapeRefresh.reset();
    if (m_push && shapes && XWaylandServer()) {
        m_shapeRefresh = std::make_unique<TXWaylandShapeRefresh>(
            [this](bool trimmed) {
                const std::vector<QRect> rects = m_inputMask.Rects();
                SetShape(X11Connection(), static_cast<xcb_window_t>(m_preparedWinId), TShapeKind::Input,
                         trimmed ? WithoutOnePixel(rects) : rects);
                xcb_flush(X11Connection());
            },
            [this] {
                if (m_push && m_window && m_window->isVisible())
                    m_push->Push(QRect(0, 0, 1, 1), ScaledOutward(m_seeThrough, m_scale),
                                 [this](QImage& target, const QRect& rect) { m_source(target, rect, rect.topLeft(), m_scale); });
            });
    }
    DropPointerInput();
    m_pointer = TX11PointerInput::ForWindow(*m_window, window, connection, m_scale);
    m_pointerCountAtKey = 0;
    if (m_push || m_pointer) m_window->windowHandle()->installEventFilter(this);
    if (shapes) ApplyWholeShape();
    xcb_flush(connection);
    return true;
}

bool TX11Presenter::ShapesReady() const
{
    return m_onX11 && m_window && m_preparedWinId != 0 && m_preparedWinId == m_window->internalWinId();
}

bool TX11Presenter::UpdateMask(TShapeMask& mask, const QRegion& area)
{
    constexpr int kBandHeight = 64;
    bool changed = false;
    for (const QRect& rect : area) {
        for (int top = rect.top(); top <= rect.bottom(); top += kBandHeight) {
            const QRect band(rect.left(), top, rect.width(), std::min(kBandHeight, rect.bottom() + 1 - top));
            if (m_band.width() < band.width() || m_band.height() < band.height())
                m_band = QImage(band.size().expandedTo(m_band.size()), QImage::Format_ARGB32_Premultiplied);
            m_source(m_band, band, band.topLeft(), m_scale);
            changed |= mask.Update(m_band, band, band.topLeft());
        }
    }
    return changed;
}

void TX11Presenter::Present(const QRegion& damage)
{
    steptrace::FrameStarted();
    const QRegion logical = damage & WindowRect();
    if (logical.isEmpty() || !m_window) return;
    const QRegion area = DeviceDamage(logical, m_scale) & DeviceRect();
    const bool pushes = m_push && m_window->isVisible();
    if (!ShapesReady()) {
        if (pushes)
            PushPixels(area);
        else if (!m_push)
            m_window->update(logical);
        return;
    }
    // A release that reached another window (a menu opened by the press)
    // ends the hold as well.
    if (m_pointerHeld && HeldButtons() == Qt::NoButton) m_pointerHeld = false;
    m_inputPending += area;
    if (pushes && m_seeThrough.isEmpty()) {
        PushWithShapes(area);
        return;
    }
    // Nothing composed here that the shapes could be read from: they must
    // follow at once all the same (cut to nothing without a compositor).
    xcb_connection_t* connection = X11Connection();
    if (m_boundingShape && UpdateMask(m_boundingMask, area))
        SetShape(connection, static_cast<xcb_window_t>(m_preparedWinId), TShapeKind::Bounding,
                 m_boundingMask.Rects());
    if (!m_pointerHeld) UpdateInputShape();
    xcb_flush(connection);
    if (pushes)
        PushPixels(area);
    else if (!m_push)
        m_window->update(logical);
}

void TX11Presenter::PushWithShapes(const QRegion& area)
{
    xcb_connection_t* connection = X11Connection();
    const auto window = static_cast<xcb_window_t>(m_preparedWinId);
    TShapeMask* bounding = m_boundingShape ? &m_boundingMask : nullptr;
    // During a drag only the bounding shape follows, and only without a
    // compositor; the input shape waits for the release.
    TShapeMask* input = m_pointerHeld ? nullptr : &m_inputMask;
    if (!bounding && !input && PushPicture(area)) {
        AfterDrawing();
        return;
    }
    bool boundingChanged = false;
    bool inputChanged = false;
    if (input) inputChanged = UpdateMask(m_inputMask, std::exchange(m_inputPending, QRegion()) - area);
    m_push->Push(
        area, {},
        [&](QImage& target, const QRect& rect) {
            m_source(target, rect, rect.topLeft(), m_scale);
            if (bounding) boundingChanged |= bounding->Update(target, rect, rect.topLeft());
            if (input) inputChanged |= input->Update(target, rect, rect.topLeft());
        },
        [&] {
            if (boundingChanged) SetShape(connection, window, TShapeKind::Bounding, m_boundingMask.Rects());
            if (inputChanged) SendInputShape();
        });
    AfterDrawing();
}

bool TX11Presenter::PushPicture(const QRegion& area)
{
    // The picture holds the window's pixels at the desktop's scale.
    if (!m_pictureSource || m_scale != 1) return false;
    const std::optional<TPicture> picture = m_pictureSource();
    return picture && picture->Pixels && m_push->PushPicture(area, *picture->Pixels, picture->Version, picture->Place);
}

void TX11Presenter::SendInputShape()
{
    SetShape(X11Connection(), static_cast<xcb_window_t>(m_preparedWinId), TShapeKind::Input, m_inputMask.Rects());
    if (m_shapeRefresh) m_shapeRefresh->ExactShapeSent();
}

void TX11Presenter::AfterDrawing()
{
    if (m_shapeRefresh && !m_pointerHeld) m_shapeRefresh->Drawn();
}

void TX11Presenter::PushPixels(const QRegion& area)
{
    m_push->Push(area & DeviceRect(), ScaledOutward(m_seeThrough, m_scale),
                 [this](QImage& target, const QRect& rect) { m_source(target, rect, rect.topLeft(), m_scale); });
    AfterDrawing();
}

void TX11Presenter::SeeThrough(const QRegion& area)
{
    const QRegion changed = m_seeThrough + area;
    m_seeThrough = area & WindowRect();
    if (changed.isEmpty() || !m_window || !m_window->isVisible()) return;
    // Painted and pushed now, not at the next turn of the event loop; a
    // change of pixels costs the compositor only their rectangles, where a
    // change of shape would cost it the whole desktop-sized window.
    if (m_push) {
        PushPixels(ScaledOutward(changed, m_scale));
        return;
    }
    m_window->repaint(changed);
    if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
}

void TX11Presenter::UpdateInputShape()
{
    const QRegion pending = std::exchange(m_inputPending, QRegion());
    if (!ShapesReady() || pending.isEmpty()) return;
    if (UpdateMask(m_inputMask, pending)) SendInputShape();
}

void TX11Presenter::PointerPressed()
{
    // A tool window is not always given the focus by a click; the keys
    // must reach the protractor once the user has touched it.
    if (m_window && !m_window->isActiveWindow()) m_window->activateWindow();
    // While a button is down the server sends every pointer event here
    // whatever the shape, so the input shape may wait for the release:
    // a compositor may take any shape change for a change of the whole
    // window and repaint all of it, at every step of a drag.
    m_pointerHeld = true;
    if (m_shapeRefresh) m_shapeRefresh->Hold();
}

void TX11Presenter::PointerReleased()
{
    if (!m_pointerHeld) return;
    m_pointerHeld = false;
    // The picture a drag moved is not sent again before the next drag.
    if (m_push) m_push->DropPicture();
    UpdateInputShape();
    if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
    // Every step of the drag was drawn with the shape held back.
    AfterDrawing();
}

void TX11Presenter::NativeWindowChanged()
{
    // A new native window starts without our shapes, and its pixels are
    // pushed once it is prepared.
    m_preparedWinId = 0;
    m_shapeRefresh.reset();
    m_push.reset();
    DropPointerInput();
}

void TX11Presenter::ApplyWholeShape()
{
    // Once per native window, not per frame: the whole window is scanned.
    xcb_connection_t* connection = X11Connection();
    const auto window = static_cast<xcb_window_t>(m_preparedWinId);
    m_inputMask = TShapeMask(m_deviceSize);
    UpdateMask(m_inputMask, DeviceRect());
    m_inputPending = QRegion();
    const std::vector<QRect> runs = m_inputMask.Rects();
    SetShape(connection, window, TShapeKind::Input, runs);
    if (m_shapeRefresh) m_shapeRefresh->ExactShapeSent();
    if (m_boundingShape) {
        m_boundingMask = m_inputMask;
        SetShape(connection, window, TShapeKind::Bounding, runs);
    } else {
        m_boundingMask = TShapeMask();
        ClearShape(connection, window, TShapeKind::Bounding);
    }
}

Qt::KeyboardModifiers TX11Presenter::InputModifiers() const
{
    // Every pointer motion of a drag carries them and a key press reaches
    // the window with the keys first; the server is not asked.
    if (m_pointer && m_pointer->Count() != m_pointerCountAtKey) return m_pointer->Modifiers();
    return QGuiApplication::keyboardModifiers();
}

Qt::KeyboardModifiers TX11Presenter::HeldModifiers() const
{
    return QGuiApplication::queryKeyboardModifiers();
}

std::optional<QImage> TX11Presenter::ReadBeneath(const QRect& area, const QRect& covered, int waitMs)
{
    // The X server's screen is read by stepping aside (DesktopBeneath.h).
    (void)area;
    (void)covered;
    (void)waitMs;
    return std::nullopt;
}

bool TX11Presenter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_pointer && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        m_pointerCountAtKey = m_pointer->Count();
    if (m_push && m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose) {
        // Qt would paint the exposed part into its backing store, a second
        // desktop-sized image, and on later exposes show that image even where
        // the pixels pushed since differ; the window is painted here instead.
        if (m_window->windowHandle()->isExposed()) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
            QT_WARNING_POP
            PushPixels(exposed.isEmpty() ? QRegion(DeviceRect()) : ScaledOutward(exposed, m_scale));
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TX11Presenter::Paint(QPaintEvent& event)
{
    // Only where no pixels are pushed: Qt's offscreen platform, or a server
    // without a 32-bit visual.
    const QRegion seeThrough = m_seeThrough & event.region();
    QPainter painter(m_window);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event.region() - seeThrough) {
        // At the scale the window is drawn at, not enlarged from its 1x.
        const QRect fine = ScaledOutward(rect, m_scale);
        QImage piece(fine.size(), QImage::Format_ARGB32_Premultiplied);
        m_source(piece, fine, fine.topLeft(), m_scale);
        piece.setDevicePixelRatio(m_scale);
        painter.drawImage(QPointF(fine.topLeft()) / m_scale, piece);
    }
    for (const QRect& rect : seeThrough)
        painter.fillRect(rect, Qt::transparent);
}
