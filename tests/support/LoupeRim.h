#pragma once

// The loupe as a screenshot shows it: its dark rim, grey 30 give or take a
// compositor's rounding.

#include <QImage>
#include <QRect>

#include <algorithm>
#include <vector>

inline int RimPixels(const QImage& screen)
{
    int n = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            const auto near30 = [](int v) { return v >= 27 && v <= 33; };
            n += near30(qRed(row[x])) && near30(qGreen(row[x])) && near30(qBlue(row[x]));
        }
    }
    return n;
}

// Where the loupe lies: the bounds of the rim's pixels that were not on the
// screen before.
inline QRect NewRimBounds(const QImage& before, const QImage& now)
{
    QRect bounds;
    const auto near30 = [](QRgb c) {
        const auto v = [](int x) { return x >= 27 && x <= 33; };
        return v(qRed(c)) && v(qGreen(c)) && v(qBlue(c));
    };
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (near30(now.pixel(x, y)) && !near30(before.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The square inscribed in the loupe's rim (`diameter` across), found as
// the middle of the rim's pixels that were not on the screen before: the
// few other pixels of that grey that came (an arm's outline that moved) do
// not move the middle.
inline QRect NewRimInside(const QImage& before, const QImage& now, int diameter)
{
    std::vector<int> xs, ys;
    const auto near30 = [](QRgb c) {
        const auto v = [](int x) { return x >= 27 && x <= 33; };
        return v(qRed(c)) && v(qGreen(c)) && v(qBlue(c));
    };
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (near30(now.pixel(x, y)) && !near30(before.pixel(x, y))) {
                xs.push_back(x);
                ys.push_back(y);
            }
    if (xs.empty()) return {};
    std::nth_element(xs.begin(), xs.begin() + xs.size() / 2, xs.end());
    std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
    const int side = diameter * 7 / 10 - 8;
    return QRect(xs[xs.size() / 2] - side / 2, ys[ys.size() / 2] - side / 2, side, side);
}

// How much of `disc` shows the corner's light line, and how much the arm's
// own orange slide.
struct TLoupeLook {
    int Light = 0;
    int Slide = 0;
};
inline TLoupeLook LoupeLook(const QImage& screen, const QRect& disc)
{
    TLoupeLook look;
    for (int y = disc.top(); y <= disc.bottom(); ++y)
        for (int x = disc.left(); x <= disc.right(); ++x) {
            const QRgb c = screen.pixel(x, y);
            const int lo = std::min({qRed(c), qGreen(c), qBlue(c)}), hi = std::max({qRed(c), qGreen(c), qBlue(c)});
            look.Light += lo > 140 && hi - lo < 25;
            look.Slide += qRed(c) > 150 && qGreen(c) > 90 && qBlue(c) < 110 && qRed(c) - qBlue(c) > 80;
        }
    return look;
}
