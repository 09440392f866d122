#include "raster/TextRender.h"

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
        if (cell > 0) em = int(std::lround(height * double(reference) / cell));
    }
    f.setPixelSize(std::clamp(em, 1, maxPixels));
    return f;
}

TGlyphStrips& stripsFor(const TTextFont& font)
{
    thread_local TTextFont lastFont;
    thread_local std::optional<TGlyphStrips> strips;
    if (!strips || !(font == lastFont)) {
        strips.emplace(MakeQFont(font));
        lastFont = font;
    }
    return *strips;
}

} // namespace

QFont MakeQFont(const TTextFont& font)
{
    // The text box asks for the same font twice at every redraw (measure,
    // then draw); measuring the face's proportions each time is wasted work.
    static TTextFont lastFont;
    static QFont lastQFont;
    static bool built = false;
    if (!built || !(font == lastFont)) {
        lastQFont = BuildQFont(font);
        lastFont = font;
        built = true;
    }
    return lastQFont;
}

int TBitmap32Ex::TextWidth(const QString& text) const
{
    if (const auto width = stripsFor(Font).Width(text)) return *width;
    return QFontMetrics(MakeQFont(Font)).horizontalAdvance(text);
}

int TBitmap32Ex::TextHeight() const
{
    const QFontMetrics m(MakeQFont(Font));
    return m.ascent() + m.descent();
}

void TBitmap32Ex::RenderText(int x, int y, const QString& text, TColor32 colour)
{
    if (Empty() || text.isEmpty() || AlphaOf(colour) == 0) return;
    QImage made;
    QImage& mask = ClearedMask(made);
    if (mask.isNull()) return;
    TGlyphStrips& strips = stripsFor(Font);
    if (!strips.Draw(mask, x, y + strips.Ascent(), text)) {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(MakeQFont(Font));
        painter.setPen(QColor(0, 0, 0, 255));
        painter.drawText(QPoint(x, y + strips.Ascent()), text);
    }
    MergeCoverage(mask, colour);
}
