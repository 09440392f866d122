#pragma once

#include "platform/wayland/ShmBuffer.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_pointer;
struct wl_shm;
struct wl_surface;

// One picture of a cursor: premultiplied ARGB32, where the pointer's tip
// lies in it, and how long it shows before the next one.
struct TWaylandCursorFrame {
    QImage image;
    QPoint hotSpot;
    int durationMs = 0;
};

// The pointer's picture over our surfaces: a cursor surface of our own that
// shows the frames in turn (one frame: a still cursor). On Wayland the
// client sets the cursor whenever the pointer enters its surface; the
// compositor keeps it until the pointer leaves.
class TWaylandCursor : public QObject {
    Q_OBJECT

public:
    TWaylandCursor(wl_display* display, wl_compositor* compositor, wl_shm* shm, QObject* parent = nullptr);
    ~TWaylandCursor() override;

    // No frames: the compositor's cursor stays as it is.
    void SetFrames(std::vector<TWaylandCursorFrame> frames);
    bool IsEmpty() const { return m_frames.empty(); }
    int CurrentFrame() const { return m_current; }

    // Shows the cursor for `pointer`, which entered one of our surfaces with
    // `enterSerial`; null stops showing it (the pointer left).
    void ShowFor(wl_pointer* pointer, std::uint32_t enterSerial);

private:
    void ShowFrame(int index);
    void Step();

    wl_display* m_display = nullptr;
    wl_shm* m_shm = nullptr;
    wl_surface* m_surface = nullptr;
    std::vector<TWaylandCursorFrame> m_frames;
    std::vector<std::unique_ptr<TShmBuffer>> m_buffers;
    int m_current = 0;
    wl_pointer* m_pointer = nullptr;
    std::uint32_t m_serial = 0;
    QTimer m_timer;
};
