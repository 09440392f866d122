#pragma once

#include "raster/Bitmap32Ex.h"
#include "raster/GlyphStrips.h"

#include <QFont>
#include <QImage>
#include <QSize>

#include <optional>
#include <vector>

// What drawing text and lines into bitmaps keeps from one drawing to the
// next: the Qt font of the last text font, its glyph strips, and cleared
// coverage masks of the last few sizes with their paint engines. The text
// box and the arc are drawn anew at every step of a drag; building the font
// (measuring the face's proportions), its strips, or a new image and paint
// engine each time would cost more than the drawing. Whoever draws often
// keeps one (the scene does); a bitmap drawn without one builds what it
// needs for that drawing alone.
class TDrawingCache {
public:
    TDrawingCache() = default;
    TDrawingCache(const TDrawingCache&) = delete;
    TDrawingCache& operator=(const TDrawingCache&) = delete;

    const QFont& Font(const TTextFont& font);
    TGlyphStrips& Strips(const TTextFont& font);
    // A cleared coverage mask of size. Masks beyond a size worth keeping
    // are made in `made`.
    QImage& ClearedMask(QSize size, QImage& made);

private:
    std::optional<TTextFont> m_fontOf;
    QFont m_font;
    std::optional<TTextFont> m_stripsOf;
    std::optional<TGlyphStrips> m_strips;
    std::vector<QImage> m_masks;
};
