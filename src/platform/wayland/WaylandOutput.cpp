/*
 * Shows the program's picture on one output through an overlay layer surface. wl_output and
 * xdg-output events gather the pending geometry, scale and name, and each done event applies them
 * in ApplyDescription, which reports the area as exposed. CreateSurface asks for a layer surface
 * covering the output. Its configure gives the size, from which ResizeShare builds m_share, the
 * image in buffer pixels that everything is drawn into. Draw paints desktop areas into m_share and
 * collects damage and the input mask. CommitIfReady then copies m_share into a free shared-memory
 * buffer and commits at most once per frame callback. TakeAway and PutBack clear an area for
 * reading what lies beneath and restore it.
 */
#include "platform/wayland/WaylandOutput.h"

#include "platform/wayland/BufferScale.h"

#include "platform/wayland/LayerShellProtocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <QPainter>

#include <algorithm>

struct TWaylandOutputEvents {
    // Position comes from xdg-output, or is taken as the origin, so these events are ignored.
    static void geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                         int32_t)
    { }
    static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
    {
        // Only the current mode counts; its size is in device pixels and is divided by the scale
        // when there is no xdg-output.
        if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<TWaylandOutput*>(data)->m_modeSize = QSize(width, height);
    }
    static void done(void* data, wl_output*) { static_cast<TWaylandOutput*>(data)->ApplyDescription(); }
    static void scale(void* data, wl_output*, int32_t factor)
    {
        // Kept within 1 to 8 and applied only at the next done event.
        static_cast<TWaylandOutput*>(data)->m_pendingScale = std::clamp(factor, 1, 8);
    }
    static void name(void* data, wl_output*, const char* text)
    {
        static_cast<TWaylandOutput*>(data)->m_name = QString::fromUtf8(text);
    }
    static void description(void*, wl_output*, const char*) { }

    static void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
    {
        // Logical coordinates from xdg-output are already in surface units, the same as the
        // desktop layout.
        static_cast<TWaylandOutput*>(data)->m_pendingGeometry.moveTopLeft(QPoint(x, y));
    }
    static void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
    {
        static_cast<TWaylandOutput*>(data)->m_pendingGeometry.setSize(QSize(width, height));
    }
    static void xdgDone(void* data, zxdg_output_v1*) { static_cast<TWaylandOutput*>(data)->ApplyDescription(); }
    static void xdgName(void* data, zxdg_output_v1*, const char* text)
    {
        static_cast<TWaylandOutput*>(data)->m_name = QString::fromUtf8(text);
    }
    static void xdgDescription(void*, zxdg_output_v1*, const char*) { }

    static void configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width, uint32_t height)
    {
        auto* self = static_cast<TWaylandOutput*>(data);
        // Acknowledged at once, so the next commit is taken as answering this size.
        zwlr_layer_surface_v1_ack_configure(surface, serial);
        self->m_configured = true;
        const QSize size{int(width), int(height)};
        // Only a new size rebuilds and blanks the share; a repeated size just lets pending drawing
        // go out.
        if (size != self->m_surfaceSize) {
            self->m_surfaceSize = size;
            self->ResizeShare();
            // The whole output must be painted again into the blank share.
            if (self->m_described && self->OnExposed) self->OnExposed(self->m_geometry);
        }
        self->CommitIfReady();
    }
    static void frameDone(void* data, wl_callback* callback, uint32_t)
    {
        auto* self = static_cast<TWaylandOutput*>(data);
        // Frame callbacks fire once; clearing m_frame lets CommitIfReady commit again.
        wl_callback_destroy(callback);
        self->m_frame = nullptr;
        self->CommitIfReady();
    }
    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        // The compositor took the surface away (its output is going):
        // nothing more is shown here until the output is announced anew.
        auto* self = static_cast<TWaylandOutput*>(data);
        // m_described is cleared too, so Draw and TakeAway skip this output until a done event
        // brings it back in ApplyDescription.
        self->DropSurface();
        self->m_closed = true;
        self->m_described = false;
    }
};

namespace {
const wl_output_listener kOutputListener = {
    &TWaylandOutputEvents::geometry, &TWaylandOutputEvents::mode, &TWaylandOutputEvents::done,
    &TWaylandOutputEvents::scale,    &TWaylandOutputEvents::name, &TWaylandOutputEvents::description,
};
const zxdg_output_v1_listener kXdgOutputListener = {
    &TWaylandOutputEvents::logicalPosition, &TWaylandOutputEvents::logicalSize,    &TWaylandOutputEvents::xdgDone,
    &TWaylandOutputEvents::xdgName,         &TWaylandOutputEvents::xdgDescription,
};
const zwlr_layer_surface_v1_listener kLayerSurfaceListener = {
    &TWaylandOutputEvents::configure,
    &TWaylandOutputEvents::closed,
};
const wl_callback_listener kFrameListener = {&TWaylandOutputEvents::frameDone};
} // namespace

TWaylandOutput::TWaylandOutput(wl_output* output, std::uint32_t globalName)
    : m_output(output)
    , m_globalName(globalName)
{
    // Events reach this object through `this`, so it must outlive m_output; the destructor
    // releases the output last.
    wl_output_add_listener(m_output, &kOutputListener, this);
}

TWaylandOutput::~TWaylandOutput()
{
    // The surface and its buffers go before the xdg output and the wl_output they were made for.
    DropSurface();
    if (m_xdgOutput) zxdg_output_v1_destroy(m_xdgOutput);
    if (wl_output_get_version(m_output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(m_output);
    else
        wl_output_destroy(m_output);
}

void TWaylandOutput::DropSurface()
{
    if (m_frame) wl_callback_destroy(m_frame);
    m_frame = nullptr;
    if (m_layerSurface) zwlr_layer_surface_v1_destroy(m_layerSurface);
    m_layerSurface = nullptr;
    if (m_surface) wl_surface_destroy(m_surface);
    m_surface = nullptr;
    for (auto& buffer : m_buffers)
        buffer.reset();
    m_share = QImage();
    m_surfaceSize = QSize();
    m_configured = false;
    m_dirty = false;
}

void TWaylandOutput::DescribeWith(zxdg_output_manager_v1* manager)
{
    // One xdg output per wl_output; once asked for, the mode size no longer sets the geometry.
    if (!manager || m_xdgOutput) return;
    m_xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, m_output);
    zxdg_output_v1_add_listener(m_xdgOutput, &kXdgOutputListener, this);
    m_hasXdgOutput = true;
}

void TWaylandOutput::ApplyDescription()
{
    QRect geometry = m_pendingGeometry;
    // Without xdg-output the output sits at the origin: mode 3840x2160 at scale 2 gives 0,0
    // 1920x1080.
    if (!m_hasXdgOutput && m_modeSize.isValid()) geometry = QRect(QPoint(0, 0), m_modeSize / m_pendingScale);
    // A done event before any size is known changes nothing, not even the scale.
    if (geometry.isEmpty()) return;
    // Computed before m_scale takes the pending value, so a change of scale alone still counts.
    const bool changed = !m_described || geometry != m_geometry || m_pendingScale != m_scale;
    m_geometry = geometry;
    m_described = true;
    if (m_pendingScale != m_scale) {
        m_scale = m_pendingScale;
        ResizeShare();
    }
    if (m_closed) {
        m_closed = false;
        // Reopened with the objects kept from the first CreateSurface.
        CreateSurface(m_compositor, m_shm, m_layerShell);
    }
    if (changed && OnExposed) OnExposed(m_geometry);
}

void TWaylandOutput::CreateSurface(wl_compositor* compositor, wl_shm* shm, zwlr_layer_shell_v1* layerShell)
{
    // One surface at a time; the objects are kept so that ApplyDescription can reopen the surface
    // after a close.
    if (m_surface || !compositor || !shm || !layerShell) return;
    m_compositor = compositor;
    m_shm = shm;
    m_layerShell = layerShell;
    m_surface = wl_compositor_create_surface(compositor);
    m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(layerShell, m_surface, m_output,
                                                           ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "gyrolan");
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &kLayerSurfaceListener, this);
    zwlr_layer_surface_v1_set_anchor(m_layerSurface,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                         | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Anchored to all four edges with size 0 by 0, the surface gets the whole output, and
    // configure tells its size.
    zwlr_layer_surface_v1_set_size(m_layerSurface, 0, 0);
    // -1 ignores other surfaces' exclusive zones, so panels are covered too.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    // No keyboard until the user asks for it (WantKeyboard).
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    m_wantsKeyboard = false;
    m_inputChanged = true;
    // Dirty, but m_share stays null until configure, so nothing is committed before then.
    m_dirty = true;
    // Until the first picture nothing catches the mouse (a surface without
    // an input region would take every click on the output).
    SetInputRegion();
    // The first commit carries no buffer and asks the compositor for the first configure.
    wl_surface_commit(m_surface);
}

void TWaylandOutput::WantKeyboard(bool want)
{
    if (!m_layerSurface || want == m_wantsKeyboard) return;
    // If the surface's version lacks on-demand interactivity, the request is dropped and
    // m_wantsKeyboard stays false.
    if (want
        && zwlr_layer_surface_v1_get_version(m_layerSurface)
            < ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND_SINCE_VERSION)
        return; // the only other choice would take every key from every window
    m_wantsKeyboard = want;
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface,
                                                     want ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND
                                                          : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    wl_surface_commit(m_surface);
}

void TWaylandOutput::ResizeShare()
{
    // A 1920x1080 surface at scale 2 needs 3840x2160 pixels.
    const QSize pixels = m_surfaceSize * m_scale;
    for (auto& buffer : m_buffers)
        buffer.reset();
    if (pixels.isEmpty()) {
        m_share = QImage();
        return;
    }
    m_share = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_share.fill(Qt::transparent);
    // With this ratio the painter in Draw works in surface units while the image keeps device
    // pixels.
    m_share.setDevicePixelRatio(m_scale);
    m_inputMask = TShapeMask(pixels);
    // The whole share is damaged and the input mask starts over at the new size.
    m_damage = QRegion(m_share.rect());
    m_inputChanged = true;
    m_dirty = true;
}

void TWaylandOutput::Draw(const QRegion& desktopArea, const TPaint& paint)
{
    if (m_share.isNull() || !m_described) return;
    // Desktop to surface coordinates: for an output at 1920,0 the desktop point 2000,10 becomes
    // 80,10, and the area is clipped to the surface.
    const QRegion local = desktopArea.translated(-m_geometry.topLeft()) & QRect(QPoint(0, 0), m_surfaceSize);
    if (local.isEmpty()) return;
    {
        QPainter painter(&m_share);
        painter.setClipRegion(local);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The area is first cleared to transparent, then painted over it; the clip keeps both
        // inside `local`.
        painter.fillRect(local.boundingRect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        // The paint callback draws in desktop coordinates.
        painter.translate(-m_geometry.topLeft());
        paint(painter);
    }
    const QRegion pixels = ToBufferPixels(local, m_scale) & m_share.rect();
    m_damage += pixels;
    for (auto& buffer : m_buffers)
        if (buffer) buffer->Stale() += pixels;
    // The input region is sent again at the next commit only when the mask's shape changed.
    if (m_inputMask.Update(m_share, pixels)) m_inputChanged = true;
    m_dirty = true;
    CommitIfReady();
}

QImage TWaylandOutput::TakeAway(const QRect& desktopArea)
{
    const QRect local = desktopArea.translated(-m_geometry.topLeft()) & QRect(QPoint(0, 0), m_surfaceSize);
    if (m_share.isNull() || !m_described || !m_configured || local.isEmpty()) return {};
    // Surface units to buffer pixels: local 10,10 20x20 at scale 2 copies 20,20 40x40.
    QImage held = m_share.copy(QRect(local.topLeft() * m_scale, local.size() * m_scale));
    // An empty paint leaves the area transparent, and `now` commits it even while a frame callback
    // is pending.
    Draw(desktopArea, [](QPainter&) {});
    CommitIfReady(true);
    // Still dirty means no commit went out, so the area is restored and nothing is returned.
    if (m_dirty) { // not shown: no buffer could be had
        PutBack(desktopArea, held);
        return {};
    }
    return held;
}

void TWaylandOutput::PutBack(const QRect& desktopArea, const QImage& pixels)
{
    if (pixels.isNull() || !m_described) return;
    // Only the part on this output is put back.
    const QRect area = desktopArea & m_geometry;
    Draw(area, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(area.topLeft()), pixels); // of the share's pixel ratio: one to one
    });
}

void TWaylandOutput::SetInputRegion()
{
    // Built from the mask in surface units; with no share the region is empty and the surface
    // takes no clicks.
    wl_region* region = wl_compositor_create_region(m_compositor);
    if (!m_share.isNull())
        for (const QRect& r : ToSurfaceUnits(m_inputMask.Rects(), m_scale))
            wl_region_add(region, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_input_region(m_surface, region);
    // The region's contents were set on the surface, so the region object is no longer needed.
    wl_region_destroy(region);
    m_inputChanged = false;
}

void TWaylandOutput::CommitIfReady(bool now)
{
    // Waits for a configure, for a pending frame callback unless `now`, and for something to show.
    if (!m_configured || (m_frame && !now) || !m_dirty || m_share.isNull()) return;
    TShmBuffer* free = nullptr;
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        auto& buffer = m_buffers[i];
        // Normally only the first two buffers are used; the next is tried only for a commit that
        // cannot wait.
        if (i == 2 && !now) break;
        if (!buffer) {
            buffer = std::make_unique<TShmBuffer>(m_shm, m_share.size());
            // A buffer that fails is left empty and tried again at the next commit.
            if (!buffer->Valid()) {
                buffer.reset();
                continue;
            }
            // A buffer's release runs CommitIfReady again, so drawing held back for lack of a
            // buffer goes out.
            buffer->SetReleaseHandler([this] { CommitIfReady(); });
        }
        if (!buffer->Busy()) {
            free = buffer.get();
            break;
        }
    }
    if (!free) return; // the next release brings us back
    free->RefreshFrom(m_share);
    wl_surface_attach(m_surface, free->Buffer(), 0, 0);
    // Damage is kept in buffer pixels, hence damage_buffer.
    for (const QRect& r : m_damage)
        wl_surface_damage_buffer(m_surface, r.x(), r.y(), r.width(), r.height());
    m_damage = QRegion();
    if (m_inputChanged) SetInputRegion();
    wl_surface_set_buffer_scale(m_surface, m_scale);
    // A commit forced while a callback is pending reuses that callback instead of asking for
    // another.
    if (!m_frame) {
        m_frame = wl_surface_frame(m_surface);
        wl_callback_add_listener(m_frame, &kFrameListener, this);
    }
    wl_surface_commit(m_surface);
    // Marked busy after the commit, until the compositor releases the buffer.
    free->MarkBusy();
    m_dirty = false;
}
