#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCursor;
class QPaintEvent;
class QWidget;

// How the layered window's pixels reach the screen, and what the screen is
// made of: the X server's window with its shapes, or a compositor's own
// surfaces. Picked once at start for the desktop the program runs on and
// owned by the window it presents; the window only says what changed and
// passes on what happened to it.
//
// Coordinates are the window's (from the desktop's top-left) unless said
// otherwise; desktop coordinates are those of DesktopRect().
class IPresenter {
public:
    // Writes the premultiplied ARGB32 pixels of `rect` into `target`, whose
    // top-left pixel shows window point `origin`; at a `scale` above 1 all
    // three count pixels `scale` times finer than the window's.
    using TSource = std::function<void(QImage& target, const QRect& rect, QPoint origin, double scale)>;
    // What the source gives, already composed, while that stays true: its
    // pixels at Place (window pixels), every pixel outside Place transparent.
    // Version changes whenever the pixels do.
    struct TPicture {
        const QImage* Pixels = nullptr; // premultiplied ARGB32 of Place's size
        QRect Place;
        std::uint64_t Version = 0;
    };
    using TPictureSource = std::function<std::optional<TPicture>()>;

    virtual ~IPresenter() = default;

    // The union of the outputs, and the outputs with the primary first
    // (never empty while there is a screen).
    virtual QRect DesktopRect() const = 0;
    virtual std::vector<QRect> MonitorRects() const = 0;

    // The window presented, the size its pixels keep, and where they come
    // from; once, from the window's constructor, before anything below.
    virtual void Attach(QWidget& window, QSize size, TSource source) = 0;

    // Where the source's pixels may be had whole, so that a move of them can
    // be shown without asking for them again; asked at each present.
    virtual void SetPictureSource(TPictureSource source) { (void)source; }
    // Creates what shows the window and decides how it is shaped; true when
    // that was done now (the first time, or for a new native window).
    virtual bool Prepare() = 0;
    // Whether per-pixel alpha blends; decided by Prepare().
    virtual bool Blends() const = 0;
    // Whether the visible part is cut to the non-transparent pixels.
    virtual bool UsesBoundingShape() const = 0;

    // Shows what changed over `damage` (inside the window).
    virtual void Present(const QRegion& damage) = 0;
    // Shows the desktop instead of the window's pixels over `area` until the
    // next call; an empty area brings them all back. On the screen on return.
    virtual void SeeThrough(const QRegion& area) = 0;
    // Paints what Qt asks the window to paint, where Qt shows the window.
    virtual void Paint(QPaintEvent& event) = 0;

    // After the window was shown, and before it is hidden.
    virtual void Shown() = 0;
    virtual void Hiding() = 0;
    // A mouse button went down on the window; every button is up again (or
    // the pointer came back, or the window hid).
    virtual void PointerPressed() = 0;
    virtual void PointerReleased() = 0;
    // The window's cursor changed.
    virtual void CursorChanged(const QCursor& cursor) = 0;
    // The window's native window was replaced.
    virtual void NativeWindowChanged() = 0;

    // The modifier keys as the latest input had them, asking no one: every
    // step of a drag asks.
    virtual Qt::KeyboardModifiers InputModifiers() const = 0;
    // The modifier keys held right now, even without input since.
    virtual Qt::KeyboardModifiers HeldModifiers() const = 0;

    // Whether the screen beneath is read by taking the window's own pixels
    // off the screen for a moment (X11); otherwise ReadBeneath gives it.
    virtual bool StepsAsideToRead() const = 0;
    // What the screen shows over `area` (desktop coordinates, opaque RGB32)
    // with the window's pixels over `covered` gone for the while. Nothing
    // where the desktop lets no client read the screen, or where it gave no
    // picture within about waitMs.
    virtual std::optional<QImage> ReadBeneath(const QRect& area, const QRect& covered, int waitMs) = 0;
    // Whether the last ReadBeneath gave nothing for want of time rather
    // than because the desktop would not give it.
    virtual bool LastReadTimedOut() const { return false; }
};
