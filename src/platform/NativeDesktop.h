#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

// A desktop the compositor shows by its own means instead of through an X
// window: the Wayland layer shell. The layered window then presents its
// pixels here (through TNativeDesktopPresenter), never maps its X window,
// and receives its mouse and keys from here as Qt events in its own
// coordinates. Coordinates below are the
// compositor's layout in logical units, the same as Qt's screen
// coordinates of the small windows, which go through XWayland.
class INativeDesktop {
public:
    using TPaint = std::function<void(QPainter& painter)>;

    virtual ~INativeDesktop() = default;

    // The union of the outputs, and the outputs with the primary first.
    virtual QRect DesktopRect() const = 0;
    virtual std::vector<QRect> MonitorRects() const = 0;

    // Clears `damage` and has `paint` draw over it (layout coordinates; on
    // an output of scale 2 the painter draws at twice the resolution).
    virtual void Draw(const QRegion& damage, const TPaint& paint) = 0;

    // Whether anything shows: hidden, the desktop is left untouched.
    virtual void SetVisible(bool visible) = 0;

    // Where the mouse and the keys go, as Qt events in the window's
    // coordinates (from DesktopRect().topLeft()).
    virtual void SetEventTarget(QWidget* window) = 0;

    // The modifier keys held now, as far as the compositor tells (it tells
    // while the window has the keyboard; the X server of the small windows
    // knows nothing of them).
    virtual Qt::KeyboardModifiers KeyboardModifiers() const = 0;

    // The pointer's picture over the drawn pixels; a null image is the
    // usual arrow.
    virtual void SetCursorImage(const QImage& image, QPoint hotSpot) = 0;

    // What the screen shows over `area` (opaque RGB32, layout pixels) with
    // the drawn pixels over `covered` gone for the while: the desktop
    // beneath. Nothing where the compositor lets no client read the screen,
    // or where it gave no picture within about waitMs.
    // Whether the last ReadBeneath gave nothing for want of time.
    virtual bool LastReadTimedOut() const { return false; }
    virtual std::optional<QImage> ReadBeneath(const QRect& area, const QRect& covered, int waitMs)
    {
        (void)area;
        (void)covered;
        (void)waitMs;
        return std::nullopt;
    }

    // Called with an area (layout coordinates) whose picture was lost (an
    // output came or changed) and must be drawn again.
    std::function<void(const QRegion& area)> OnExposed;
};
