#include "platform/wayland/WaylandDesktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

Qt::MouseButton ButtonOf(std::uint32_t code)
{
    switch (code) {
    case 0x110: return Qt::LeftButton; // BTN_LEFT
    case 0x111: return Qt::RightButton; // BTN_RIGHT
    case 0x112: return Qt::MiddleButton; // BTN_MIDDLE
    default: return Qt::NoButton;
    }
}

// The usual arrow, drawn here: a cursor theme is not always installed.
QImage ArrowCursor()
{
    QImage image(16, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1.5, 1.5);
    arrow.lineTo(1.5, 18.5);
    arrow.lineTo(5.5, 14.5);
    arrow.lineTo(8.5, 21.5);
    arrow.lineTo(11.0, 20.5);
    arrow.lineTo(8.0, 13.5);
    arrow.lineTo(13.5, 13.5);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
    return image;
}

} // namespace

std::unique_ptr<TWaylandDesktop> TWaylandDesktop::Start(QString* error)
{
    std::unique_ptr<TWaylandDesktop> desktop(new TWaylandDesktop);
    if (!desktop->m_presenter.Start(QByteArray(), error)) return nullptr;
    if (desktop->DesktopRect().isEmpty()) {
        if (error) *error = QStringLiteral("the Wayland compositor described no output");
        return nullptr;
    }
    TWaylandDesktop* self = desktop.get();
    self->m_presenter.SetPointerListener(self);
    self->m_presenter.SetKeyboardListener(self);
    self->m_presenter.SetCursor({{ArrowCursor(), QPoint(1, 1), 0}});
    connect(&self->m_presenter, &TWaylandPresenter::Exposed, self, [self](const QRegion& area) {
        if (self->OnExposed) self->OnExposed(area);
    });
    // Every window of the program that shows, moves or goes.
    QCoreApplication::instance()->installEventFilter(self);
    // The session is over: the program ends as on a quit, saving.
    connect(&self->m_presenter, &TWaylandPresenter::Disconnected, self, [] {
        std::fputs("Gyrolan: the Wayland compositor went away.\n", stderr);
        QCoreApplication::quit();
    });
    return desktop;
}

TWaylandDesktop::~TWaylandDesktop()
{
    m_presenter.SetPointerListener(nullptr);
    m_presenter.SetKeyboardListener(nullptr);
}

std::vector<QRect> TWaylandDesktop::MonitorRects() const
{
    // Wayland has no primary output; the one at the layout's origin (where
    // a desktop puts its main monitor) stands for it.
    std::vector<QRect> monitors;
    for (const auto& output : m_presenter.Outputs())
        monitors.push_back(output.geometry);
    const auto atOrigin = std::find_if(monitors.begin(), monitors.end(),
                                       [](const QRect& r) { return r.contains(QPoint(0, 0)); });
    if (atOrigin != monitors.end()) std::rotate(monitors.begin(), atOrigin, atOrigin + 1);
    return monitors;
}

void TWaylandDesktop::Draw(const QRegion& damage, const TPaint& paint)
{
    if (!m_visible) return;
    if (m_holes.isEmpty()) {
        m_presenter.Draw(damage, paint);
        return;
    }
    m_presenter.Draw(damage, [&](QPainter& painter) {
        painter.setClipRegion(QRegion(DesktopRect()) - m_holes, Qt::IntersectClip);
        paint(painter);
    });
}

bool TWaylandDesktop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget != m_target && !m_holesPending) {
            // Once the event loop is back: the window's geometry is then
            // the one shown.
            m_holesPending = true;
            QMetaObject::invokeMethod(this, &TWaylandDesktop::UpdateHoles, Qt::QueuedConnection);
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void TWaylandDesktop::UpdateHoles()
{
    m_holesPending = false;
    QRegion holes;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != m_target && window->isVisible() && !window->testAttribute(Qt::WA_DontShowOnScreen))
            holes += window->frameGeometry();
    if (holes == m_holes) return;
    const QRegion changed = holes.xored(m_holes);
    m_holes = holes;
    if (OnExposed) OnExposed(changed);
}

void TWaylandDesktop::SetVisible(bool visible)
{
    if (visible == m_visible) return;
    m_visible = visible;
    if (!visible) m_presenter.Draw(DesktopRect(), [](QPainter&) {}); // all transparent, catching nothing
}

std::optional<QImage> TWaylandDesktop::ReadBeneath(const QRect& area, const QRect& covered, int waitMs)
{
    // A compositor copies a frame or more after it was asked: never give it
    // less than half a second, however short a wait the loupe asks for. A
    // fit asks for longer, since a very busy machine needs it.
    constexpr int kLeastMs = 500;
    return m_presenter.ReadBeneath(area, m_visible ? covered : QRect(), std::max(waitMs, kLeastMs));
}

void TWaylandDesktop::SetCursorImage(const QImage& image, QPoint hotSpot)
{
    if (image.isNull())
        m_presenter.SetCursor({{ArrowCursor(), QPoint(1, 1), 0}});
    else
        m_presenter.SetCursor({{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), hotSpot, 0}});
}

void TWaylandDesktop::SendMouse(QEvent::Type type, QPointF desktop, Qt::MouseButton button)
{
    if (!m_target) return;
    const QPointF local = desktop - QPointF(m_target->geometry().topLeft());
    QMouseEvent event(type, local, desktop, button, m_buttons, m_modifiers);
    QCoreApplication::sendEvent(m_target, &event);
}

void TWaylandDesktop::PointerEntered(QPointF desktop)
{
    if (!m_target) return;
    const QPointF local = desktop - QPointF(m_target->geometry().topLeft());
    QEnterEvent event(local, local, desktop);
    QCoreApplication::sendEvent(m_target, &event);
}

void TWaylandDesktop::PointerLeft()
{
    if (!m_target) return;
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(m_target, &event);
}

void TWaylandDesktop::PointerMoved(QPointF desktop)
{
    m_secondClick.Moved(desktop);
    SendMouse(QEvent::MouseMove, desktop, Qt::NoButton);
}

void TWaylandDesktop::PointerButton(QPointF desktop, std::uint32_t code, bool pressed)
{
    const Qt::MouseButton button = ButtonOf(code);
    if (button == Qt::NoButton) return;
    m_buttons.setFlag(button, pressed);
    if (!pressed) {
        SendMouse(QEvent::MouseButtonRelease, desktop, button);
        return;
    }
    // As on X11, a widget gets the second press of a double click as the
    // double click alone.
    if (!m_clock.isValid()) m_clock.start();
    const bool second = m_secondClick.Press(button, desktop, static_cast<std::uint32_t>(m_clock.elapsed()));
    SendMouse(second ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, desktop, button);
}

void TWaylandDesktop::PointerAxis(QPointF desktop, Qt::Orientation orientation, double value)
{
    if (!m_target) return;
    // Wayland scrolls in surface units, 10 to a wheel notch, down positive;
    // Qt counts eighths of a degree, 120 to a notch, up positive.
    const int delta = -int(value * 12);
    const QPoint angle = orientation == Qt::Vertical ? QPoint(0, delta) : QPoint(delta, 0);
    const QPointF local = desktop - QPointF(m_target->geometry().topLeft());
    QWheelEvent event(local, desktop, QPoint(), angle, m_buttons, m_modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_target, &event);
}

void TWaylandDesktop::KeyboardFocusChanged(bool focused)
{
    // The window counts as the active one while its surfaces have the keys
    // (it draws itself at full strength then, as on X11).
    // An open menu stays the active window until it closes.
    if (focused && m_target && !QApplication::activePopupWidget())
        QApplication::setActiveWindow(m_target);
    else if (!focused && QApplication::activeWindow() == m_target)
        QApplication::setActiveWindow(nullptr);
    if (!focused) m_modifiers = Qt::NoModifier;
}

void TWaylandDesktop::Key(const TWaylandKey& key)
{
    m_modifiers = key.modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (!m_target) return;
    QKeyEvent event(key.pressed ? QEvent::KeyPress : QEvent::KeyRelease, key.qtKey, key.modifiers, key.text,
                    key.autoRepeat);
    QCoreApplication::sendEvent(m_target, &event);
}
