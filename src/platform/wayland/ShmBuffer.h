#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>

struct wl_buffer;
struct wl_shm;

// One picture shared with the compositor through wl_shm: premultiplied
// ARGB32 in memory of our own (a memfd) that the compositor reads after a
// commit until it releases the buffer. While it holds it the pixels must not
// change, so each buffer remembers the area that went stale meanwhile and is
// brought up to date just before its next use.
class TShmBuffer {
public:
    // Empty (not valid()) when the memory or the buffer cannot be had.
    TShmBuffer(wl_shm* shm, QSize size);
    ~TShmBuffer();
    TShmBuffer(const TShmBuffer&) = delete;
    TShmBuffer& operator=(const TShmBuffer&) = delete;

    bool valid() const { return m_buffer != nullptr; }
    wl_buffer* buffer() const { return m_buffer; }
    QImage& image() { return m_image; }

    // Between a commit with this buffer and the compositor's release.
    bool busy() const { return m_busy; }
    void markBusy() { m_busy = true; }
    // Called when the compositor lets go of the buffer.
    void setReleaseHandler(std::function<void()> handler) { m_onRelease = std::move(handler); }

    // What differs from the picture it should show.
    QRegion& stale() { return m_stale; }

    // Copies `source` (of the buffer's size and format) over the stale area.
    void refreshFrom(const QImage& source);

private:
    static void released(void* data, wl_buffer* buffer);

    wl_buffer* m_buffer = nullptr;
    void* m_memory = nullptr;
    size_t m_bytes = 0;
    QImage m_image;
    QRegion m_stale;
    bool m_busy = false;
    std::function<void()> m_onRelease;
};
