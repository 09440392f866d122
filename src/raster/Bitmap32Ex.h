#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

// A pixel: 0xAARRGGBB with straight (non-premultiplied) alpha. Inside the
// program every bitmap holds straight alpha; only the buffer handed to the
// window is premultiplied (see WindowOpacity.h).
using TColor32 = std::uint32_t;

constexpr std::uint8_t AlphaOf(TColor32 c)
{
    return std::uint8_t(c >> 24);
}
constexpr std::uint8_t RedOf(TColor32 c)
{
    return std::uint8_t(c >> 16);
}
constexpr std::uint8_t GreenOf(TColor32 c)
{
    return std::uint8_t(c >> 8);
}
constexpr std::uint8_t BlueOf(TColor32 c)
{
    return std::uint8_t(c);
}
constexpr TColor32 Color32(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return (TColor32(a & 0xFF) << 24) | (TColor32(r & 0xFF) << 16) | (TColor32(g & 0xFF) << 8) | TColor32(b & 0xFF);
}

// The "merge" blend of a straight-alpha pixel src over a straight-alpha pixel
// dst, giving a straight-alpha pixel. It is source-over that also builds up
// the destination alpha:
//   src alpha 255       -> src
//   src alpha 0         -> dst
//   dst alpha 0         -> src
//   otherwise, with a = src alpha / 255 and b = dst alpha / 255:
//     alpha  = a + b(1 - a)
//     colour = (Cs·a + Cd·b(1 - a)) / (a + b(1 - a))      per channel
// computed in integers as fa = As·255, fb = Ad·(255 − As), t = fa + fb:
//     alpha = round(t / 255), colour = floor((Cs·fa + Cd·fb + t/2) / t).
// Merging the layers of a scene in order therefore gives a composed bitmap
// whose alpha is the union of the layers' coverage.
// Inline: it runs for every composed pixel.
inline TColor32 MergeColor32(TColor32 src, TColor32 dst)
{
    const unsigned as = src >> 24;
    if (as == 255) return src;
    if (as == 0) return dst;
    const unsigned ad = dst >> 24;
    if (ad == 0) return src;
    if (ad == 255) {
        // The same sums over an opaque pixel, whose total weight is always
        // 255 * 255: a division by a constant costs a multiplication.
        constexpr unsigned t = 255 * 255;
        const unsigned fa = as * 255;
        const unsigned fb = 255 * (255 - as);
        const auto channel = [&](int shift) {
            return ((((src >> shift) & 0xFFu) * fa + ((dst >> shift) & 0xFFu) * fb + t / 2) / t) << shift;
        };
        return 0xFF000000u | channel(16) | channel(8) | channel(0);
    }
    const unsigned fa = as * 255;
    const unsigned fb = ad * (255 - as);
    const unsigned t = fa + fb;
    const unsigned half = t / 2;
    const unsigned a = (t + 127) / 255;
    const unsigned r = (((src >> 16) & 0xFFu) * fa + ((dst >> 16) & 0xFFu) * fb + half) / t;
    const unsigned g = (((src >> 8) & 0xFFu) * fa + ((dst >> 8) & 0xFFu) * fb + half) / t;
    const unsigned b = ((src & 0xFFu) * fa + (dst & 0xFFu) * fb + half) / t;
    return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}

// dst[i] = MergeColor32(src[i], dst[i]) for n pixels. Where a layer lies
// over nothing yet, or is opaque or transparent, four pixels at once.
void MergeRow(const TColor32* src, TColor32* dst, std::size_t n);

// A point in 16.16 fixed point: 65536 is one pixel. A whole-number
// coordinate (x·65536) is the centre of pixel x.
struct TFixedPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};
constexpr std::int32_t FixedOne = 65536;
constexpr TFixedPoint FixedPoint(int x, int y)
{
    return {x * FixedOne, y * FixedOne};
}
TFixedPoint FixedPointF(double x, double y);

// Fill rules of DrawPolyline.
enum TPolyFillMode : int {
    pfAlternate = 0, // even-odd
    pfWinding = 1, // non-zero
};

// Style flags of DrawPolyline (bits).
namespace PolylineFlags {
constexpr unsigned Antialiased = 1u << 0; // antialias
constexpr unsigned Smooth = 1u << 1; // with Antialiased: the smoother kind
constexpr unsigned Filled = 1u << 2; // fill the polygon instead of stroking the line
constexpr unsigned Outline = 1u << 3; // with Filled|Antialiased|Smooth: plain fill, then smooth outline
} // namespace PolylineFlags

class TDrawingCache;

// The font a bitmap draws text with. Height follows the classic convention
// of font heights: a positive value is the cell height in pixels (ascent +
// descent, internal leading included), a negative value is the character
// (em) height in pixels.
struct TTextFont {
    QString Face = QStringLiteral("Arial");
    int Height = 12;
    bool Bold = false;
    bool Italic = false;

    bool operator==(const TTextFont&) const = default;
};

// A width × height bitmap of 32-bit straight-alpha pixels in row-major order,
// top row first, each row exactly width pixels long (no padding), backed by a
// QImage of Format_ARGB32. A fresh or resized bitmap is all zero.
class TBitmap32Ex {
public:
    TBitmap32Ex() = default;
    TBitmap32Ex(int width, int height);

    // A copy of any QImage, converted to 0xAARRGGBB straight alpha.
    static TBitmap32Ex FromImage(const QImage& image);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull() || Width() <= 0 || Height() <= 0; }
    QRect BoundsRect() const { return QRect(0, 0, Width(), Height()); }

    // Resizes to width × height (negative sizes count as 0) and clears every
    // pixel to 0. Returns false (and leaves the bitmap empty) when the memory
    // could not be had.
    bool SetSize(int width, int height);

    TColor32* ScanLine(int y) { return reinterpret_cast<TColor32*>(m_image.scanLine(y)); }
    const TColor32* ScanLine(int y) const { return reinterpret_cast<const TColor32*>(m_image.constScanLine(y)); }
    // All pixels, width × height of them, rows contiguous. Null when empty.
    TColor32* Bits() { return Empty() ? nullptr : ScanLine(0); }
    const TColor32* Bits() const { return Empty() ? nullptr : ScanLine(0); }
    std::size_t PixelCount() const { return Empty() ? 0 : std::size_t(Width()) * std::size_t(Height()); }

    TColor32 Pixel(int x, int y) const { return ScanLine(y)[x]; }
    void SetPixel(int x, int y, TColor32 c) { ScanLine(y)[x] = c; }
    // Checked variants: outside the bitmap PixelS gives 0 and SetPixelS does nothing.
    TColor32 PixelS(int x, int y) const;
    void SetPixelS(int x, int y, TColor32 c);

    void Fill(TColor32 c);
    // Fills the part of rect that lies inside the bitmap.
    void FillRect(const QRect& rect, TColor32 c);

    // Opaque copy: the pixels of srcRect in src, alpha included, replace those
    // at dstPos. Clipped to both bitmaps. src may be this bitmap only when the
    // two rectangles do not overlap.
    void CopyRect(const TBitmap32Ex& src, const QRect& srcRect, const QPoint& dstPos);
    // Blending copy: like CopyRect, each source pixel merged (MergeColor32)
    // over the destination pixel.
    void MergeRect(const TBitmap32Ex& src, const QRect& srcRect, const QPoint& dstPos);

    // Merges colour, its alpha scaled by a coverage mask, into the bitmap:
    // mask is a Format_Alpha8 image (or any 8-bit image, its bytes read as
    // coverage) of the bitmap's size or smaller placed at (0, 0). Pixels of
    // coverage 0 are left untouched.
    void MergeCoverage(const QImage& mask, TColor32 colour);

    // Draws the point list with the given style (PolylineFlags):
    //   not Filled: bits 0 and 1 clear: plain (aliased) 1-pixel polyline;
    //               Antialiased: antialiased 1-pixel polyline (square ends);
    //               Antialiased | Smooth: the smoother kind (round ends and joins);
    //   Filled:     bits 0 and 1 clear: plain filled polygon with fillMode;
    //               Antialiased (with or without Smooth): antialiased filled polygon;
    //               Antialiased | Smooth | Outline: plain filled polygon, then the
    //               smoother antialiased outline, closed.
    // closed joins the last point back to the first (for lines). Whole-number
    // coordinates are pixel centres; a line through them lights those pixels.
    // A polyline whose points all coincide draws one dot. The drawing is done
    // as a coverage mask (Qt's raster engine) merged in colour. cache, and
    // the text members' cache, keeps what the next drawing can use again
    // (null: nothing is kept).
    void DrawPolyline(std::span<const TFixedPoint> points, TColor32 colour, TPolyFillMode fillMode, bool closed,
                      unsigned flags, TDrawingCache* cache = nullptr);

    // Text output with Font: RenderText draws text with the top of its cell at
    // y and its origin at x, in colour, the font's antialiasing turned into
    // alpha (coverage × the colour's alpha), merged over what is there; what
    // falls outside the bitmap is cut off. TextWidth is the advance width of
    // text in pixels, TextHeight the font's cell height.
    TTextFont Font;
    int TextWidth(const QString& text, TDrawingCache* cache = nullptr) const;
    int TextHeight(TDrawingCache* cache = nullptr) const;
    void RenderText(int x, int y, const QString& text, TColor32 colour, TDrawingCache* cache = nullptr);

    // The backing store (Format_ARGB32, straight alpha). Resizing or changing
    // its format through this reference breaks the class's guarantees.
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};
