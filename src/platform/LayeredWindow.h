#pragma once

#include "platform/Presenter.h"

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

// A borderless per-pixel-alpha top-level window as large as the virtual
// desktop. Whoever draws either writes premultiplied pixels into buffer(), or
// (keeping no desktop-sized copy at all) gives a renderer that the window
// asks for every rectangle it shows, and calls present() with the rectangles
// that changed; only those reach the screen, so a small change costs little
// however large the desktop is. Pixels of alpha 0 are invisible and let the
// mouse through to the windows below. How the pixels reach the screen is
// the presenter's business (X11Presenter.h, NativeDesktopPresenter.h),
// chosen once for the desktop the program runs on. Where the alpha cannot
// blend the user is told once.
//
// Coordinates of the buffer, the renderer, the window and the mouse are the
// same: device pixels from the virtual desktop's top-left.
class TLayeredWindow : public QWidget {
    Q_OBJECT

public:
    using TMessageHandler = std::function<void(const QString& text)>;
    // Writes the premultiplied ARGB32 pixels of `rect` (window pixels) into
    // `target`, whose top-left pixel shows window point `origin`. At a
    // `scale` above 1 (a native desktop's output of that scale) all three
    // count pixels `scale` times finer than the window's.
    using TRenderer = std::function<void(QImage& target, const QRect& rect, QPoint origin, double scale)>;

    static const QString& TransparencyErrorText();

    explicit TLayeredWindow(std::unique_ptr<IPresenter> presenter, QWidget* parent = nullptr);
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

    // Where the renderer's pixels may be had already composed (see
    // IPresenter::TPicture), for a presenter that can show them as they are.
    void SetPictureSource(IPresenter::TPictureSource source) { m_presenter->SetPictureSource(std::move(source)); }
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
    // The same, only when the desktop has changed since it was last asked
    // for. A window manager that keeps windows off its panels (GNOME
    // Shell's top bar) answers each request by putting the window back
    // below the panel: asking on every frame would fight it, a request and
    // a relayout per step of a drag, with the window's geometry wrong
    // between the request and the answer.
    void FollowDesktop();

    // Keeps the window above others, or lets it take its normal place.
    void SetStayOnTop(bool on);
    bool StayOnTop() const;

    // Receives "Error in setting transparency" when per-pixel alpha cannot
    // blend here. Without a handler the message goes to the error stream.
    // Called at most once per window, from the event loop.
    void SetTransparencyErrorHandler(TMessageHandler handler);

    // Creates the native window and decides how it is shaped. show() does
    // this on its own; call it earlier to have the transparency check at once.
    void PrepareNativeWindow();

    // Whether per-pixel alpha blends (a compositing manager and a 32-bit
    // visual); false until prepareNativeWindow() has run on X11.
    bool Blends() const { return m_presenter->Blends(); }

    // Whether the visible part is cut to the non-transparent pixels.
    bool UsesBoundingShape() const { return m_presenter->UsesBoundingShape(); }

    // What shows the window, and what it knows of the desktop.
    IPresenter& Presenter() const { return *m_presenter; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ReportTransparencyError();
    // The window's pixels, from the renderer or the buffer (IPresenter::TSource).
    void RenderPixels(QImage& target, const QRect& rect, QPoint origin, double scale);

    std::unique_ptr<IPresenter> m_presenter;
    QSize m_size;
    QRect m_askedDesktop; // the desktop the window last asked to cover
    QImage m_buffer;
    TRenderer m_renderer;
    TMessageHandler m_messageHandler;
    bool m_errorReported = false;
};
