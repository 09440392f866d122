#pragma once

#include "platform/ShapeMask.h"
#include "platform/wayland/ShmBuffer.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
struct wl_callback;
struct wl_compositor;
struct wl_output;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// One output of the compositor and the presenter's surface on it: an
// overlay layer surface anchored to all four edges that ignores other
// surfaces' exclusive zones, so it covers the whole output above windows.
// It keeps its share of the desktop picture at the output's scale (buffer
// pixels), shows it through two shm buffers paced by frame callbacks
// (only what changed is copied and damaged), and takes the mouse only on
// pixels of non-zero alpha (the input region).
class TWaylandOutput {
public:
    using TPaint = std::function<void(QPainter& painter)>;

    TWaylandOutput(wl_output* output, std::uint32_t globalName);
    ~TWaylandOutput();
    TWaylandOutput(const TWaylandOutput&) = delete;
    TWaylandOutput& operator=(const TWaylandOutput&) = delete;

    std::uint32_t GlobalName() const { return m_globalName; }
    wl_output* Output() const { return m_output; }
    wl_surface* Surface() const { return m_surface; }
    QString Name() const { return m_name; }
    // Logical position and size in the desktop; empty until described.
    QRect Geometry() const { return m_described ? m_geometry : QRect(); }
    int Scale() const { return m_scale; }

    // Asks for the logical layout (xdg-output); without a manager the
    // output counts as lying at the origin at its mode's size over its scale.
    void DescribeWith(zxdg_output_manager_v1* manager);

    // Puts the surface on the output. Should the compositor close it (the
    // output was turned off), the output drops out of the layout until it
    // is described anew, and then gets a new surface.
    void CreateSurface(wl_compositor* compositor, wl_shm* shm, zwlr_layer_shell_v1* layerShell);

    // Clears `desktopArea` (desktop coordinates) of this output's share to
    // transparent and lets `paint` draw over it in desktop coordinates; the
    // painter's device pixel ratio is the output's scale.
    void Draw(const QRegion& desktopArea, const TPaint& paint);

    // Takes this output's share of `desktopArea` off the screen at once,
    // without waiting for the next frame (it turns transparent and lets the
    // mouse through), and gives back what it held for PutBack. Nothing is
    // taken (a null picture) when no buffer is free for it now.
    QImage TakeAway(const QRect& desktopArea);
    void PutBack(const QRect& desktopArea, const QImage& pixels);

    // Asks the compositor for the keyboard (it gives it to the surface, on
    // demand) or gives it back. Without a compositor that can give it on
    // demand the surface never has the keyboard.
    void WantKeyboard(bool want);

    // Nothing waits to be shown and no frame is in flight (or the
    // compositor closed the surface: nothing will be shown here any more).
    bool Idle() const { return m_closed || (!m_dirty && !m_frame && m_configured); }

    // The desktop area whose picture the output lost (it got a new
    // position, size or scale): whoever draws must draw it again.
    std::function<void(const QRect& desktopArea)> OnExposed;

private:
    void ApplyDescription();
    void DropSurface();
    void ResizeShare();
    // Paced by frame callbacks unless `now` (a second commit within a frame).
    void CommitIfReady(bool now = false);
    void SetInputRegion();

    wl_output* m_output = nullptr;
    std::uint32_t m_globalName = 0;
    zxdg_output_v1* m_xdgOutput = nullptr;
    QString m_name;
    QRect m_geometry; // as last applied
    QRect m_pendingGeometry; // as described since
    QSize m_modeSize;
    int m_scale = 1;
    int m_pendingScale = 1;
    bool m_described = false;
    bool m_hasXdgOutput = false;

    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wl_callback* m_frame = nullptr;
    QSize m_surfaceSize; // as configured by the compositor, in surface units
    bool m_configured = false;
    bool m_closed = false;
    bool m_wantsKeyboard = false;

    QImage m_share; // buffer pixels, device pixel ratio = scale
    TShapeMask m_inputMask;
    // Two take turns; the third only for a commit that cannot wait for
    // the compositor to release one (TakeAway).
    std::array<std::unique_ptr<TShmBuffer>, 3> m_buffers;
    QRegion m_damage; // buffer pixels changed since the last commit
    bool m_inputChanged = true;
    bool m_dirty = true;

    friend struct TWaylandOutputEvents;
};
