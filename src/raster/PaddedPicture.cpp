/*
 * Caches a copy of a picture with a one-pixel border that repeats its edge pixels, rebuilt only
 * when the image's cache key changes.
 */
#include "raster/PaddedPicture.h"

#include <algorithm>

const TBitmap32Ex& TPaddedPicture::Of(const TBitmap32Ex& picture)
{
    const qint64 key = picture.Image().cacheKey();
    if (key == m_key && !m_padded.Empty()) return m_padded;
    const int w = picture.Width();
    const int h = picture.Height();
    m_padded = TBitmap32Ex(w + 2, h + 2);
    for (int y = 0; y < h + 2; ++y) {
        // Padded rows 0 and h + 1 repeat the picture's first and last rows.
        const TColor32* from = picture.ScanLine(std::clamp(y - 1, 0, h - 1));
        TColor32* to = m_padded.ScanLine(y);
        to[0] = from[0];
        std::copy_n(from, w, to + 1);
        to[w + 1] = from[w - 1];
    }
    m_key = key;
    return m_padded;
}
