/*
 * Presents the layered window through an INativeDesktop. Attach records the window, its size and
 * the pixel source, keeps the X window off the screen, and routes input and exposures here. Shown
 * makes the desktop visible and draws the whole size. Present redraws damage only while the window
 * is visible. Draw clips window-coordinate areas to the size and moves them to layout coordinates.
 * It then has the source fill each rectangle at the output's integer scale. Attach must come
 * before Shown, since Draw reads the window's geometry.
 */
#include "platform/NativeDesktopPresenter.h"

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include <algorithm>

TNativeDesktopPresenter::TNativeDesktopPresenter(INativeDesktop& desktop)
    : m_desktop(desktop)
{ }

TNativeDesktopPresenter::~TNativeDesktopPresenter()
{
    // Cleared so the desktop calls no lambda holding this presenter, and sends no events, after
    // destruction.
    m_desktop.OnExposed = nullptr;
    m_desktop.SetEventTarget(nullptr);
}

std::vector<QRect> TNativeDesktopPresenter::MonitorRects() const
{
    std::vector<QRect> monitors = m_desktop.MonitorRects();
    // An empty list from the compositor falls back to the monitors Qt reports.
    if (monitors.empty()) monitors = m_layout.MonitorRects();
    return monitors;
}

void TNativeDesktopPresenter::Attach(QWidget& window, QSize size, TSource source)
{
    m_window = &window;
    m_size = size;
    m_source = std::move(source);
    // The X window would cover the desktop for the compositor and take
    // every click: it exists for Qt alone and is never mapped.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    m_desktop.SetEventTarget(&window);
    m_desktop.OnExposed = [this](const QRegion& area) {
        // Exposed areas come in layout coordinates; subtracting the window's top-left gives the
        // window coordinates Draw expects, e.g. (1930,10) with the window at (1920,0) becomes
        // (10,10).
        if (m_window && m_window->isVisible()) Draw(area.translated(-m_window->geometry().topLeft()));
    };
}

void TNativeDesktopPresenter::Present(const QRegion& damage)
{
    if (m_window && m_window->isVisible()) Draw(damage);
}

void TNativeDesktopPresenter::Shown()
{
    m_desktop.SetVisible(true);
    Draw(QRect(QPoint(0, 0), m_size));
}

void TNativeDesktopPresenter::CursorChanged(const QCursor& cursor)
{
    // Only bitmap cursors carry pixels to send; any standard shape becomes a null image, which
    // shows as the usual arrow.
    m_desktop.SetCursorImage(cursor.shape() == Qt::BitmapCursor ? cursor.pixmap().toImage() : QImage(),
                             cursor.hotSpot());
}

void TNativeDesktopPresenter::Draw(const QRegion& area)
{
    const QPoint origin = m_window->geometry().topLeft();
    const QRegion visible = area & QRect(QPoint(0, 0), m_size);
    m_desktop.Draw(visible.translated(origin), [&](QPainter& painter) {
        // An output of a larger scale gets the pixels at its own
        // resolution, so edges and text stay sharp there.
        const int scale = std::max(1, qRound(painter.device()->devicePixelRatioF()));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const QRect& rect : visible) {
            // E.g. a 10×5 rect at (3,4) at scale 2 has the source fill a 20×10 piece starting at
            // (6,8).
            const QRect fine(rect.topLeft() * scale, rect.size() * scale);
            QImage piece(fine.size(), QImage::Format_ARGB32_Premultiplied);
            m_source(piece, fine, fine.topLeft(), scale);
            // With the ratio set, drawImage places the piece at its logical size, the rect's size
            // in layout units.
            piece.setDevicePixelRatio(scale);
            painter.drawImage(QPointF(rect.translated(origin).topLeft()), piece);
        }
    });
}
