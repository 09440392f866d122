/*
 * Plain Wayland clients for tests, each on its own connection to the compositor's socket: a wlr
 * virtual pointer, kwin's fake input, a virtual keyboard with a US keymap, and an xdg toplevel
 * that records left-button presses. Each constructor connects, binds the globals it needs from a
 * registry listener during one roundtrip, and stops early when one is missing, which leaves
 * ready() or shown() false. After construction, events reach these objects only while WaitFor
 * dispatches their displays. Input methods queue a request and flush it at once. Destructors free
 * child objects before parents and disconnect last.
 */
#include "WaylandTestClients.h"

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Polls instead of blocking. Each pass runs libwayland's prepare_read, read, dispatch sequence
// with a zero poll timeout, so an idle display never stalls the others or Qt. It then tests `done`
// and sleeps 2 ms. `done` is tested before the clock, so even a timeoutMs of 0 gets one full pass
// and can return true.
bool WaitFor(const std::function<bool()>& done, int timeoutMs, std::initializer_list<wl_display*> displays)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (wl_display* display : displays) {
            if (!display) continue;
            // prepare_read refuses while the default queue still holds events, so those are
            // dispatched until it succeeds.
            while (wl_display_prepare_read(display) != 0)
                wl_display_dispatch_pending(display);
            // Sends requests queued since the last pass, such as a window's ack and commit, before
            // looking for replies.
            wl_display_flush(display);
            pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
            // Every successful prepare_read must end in either read_events or cancel_read; the
            // zero timeout only takes what is already on the socket.
            if (poll(&fd, 1, 0) > 0)
                wl_display_read_events(display);
            else
                wl_display_cancel_read(display);
            // Runs the handlers for whatever read_events just queued.
            wl_display_dispatch_pending(display);
        }
        // Lets Qt objects in this process handle their events between passes as well.
        QCoreApplication::processEvents();
        if (done()) return true;
        if (clock.elapsed() > timeoutMs) return false;
        QThread::msleep(2);
    }
}

// Binds only the virtual pointer manager, at version 1; every other global is ignored.
struct TVirtualPointerEvents {
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        auto* self = static_cast<TVirtualPointer*>(data);
        if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
            self->m_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
};

namespace {
// Field order follows wl_registry_listener: global, then global_remove.
const wl_registry_listener kPointerRegistry = {&TVirtualPointerEvents::global, &TVirtualPointerEvents::globalRemove};
}

// The first roundtrip makes sure every announced global has gone through global(). The second
// makes sure the compositor has handled the create request before the first motion is sent.
TVirtualPointer::TVirtualPointer(const QByteArray& socket)
{
    m_display = wl_display_connect(socket.constData());
    if (!m_display) return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kPointerRegistry, this);
    wl_display_roundtrip(m_display);
    if (!m_manager) return;
    // A null seat leaves the choice of seat to the compositor.
    m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_manager, nullptr);
    wl_display_roundtrip(m_display);
}

// Children go before the manager and the registry; the connection goes last, because every proxy
// belongs to it.
TVirtualPointer::~TVirtualPointer()
{
    if (m_pointer) zwlr_virtual_pointer_v1_destroy(m_pointer);
    if (m_manager) zwlr_virtual_pointer_manager_v1_destroy(m_manager);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) wl_display_disconnect(m_display);
}

// Motion is a position within an extent. For example, with outputs of 1920 and 960 logical units
// side by side, the extent is 2880x1080, and x 2400 lies 2400/2880 of the way across. Coordinates
// are truncated to whole units and negatives clamped to 0: -3.0 gives 0, and 10.7 gives 10.
void TVirtualPointer::moveTo(QPointF point, QSize extent)
{
    zwlr_virtual_pointer_v1_motion_absolute(m_pointer, now(), uint32_t(std::max(0.0, point.x())),
                                            uint32_t(std::max(0.0, point.y())), uint32_t(extent.width()),
                                            uint32_t(extent.height()));
    // frame closes the group of events, so the compositor acts on the motion as one step.
    zwlr_virtual_pointer_v1_frame(m_pointer);
    wl_display_flush(m_display);
}

// Each event's time comes from now(), which steps by 10 ms per event, so successive events carry
// increasing timestamps.
void TVirtualPointer::button(std::uint32_t code, bool pressed)
{
    zwlr_virtual_pointer_v1_button(m_pointer, now(), code,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    wl_display_flush(m_display);
}

// Accepts only version 4 or later and binds exactly 4. An older fake input leaves m_input null, so
// ready() is false.
struct TFakeInputEvents {
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<TFakeInput*>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
            self->m_input = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
};

namespace {
const wl_registry_listener kFakeInputRegistry = {&TFakeInputEvents::global, &TFakeInputEvents::globalRemove};
}

TFakeInput::TFakeInput(const QByteArray& socket)
{
    m_display = wl_display_connect(socket.constData());
    if (!m_display) return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kFakeInputRegistry, this);
    wl_display_roundtrip(m_display);
    if (!m_input) return;
    // Gives the compositor a name and a reason for the input; the roundtrip makes sure it was
    // handled before any event is sent.
    org_kde_kwin_fake_input_authenticate(m_input, "gyrolan tests", "drives the desktop under test");
    wl_display_roundtrip(m_display);
}

TFakeInput::~TFakeInput()
{
    // wl_proxy_destroy only frees the client-side proxy; it sends no request to the compositor.
    if (m_input) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_input));
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) wl_display_disconnect(m_display);
}

// Unlike the virtual pointer, this takes layout units directly as wl_fixed, so fractions survive
// in steps of 1/256.
void TFakeInput::moveTo(QPointF point)
{
    org_kde_kwin_fake_input_pointer_motion_absolute(m_input, wl_fixed_from_double(point.x()),
                                                    wl_fixed_from_double(point.y()));
    wl_display_flush(m_display);
}

void TFakeInput::button(std::uint32_t code, bool pressed)
{
    org_kde_kwin_fake_input_button(m_input, code,
                                   pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    wl_display_flush(m_display);
}

// Unlike TVirtualKeyboard, this sends no timestamp and no modifier state; the key goes to the seat
// as it is.
void TFakeInput::key(std::uint32_t code, bool pressed)
{
    org_kde_kwin_fake_input_keyboard_key(m_input, code, pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                                : WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_flush(m_display);
}

// Binds the keyboard manager and the first seat announced; the virtual keyboard is created on that
// seat.
struct TVirtualKeyboardEvents {
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        auto* self = static_cast<TVirtualKeyboard*>(data);
        if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
            self->m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
            self->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
};

namespace {
const wl_registry_listener kKeyboardRegistry = {&TVirtualKeyboardEvents::global, &TVirtualKeyboardEvents::globalRemove};
}

// Everything needed is gathered before anything is created. Without the manager, a seat or a
// keymap, or when the keymap cannot be written, m_keyboard stays null and ready() is false.
TVirtualKeyboard::TVirtualKeyboard(const QByteArray& socket)
{
    m_display = wl_display_connect(socket.constData());
    if (!m_display) return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kKeyboardRegistry, this);
    wl_display_roundtrip(m_display);
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The fields are rules, model, layout, variant and options: evdev rules, a pc105 model and the
    // US layout, with no variant or options.
    const xkb_rule_names us = {"evdev", "pc105", "us", "", ""};
    m_keymap = m_context ? xkb_keymap_new_from_names(m_context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!m_manager || !m_seat || !m_keymap) return;
    m_state = xkb_state_new(m_keymap);
    // The keymap reaches the compositor as a file descriptor. Its text goes into an anonymous
    // memory file, and size counts the terminating NUL, so the reader gets a NUL-terminated
    // string.
    char* text = xkb_keymap_get_as_string(m_keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("test-keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == ssize_t(size);
    std::free(text);
    // On a failed or short write, the descriptor is closed and no keyboard is created.
    if (!written) {
        if (fd >= 0) close(fd);
        return;
    }
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_seat);
    zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
    // libwayland duplicates the descriptor when it marshals the request, so this copy can be
    // closed at once.
    close(fd);
    // The compositor has the keymap before the first key arrives.
    wl_display_roundtrip(m_display);
}

TVirtualKeyboard::~TVirtualKeyboard()
{
    if (m_keyboard) zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager) zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    if (m_seat) wl_seat_destroy(m_seat);
    // The xkb unref functions do nothing on null, so objects never created need no check here.
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) wl_display_disconnect(m_display);
}

// The local xkb state is updated first so the modifiers request carries this key's effect. For
// example, KEY_LEFTSHIFT (42) updates xkb key 50, depressed modifiers then include Shift, and the
// compositor passes that on.
void TVirtualKeyboard::key(std::uint32_t code, bool pressed)
{
    // XKB numbers keys 8 above the kernel.
    xkb_state_update_key(m_state, code + 8, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
    // The key event itself carries the kernel code unchanged.
    zwp_virtual_keyboard_v1_key(m_keyboard, now(), code,
                                pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
    wl_display_flush(m_display);
}

struct TRecordingWindowEvents {
    static TRecordingWindow* self(void* data) { return static_cast<TRecordingWindow*>(data); }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
    {
        auto* w = self(data);
        // Version 4 of wl_compositor is the one that gives surfaces wl_surface_damage_buffer,
        // which surfaceConfigure uses.
        if (std::strcmp(interface, wl_compositor_interface.name) == 0)
            w->m_compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 4));
        else if (std::strcmp(interface, wl_shm_interface.name) == 0)
            w->m_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
            w->m_wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(w->m_wmBase, &kWmBase, w);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !w->m_seat) {
            w->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
            wl_seat_add_listener(w->m_seat, &kSeat, w);
        }
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
    // Answers every ping so the compositor treats the window as responsive.
    static void ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

    static void capabilities(void* data, wl_seat* seat, uint32_t caps)
    {
        auto* w = self(data);
        // The pointer is taken once, the first time the seat reports one.
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !w->m_pointer) {
            w->m_pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(w->m_pointer, &kPointer, w);
        }
    }
    static void seatName(void*, wl_seat*, const char*) { }

    // Entry gives the first position, because motion events come only after enter.
    static void enter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y)
    {
        self(data)->m_pointerInside = true;
        self(data)->m_pointerPos = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
    static void leave(void* data, wl_pointer*, uint32_t, wl_surface*) { self(data)->m_pointerInside = false; }
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        self(data)->m_pointerPos = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
    // A left press is recorded at the last position from enter or motion, in surface-local units.
    // Releases and other buttons are ignored.
    static void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t code, uint32_t state)
    {
        if (code == kLeftButton && state == WL_POINTER_BUTTON_STATE_PRESSED)
            self(data)->m_presses.push_back(self(data)->m_pointerPos);
    }
    static void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { }
    static void frame(void*, wl_pointer*) { }
    static void axisSource(void*, wl_pointer*, uint32_t) { }
    static void axisStop(void*, wl_pointer*, uint32_t, uint32_t) { }
    static void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) { }
    static void axisValue120(void*, wl_pointer*, uint32_t, int32_t) { }

    // Keeps only the size until xdg_surface.configure closes the sequence. A size of 0x0 leaves
    // the choice to the client.
    static void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
    {
        self(data)->m_pendingSize = QSize(width, height);
    }
    static void toplevelClose(void*, xdg_toplevel*) { }
    static void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) { }
    static void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) { }
    // Acknowledges the configure and only then draws. The buffer is remade only on first show or
    // when the size changes, and it is filled light grey. For example, a first configure of 0x0
    // makes a 640x480 buffer, and a later 0x0 reuses it.
    static void surfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
    {
        auto* w = self(data);
        xdg_surface_ack_configure(surface, serial);
        // isEmpty holds when either side is 0 or less, so 0x1080 also falls back to 640x480.
        const QSize size = w->m_pendingSize.isEmpty() ? QSize(640, 480) : w->m_pendingSize;
        if (!w->m_buffer || size != w->m_size) {
            w->m_size = size;
            w->m_buffer = std::make_unique<TShmBuffer>(w->m_shm, size);
            // Returns before attaching, so m_shown stays false.
            if (!w->m_buffer->Valid()) return;
            w->m_buffer->Image().fill(QColor(200, 200, 200));
        }
        // Attaches and commits on every configure, even with the same buffer, because the ack
        // takes effect only with the next commit.
        wl_surface_attach(w->m_surface, w->m_buffer->Buffer(), 0, 0);
        wl_surface_damage_buffer(w->m_surface, 0, 0, size.width(), size.height());
        wl_surface_commit(w->m_surface);
        w->m_shown = true;
    }

    static const wl_seat_listener kSeat;
    static const wl_pointer_listener kPointer;
    static const xdg_wm_base_listener kWmBase;
};

// Defined outside the struct because each table names the struct's own static functions.
const wl_seat_listener TRecordingWindowEvents::kSeat = {&capabilities, &seatName};
const wl_pointer_listener TRecordingWindowEvents::kPointer = {
    &enter, &leave, &motion, &button, &axis, &frame, &axisSource, &axisStop, &axisDiscrete, &axisValue120};
const xdg_wm_base_listener TRecordingWindowEvents::kWmBase = {&ping};

namespace {
const wl_registry_listener kWindowRegistry = {&TRecordingWindowEvents::global, &TRecordingWindowEvents::globalRemove};
const xdg_surface_listener kXdgSurface = {&TRecordingWindowEvents::surfaceConfigure};
const xdg_toplevel_listener kToplevel = {
    &TRecordingWindowEvents::toplevelConfigure, &TRecordingWindowEvents::toplevelClose,
    &TRecordingWindowEvents::toplevelBounds, &TRecordingWindowEvents::toplevelCapabilities};
} // namespace

// Commits once with no buffer, as xdg-shell requires, which makes the compositor send the first
// configure; drawing waits for surfaceConfigure. There is no roundtrip here, so callers wait in
// WaitFor on display() until shown().
TRecordingWindow::TRecordingWindow(const QByteArray& socket, TPlacement placement)
{
    m_display = wl_display_connect(socket.constData());
    if (!m_display) return;
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kWindowRegistry, this);
    wl_display_roundtrip(m_display);
    if (!m_compositor || !m_shm || !m_wmBase) return;
    m_surface = wl_compositor_create_surface(m_compositor);
    m_xdgSurface = xdg_wm_base_get_xdg_surface(m_wmBase, m_surface);
    xdg_surface_add_listener(m_xdgSurface, &kXdgSurface, this);
    m_toplevel = xdg_surface_get_toplevel(m_xdgSurface);
    xdg_toplevel_add_listener(m_toplevel, &kToplevel, this);
    xdg_toplevel_set_title(m_toplevel, "window below");
    // Asked before the first commit so the initial configure already carries the maximized state.
    if (placement == TPlacement::Maximized) xdg_toplevel_set_maximized(m_toplevel);
    wl_surface_commit(m_surface);
    wl_display_flush(m_display);
}

TRecordingWindow::~TRecordingWindow()
{
    // Role objects go first (toplevel, then xdg_surface), then the wl_surface and its buffer, and
    // the connection last.
    if (m_toplevel) xdg_toplevel_destroy(m_toplevel);
    if (m_xdgSurface) xdg_surface_destroy(m_xdgSurface);
    if (m_surface) wl_surface_destroy(m_surface);
    m_buffer.reset();
    // wl_pointer_release is a request, available because the seat was bound at version 5.
    if (m_pointer) wl_pointer_release(m_pointer);
    if (m_display) wl_display_disconnect(m_display);
}
