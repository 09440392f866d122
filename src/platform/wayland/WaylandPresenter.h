#pragma once

#include "platform/wayland/KeyboardGate.h"
#include "platform/wayland/KeyboardListener.h"
#include "platform/wayland/PointerListener.h"
#include "platform/wayland/WaylandCursor.h"
#include "platform/wayland/WaylandOutput.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct wl_compositor;
struct wl_display;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct zwlr_screencopy_manager_v1;
struct zxdg_output_manager_v1;

// Shows a desktop-wide picture natively on a Wayland compositor that offers
// the layer shell: a connection of its own, driven from Qt's event loop,
// and one overlay surface per output (see TWaylandOutput). Coordinates are
// the compositor's layout in logical units ("desktop coordinates"), which
// may start at negative offsets; each output's share is drawn at its scale,
// so text and edges stay sharp on a scale-2 output. Only pixels of non-zero
// alpha catch the mouse; clicks elsewhere reach the windows below.
class TWaylandPresenter : public QObject {
    Q_OBJECT

public:
    using TPaint = TWaylandOutput::TPaint;

    struct TOutputInfo {
        QString name;
        QRect geometry; // logical, in desktop coordinates
        int scale = 1;
    };

    explicit TWaylandPresenter(QObject* parent = nullptr);
    ~TWaylandPresenter() override;

    // Connects to the compositor named as for wl_display_connect (empty:
    // $WAYLAND_DISPLAY; a name starting with '/' is the socket's path),
    // learns the outputs' layout and puts a surface on each. False, with
    // the reason in `error`, when there is no compositor to reach or it
    // lacks something needed (the layer shell, shared memory).
    bool Start(const QByteArray& displayName, QString* error);

    // The union of the outputs' rectangles.
    QRect DesktopRect() const;
    std::vector<TOutputInfo> Outputs() const;

    // Redraws `damage` (desktop coordinates) on each output it touches: the
    // area is cleared to transparent, then `paint` draws in desktop
    // coordinates at that output's scale. Shown at the output's next frame.
    void Draw(const QRegion& damage, const TPaint& paint);

    // Shows `damage` of a premultiplied ARGB32 desktop picture whose (0, 0)
    // is DesktopRect().topLeft() (scaled up on outputs of scale > 1).
    void Present(const QImage& desktop, const QRegion& damage);

    // Receives the pointer over our pixels (none: the events are dropped).
    void SetPointerListener(TWaylandPointerListener* listener) { m_pointerListener = listener; }
    // Receives the keys while a surface of ours has the keyboard focus: from
    // a left click on our pixels while the pointer stays on them.
    void SetKeyboardListener(TWaylandKeyboardListener* listener);
    // The pointer's picture over our pixels, from now on (no frames: the
    // compositor's cursor stays).
    void SetCursor(std::vector<TWaylandCursorFrame> frames);
    const TWaylandCursor* Cursor() const { return m_cursor; }
    // The seat's keyboard, once the compositor announced one.
    const class TWaylandKeyboard* Keyboard() const { return m_keyboard; }

    // What the outputs show over `area` (desktop coordinates; opaque RGB32
    // of logical pixels) with our own pixels over `covered` taken off the
    // screen for the while, about a frame: the desktop beneath us. Needs a
    // compositor with the screen copy (zwlr_screencopy_manager_v1); nothing
    // comes back without it, when it refuses or after `timeoutMs`. No input
    // is handled meanwhile: it waits in the connection until after.
    std::optional<QImage> ReadBeneath(const QRect& area, const QRect& covered, int timeoutMs);
    // Whether the last ReadBeneath gave nothing because the compositor was
    // too slow (no copy, or no buffer free, in time) rather than unwilling.
    bool LastReadTimedOut() const { return m_lastReadTimedOut; }

    // Waits up to `timeoutMs` until every output shows its latest picture.
    bool WaitShown(int timeoutMs);

signals:
    // An output appeared or changed its layout or scale: `desktopArea` must
    // be drawn again.
    void Exposed(const QRegion& desktopArea);
    // The compositor went away or broke the connection.
    void Disconnected();

private:
    void ReadEvents(int timeoutMs);
    void Flush();
    void AddOutput(std::uint32_t name, std::uint32_t version);
    TWaylandOutput* OutputOf(const void* surface) const;
    void Failed();

    friend struct TWaylandPresenterEvents;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    wl_pointer* m_pointer = nullptr;
    zxdg_output_manager_v1* m_xdgOutputManager = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    zwlr_screencopy_manager_v1* m_screenCopy = nullptr;
    bool m_lastReadTimedOut = false;
    std::vector<std::unique_ptr<TWaylandOutput>> m_outputs;
    bool m_started = false;
    QSocketNotifier* m_notifier = nullptr;

    class TWaylandKeyboard* m_keyboard = nullptr; // a child QObject
    TWaylandCursor* m_cursor = nullptr; // a child QObject, once started
    std::vector<TWaylandCursorFrame> m_cursorFrames; // until then
    std::uint32_t m_enterSerial = 0;
    TWaylandKeyboardListener* m_keyboardListener = nullptr;
    TKeyboardGate m_keyGate; // between the keyboard and m_keyboardListener
    TWaylandPointerListener* m_pointerListener = nullptr;
    TWaylandOutput* m_pointerOutput = nullptr;
    QPointF m_pointerPos;
    std::uint32_t m_pointerSerial = 0;
};
