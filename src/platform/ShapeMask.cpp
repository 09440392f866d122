/*
 * Keeps one bit per pixel, set where an image's alpha is non-zero, in rows of 64-bit words. Assign
 * and Update bring the bits in line with an image and grow m_extent, which covers every set bit
 * but may be larger; Rects scans only m_extent, hands each row's runs of set bits to TRunMerger
 * and shrinks m_extent to those runs.
 */
#include "platform/ShapeMask.h"

#include "platform/RunMerger.h"

#include <algorithm>

TShapeMask::TShapeMask(QSize size)
    : m_width(std::max(0, size.width()))
    , m_height(std::max(0, size.height()))
    , m_wordsPerRow((size_t(m_width) + 63) / 64)
    , m_bits(m_wordsPerRow * size_t(m_height), 0)
{ }

bool TShapeMask::Contains(QPoint p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() < m_width && p.y() < m_height && Bit(p.x(), p.y());
}

void TShapeMask::Assign(const QImage& image)
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
    m_extent = QRect();
    Update(image, QRect(0, 0, m_width, m_height));
}

bool TShapeMask::Update(const QImage& image, const QRegion& area, QPoint origin)
{
    if (image.depth() != 32) return false;
    bool changed = false;
    const QRect bounds = image.rect().translated(origin) & QRect(0, 0, m_width, m_height);
    for (const QRect& rect : area& bounds) {
        bool any = false;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y - origin.y()));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                // For x = 70 this is bit 6 of the row's second word.
                const std::uint64_t flag = std::uint64_t(1) << (x & 63);
                std::uint64_t& word = m_bits[Index(y, x)];
                const bool visible = (line[x - origin.x()] >> 24) != 0;
                any |= visible;
                if (visible != ((word & flag) != 0)) {
                    word ^= flag;
                    changed = true;
                }
            }
        }
        // The whole rectangle is added, not just its visible pixels; clearing bits never shrinks
        // m_extent.
        if (any) m_extent |= rect;
    }
    return changed;
}

std::vector<QRect> TShapeMask::Rects()
{
    TRunMerger runs;
    QRect held;
    const int end = m_extent.right() + 1;
    for (int y = m_extent.top(); y <= m_extent.bottom(); ++y) {
        runs.BeginRow(y);
        int x = m_extent.left();
        while (x < end) {
            // Whole empty words are skipped at once.
            if ((x & 63) == 0 && m_bits[Index(y, x)] == 0) {
                x += 64;
                continue;
            }
            if (!Bit(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < end && Bit(x, y))
                ++x;
            // Runs are half-open: set pixels 5 to 9 give Add(5, 10).
            runs.Add(start, x);
            held |= QRect(start, y, x - start, 1);
        }
    }
    // The runs' bounding box replaces the grown extent, so later scans skip rows emptied
    // meanwhile.
    m_extent = held;
    return runs.Finish();
}
