/*
 * Backs a wl_buffer with a memfd that is mapped into the process and wrapped by a QImage over the
 * same bytes, so painting the image writes exactly what the compositor reads. Any failure during
 * construction leaves m_buffer null.
 */
#include "platform/wayland/ShmBuffer.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

TShmBuffer::TShmBuffer(wl_shm* shm, QSize size)
    : TShmBuffer(shm, size, WL_SHM_FORMAT_ARGB8888, size.width() * 4)
{ }

TShmBuffer::TShmBuffer(wl_shm* shm, QSize size, std::uint32_t format, int stride)
{
    // A null shm, an empty size, a stride short of 4 bytes a pixel, or any other format gives an
    // invalid buffer.
    if (!shm || size.isEmpty() || stride < size.width() * 4) return;
    if (format != WL_SHM_FORMAT_ARGB8888 && format != WL_SHM_FORMAT_XRGB8888) return;
    m_bytes = size_t(stride) * size_t(size.height());
    const int fd = memfd_create("gyrolan-shm", MFD_CLOEXEC);
    if (fd < 0) return;
    if (ftruncate(fd, off_t(m_bytes)) != 0) {
        close(fd);
        return;
    }
    void* memory = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return;
    }
    m_memory = memory;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(m_bytes));
    m_buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, format);
    // The buffer keeps the pool's memory, so the pool and the descriptor can go at once; the
    // mapping itself stays until the destructor.
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener = {&TShmBuffer::released};
    wl_buffer_add_listener(m_buffer, &listener, this);
    // WL_SHM_FORMAT_ARGB8888 is premultiplied, little-endian 32-bit ARGB:
    // the same bytes as QImage's premultiplied ARGB32 on this machine.
    m_image = QImage(static_cast<uchar*>(m_memory), size.width(), size.height(), stride,
                     format == WL_SHM_FORMAT_XRGB8888 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    m_image.fill(Qt::transparent);
    // All of the buffer is stale after the fill, so the first RefreshFrom copies the whole source.
    m_stale = QRegion(m_image.rect());
}

TShmBuffer::~TShmBuffer()
{
    if (m_buffer) wl_buffer_destroy(m_buffer);
    // The image points into the mapping, so it is dropped before the memory is unmapped.
    m_image = QImage();
    if (m_memory) munmap(m_memory, m_bytes);
}

void TShmBuffer::released(void* data, wl_buffer* buffer)
{
    (void)buffer;
    auto* self = static_cast<TShmBuffer*>(data);
    // The busy flag is cleared before the handler runs, so the handler already finds the buffer
    // free.
    self->m_busy = false;
    if (self->m_onRelease) self->m_onRelease();
}

void TShmBuffer::RefreshFrom(const QImage& source)
{
    if (source.size() != m_image.size() || source.depth() != 32) {
        // A source of another size or depth copies nothing, yet the stale area is forgotten all
        // the same.
        m_stale = QRegion();
        return;
    }
    for (const QRect& rect : m_stale& m_image.rect()) {
        const size_t bytes = size_t(rect.width()) * 4;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memcpy(m_image.scanLine(y) + rect.left() * 4, source.constScanLine(y) + rect.left() * 4, bytes);
    }
    m_stale = QRegion();
}
