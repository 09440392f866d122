#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

class TLayeredWindow;

// A picture of the desktop as it is beneath the layered window, without any
// of the window's own pixels. The window's visible shape is emptied, the
// compositor (or, without one, the windows below) repaints the desktop
// there, the area is read from the screen and the shape comes back: the
// window is gone for about one frame of the compositor. HiddenMs is how long
// it was gone.
struct TDesktopBeneath {
    QImage Image;      // opaque RGB32
    QPoint Origin;     // desktop position of Image's top-left pixel
    double HiddenMs = 0;
};

// area is in desktop (window) coordinates and is clipped to the screen.
// probe is a small rectangle where the window surely shows pixels of its own
// (the base around the centre) and ownProbe those pixels, premultiplied
// ARGB32: the screen there tells when the repaint without the window has
// come. Gives nothing off X11 (a native desktop included, see
// NativeDesktop.h), for an empty area, or when the screen did not show the
// desktop beneath within a quarter of a second.
std::optional<TDesktopBeneath> ReadDesktopBeneath(TLayeredWindow& window, const QRect& area, const QRect& probe,
                                                  const QImage& ownProbe);
