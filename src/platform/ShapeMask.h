#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <vector>

// Which pixels of a window its X shape holds, one bit each (1 MiB for a
// 3840x2160 desktop). A change of the picture then goes to the server as the
// whole new shape in one request: no pixel that stays visible is out of the
// shape for a moment, so a pointer resting on it never leaves the window.
// (Taking the damaged area out and putting its visible pixels back, in two
// requests, makes the server report a Leave and an Enter at the unmoved
// pointer, and the SHAPE extension has no request that does both at once.)
class TShapeMask {
public:
    TShapeMask() = default;
    explicit TShapeMask(QSize size);

    QSize Size() const { return {m_width, m_height}; }
    bool Contains(QPoint p) const;

    // Takes the pixels of non-zero alpha of the whole image (ARGB32 with
    // the alpha in the top byte, of the mask's size).
    void Assign(const QImage& image);

    // Brings the pixels inside `area` in line with the image's alpha; true
    // when any of them changed. The image may hold a piece of the window
    // only, its top-left pixel at `origin`.
    bool Update(const QImage& image, const QRegion& area, QPoint origin = {});

    // The pixels held, as disjoint rectangles (rows of equal runs merged).
    // Costs a scan of the area the held pixels have covered since the last call.
    std::vector<QRect> Rects();

private:
    bool Bit(int x, int y) const { return (m_bits[Index(y, x)] >> (x & 63)) & 1u; }
    size_t Index(int y, int x) const { return size_t(y) * m_wordsPerRow + size_t(x >> 6); }

    int m_width = 0;
    int m_height = 0;
    size_t m_wordsPerRow = 0;
    std::vector<std::uint64_t> m_bits;
    QRect m_extent; // holds every set bit
};
