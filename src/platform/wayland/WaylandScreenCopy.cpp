/*
 * Captures a rectangle of one Wayland output into a QImage through the wlr screencopy protocol.
 * CopyOutputArea requests a frame of the region, moves it to a private event queue and attaches a
 * listener whose callbacks fill a TCopy on its stack. The buffer event allocates a shared-memory
 * buffer and asks for the copy, flags records vertical inversion, and ready or failed end the
 * wait. Afterwards the frame and queue are destroyed, and the pixels are copied out and unflipped.
 */
#include "platform/wayland/WaylandScreenCopy.h"

#include "platform/wayland/ShmBuffer.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <QElapsedTimer>

#include <poll.h>

#include <algorithm>

#include <memory>

namespace {

// One copy under way: what the compositor said of it so far.
struct TCopy {
    wl_shm* shm = nullptr;
    std::unique_ptr<TShmBuffer> buffer;
    bool yInverted = false;
    bool ready = false;
    bool failed = false;
};

} // namespace

struct TWaylandScreenCopyEvents {
    static TCopy* self(void* data) { return static_cast<TCopy*>(data); }
    static void buffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
                       uint32_t stride)
    {
        TCopy* copy = self(data);
        // Only the first buffer announcement is taken, so the copy request is sent once.
        if (copy->buffer) return;
        copy->buffer = std::make_unique<TShmBuffer>(copy->shm, QSize(int(width), int(height)), format, int(stride));
        // An unusable buffer marks the copy failed, so the wait loop stops at once instead of
        // running to the timeout.
        if (!copy->buffer->Valid()) {
            copy->failed = true;
            return;
        }
        zwlr_screencopy_frame_v1_copy(frame, copy->buffer->Buffer());
    }
    static void flags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags)
    {
        self(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    }
    static void ready(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) { self(data)->ready = true; }
    static void failed(void* data, zwlr_screencopy_frame_v1*) { self(data)->failed = true; }
};

std::optional<QImage> CopyOutputArea(wl_display* display, zwlr_screencopy_manager_v1* manager, wl_shm* shm,
                                     wl_output* output, const QRect& outputArea, int timeoutMs, bool* timedOut)
{
    if (timedOut) *timedOut = false;
    if (!display || !manager || !shm || !output || outputArea.isEmpty()) return std::nullopt;
    static const zwlr_screencopy_frame_v1_listener listener = {
        &TWaylandScreenCopyEvents::buffer,
        &TWaylandScreenCopyEvents::flags,
        &TWaylandScreenCopyEvents::ready,
        &TWaylandScreenCopyEvents::failed,
    };
    wl_event_queue* queue = wl_display_create_queue(display);
    if (!queue) return std::nullopt;
    TCopy copy;
    copy.shm = shm;
    zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
        manager, 0, output, outputArea.x(), outputArea.y(), outputArea.width(), outputArea.height());
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(frame), queue);
    zwlr_screencopy_frame_v1_add_listener(frame, &listener, &copy);
    QElapsedTimer clock;
    clock.start();
    bool broken = false;
    while (!copy.ready && !copy.failed && clock.elapsed() <= timeoutMs) {
        // Preparing a read fails while events are already queued, so those are dispatched first;
        // each successful prepare is then matched by either a read or a cancel.
        while (wl_display_prepare_read_queue(display, queue) != 0)
            wl_display_dispatch_queue_pending(display, queue);
        wl_display_flush(display);
        pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
        // Polls for at most 10 ms at a time so the loop rechecks the flags and the clock; a
        // timeout of 25 with 20 elapsed gives 5.
        const int left = std::clamp(timeoutMs - int(clock.elapsed()), 0, 10);
        if (poll(&fd, 1, left) > 0) {
            broken = wl_display_read_events(display) < 0;
            if (broken) break;
        } else {
            wl_display_cancel_read(display);
        }
        broken = wl_display_dispatch_queue_pending(display, queue) < 0;
        if (broken) break;
    }
    // Timed out only when neither ready nor failed arrived and the display did not break.
    if (timedOut) *timedOut = !copy.ready && !copy.failed && !broken;
    zwlr_screencopy_frame_v1_destroy(frame);
    wl_event_queue_destroy(queue);
    if (!copy.ready || !copy.buffer) return std::nullopt;
    // A deep copy: the buffer's memory goes with it.
    QImage image = copy.buffer->Image().copy().convertToFormat(QImage::Format_RGB32);
    if (copy.yInverted) image = image.mirrored(false, true);
    return image;
}
