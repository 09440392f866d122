/*
 * Keeps the last text font's QFont and strips, rebuilding each only when the asked font differs,
 * and reuses up to four cleared Alpha8 masks matched by exact size.
 */
#include "raster/DrawingCache.h"

#include "raster/TextRender.h"

#include <algorithm>

const QFont& TDrawingCache::Font(const TTextFont& font)
{
    if (m_fontOf != font) {
        m_font = MakeQFont(font);
        m_fontOf = font;
    }
    return m_font;
}

TGlyphStrips& TDrawingCache::Strips(const TTextFont& font)
{
    if (!m_strips || m_stripsOf != font) {
        m_strips.emplace(Font(font));
        m_stripsOf = font;
    }
    return *m_strips;
}

QImage& TDrawingCache::ClearedMask(QSize size, QImage& made)
{
    constexpr std::size_t kKept = 4;
    constexpr qint64 kKeptPixels = qint64(1) << 18;
    // 512 × 512 is exactly 2^18 and is still kept; anything larger is built in the caller's `made`
    // each time.
    if (qint64(size.width()) * size.height() > kKeptPixels) {
        made = QImage(size, QImage::Format_Alpha8);
        made.fill(0);
        return made;
    }
    auto it = std::find_if(m_masks.begin(), m_masks.end(), [&](const QImage& m) { return m.size() == size; });
    if (it == m_masks.end()) {
        // A fifth size evicts the oldest-added mask, and a returned reference lasts only until a
        // later call changes m_masks.
        if (m_masks.size() == kKept) m_masks.erase(m_masks.begin());
        m_masks.emplace_back(size, QImage::Format_Alpha8);
        it = m_masks.end() - 1;
    }
    it->fill(0);
    return *it;
}
