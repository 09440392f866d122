/*
 * Shows the pointer's picture through a cursor surface of its own. SetFrames copies each usable
 * frame once into its own shared-memory buffer, keeping m_frames and m_buffers paired by index.
 * ShowFor records the pointer and its enter serial. ShowFrame attaches the chosen frame's buffer
 * and sets it as the cursor. With more than one frame, ShowFrame also arms the single-shot timer,
 * whose timeout Step uses to advance to the next frame.
 */
#include "platform/wayland/WaylandCursor.h"

#include <wayland-client.h>

#include <QPainter>

#include <algorithm>

TWaylandCursor::TWaylandCursor(wl_display* display, wl_compositor* compositor, wl_shm* shm, QObject* parent)
    : QObject(parent)
    , m_display(display)
    , m_shm(shm)
    , m_surface(wl_compositor_create_surface(compositor))
{
    m_timer.setSingleShot(true);
    // Single-shot, and restarted by each ShowFrame with that frame's own duration.
    m_timer.callOnTimeout(this, &TWaylandCursor::Step);
}

TWaylandCursor::~TWaylandCursor()
{
    m_buffers.clear();
    if (m_surface) wl_surface_destroy(m_surface);
}

void TWaylandCursor::SetFrames(std::vector<TWaylandCursorFrame> frames)
{
    m_timer.stop();
    m_frames.clear();
    m_buffers.clear();
    for (TWaylandCursorFrame& frame : frames) {
        // Null images and buffers that could not be made are skipped, so both vectors stay the
        // same length.
        if (frame.image.isNull()) continue;
        auto buffer = std::make_unique<TShmBuffer>(m_shm, frame.image.size());
        if (!buffer->Valid()) continue;
        {
            QPainter painter(&buffer->Image());
            // Source copies the frame's alpha as it is instead of blending it over what the buffer
            // held.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, frame.image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        m_buffers.push_back(std::move(buffer));
        m_frames.push_back(std::move(frame));
    }
    m_current = 0;
    // Without a pointer nothing is shown yet; a later ShowFor shows frame 0.
    if (m_pointer) ShowFrame(0);
}

void TWaylandCursor::ShowFor(wl_pointer* pointer, std::uint32_t enterSerial)
{
    m_pointer = pointer;
    m_serial = enterSerial;
    if (!pointer) {
        m_timer.stop();
        return;
    }
    ShowFrame(m_current);
}

void TWaylandCursor::ShowFrame(int index)
{
    if (!m_pointer || m_frames.empty()) return;
    // Clamped to the frame list: index 5 with 3 frames gives 2.
    m_current = std::clamp(index, 0, int(m_frames.size()) - 1);
    const TWaylandCursorFrame& frame = m_frames[size_t(m_current)];
    TShmBuffer& buffer = *m_buffers[size_t(m_current)];
    // The compositor only reads the frames, and never two at once: the
    // buffers keep their pictures and are simply attached in turn.
    wl_surface_attach(m_surface, buffer.Buffer(), 0, 0);
    wl_surface_damage_buffer(m_surface, 0, 0, frame.image.width(), frame.image.height());
    wl_surface_commit(m_surface);
    wl_pointer_set_cursor(m_pointer, m_serial, m_surface, frame.hotSpot.x(), frame.hotSpot.y());
    // Steps of the animation come from a timer, not from the compositor's
    // events, after which the presenter would send them.
    wl_display_flush(m_display);
    // A duration of 0 becomes 1 ms.
    if (m_frames.size() > 1) m_timer.start(std::max(1, frame.durationMs));
}

void TWaylandCursor::Step()
{
    // Wraps around: with 3 frames, frame 2 is followed by frame 0.
    ShowFrame((m_current + 1) % int(m_frames.size()));
}
