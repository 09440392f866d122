#pragma once

// Plain Wayland clients that stand beside the program under test: a
// virtual pointer that moves and clicks anywhere on the layout, and a
// window that records the clicks it receives. Each has a connection of its
// own; WaitFor() keeps them and Qt's event loop going.

#include "platform/wayland/ShmBuffer.h"

#include <QByteArray>
#include <QPointF>
#include <QSize>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct org_kde_kwin_fake_input;

constexpr std::uint32_t kLeftButton = 0x110; // BTN_LEFT

// Dispatches what arrives on `displays` and Qt's events until `done` holds
// or `timeoutMs` passed; whether it held.
bool WaitFor(const std::function<bool()>& done, int timeoutMs, std::initializer_list<wl_display*> displays);

class TVirtualPointer {
public:
    explicit TVirtualPointer(const QByteArray& socket);
    ~TVirtualPointer();
    bool ready() const { return m_pointer != nullptr; }
    wl_display* display() const { return m_display; }

    // Absolute motion to `point` of a layout `extent` logical units large.
    void moveTo(QPointF point, QSize extent);
    void button(std::uint32_t code, bool pressed);

private:
    friend struct TVirtualPointerEvents;
    std::uint32_t now() { return m_time += 10; }

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    zwlr_virtual_pointer_manager_v1* m_manager = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    std::uint32_t m_time = 0;
};

// A keyboard of its own on the seat (US layout): what it types goes to the
// surface the compositor gave the keyboard focus.
class TVirtualKeyboard {
public:
    explicit TVirtualKeyboard(const QByteArray& socket);
    ~TVirtualKeyboard();
    bool ready() const { return m_keyboard != nullptr; }
    wl_display* display() const { return m_display; }

    // `code` is the kernel's key code (KEY_A = 30); a modifier key also
    // changes the modifiers the compositor tells its clients.
    void key(std::uint32_t code, bool pressed);

private:
    friend struct TVirtualKeyboardEvents;
    std::uint32_t now() { return m_time += 10; }

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    struct xkb_context* m_context = nullptr;
    struct xkb_keymap* m_keymap = nullptr;
    struct xkb_state* m_state = nullptr;
    std::uint32_t m_time = 0;
};

// kwin's fake input (offered where kwin runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1): its pointer and keys are the
// seat's own, so they reach layer surfaces and windows alike.
class TFakeInput {
public:
    explicit TFakeInput(const QByteArray& socket);
    ~TFakeInput();
    // Pointer and keys both (version 4 or later).
    bool ready() const { return m_input != nullptr; }
    wl_display* display() const { return m_display; }

    // To `point` in the layout's logical units.
    void moveTo(QPointF point);
    void button(std::uint32_t code, bool pressed);
    // `code` is the kernel's key code (KEY_A = 30).
    void key(std::uint32_t code, bool pressed);

private:
    friend struct TFakeInputEvents;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    org_kde_kwin_fake_input* m_input = nullptr;
};

class TRecordingWindow {
public:
    // Where a compositor that places windows itself (not a tiling one)
    // puts it: as it likes, or over the whole output.
    enum class TPlacement { Chosen, Maximized };
    explicit TRecordingWindow(const QByteArray& socket, TPlacement placement = TPlacement::Chosen);
    ~TRecordingWindow();
    wl_display* display() const { return m_display; }
    // Configured and drawn.
    bool shown() const { return m_shown; }
    QSize size() const { return m_size; }
    bool pointerInside() const { return m_pointerInside; }
    // Where the left button went down, in the window's coordinates.
    const std::vector<QPointF>& presses() const { return m_presses; }

private:
    friend struct TRecordingWindowEvents;

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    wl_pointer* m_pointer = nullptr;
    xdg_wm_base* m_wmBase = nullptr;
    wl_surface* m_surface = nullptr;
    xdg_surface* m_xdgSurface = nullptr;
    xdg_toplevel* m_toplevel = nullptr;
    std::unique_ptr<TShmBuffer> m_buffer;
    QSize m_size;
    QSize m_pendingSize;
    bool m_shown = false;
    bool m_pointerInside = false;
    QPointF m_pointerPos;
    std::vector<QPointF> m_presses;
};
