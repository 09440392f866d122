#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <vector>

// The input shape of an X window on GNOME's compositor (mutter 43, through
// XWayland), which takes the shape for the window's surface only with a
// redraw made after it has seen the shape change: every other redraw of the
// surface gives the whole window the pointer back, and clicks beside the
// protractor never reach the native Wayland windows below. Once the frames
// settle, the shape is sent again in a form the compositor sees as a change
// (one pixel at the edge of the first run left out, or put back), one pixel
// of the window is drawn again to apply it, and the other form is sent at
// once, so that a redraw nobody asked for (the compositor's own) finds a
// change waiting as well.
class TXWaylandShapeRefresh final : public QObject {
public:
    // sendShape(trimmed) sends the window's input shape, exact or with one
    // pixel left out; redraw() pushes one pixel of the window as it is.
    TXWaylandShapeRefresh(std::function<void(bool trimmed)> sendShape, std::function<void()> redraw);

    // The window was drawn, or its exact shape sent: once it all settles,
    // the shape is refreshed.
    void Drawn();
    void ExactShapeSent();
    // A button went down: the shape waits for the release, and so does this.
    void Hold();

private:
    void Step();

    std::function<void(bool)> m_sendShape;
    std::function<void()> m_redraw;
    QTimer m_timer;
    int m_step = 0;
    bool m_serverTrimmed = false; // what the X server holds now
};

// The rectangles of a shape with one pixel left out: the first pixel of the
// first rectangle. Empty stays empty.
std::vector<QRect> WithoutOnePixel(std::vector<QRect> rects);
