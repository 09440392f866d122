#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

// The arithmetic of placing the protractor's layers, kept apart from the
// layers themselves so that it can be checked number by number.

// The window's overall opacity byte for a "Transparency" percentage, in front
// (active) or behind another window (drawn at 85 percent). Computed on exact
// integers so that halves go to the even neighbour as intended (127.5 -> 128);
// a transparency outside 0..100 is taken within it.
int OpacityFactorFor(int transparencyPercent, bool active);

// The points of the arc from arm A to arm B at radius r about the centre, in
// the arc bitmap's pixels ((2r + 4) square, centre at (r + 1, r + 1)). It runs
// clockwise from arm A; with both arms on one line it is a single point.
std::vector<QPoint> ArcPoints(float shownAngleA, float shownAngleB, int radius);

// The colour bar bitmap of one arm: its size and the filled part.
struct TColorBarShape {
    QSize Size;
    QRect Filled; // may be empty
    int OffsetY = 1; // the bar's Position is (Cx - scx, Cy - OffsetY)
};
// thin: the option "ColorBars" (thin bars when on). A damaged skin's edges
// cannot make the bar longer than kMaxColorBarLength.
constexpr int kMaxColorBarLength = (1 << 20) + 4096;
TColorBarShape ColorBarShape(int length, int slideEdge, int baseEdge, bool thin);

// Where the measurement text starts in a text box of the given width: centred,
// but never left of column 1, so a long text starts there and is cut at the
// right edge.
int TextBoxTextX(int boxWidth, int textWidth);
