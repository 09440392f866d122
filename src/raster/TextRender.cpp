/*
 * Turns a TTextFont into a QFont, and measures and draws text on a TBitmap32Ex. Each text method
 * uses the caller's TDrawingCache, or a temporary one that lives only for the call when given
 * null. Width and drawing try the cache's glyph strips first and fall back to Qt metrics and
 * QPainter when the strips give no result. Drawing puts coverage into a cleared mask the size of
 * the bitmap, and MergeCoverage then blends that mask in the colour.
 */
#include "raster/TextRender.h"

#include "raster/DrawingCache.h"
#include "raster/GlyphStrips.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QFont BuildQFont(const TTextFont& font)
{
    QFont f(font.Face);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    f.setKerning(true);
    // Any integer may come from a skin; real text is between 1 and a few
    // hundred pixels high.
    constexpr int maxPixels = 4096;
    // Clamping before std::abs also keeps INT_MIN away from it.
    const int height = std::clamp(font.Height, -maxPixels, maxPixels);
    int em = std::abs(height);
    if (height > 0) {
        // Cell height to em height, by the face's own proportions measured at
        // a large size (where hinting does not round them).
        constexpr int reference = 1000;
        QFont probe(f);
        probe.setPixelSize(reference);
        const QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        // Example: with a cell of 1200 at the reference size, Height 24 gives em = lround(24 ×
        // 1000 / 1200) = 20. A zero cell leaves em at Height.
        if (cell > 0) em = int(std::lround(height * double(reference) / cell));
    }
    // Height 0 ends up as 1 pixel, and Height -16 becomes em 16 directly.
    f.setPixelSize(std::clamp(em, 1, maxPixels));
    return f;
}

} // namespace

QFont MakeQFont(const TTextFont& font)
{
    return BuildQFont(font);
}

int TBitmap32Ex::TextWidth(const QString& text, TDrawingCache* cache) const
{
    std::optional<TDrawingCache> oneOff;
    // oneOff outlives every use of kept, since both end with the function.
    TDrawingCache& kept = cache ? *cache : oneOff.emplace();
    if (const auto width = kept.Strips(Font).Width(text)) return *width;
    return QFontMetrics(kept.Font(Font)).horizontalAdvance(text);
}

int TBitmap32Ex::TextHeight(TDrawingCache* cache) const
{
    std::optional<TDrawingCache> oneOff;
    const QFontMetrics m((cache ? *cache : oneOff.emplace()).Font(Font));
    return m.ascent() + m.descent();
}

void TBitmap32Ex::RenderText(int x, int y, const QString& text, TColor32 colour, TDrawingCache* cache)
{
    if (Empty() || text.isEmpty() || AlphaOf(colour) == 0) return;
    std::optional<TDrawingCache> oneOff;
    TDrawingCache& kept = cache ? *cache : oneOff.emplace();
    QImage made;
    // A null mask means there is nothing to draw into, so the text is dropped.
    QImage& mask = kept.ClearedMask(QSize(Width(), Height()), made);
    if (mask.isNull()) return;
    TGlyphStrips& strips = kept.Strips(Font);
    // y is the top of the text, and adding Ascent gives the baseline that both the strips and
    // drawText take. Draw returning false sends the text to QPainter instead.
    if (!strips.Draw(mask, x, y + strips.Ascent(), text)) {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(kept.Font(Font));
        painter.setPen(QColor(0, 0, 0, 255));
        painter.drawText(QPoint(x, y + strips.Ascent()), text);
    }
    MergeCoverage(mask, colour);
}
