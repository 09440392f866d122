/*
 * The protractor's placement arithmetic, done on integers or exactly rounded values: the window's
 * opacity byte, the arc's pixel points, a colour bar's size and filled part, and the text box's
 * start column. Each function stands alone, and halves round to the even neighbour.
 */
#include "protractor/SceneGeometry.h"

#include "protractor/ProtractorGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Rounds num / den (den > 0) to the nearest whole number, halves to even.
long long DivideHalfEven(long long num, long long den)
{
    long long q = num / den;
    long long r = num % den;
    // Division truncates toward zero, so a negative remainder is moved into 0..den-1 to make q the
    // floor: -7/2 gives q=-4, r=1.
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q % 2 != 0))) ++q;
    return q;
}

} // namespace

int OpacityFactorFor(int transparencyPercent, bool active)
{
    const long long visible = 100 - std::clamp(transparencyPercent, 0, 100);
    // Active at 50 percent: 1275000/10000 = 127.5, which goes to 128.
    const long long f = DivideHalfEven(visible * 255 * (active ? 100 : 85), 10000);
    return int(std::clamp<long long>(f, 0, 255));
}

std::vector<QPoint> ArcPoints(float shownAngleA, float shownAngleB, int radius)
{
    const float s = NormalizeAngle(NormalizeAngle(shownAngleB) - NormalizeAngle(shownAngleA));
    // Sweep 90 at radius 10 gives n=12, so 13 points including both ends.
    const int n = int(RoundHalfEven(double(s) / 90.0 * radius)) + 2;
    const long double start = (long double)(NormalizeAngle(shownAngleA)) * std::numbers::pi_v<long double> / 180;
    std::vector<QPoint> points;
    points.reserve(std::size_t(n) + 1);
    for (int k = 0; k <= n; ++k) {
        // Each step advances s/n degrees, converted to radians.
        const long double t = start + (2 * std::numbers::pi_v<long double> * k / n) * s / 360;
        points.emplace_back(int(RoundHalfEven(double(radius * std::cos(t)))) + radius + 1,
                            int(RoundHalfEven(double(radius * std::sin(t)))) + radius + 1);
    }
    return points;
}

TColorBarShape ColorBarShape(int length, int slideEdge, int baseEdge, bool thin)
{
    TColorBarShape shape;
    // In 64 bits: the edges come from the skin and may be any 32-bit value.
    const long long reach = (long long)length + slideEdge;
    // Length 100, slide edge 5, thin: width 106, filled up to column 105.
    const int width = int(std::clamp<long long>(reach + (thin ? 1 : 2), 0, kMaxColorBarLength));
    shape.Size = QSize(width, thin ? 3 : 5);
    shape.OffsetY = thin ? 1 : 2;
    const int rows = thin ? 1 : 3;
    const int from = std::max(0, baseEdge);
    const int to = int(std::clamp<long long>(reach, 0, width));
    if (to > from) shape.Filled = QRect(from, 1, to - from, rows);
    return shape;
}

int TextBoxTextX(int boxWidth, int textWidth)
{
    // Box 50, text 20: 25-10-1 = 14; a text of 60 gives -6, raised to 1.
    return std::max(1, int(RoundHalfEven(boxWidth / 2.0 - textWidth / 2.0 - 1)));
}
