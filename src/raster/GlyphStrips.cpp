#include "raster/GlyphStrips.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr char16_t kCharacters[] = u"0123456789-./\u03C0";
constexpr int kCount = int(std::size(kCharacters)) - 1;

// Above this Qt fills glyph outlines instead of blending cached glyphs, and
// a whole text's fill is not the sum of its glyphs' (measured at 66 pixels).
constexpr int kLargestPixelSize = 64;

// Qt's own advance for a text, in 1/64 pixel, or -1 when it is not a whole
// number of those (then the text is left to Qt).
std::int64_t fixedAdvance(const QFontMetricsF& m, const QString& text)
{
    const double a = m.horizontalAdvance(text) * 64.0;
    const double r = std::round(a);
    return r == a && r >= 0 ? std::int64_t(r) : -1;
}

} // namespace

int TGlyphStrips::indexOf(QChar c)
{
    for (int i = 0; i < kCount; ++i)
        if (kCharacters[i] == c.unicode()) return i;
    return -1;
}

TGlyphStrips::TGlyphStrips(const QFont& font)
    : m_font(font)
    , m_glyphs(kCount)
{
    const QFontMetrics metrics(font);
    m_ascent = metrics.ascent();
    m_descent = metrics.descent();
    if (font.pixelSize() < 1 || font.pixelSize() > kLargestPixelSize) return;

    const QFontMetricsF m(font);
    for (int i = 0; i < kCount; ++i) {
        const QChar c(kCharacters[i]);
        m_glyphs[i].advance = fixedAdvance(m, QString(c));
        m_glyphs[i].usable = m.inFont(c) && m_glyphs[i].advance >= 0;
    }
    // A pair that is not as wide as its parts is kerned or joined: neither
    // character is drawn from strips, so no text of usable ones holds it.
    for (int i = 0; i < kCount; ++i)
        for (int j = 0; j < kCount; ++j) {
            if (!m_glyphs[i].usable || !m_glyphs[j].usable) continue;
            const QString pair = QString(QChar(kCharacters[i])) + QChar(kCharacters[j]);
            if (fixedAdvance(m, pair) != m_glyphs[i].advance + m_glyphs[j].advance)
                m_glyphs[i].usable = m_glyphs[j].usable = false;
        }
}

std::optional<int> TGlyphStrips::Width(QStringView text) const
{
    std::int64_t sum = 0;
    for (const QChar c : text) {
        const int i = indexOf(c);
        if (i < 0 || !m_glyphs[i].usable) return std::nullopt;
        sum += m_glyphs[i].advance;
    }
    // Rounded half up, as Qt rounds its fixed-point widths.
    return int((sum + 32) >> 6);
}

const TGlyphStrips::TStrip& TGlyphStrips::strip(int glyph, int subpixel)
{
    TStrip& s = m_glyphs[glyph].strips[subpixel];
    if (s.made) return s;
    s.made = true;

    // Drawn alone with room on every side, at the same fraction of a pixel
    // as in the text: Qt's rasteriser sees only the glyph and that fraction.
    const int em = m_font.pixelSize();
    const int pad = em + 4;
    const int advancePixels = int(m_glyphs[glyph].advance >> 6) + 1;
    QImage tile(advancePixels + 2 * pad, m_ascent + m_descent + 2 * pad, QImage::Format_Alpha8);
    if (tile.isNull()) return s;
    tile.fill(0);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(m_font);
        painter.setPen(QColor(0, 0, 0, 255));
        painter.drawText(QPointF(pad + subpixel / 64.0, pad + m_ascent), QString(QChar(kCharacters[glyph])));
    }

    int left = tile.width(), right = -1, top = tile.height(), bottom = -1;
    for (int y = 0; y < tile.height(); ++y) {
        const uchar* row = tile.constScanLine(y);
        for (int x = 0; x < tile.width(); ++x)
            if (row[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0) { // no ink
        s.usable = true;
        return s;
    }
    // Ink reaching the tile's edge may have been cut off.
    if (left == 0 || top == 0 || right == tile.width() - 1 || bottom == tile.height() - 1) return s;

    s.left = left - pad;
    s.top = top - (pad + m_ascent);
    s.width = right - left + 1;
    s.height = bottom - top + 1;
    s.coverage.resize(std::size_t(s.width) * std::size_t(s.height));
    for (int y = 0; y < s.height; ++y)
        std::memcpy(s.coverage.data() + std::size_t(y) * std::size_t(s.width), tile.constScanLine(top + y) + left,
                    std::size_t(s.width));
    s.usable = true;
    return s;
}

bool TGlyphStrips::Draw(QImage& mask, int x, int baseline, QStringView text)
{
    if (mask.format() != QImage::Format_Alpha8) return false;
    struct TPlaced {
        const TStrip* strip;
        std::int64_t pen; // whole pixel of the pen
    };
    // Placed and checked before anything is written, so that a text left to
    // Qt finds the mask as it was.
    constexpr std::size_t kLongest = 64;
    if (std::size_t(text.size()) > kLongest) return false;
    std::array<TPlaced, kLongest> placed;
    std::size_t n = 0;
    std::int64_t pen = std::int64_t(x) * 64;
    std::int64_t inkEnd = std::numeric_limits<std::int64_t>::min();
    for (const QChar c : text) {
        const int i = indexOf(c);
        if (i < 0 || !m_glyphs[i].usable) return false;
        const TStrip& s = strip(i, int(pen & 63));
        if (!s.usable) return false;
        const std::int64_t whole = pen >> 6;
        if (s.width > 0) {
            if (whole + s.left < inkEnd) return false;
            inkEnd = whole + s.left + s.width;
        }
        placed[n++] = TPlaced{&s, whole};
        pen += m_glyphs[i].advance;
    }

    const std::int64_t w = mask.width();
    const std::int64_t h = mask.height();
    for (std::size_t k = 0; k < n; ++k) {
        const TStrip& s = *placed[k].strip;
        const std::int64_t x0 = placed[k].pen + s.left;
        const std::int64_t from = std::max<std::int64_t>(0, -x0);
        const std::int64_t to = std::min<std::int64_t>(s.width, w - x0);
        if (from >= to) continue;
        for (int row = 0; row < s.height; ++row) {
            const std::int64_t y = std::int64_t(baseline) + s.top + row;
            if (y < 0 || y >= h) continue;
            std::memcpy(mask.scanLine(int(y)) + (x0 + from), s.coverage.data() + std::size_t(row) * s.width + from,
                        std::size_t(to - from));
        }
    }
    return true;
}
