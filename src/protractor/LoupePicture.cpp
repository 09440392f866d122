#include "protractor/LoupePicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kRadius = kLoupeDiameter / 2.0;
constexpr TColor32 kRayColour = Color32(230, 40, 40);
constexpr TColor32 kMarkColour = Color32(40, 120, 255);

TColor32 Blend(TColor32 under, TColor32 over, double amount)
{
    const auto mix = [&](unsigned a, unsigned b) { return unsigned(std::lround(a + (double(b) - a) * amount)); };
    return Color32(mix(RedOf(under), RedOf(over)), mix(GreenOf(under), GreenOf(over)),
                   mix(BlueOf(under), BlueOf(over)));
}

// The grid lines' tint: a third of the way to mid grey, in integers (it
// runs for a quarter of the loupe's pixels).
TColor32 GridTint(TColor32 c)
{
    const auto mix = [](unsigned v) { return (v * 166 + 128 * 89 + 127) / 255; };
    return Color32(mix(RedOf(c)), mix(GreenOf(c)), mix(BlueOf(c)));
}

} // namespace

// The disc's shape, the same for every loupe: coverage of each pixel
// (0..255), whether it belongs to the rim, and per row the columns that lie
// wholly inside (opaque, off the rim), where the magnified desktop is copied
// without per-pixel checks.
struct TDisc {
    unsigned char Cover[kLoupeDiameter][kLoupeDiameter];
    bool Rim[kLoupeDiameter][kLoupeDiameter];
    int InnerFrom[kLoupeDiameter];
    int InnerTo[kLoupeDiameter]; // one past the last
    TDisc()
    {
        for (int j = 0; j < kLoupeDiameter; ++j) {
            InnerFrom[j] = kLoupeDiameter;
            InnerTo[j] = kLoupeDiameter;
            for (int i = 0; i < kLoupeDiameter; ++i) {
                const double r = std::hypot(i + 0.5 - kRadius, j + 0.5 - kRadius);
                Cover[j][i] = static_cast<unsigned char>(std::lround(255 * std::clamp(kRadius - r, 0.0, 1.0)));
                Rim[j][i] = r > kRadius - 3;
                if (Cover[j][i] == 255 && !Rim[j][i]) {
                    if (InnerFrom[j] == kLoupeDiameter) InnerFrom[j] = i;
                    InnerTo[j] = i + 1;
                }
            }
            if (InnerFrom[j] == kLoupeDiameter) InnerTo[j] = kLoupeDiameter;
        }
    }
};

TBitmap32Ex DrawLoupe(const QImage& desktop, const QPoint& origin, const TLoupeView& view)
{
    static const TDisc disc;
    TBitmap32Ex out(kLoupeDiameter, kLoupeDiameter);
    const double t = view.RayAngleDegrees * std::numbers::pi / 180.0;
    const QPointF armDir(std::cos(t), std::sin(t));
    // Loupe pixel (i, j) shows desktop point Focus + (i + 1/2 - R, j + 1/2 - R) / zoom;
    // columns and rows map on their own, so the sources are worked out once each.
    int sourceX[kLoupeDiameter], sourceY[kLoupeDiameter];
    bool gridX[kLoupeDiameter], gridY[kLoupeDiameter];
    for (int k = 0; k < kLoupeDiameter; ++k) {
        const double off = (k + 0.5 - kRadius) / kLoupeZoom;
        const double dx = view.Focus.x() + off + 0.5;
        const double dy = view.Focus.y() + off + 0.5;
        sourceX[k] = int(std::floor(dx)) - origin.x();
        sourceY[k] = int(std::floor(dy)) - origin.y();
        // The pixel grid: a thin line where one desktop pixel meets the next.
        gridX[k] = (dx - std::floor(dx)) * kLoupeZoom < 1;
        gridY[k] = (dy - std::floor(dy)) * kLoupeZoom < 1;
    }
    const QPointF centre = (view.Centre - view.Focus) * kLoupeZoom + QPointF(kRadius, kRadius);
    const unsigned opacity = unsigned(std::clamp(view.Opacity, 0, 255));
    const TColor32 alphaBits = TColor32(opacity) << 24;
    constexpr TColor32 kBlack = Color32(0, 0, 0);
    // One magnified row of the desktop, grid lines and all, then the same
    // with the grid's tint for the rows on a grid line: each desktop row
    // feeds eight loupe rows, so each is made once per desktop row.
    TColor32 plain[kLoupeDiameter], tinted[kLoupeDiameter];
    int madeFor = -1;
    for (int j = 0; j < kLoupeDiameter; ++j) {
        TColor32* row = out.ScanLine(j);
        const int y = sourceY[j];
        if (y != madeFor) {
            madeFor = y;
            const QRgb* source = y >= 0 && y < desktop.height()
                ? reinterpret_cast<const QRgb*>(desktop.constScanLine(y))
                : nullptr;
            for (int i = 0; i < kLoupeDiameter; ++i) {
                const int x = sourceX[i];
                const TColor32 c = source && x >= 0 && x < desktop.width() ? source[x] : kBlack;
                tinted[i] = GridTint(c);
                plain[i] = gridX[i] ? tinted[i] : c;
            }
        }
        const TColor32* magnified = gridY[j] ? tinted : plain;
        // Inside the rim: copied as it is.
        const int from = disc.InnerFrom[j], to = disc.InnerTo[j];
        for (int i = from; i < to; ++i)
            row[i] = (magnified[i] & 0x00FFFFFFu) | alphaBits;
        // The rest of the row: the rim, the soft border and the outside.
        for (int i = 0; i < kLoupeDiameter; ++i) {
            if (i == from) i = to;
            if (i >= kLoupeDiameter) break;
            const unsigned cover = disc.Cover[j][i];
            if (cover == 0) {
                row[i] = 0;
                continue;
            }
            // A dark rim keeps the loupe apart from the desktop around it.
            const TColor32 c = disc.Rim[j][i] ? Color32(30, 30, 30) : magnified[i];
            const unsigned alpha = (cover * opacity + 127) / 255;
            row[i] = (c & 0x00FFFFFFu) | (TColor32(alpha) << 24);
        }
    }
    // The ray and the centre mark, over the desktop but under the rim: only
    // the few pixels near them are visited.
    const auto drawOver = [&](int i, int j, TColor32 c) {
        if (disc.Rim[j][i] || disc.Cover[j][i] == 0) return;
        const unsigned alpha = (unsigned(disc.Cover[j][i]) * opacity + 127) / 255;
        out.ScanLine(j)[i] = (c & 0x00FFFFFFu) | (TColor32(alpha) << 24);
    };
    const auto pixel = [&](int i, int j) { return out.ScanLine(j)[i]; };
    std::vector<QPointF> rays;
    if (view.RayShown) rays.push_back(armDir);
    if (view.SecondRayAngleDegrees) {
        const double second = *view.SecondRayAngleDegrees * std::numbers::pi / 180.0;
        rays.emplace_back(std::cos(second), std::sin(second));
    }
    for (const QPointF& dir : rays) {
        constexpr double kHalf = 1.5;
        for (int j = 0; j < kLoupeDiameter; ++j) {
            const double py = j + 0.5 - centre.y();
            // The pixels within reach of the ray's line on this row...
            int lo = 0, hi = kLoupeDiameter - 1;
            if (std::abs(dir.y()) > 1e-9) {
                const double a = (py * dir.x() - kHalf) / dir.y() + centre.x() - 0.5;
                const double b = (py * dir.x() + kHalf) / dir.y() + centre.x() - 0.5;
                lo = int(std::floor(std::min(a, b)));
                hi = int(std::ceil(std::max(a, b)));
            } else if (std::abs(py) >= kHalf) {
                lo = 1;
                hi = 0;
            }
            // ...and, behind the centre, those within reach of the centre.
            if (std::abs(py) < kHalf) {
                lo = std::min(lo, int(std::floor(centre.x() - kHalf - 0.5)));
                hi = std::max(hi, int(std::ceil(centre.x() + kHalf - 0.5)));
            }
            lo = std::max(lo, 0);
            hi = std::min(hi, kLoupeDiameter - 1);
            for (int i = lo; i <= hi; ++i) {
                const double px = i + 0.5 - centre.x();
                const double along = px * dir.x() + py * dir.y();
                const double r = along < 0 ? std::hypot(px, py) : std::abs(px * dir.y() - py * dir.x());
                if (r < kHalf) drawOver(i, j, Blend(pixel(i, j), kRayColour, std::min(kHalf - r, 1.0)));
            }
        }
    }
    // The centre mark: a small cross.
    const int markX = int(std::floor(centre.x())), markY = int(std::floor(centre.y()));
    for (int j = std::max(markY - 11, 0); j <= std::min(markY + 11, kLoupeDiameter - 1); ++j)
        for (int i = std::max(markX - 11, 0); i <= std::min(markX + 11, kLoupeDiameter - 1); ++i) {
            const double ax = std::abs(i + 0.5 - centre.x()), ay = std::abs(j + 0.5 - centre.y());
            if ((ax < 1 && ay < 10) || (ay < 1 && ax < 10)) drawOver(i, j, kMarkColour);
        }
    return out;
}

QPoint LoupePlace(const QPoint& pointer, const QPointF& focus, const QRect& screen)
{
    const int gap = 24;
    // Beside the pointer, away from the point shown so the loupe never hides it.
    const int sideX = focus.x() <= pointer.x() ? 1 : -1;
    const int sideY = focus.y() <= pointer.y() ? 1 : -1;
    QPoint at(sideX > 0 ? pointer.x() + gap : pointer.x() - gap - kLoupeDiameter,
              sideY > 0 ? pointer.y() + gap : pointer.y() - gap - kLoupeDiameter);
    // Flipped to the other side where the screen ends.
    if (at.x() < screen.left()) at.setX(pointer.x() + gap);
    if (at.x() + kLoupeDiameter > screen.right()) at.setX(pointer.x() - gap - kLoupeDiameter);
    if (at.y() < screen.top()) at.setY(pointer.y() + gap);
    if (at.y() + kLoupeDiameter > screen.bottom()) at.setY(pointer.y() - gap - kLoupeDiameter);
    return at;
}
