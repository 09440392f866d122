#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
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
    // Empty (not Valid()) when the memory or the buffer cannot be had.
    TShmBuffer(wl_shm* shm, QSize size);
    // A buffer for the compositor to write into, of a wl_shm format of
    // 32 bits a pixel (ARGB8888 = 0, XRGB8888 = 1) and rows `stride` bytes
    // apart, as it asked for; Image() then reads RGB32 for XRGB8888.
    TShmBuffer(wl_shm* shm, QSize size, std::uint32_t format, int stride);
    ~TShmBuffer();
    TShmBuffer(const TShmBuffer&) = delete;
    TShmBuffer& operator=(const TShmBuffer&) = delete;

    bool Valid() const { return m_buffer != nullptr; }
    wl_buffer* Buffer() const { return m_buffer; }
    QImage& Image() { return m_image; }

    // Between a commit with this buffer and the compositor's release.
    bool Busy() const { return m_busy; }
    void MarkBusy() { m_busy = true; }
    // Called when the compositor lets go of the buffer.
    void SetReleaseHandler(std::function<void()> handler) { m_onRelease = std::move(handler); }

    // What differs from the picture it should show.
    QRegion& Stale() { return m_stale; }

    // Copies `source` (of the buffer's size and format) over the stale area.
    void RefreshFrom(const QImage& source);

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
