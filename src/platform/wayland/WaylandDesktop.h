#pragma once

#include "platform/NativeDesktop.h"
#include "platform/SecondClick.h"
#include "platform/wayland/KeyboardListener.h"
#include "platform/wayland/PointerListener.h"
#include "platform/wayland/WaylandPresenter.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

// The native desktop on a Wayland compositor with the layer shell: the
// presenter's surfaces show what the window presents, and the pointer and
// the keys over them reach the window as the Qt events it would get on
// X11 (double clicks included). The program's other windows (menus,
// dialogs, tooltips) come through XWayland, which the compositor puts
// below the overlay layer: the protractor leaves a hole where one of them
// shows, so that it is seen whole and takes its own clicks.
class TWaylandDesktop final : public QObject,
                              public INativeDesktop,
                              private TWaylandPointerListener,
                              private TWaylandKeyboardListener {
    Q_OBJECT

public:
    // Connects to $WAYLAND_DISPLAY; null, with the reason in `error`, when
    // there is no compositor there or it lacks the layer shell.
    static std::unique_ptr<TWaylandDesktop> Start(QString* error);
    ~TWaylandDesktop() override;

    QRect DesktopRect() const override { return m_presenter.DesktopRect(); }
    std::vector<QRect> MonitorRects() const override;
    void Draw(const QRegion& damage, const TPaint& paint) override;
    void SetVisible(bool visible) override;
    void SetEventTarget(QWidget* window) override { m_target = window; }
    void SetCursorImage(const QImage& image, QPoint hotSpot) override;
    Qt::KeyboardModifiers KeyboardModifiers() const override { return m_modifiers; }
    std::optional<QImage> ReadBeneath(const QRect& area, const QRect& covered, int waitMs) override;
    bool LastReadTimedOut() const override { return m_presenter.LastReadTimedOut(); }

    TWaylandPresenter& Presenter() { return m_presenter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TWaylandDesktop() = default;

    void PointerEntered(QPointF desktop) override;
    void PointerLeft() override;
    void PointerMoved(QPointF desktop) override;
    void PointerButton(QPointF desktop, std::uint32_t button, bool pressed) override;
    void PointerAxis(QPointF desktop, Qt::Orientation orientation, double value) override;
    void KeyboardFocusChanged(bool focused) override;
    void Key(const TWaylandKey& key) override;

    void SendMouse(QEvent::Type type, QPointF desktop, Qt::MouseButton button);
    // Finds where the other windows show now and has what changed redrawn.
    void UpdateHoles();

    TWaylandPresenter m_presenter;
    QPointer<QWidget> m_target;
    bool m_visible = false;
    Qt::MouseButtons m_buttons;
    Qt::KeyboardModifiers m_modifiers;
    QElapsedTimer m_clock; // the time of presses, for double clicks
    TSecondClick m_secondClick;
    QRegion m_holes; // where the program's other windows show
    bool m_holesPending = false;
};
