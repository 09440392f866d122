#pragma once

#include <QFont>
#include <QImage>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A measurement's text (digits, sign, point, fraction bar, π) measured and
// drawn from each glyph's coverage as Qt rasterised it once, for each of the
// 64 subpixel positions a pen can stand at, instead of shaped and rasterised
// anew. The text box shows a new measurement at every step of a drag, and
// after the pause between two motion events Qt's shaping and painting run
// with cold caches; a few strips of bytes do not.
//
// A text is only taken when the result is Qt's own to the pixel: each of its
// characters is in the font itself, every pair of them is as wide as its two
// characters (no kerning, no ligature), and the glyphs' ink does not share a
// column, so that one glyph's coverage never blends with another's. Anything
// else is left to Qt (the callers fall back).
class TGlyphStrips {
public:
    explicit TGlyphStrips(const QFont& font);

    int Ascent() const { return m_ascent; }

    // The advance width in whole pixels, as QFontMetrics gives it.
    std::optional<int> Width(QStringView text) const;

    // Writes the text's coverage with its origin at x on the baseline into an
    // all-zero Alpha8 mask, cut off at the mask's edges. Returns false, with
    // the mask untouched, when the text is not one these strips can draw.
    bool Draw(QImage& mask, int x, int baseline, QStringView text);

private:
    struct TStrip {
        bool made = false;
        bool usable = false;
        int left = 0; // ink columns and rows relative to the pen's whole pixel
        int top = 0; // and the baseline
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };
    struct TGlyph {
        bool usable = false;
        std::int64_t advance = 0; // in 1/64 pixel, as Qt keeps it
        std::array<TStrip, 64> strips;
    };

    static int indexOf(QChar c);
    const TStrip& strip(int glyph, int subpixel);

    QFont m_font;
    int m_ascent = 0;
    int m_descent = 0;
    std::vector<TGlyph> m_glyphs;
};
