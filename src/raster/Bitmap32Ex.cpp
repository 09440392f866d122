/*
 * Implements the straight-alpha bitmap's pixel work: sizing and clearing the ARGB32 QImage behind
 * it, bounds-checked pixel access, rectangle fills, and copies that clip against both bitmaps
 * before moving whole rows. Blending goes through MergeColor32 or MergeRow pixel by pixel.
 * DrawPolyline paints lines or polygons opaquely into an 8-bit coverage mask with QPainter.
 * MergeCoverage then scales the colour's alpha by each mask byte and merges the result in, so
 * every drawing ends as coverage merged over what is already there.
 */
#include "raster/Bitmap32Ex.h"

#include "raster/DrawingCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

// Rounds to the nearest 1/65536 pixel, e.g. x = 1.25 gives 81920 and x = 2 gives 131072, the
// centre of pixel 2.
TFixedPoint FixedPointF(double x, double y)
{
    return {std::int32_t(std::lround(x * FixedOne)), std::int32_t(std::lround(y * FixedOne))};
}

TBitmap32Ex::TBitmap32Ex(int width, int height)
{
    SetSize(width, height);
}

TBitmap32Ex TBitmap32Ex::FromImage(const QImage& image)
{
    TBitmap32Ex result;
    // A null image gives an empty bitmap instead of a converted null image.
    if (image.isNull()) return result;
    result.m_image = image.convertToFormat(QImage::Format_ARGB32);
    // A ratio of 1 keeps a painter on this image in plain device pixels, whatever ratio the source
    // image carried.
    result.m_image.setDevicePixelRatio(1.0);
    return result;
}

bool TBitmap32Ex::SetSize(int width, int height)
{
    // Negative sizes count as 0, and a zero width or height leaves the bitmap empty (a null
    // image), which still counts as success.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == 0 || height == 0) {
        m_image = QImage();
        return true;
    }
    // The same size and format reuses the buffer and only clears it to 0.
    if (m_image.width() == width && m_image.height() == height && m_image.format() == QImage::Format_ARGB32) {
        m_image.fill(0u);
        return true;
    }
    m_image = QImage(width, height, QImage::Format_ARGB32);
    // A null QImage here means the allocation failed, so the bitmap stays empty and false is
    // returned.
    if (m_image.isNull()) return false;
    m_image.fill(0u);
    return true;
}

TColor32 TBitmap32Ex::PixelS(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    return Pixel(x, y);
}

void TBitmap32Ex::SetPixelS(int x, int y, TColor32 c)
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    SetPixel(x, y, c);
}

void TBitmap32Ex::Fill(TColor32 c)
{
    if (!Empty()) m_image.fill(c);
}

void TBitmap32Ex::FillRect(const QRect& rect, TColor32 c)
{
    // Clipping first lets the loop index scan lines unchecked; QRect's bottom() is inclusive,
    // hence the <= in the loop.
    const QRect r = rect.intersected(BoundsRect());
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        TColor32* line = ScanLine(y) + r.left();
        std::fill(line, line + r.width(), c);
    }
}

namespace {

// Clips a copy of srcRect (in src) to dstPos (in dst) against both bitmaps.
// Returns the clipped source rectangle and moves dstPos along with it.
QRect clipCopy(const QRect& srcBounds, const QRect& dstBounds, QRect srcRect, QPoint& dstPos)
{
    // Clips the source first, then moves the destination by as much as the source's top-left
    // moved. E.g. srcRect (-2, 0, 10×5) in an 8-wide source with dstPos (5, 5) gives s = (0, 0,
    // 8×5) and d = (7, 5).
    QRect s = srcRect.intersected(srcBounds);
    if (s.isEmpty()) return {};
    QPoint d = dstPos + (s.topLeft() - srcRect.topLeft());
    QRect dr(d, s.size());
    const QRect dc = dr.intersected(dstBounds);
    if (dc.isEmpty()) return {};
    // Clips the destination next and moves the source's corner by the same offset. Continuing the
    // example with a 12-wide destination: dr (7, 5, 8×5) becomes 5 wide, so s becomes (0, 0, 5×5).
    s = QRect(s.topLeft() + (dc.topLeft() - dr.topLeft()), dc.size());
    dstPos = dc.topLeft();
    return s;
}

} // namespace

void TBitmap32Ex::CopyRect(const TBitmap32Ex& src, const QRect& srcRect, const QPoint& dstPos)
{
    QPoint d = dstPos;
    const QRect s = clipCopy(src.BoundsRect(), BoundsRect(), srcRect, d);
    if (s.isEmpty()) return;
    // Each row moves as raw 32-bit pixels, alpha included, with no blending.
    for (int row = 0; row < s.height(); ++row)
        std::memmove(ScanLine(d.y() + row) + d.x(), src.ScanLine(s.top() + row) + s.left(),
                     std::size_t(s.width()) * sizeof(TColor32));
}

void TBitmap32Ex::MergeRect(const TBitmap32Ex& src, const QRect& srcRect, const QPoint& dstPos)
{
    QPoint d = dstPos;
    const QRect s = clipCopy(src.BoundsRect(), BoundsRect(), srcRect, d);
    if (s.isEmpty()) return;
    for (int row = 0; row < s.height(); ++row) {
        const TColor32* sp = src.ScanLine(s.top() + row) + s.left();
        TColor32* dp = ScanLine(d.y() + row) + d.x();
        MergeRow(sp, dp, std::size_t(s.width()));
    }
}

void TBitmap32Ex::MergeCoverage(const QImage& mask, TColor32 colour)
{
    if (Empty() || mask.isNull() || mask.depth() != 8) return;
    const unsigned ca = AlphaOf(colour);
    // A fully transparent colour can change no pixel, so there is nothing to merge.
    if (ca == 0) return;
    const TColor32 rgb = colour & 0x00FFFFFFu;
    // A mask smaller than the bitmap touches only their overlap at (0, 0).
    const int w = std::min(Width(), mask.width());
    const int h = std::min(Height(), mask.height());
    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.constScanLine(y);
        TColor32* line = ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Most of a text's or an arc's mask is empty: eight bytes a look.
            if (x + 8 <= w) {
                std::uint64_t eight = 0;
                // memcpy reads the eight bytes without an aligned load; x += 7 plus the loop's ++x
                // steps past all eight.
                std::memcpy(&eight, m + x, sizeof eight);
                if (eight == 0) {
                    x += 7;
                    continue;
                }
            }
            const unsigned cov = m[x];
            if (cov == 0) continue;
            // The coverage scales the colour's alpha, rounded: cov 128 with alpha 255 gives (32640
            // + 127) / 255 = 128, while cov 1 with alpha 100 gives 227 / 255 = 0 and the pixel is
            // skipped.
            const unsigned a = (cov * ca + 127) / 255;
            if (a != 0) line[x] = MergeColor32(rgb | (TColor32(a) << 24), line[x]);
        }
    }
}

void TBitmap32Ex::DrawPolyline(std::span<const TFixedPoint> points, TColor32 colour, TPolyFillMode fillMode,
                               bool closed, unsigned flags, TDrawingCache* cache)
{
    if (Empty() || points.empty() || AlphaOf(colour) == 0) return;

    const bool aa = flags & PolylineFlags::Antialiased;
    const bool smooth = aa && (flags & PolylineFlags::Smooth);
    const bool filled = flags & PolylineFlags::Filled;
    // Outline counts only when Filled, Antialiased and Smooth are all set.
    const bool outline = filled && smooth && (flags & PolylineFlags::Outline);

    // Points are pixel centres; Qt's pixel (x, y) covers [x, x+1) × [y, y+1),
    // so lines and fills are drawn half a pixel further on. For aliased
    // lines Qt itself lights pixel (x, y) for the point (x, y).
    auto polygon = [&](double shift) {
        QPolygonF poly;
        poly.reserve(qsizetype(points.size()));
        for (const TFixedPoint& p : points)
            poly << QPointF(double(p.X) / FixedOne + shift, double(p.Y) / FixedOne + shift);
        return poly;
    };

    std::optional<TDrawingCache> oneOff;
    QImage made;
    // The mask comes from the caller's cache, or from a cache that lives only for this call when
    // cache is null.
    QImage& mask = (cache ? *cache : oneOff.emplace()).ClearedMask(QSize(Width(), Height()), made);
    if (mask.isNull()) return;
    {
        QPainter painter(&mask);
        // Source mode writes coverage into the mask instead of blending it with what the mask
        // held.
        painter.setCompositionMode(QPainter::CompositionMode_Source);

        const auto strokeLine = [&](bool antialiased, bool roundKind, bool closeIt) {
            const QPolygonF poly = polygon(antialiased ? 0.5 : 0.0);
            const QRectF extent = poly.boundingRect();
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            // A bounding box of zero size means every point coincides.
            if (extent.width() == 0 && extent.height() == 0) {
                // All points coincide: one dot.
                const QPointF c = poly.first();
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0, 0, 0, 255));
                if (antialiased && roundKind) {
                    // A round dot of radius 0.5 centred on the shifted point covers about one
                    // pixel.
                    painter.drawEllipse(c, 0.5, 0.5);
                } else if (antialiased) {
                    painter.drawRect(QRectF(c.x() - 0.5, c.y() - 0.5, 1.0, 1.0));
                } else {
                    painter.setBrush(Qt::NoBrush);
                    painter.setPen(QPen(QColor(0, 0, 0, 255), 1.0));
                    // Aliased points are unshifted, so floor picks the pixel whose centre is the
                    // point.
                    painter.drawPoint(QPoint(int(std::floor(c.x())), int(std::floor(c.y()))));
                }
                return;
            }
            QPen pen(QColor(0, 0, 0, 255));
            if (antialiased) {
                pen.setWidthF(1.0);
                pen.setCapStyle(roundKind ? Qt::RoundCap : Qt::SquareCap);
                pen.setJoinStyle(roundKind ? Qt::RoundJoin : Qt::MiterJoin);
            } else {
                pen.setWidth(0); // cosmetic one-pixel line
                pen.setCapStyle(Qt::SquareCap);
            }
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // drawPolygon joins the last point back to the first.
            if (closeIt)
                painter.drawPolygon(poly);
            else
                painter.drawPolyline(poly);
        };

        const auto fillPolygon = [&](bool antialiased) {
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 255));
            // pfWinding maps to Qt's non-zero rule; anything else maps to even-odd.
            painter.drawPolygon(polygon(0.5), fillMode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
        };

        if (!filled) {
            strokeLine(aa, smooth, closed);
        } else if (outline) {
            // The aliased fill is written in Source mode; SourceOver then lets the outline's
            // partial coverage add over the fill's edge instead of replacing it.
            fillPolygon(false);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            strokeLine(true, true, true);
        } else {
            // Without Outline, Smooth changes nothing for fills: only aa decides.
            fillPolygon(aa);
        }
    }
    // The mask holds only coverage, and the colour is applied in this single merge.
    MergeCoverage(mask, colour);
}
