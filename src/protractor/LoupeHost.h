#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// Pixels read off the desktop: opaque RGB32 whose top-left pixel sits at
// Origin (desktop coordinates).
struct TDesktopRead {
    QImage Image;
    QPoint Origin;
};

// What the loupe reaches the screen and the user through: the window.
class ILoupeHost {
public:
    virtual ~ILoupeHost() = default;
    // Whether the screen can be read at every step of a motion; where only a
    // whole screenshot reads it, it cannot.
    virtual bool ScreenReadsQuickly() = 0;
    // The desktop beneath the protractor over area, its pixels stepped
    // aside; nothing when the screen cannot be read.
    virtual std::optional<TDesktopRead> ReadUnder(const QRect& area) = 0;
    // area lies clear of the protractor: read as the screen shows it.
    virtual std::optional<TDesktopRead> ReadAhead(const QRect& area) = 0;
    // Tells the user once the event loop has left the rest it is in: a box
    // opened there would hold up the frame.
    virtual void TellLater(const QString& text) = 0;
};
