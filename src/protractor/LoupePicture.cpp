#include "protractor/LoupePicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadius = kLoupeDiameter / 2.0;
constexpr TColor32 kRayColour = Color32(230, 40, 40);
constexpr TColor32 kMarkColour = Color32(40, 120, 255);

TColor32 Blend(TColor32 under, TColor32 over, double amount)
{
    const auto mix = [&](unsigned a, unsigned b) { return unsigned(std::lround(a + (double(b) - a) * amount)); };
    return Color32(mix(RedOf(under), RedOf(over)), mix(GreenOf(under), GreenOf(over)), mix(BlueOf(under), BlueOf(over)));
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
// (0..255) and whether it belongs to the rim.
struct TDisc {
    unsigned char Cover[kLoupeDiameter][kLoupeDiameter];
    bool Rim[kLoupeDiameter][kLoupeDiameter];
    TDisc()
    {
        for (int j = 0; j < kLoupeDiameter; ++j)
            for (int i = 0; i < kLoupeDiameter; ++i) {
                const double r = std::hypot(i + 0.5 - kRadius, j + 0.5 - kRadius);
                Cover[j][i] = static_cast<unsigned char>(std::lround(255 * std::clamp(kRadius - r, 0.0, 1.0)));
                Rim[j][i] = r > kRadius - 3;
            }
    }
};

TBitmap32Ex DrawLoupe(const QImage& desktop, const QPoint& origin, const TLoupeView& view)
{
    static const TDisc disc;
    TBitmap32Ex out(kLoupeDiameter, kLoupeDiameter);
    const double t = view.RayAngleDegrees * std::numbers::pi / 180.0;
    const QPointF dir(std::cos(t), std::sin(t));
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
    for (int j = 0; j < kLoupeDiameter; ++j) {
        TColor32* row = out.scanLine(j);
        const int y = sourceY[j];
        const QRgb* source = y >= 0 && y < desktop.height() ? reinterpret_cast<const QRgb*>(desktop.constScanLine(y)) : nullptr;
        const double py = j + 0.5 - centre.y();
        for (int i = 0; i < kLoupeDiameter; ++i) {
            const unsigned cover = disc.Cover[j][i];
            if (cover == 0) {
                row[i] = 0;
                continue;
            }
            TColor32 c;
            if (disc.Rim[j][i]) {
                // A dark rim keeps the loupe apart from the desktop around it.
                c = Color32(30, 30, 30);
            } else {
                const int x = sourceX[i];
                c = source && x >= 0 && x < desktop.width() ? source[x] : Color32(0, 0, 0);
                if (gridX[i] || gridY[j]) c = GridTint(c);
                const double px = i + 0.5 - centre.x();
                if (view.RayShown) {
                    const double along = px * dir.x() + py * dir.y();
                    const double r = along < 0 ? std::hypot(px, py) : std::abs(px * dir.y() - py * dir.x());
                    if (r < 1.5) c = Blend(c, kRayColour, std::min(1.5 - r, 1.0));
                }
                const double ax = std::abs(px), ay = std::abs(py);
                if ((ax < 1 && ay < 10) || (ay < 1 && ax < 10)) c = kMarkColour;
            }
            const unsigned alpha = (cover * opacity + 127) / 255;
            row[i] = (c & 0x00FFFFFFu) | (TColor32(alpha) << 24);
        }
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
