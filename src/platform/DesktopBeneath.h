#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class TLayeredWindow;

// A picture of the desktop as it is beneath the layered window, without any
// of the window's own pixels. The part of the area around the protractor is
// read first, with the window in place. Then the window shows nothing of its
// own over the rest (the protractor's rectangle within the area): with a
// compositor its pixels there turn transparent, so the compositor repaints
// that rectangle alone; without one its visible shape is emptied and the
// windows below repaint. That rectangle is read from the screen and the
// window's pixels come back: only that part of the window is gone, for
// about one frame of the compositor. HiddenMs is how long it was gone (until
// the screen showed it again),
// ReadMs the whole reading. Complete is false when the repaint did not show
// in time: the protractor's rectangle then holds the screen as it was, the
// window's pixels over the desktop.
struct TDesktopBeneath {
    QImage Image; // opaque RGB32
    QPoint Origin; // desktop position of Image's top-left pixel
    double HiddenMs = 0;
    double ReadMs = 0;
    bool Complete = false;
};

// area is in desktop (window) coordinates and is clipped to the screen;
// covered is where the window may show pixels of its own (the protractor's
// bounds); the window does not step aside for an area outside it. probe is
// a small rectangle where the window surely shows pixels of its own (the
// base around the centre) and ownProbe those pixels, premultiplied ARGB32:
// the screen there tells when the repaint without the window has come
// (given up after a quarter of a second). Gives nothing for an empty area.
// Read through the run's screen source (ScreenSource.h); where the screen
// cannot be read, nothing, with the reason in `whyNot`.
std::optional<TDesktopBeneath> ReadDesktopBeneath(TLayeredWindow& window, const QRect& area, const QRect& covered,
                                                  const QRect& probe, const QImage& ownProbe,
                                                  QString* whyNot = nullptr);

// The same straight from the X server, or from the compositor's copy on a
// native desktop: the screen sources of those two.
std::optional<TDesktopBeneath> ReadDesktopBeneathDirectly(TLayeredWindow& window, const QRect& area,
                                                          const QRect& covered, const QRect& probe,
                                                          const QImage& ownProbe);
