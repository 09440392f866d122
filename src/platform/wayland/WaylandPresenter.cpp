/*
 * Connects to a Wayland compositor and presents a desktop-wide picture through one TWaylandOutput
 * per wl_output, all driven from Qt's event loop. Registry callbacks bind each needed global once
 * and add an output for every wl_output; seat callbacks create the pointer and keyboard, and
 * pointer events are turned from surface coordinates into desktop coordinates before they reach
 * the pointer listener. Drawing fans out to every output and then flushes the connection. Incoming
 * data is read only through ReadEvents, from a socket notifier, from WaitShown's loop, or queued
 * after ReadBeneath, which hides our own pixels while it copies the screen.
 */
#include "platform/wayland/WaylandPresenter.h"

#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/WaylandKeyboard.h"
#include "platform/wayland/WaylandScreenCopy.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPainter>
#include <QSocketNotifier>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kLeftButtonCode = 0x110; // BTN_LEFT
}

// C callbacks for the registry, seat and pointer listeners; `data` is the presenter passed to each
// add_listener, and friendship gives them its private state.
struct TWaylandPresenterEvents {
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        // Caps the bound version at the highest this code handles: a compositor offering
        // wl_compositor version 6 is bound at 4. The `!self->m_...` checks keep the first global
        // of each kind and ignore later ones; only outputs are added every time.
        auto bind = [&](const wl_interface* iface, uint32_t most) {
            return wl_registry_bind(registry, name, iface, std::min(version, most));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self->m_compositor)
            self->m_compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self->m_shm)
            self->m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat) {
            self->m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            // Capabilities come in a later event, so the pointer and keyboard appear only after
            // another roundtrip.
            wl_seat_add_listener(self->m_seat, &kSeatListener, self);
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !self->m_xdgOutputManager)
            self->m_xdgOutputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !self->m_layerShell)
            self->m_layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
        else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !self->m_screenCopy)
            self->m_screenCopy = static_cast<zwlr_screencopy_manager_v1*>(
                bind(&zwlr_screencopy_manager_v1_interface, 1));
        else if (std::strcmp(interface, wl_output_interface.name) == 0)
            self->AddOutput(name, version);
    }
    // Erasing the output destroys it, so the pointer's output is cleared first to keep no dangling
    // pointer. Removal of a global that is not one of our outputs finds nothing and is ignored.
    static void globalRemove(void* data, wl_registry*, uint32_t name)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        auto& outputs = self->m_outputs;
        const auto gone = std::find_if(outputs.begin(), outputs.end(),
                                       [name](const auto& output) { return output->GlobalName() == name; });
        if (gone == outputs.end()) return;
        if (self->m_pointerOutput == gone->get()) self->m_pointerOutput = nullptr;
        outputs.erase(gone);
    }

    static void capabilities(void* data, wl_seat* seat, uint32_t caps)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
        if (pointer && !self->m_pointer) {
            self->m_pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->m_pointer, &kPointerListener, self);
        } else if (!pointer && self->m_pointer) {
            // The cursor is hidden before the pointer it was set on is released.
            if (self->m_cursor) self->m_cursor->ShowFor(nullptr, 0);
            wl_pointer_release(self->m_pointer);
            self->m_pointer = nullptr;
            self->m_pointerOutput = nullptr;
        }
        const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
        if (keyboard && !self->m_keyboard) {
            // Keys go through the gate, which passes them to the keyboard listener only while it
            // is open.
            self->m_keyboard = new TWaylandKeyboard(seat, self);
            self->m_keyboard->SetListener(&self->m_keyGate);
        } else if (!keyboard && self->m_keyboard) {
            delete self->m_keyboard;
            self->m_keyboard = nullptr;
        }
    }
    static void seatName(void*, wl_seat*, const char*) { }

    // Pointer positions arrive relative to the surface the pointer is on
    // (during a press: the one it began on, even beyond its edges).
    static bool place(TWaylandPresenter* self, wl_fixed_t sx, wl_fixed_t sy)
    {
        if (!self->m_pointerOutput) return false;
        self->m_pointerPos = QPointF(self->m_pointerOutput->Geometry().topLeft())
            + QPointF(wl_fixed_to_double(sx), wl_fixed_to_double(sy));
        return true;
    }
    static void enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t sx, wl_fixed_t sy)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        self->m_pointerSerial = serial;
        self->m_enterSerial = serial;
        // Null for a surface that is not ours; then no cursor is set and no listener is told.
        self->m_pointerOutput = self->OutputOf(surface);
        if (self->m_pointerOutput && self->m_cursor) self->m_cursor->ShowFor(self->m_pointer, serial);
        if (place(self, sx, sy) && self->m_pointerListener) self->m_pointerListener->PointerEntered(self->m_pointerPos);
    }
    static void leave(void* data, wl_pointer*, uint32_t, wl_surface*)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        const bool was = self->m_pointerOutput != nullptr;
        self->m_pointerOutput = nullptr;
        // Some compositors (sway 1.7) never take the keyboard back from a
        // layer surface, however the user clicks other windows: it is ours
        // from a click on our pixels while the pointer stays on them.
        for (auto& output : self->m_outputs)
            output->WantKeyboard(false);
        // Closing the gate keeps any keys still arriving from reaching the listener.
        self->m_keyGate.Close();
        if (self->m_cursor) self->m_cursor->ShowFor(nullptr, 0);
        // PointerLeft only pairs with an enter on one of our surfaces.
        if (was && self->m_pointerListener) self->m_pointerListener->PointerLeft();
    }
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t sx, wl_fixed_t sy)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        if (place(self, sx, sy) && self->m_pointerListener) self->m_pointerListener->PointerMoved(self->m_pointerPos);
    }
    static void button(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        // Every button event refreshes the serial, press or release, even off our surfaces.
        self->m_pointerSerial = serial;
        // The left button takes the keyboard; the others open menus, which
        // come with a keyboard of their own.
        if (self->m_pointerOutput && state == WL_POINTER_BUTTON_STATE_PRESSED && button == kLeftButtonCode) {
            self->m_pointerOutput->WantKeyboard(true);
            self->m_keyGate.Open();
        }
        if (self->m_pointerOutput && self->m_pointerListener)
            self->m_pointerListener->PointerButton(self->m_pointerPos, button,
                                                   state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    static void axis(void* data, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value)
    {
        auto* self = static_cast<TWaylandPresenter*>(data);
        // Any axis other than vertical is reported as horizontal.
        if (self->m_pointerOutput && self->m_pointerListener)
            self->m_pointerListener->PointerAxis(
                self->m_pointerPos, axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? Qt::Vertical : Qt::Horizontal,
                wl_fixed_to_double(value));
    }
    // Empty handlers fill the slots for events this code does not use; libwayland calls whatever
    // sits in a slot, so none may be null.
    static void frame(void*, wl_pointer*) { }
    static void axisSource(void*, wl_pointer*, uint32_t) { }
    static void axisStop(void*, wl_pointer*, uint32_t, uint32_t) { }
    static void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) { }
    static void axisValue120(void*, wl_pointer*, uint32_t, int32_t) { }

    static const wl_seat_listener kSeatListener;
    static const wl_pointer_listener kPointerListener;
};

// The slots follow the protocol's event order, not their names.
const wl_seat_listener TWaylandPresenterEvents::kSeatListener = {
    &TWaylandPresenterEvents::capabilities,
    &TWaylandPresenterEvents::seatName,
};
const wl_pointer_listener TWaylandPresenterEvents::kPointerListener = {
    &TWaylandPresenterEvents::enter,        &TWaylandPresenterEvents::leave,    &TWaylandPresenterEvents::motion,
    &TWaylandPresenterEvents::button,       &TWaylandPresenterEvents::axis,     &TWaylandPresenterEvents::frame,
    &TWaylandPresenterEvents::axisSource,   &TWaylandPresenterEvents::axisStop, &TWaylandPresenterEvents::axisDiscrete,
    &TWaylandPresenterEvents::axisValue120,
};

namespace {
const wl_registry_listener kRegistryListener = {
    &TWaylandPresenterEvents::global,
    &TWaylandPresenterEvents::globalRemove,
};
} // namespace

TWaylandPresenter::TWaylandPresenter(QObject* parent)
    : QObject(parent)
{ }

// Order matters: the notifier goes first so nothing reads during teardown, then the objects
// holding surfaces and proxies, then the globals and registry, and the display is disconnected
// last, once everything made on it is gone.
TWaylandPresenter::~TWaylandPresenter()
{
    delete m_notifier;
    delete m_keyboard;
    delete m_cursor;
    m_outputs.clear();
    if (m_pointer) wl_pointer_release(m_pointer);
    if (m_seat) wl_seat_destroy(m_seat);
    if (m_layerShell) zwlr_layer_shell_v1_destroy(m_layerShell);
    if (m_screenCopy) zwlr_screencopy_manager_v1_destroy(m_screenCopy);
    if (m_xdgOutputManager) zxdg_output_manager_v1_destroy(m_xdgOutputManager);
    if (m_shm) wl_shm_destroy(m_shm);
    if (m_compositor) wl_compositor_destroy(m_compositor);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) {
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
}

bool TWaylandPresenter::Start(const QByteArray& displayName, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (m_display) return fail(QStringLiteral("already started"));
    // A null name lets libwayland pick the socket from WAYLAND_DISPLAY.
    m_display = wl_display_connect(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!m_display)
        return fail(QStringLiteral("no Wayland compositor to connect to (%1)")
                        .arg(displayName.isEmpty() ? QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"))
                                                   : QString::fromLocal8Bit(displayName)));
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &kRegistryListener, this);
    // The globals, then the outputs' descriptions they lead to.
    if (wl_display_roundtrip(m_display) < 0 || wl_display_roundtrip(m_display) < 0)
        return fail(QStringLiteral("the Wayland compositor broke the connection"));
    // The globals are only known after the roundtrips, so the required ones are checked here.
    if (!m_layerShell)
        return fail(QStringLiteral("the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)"));
    if (!m_compositor || !m_shm)
        return fail(QStringLiteral("the Wayland compositor offers no wl_compositor or wl_shm"));
    // Set before the surfaces are made, so an output announced from now on gets its surface in
    // AddOutput at once.
    m_started = true;
    m_cursor = new TWaylandCursor(m_display, m_compositor, m_shm, this);
    // Frames given by SetCursor before the start were kept until the cursor existed.
    m_cursor->SetFrames(std::move(m_cursorFrames));
    for (auto& output : m_outputs)
        output->CreateSurface(m_compositor, m_shm, m_layerShell);
    // Gets the layer surfaces' first configure before drawing starts.
    if (wl_display_roundtrip(m_display) < 0) return fail(QStringLiteral("the Wayland compositor broke the connection"));

    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    // A zero timeout: the socket is readable, so the read never waits.
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { ReadEvents(0); });
    // Requests made while handling Qt events go out before Qt sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TWaylandPresenter::Flush);
    Flush();
    return true;
}

void TWaylandPresenter::SetKeyboardListener(TWaylandKeyboardListener* listener)
{
    m_keyboardListener = listener;
    m_keyGate.SetListener(listener);
}

void TWaylandPresenter::SetCursor(std::vector<TWaylandCursorFrame> frames)
{
    if (m_cursor)
        m_cursor->SetFrames(std::move(frames));
    else
        m_cursorFrames = std::move(frames);
    Flush();
}

// Outputs announced during Start's first roundtrip are described at once but get their surface
// only in Start; later ones get both here. Their exposed areas become the Exposed signal.
void TWaylandPresenter::AddOutput(std::uint32_t name, std::uint32_t version)
{
    auto* wlOutput = static_cast<wl_output*>(
        wl_registry_bind(m_registry, name, &wl_output_interface, std::min(version, 4u)));
    auto output = std::make_unique<TWaylandOutput>(wlOutput, name);
    output->OnExposed = [this](const QRect& area) { emit Exposed(QRegion(area)); };
    output->DescribeWith(m_xdgOutputManager);
    if (m_started) output->CreateSurface(m_compositor, m_shm, m_layerShell);
    m_outputs.push_back(std::move(output));
}

TWaylandOutput* TWaylandPresenter::OutputOf(const void* surface) const
{
    for (const auto& output : m_outputs)
        if (surface && output->Surface() == surface) return output.get();
    return nullptr;
}

QRect TWaylandPresenter::DesktopRect() const
{
    QRect all;
    // Undescribed outputs give an empty rectangle, which leaves the union unchanged.
    for (const auto& output : m_outputs)
        all |= output->Geometry();
    return all;
}

std::vector<TWaylandPresenter::TOutputInfo> TWaylandPresenter::Outputs() const
{
    std::vector<TOutputInfo> infos;
    for (const auto& output : m_outputs)
        if (!output->Geometry().isEmpty()) infos.push_back({output->Name(), output->Geometry(), output->Scale()});
    return infos;
}

void TWaylandPresenter::Draw(const QRegion& damage, const TPaint& paint)
{
    for (auto& output : m_outputs)
        output->Draw(damage, paint);
    Flush();
}

// With outputs at (-1920, 0) and (0, 0) the origin is (-1920, 0): a damaged rectangle at (-1900,
// 10) is taken from the picture at (20, 10). Damage outside the picture's extent is dropped.
void TWaylandPresenter::Present(const QImage& desktop, const QRegion& damage)
{
    const QPoint origin = DesktopRect().topLeft();
    const QRegion area = damage & QRect(origin, desktop.size());
    Draw(area, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const QRect& r : area)
            painter.drawImage(QRectF(r), desktop, QRectF(r.translated(-origin)));
    });
}

void TWaylandPresenter::Flush()
{
    if (m_display) wl_display_flush(m_display);
}

// Reads what the compositor sent without ever blocking on the socket
// longer than `timeoutMs`, so a spurious wake-up cannot hang Qt's loop.
void TWaylandPresenter::ReadEvents(int timeoutMs)
{
    if (!m_display) return;
    // prepare_read refuses while events are queued, so those are handled first; the read that
    // follows sees only new data.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    // Requests made while dispatching go out before the wait, so the replies they ask for can
    // arrive.
    wl_display_flush(m_display);
    pollfd fd = {wl_display_get_fd(m_display), POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) > 0) {
        if (wl_display_read_events(m_display) < 0) {
            Failed();
            return;
        }
    } else {
        // A prepared read must end in a read or a cancel, or later reads stay blocked.
        wl_display_cancel_read(m_display);
    }
    if (wl_display_dispatch_pending(m_display) < 0)
        Failed();
    else
        wl_display_flush(m_display);
}

void TWaylandPresenter::Failed()
{
    // After an error the socket would keep waking the notifier, so it is switched off.
    if (m_notifier) m_notifier->setEnabled(false);
    emit Disconnected();
}

std::optional<QImage> TWaylandPresenter::ReadBeneath(const QRect& area, const QRect& covered, int timeoutMs)
{
    m_lastReadTimedOut = false;
    if (!m_screenCopy || !m_display || area.isEmpty()) return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    // Only outputs touching both the covered area and the read area take their pixels away.
    const QRect gone = covered & area;
    std::vector<std::pair<TWaylandOutput*, QImage>> held;
    bool complete = true;
    for (const auto& output : m_outputs) {
        if (gone.isEmpty() || !output->Geometry().intersects(gone)) continue;
        QImage pixels = output->TakeAway(gone);
        // Once one output cannot hide its share the copy would show our own pixels, so every copy
        // is skipped below, but what was taken is still put back.
        if (pixels.isNull()) {
            // No buffer free to show it gone: the compositor still holds them.
            complete = false;
            m_lastReadTimedOut = true;
        }
        held.emplace_back(output.get(), std::move(pixels));
    }
    // Each copy is taken at its output's next frame, which shows the
    // commits sent before it.
    QImage beneath(area.size(), QImage::Format_RGB32);
    beneath.fill(Qt::black);
    for (const auto& output : m_outputs) {
        const QRect part = area & output->Geometry();
        if (part.isEmpty() || !complete) continue;
        // Each copy gets what remains of the budget, at least 1 ms: with 100 ms and 70 elapsed it
        // gets 30, with 120 elapsed it gets 1.
        const int left = std::max(1, timeoutMs - int(clock.elapsed()));
        bool late = false;
        const auto copy = CopyOutputArea(m_display, m_screenCopy, m_shm, output->Output(),
                                         part.translated(-output->Geometry().topLeft()), left, &late);
        if (!copy) {
            complete = false;
            m_lastReadTimedOut = late;
            continue;
        }
        QPainter painter(&beneath);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // On a scale-2 output a 200×100 copy is drawn into a 100×50 logical rectangle.
        painter.drawImage(QRectF(part.translated(-area.topLeft())), *copy); // buffer pixels down to logical ones
    }
    // Put back whether or not the copies succeeded, so our pixels return either way.
    for (auto& [output, pixels] : held)
        output->PutBack(gone, pixels);
    Flush();
    // Events of ours that came in meanwhile wait in the connection: they
    // are handled once Qt's loop is back.
    QMetaObject::invokeMethod(
        this, [this] { ReadEvents(0); }, Qt::QueuedConnection);
    if (!complete) return std::nullopt;
    return beneath;
}

// Returns true at once with no outputs; false on timeout, a lost display or a protocol error. Each
// pass waits at most 10 ms on the socket and then lets Qt run, so frame callbacks and configures
// can arrive.
bool TWaylandPresenter::WaitShown(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const bool shown = std::all_of(m_outputs.begin(), m_outputs.end(), [](const auto& o) { return o->Idle(); });
        if (shown) return true;
        if (clock.elapsed() > timeoutMs || !m_display || wl_display_get_error(m_display)) return false;
        ReadEvents(10);
        QCoreApplication::processEvents();
    }
}
