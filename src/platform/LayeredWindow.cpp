/*
 * Implements the desktop-sized translucent window by handing most of its work to the presenter.
 * The constructor sizes the window to the desktop and gives the presenter a callback that fetches
 * pixels, from the renderer when one is set and otherwise from a buffer made on first use. Qt
 * events are forwarded as pointer, cursor, native-window, show and hide notices, and paint events
 * go straight to the presenter. Failure to blend is detected when the native window is prepared,
 * and reported once through the event loop.
 */
#include "platform/LayeredWindow.h"

#include "services/MessageService.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <utility>

const QString& TLayeredWindow::TransparencyErrorText()
{
    static const QString text = QStringLiteral("Error in setting transparency");
    return text;
}

TLayeredWindow::TLayeredWindow(std::unique_ptr<IPresenter> presenter, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_presenter(std::move(presenter))
{
    // Must precede the native window: it selects the 32-bit ARGB visual.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::ClickFocus);

    const QRect desktop = m_presenter->DesktopRect();
    // At least 1x1, so that a desktop that is empty (no screen) still yields a usable buffer. The
    // size is not updated later.
    m_size = desktop.size().expandedTo(QSize(1, 1));
    m_askedDesktop = desktop;
    setGeometry(desktop);
    // The presenter calls back through this lambda for every rectangle it shows.
    m_presenter->Attach(*this, m_size, [this](QImage& target, const QRect& rect, QPoint origin, double scale) {
        RenderPixels(target, rect, origin, scale);
    });
}

TLayeredWindow::~TLayeredWindow() = default;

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
    // Drops the desktop-sized copy; Buffer would make a fresh, transparent one if asked again.
    m_buffer = QImage();
}

void TLayeredWindow::RenderPixels(QImage& target, const QRect& rect, QPoint origin, double scale)
{
    if (m_renderer) {
        m_renderer(target, rect, origin, scale);
        return;
    }
    const QImage& buffer = Buffer();
    if (scale == 1) {
        // Only the part inside the buffer is copied, at 4 bytes per pixel, into rows counted from
        // origin. Example: rect (100,50) 10x2 with origin (96,48) fills target rows 2 and 3, from
        // byte 16.
        const QRect copied = rect & buffer.rect();
        for (int y = copied.top(); y <= copied.bottom(); ++y)
            std::memcpy(target.scanLine(y - origin.y()) + std::size_t(copied.left() - origin.x()) * 4,
                        buffer.constScanLine(y) + std::size_t(copied.left()) * 4, std::size_t(copied.width()) * 4);
        return;
    }
    // The buffer holds the desktop's logical pixels: shown enlarged.
    QPainter painter(&target);
    // Source mode replaces the target's pixels, alpha included, rather than blending onto them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is the device rectangle divided by scale. Example: at 2, device
    // (200,100) 40x20 reads buffer (100,50) 20x10.
    painter.drawImage(QRectF(rect.translated(-origin)), buffer,
                      QRectF(QPointF(rect.topLeft()) / scale, QSizeF(rect.size()) / scale));
}

void TLayeredWindow::Present(const QRegion& damage)
{
    const QRegion area = damage & QRect(QPoint(0, 0), m_size);
    // Damage that falls wholly outside the pixels never reaches the presenter.
    if (!area.isEmpty()) m_presenter->Present(area);
}

void TLayeredWindow::SeeThrough(const QRegion& area)
{
    m_presenter->SeeThrough(area);
}

void TLayeredWindow::ResetGeometry()
{
    m_askedDesktop = m_presenter->DesktopRect();
    setGeometry(m_askedDesktop);
}

void TLayeredWindow::FollowDesktop()
{
    // Compares with the desktop last asked for, not with the current geometry, so a window manager
    // moving the window does not set off another request.
    if (m_presenter->DesktopRect() != m_askedDesktop) ResetGeometry();
}

void TLayeredWindow::SetStayOnTop(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Nothing to do when the hint is already as asked.
    if (flags == windowFlags()) return;
    if (QWindow* handle = windowHandle()) {
        // QWidget::setWindowFlags would hide the window and map it again;
        // the native window takes the change in place.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
        // Turning the hint on also brings a visible window to the top now.
        if (on && isVisible()) raise();
    } else {
        // Before the native window exists, setWindowFlags only records the flags.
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
    // An error is reported only when Prepare succeeds and the presenter then says alpha does not
    // blend.
    if (m_presenter->Prepare() && !m_presenter->Blends()) ReportTransparencyError();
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
                TStderrMessageService().ShowMessage(TransparencyErrorText(), IMessageService::Severity::Error);
        },
        Qt::QueuedConnection);
}

bool TLayeredWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: m_presenter->PointerPressed(); break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const bool result = QWidget::event(event);
        // Runs after Qt's own handling; a release or move with no button held ends any press.
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) m_presenter->PointerReleased();
        return result;
    }
    case QEvent::Enter:
    // Entering and hiding also count as a release, so no press stays counted when the window hides
    // or the pointer comes back in.
    case QEvent::Hide: m_presenter->PointerReleased(); break;
    case QEvent::CursorChange: m_presenter->CursorChanged(cursor()); break;
    case QEvent::WinIdChange: m_presenter->NativeWindowChanged(); break;
    default: break;
    }
    return QWidget::event(event);
}

void TLayeredWindow::showEvent(QShowEvent* event)
{
    // Runs before the window is mapped, so it never appears unshaped.
    PrepareNativeWindow();
    QWidget::showEvent(event);
    // The presenter hears of the show only after Qt has handled it.
    m_presenter->Shown();
}

void TLayeredWindow::hideEvent(QHideEvent* event)
{
    // The presenter is told before Qt hides the window.
    m_presenter->Hiding();
    QWidget::hideEvent(event);
}

void TLayeredWindow::paintEvent(QPaintEvent* event)
{
    m_presenter->Paint(*event);
}
