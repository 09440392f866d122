#pragma once

#include "platform/ShapeMask.h"
#include "platform/X11PixelPush.h"

class INativeDesktop;

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// A borderless per-pixel-alpha top-level window as large as the virtual
// desktop. Whoever draws either writes premultiplied pixels into buffer(), or
// (keeping no desktop-sized copy at all) gives a renderer that the window
// asks for every rectangle it shows, and calls present() with the rectangles
// that changed; only those are pushed to the
// screen and only those are rescanned for the window's shape, so a small
// change costs little however large the desktop is. On X11 the window
// paints what the server exposes and pushes its pixels itself, a band at a
// time inside the requests: no desktop-sized image in the process (Qt's
// backing store would be one) and no wait for the server between frames. While a mouse button is
// held the part of the shape that catches the mouse follows at the release. Pixels of alpha 0 are
// invisible and let the mouse through to the windows below (X input shape).
// Without a compositing manager the alpha cannot blend: the user is told
// once, and the visible part is cut to the non-transparent pixels (X
// bounding shape) so the desktop still shows around them.
//
// Coordinates of the buffer, the renderer, the window and the mouse are the
// same: device pixels from the virtual desktop's top-left.
//
// On a native desktop (a Wayland compositor with the layer shell, see
// NativeDesktop.h) the window's own X window is never mapped: what it
// presents goes there, and its mouse and keys come from there.
class TLayeredWindow : public QWidget {
    Q_OBJECT

public:
    using TMessageHandler = std::function<void(const QString& text)>;
    // Writes the premultiplied ARGB32 pixels of `rect` (window pixels) into
    // `target`, whose top-left pixel shows window point `origin`. At a
    // `scale` above 1 (a native desktop's output of that scale) all three
    // count pixels `scale` times finer than the window's.
    using TRenderer = std::function<void(QImage& target, const QRect& rect, QPoint origin, int scale)>;

    static const QString& TransparencyErrorText();

    explicit TLayeredWindow(QWidget* parent = nullptr);
    ~TLayeredWindow() override;

    // The virtual desktop's size at creation, which the window's pixels keep
    // when the desktop changes.
    QSize PixelSize() const { return m_size; }

    // Premultiplied ARGB32 of pixelSize(), all transparent at first; made
    // on first use. Not for a window with a renderer.
    QImage& Buffer();

    // Has the window draw straight into the pixels it pushes to the X server
    // by asking `renderer`, for what it paints and for its shapes.
    void SetRenderer(TRenderer renderer);

    // Shows what changed over `damage` (clipped to pixelSize()).
    void Present(const QRegion& damage);

    // Shows the desktop instead of the window's own pixels over `area`
    // (clipped to pixelSize()), until the next call; an empty area brings
    // them all back. The pixels are with the server when this returns; the
    // shapes stay as they are. Only a window that blends (a compositor
    // shows what lies beneath its transparent pixels).
    void SeeThrough(const QRegion& area);

    // Moves and sizes the window to the virtual desktop again.
    void ResetGeometry();

    // Keeps the window above others, or lets it take its normal place.
    void SetStayOnTop(bool on);
    bool StayOnTop() const;

    // Receives "Error in setting transparency" when per-pixel alpha cannot
    // blend here. Without a handler the message goes to the installed
    // message service. Called at most once per window, from the event loop.
    void SetTransparencyErrorHandler(TMessageHandler handler);

    // Creates the native window and decides how it is shaped. show() does
    // this on its own; call it earlier to have the transparency check at once.
    void PrepareNativeWindow();

    // Whether per-pixel alpha blends (a compositing manager and a 32-bit
    // visual); false until prepareNativeWindow() has run on X11.
    bool Blends() const { return m_blends; }

    // Whether the visible part is cut to the non-transparent pixels.
    bool UsesBoundingShape() const { return m_boundingShape; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ReportTransparencyError();
    // Renders `area` (window coordinates) onto the native desktop.
    void DrawNative(const QRegion& area);
    void ApplyWholeShape();
    bool ShapesReady() const;
    bool UpdateMask(TShapeMask& mask, const QRegion& area);
    void UpdateInputShape();
    void ReleasePointerHold();
    void PushPixels(const QRegion& area);

    QSize m_size;
    QImage m_buffer;
    TRenderer m_renderer;
    QImage m_band; // a band of rendered pixels, for the shapes
    QRegion m_seeThrough; // painted transparent whatever the pixels
    // What the window's shapes hold, once it has them. The input shape lags
    // behind over m_inputPending while a mouse button is held.
    TShapeMask m_inputMask;
    TShapeMask m_boundingMask;
    QRegion m_inputPending;
    bool m_pointerHeld = false;
    TMessageHandler m_messageHandler;
    bool m_onX11 = false;
    bool m_blends = false;
    bool m_boundingShape = false;
    bool m_errorReported = false;
    WId m_preparedWinId = 0;
    INativeDesktop* m_native = nullptr;
    // On X11 the window's pixels go to the server without Qt's backing store.
    std::unique_ptr<TX11PixelPush> m_push;
};
