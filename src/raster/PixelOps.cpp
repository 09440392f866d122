#include "raster/PixelOps.h"

#include <vector>

#include <algorithm>
#include <array>

namespace {

// round(n / d) for n >= 0, d > 0, halves to the even neighbour.
unsigned divRoundEven(unsigned n, unsigned d)
{
    const unsigned q = n / d;
    const unsigned r2 = (n % d) * 2;
    if (r2 > d || (r2 == d && (q & 1u))) return q + 1;
    return q;
}

} // namespace

TColor32 WinColorToColor32(std::uint32_t winColor)
{
    if (winColor & 0x80000000u) {
        // The default Windows system colours, as 0xRRGGBB, by index.
        static constexpr std::array<std::uint32_t, 31> systemColours = {
            0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
            0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
            0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
            0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
        };
        const unsigned index = winColor & 0xFFu;
        return 0xFF000000u | (index < systemColours.size() ? systemColours[index] : 0u);
    }
    const unsigned r = winColor & 0xFFu;
    const unsigned g = (winColor >> 8) & 0xFFu;
    const unsigned b = (winColor >> 16) & 0xFFu;
    return Color32(r, g, b, 255);
}

void KeyColour(TBitmap32Ex& bitmap, TColor32 key, TColor32 bleed)
{
    const TColor32 k = key & 0x00FFFFFFu;
    const TColor32 replacement = bleed & 0x00FFFFFFu;
    TColor32* p = bitmap.Bits();
    const std::size_t n = bitmap.PixelCount();
    for (std::size_t i = 0; i < n; ++i)
        if ((p[i] & 0x00FFFFFFu) == k) p[i] = replacement;
}

void Unpremultiply(TBitmap32Ex& bitmap)
{
    // table[a][c] = min(255, round(c × 255 / a)); row 0 keeps c.
    static const auto table = [] {
        std::array<std::uint8_t, 256 * 256> t{};
        for (unsigned c = 0; c < 256; ++c)
            t[c] = std::uint8_t(c);
        for (unsigned a = 1; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                t[a * 256 + c] = std::uint8_t(std::min(255u, divRoundEven(c * 255, a)));
        return t;
    }();
    TColor32* p = bitmap.Bits();
    const std::size_t n = bitmap.PixelCount();
    for (std::size_t i = 0; i < n; ++i) {
        const TColor32 c = p[i];
        const std::uint8_t* row = table.data() + std::size_t(AlphaOf(c)) * 256;
        p[i] = Color32(row[RedOf(c)], row[GreenOf(c)], row[BlueOf(c)], 255);
    }
}

void CopyAlpha(const TBitmap32Ex& from, TBitmap32Ex& bitmap)
{
    const int w = std::min(from.Width(), bitmap.Width());
    const int h = std::min(from.Height(), bitmap.Height());
    for (int y = 0; y < h; ++y) {
        const TColor32* s = from.ScanLine(y);
        TColor32* d = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x)
            d[x] = (d[x] & 0x00FFFFFFu) | (s[x] & 0xFF000000u);
    }
}

void ExtractPiece(const QRect& rect, const TBitmap32Ex& source, TBitmap32Ex& dest, TColor32 bleed)
{
    const int w = std::max(rect.width(), 0);
    const int h = std::max(rect.height(), 0);
    // A damaged skin may ask for any rectangle; pieces beyond what an image
    // can be are refused (left empty) instead of taking gigabytes.
    if (w > MaxPieceDimension || h > MaxPieceDimension || qint64(w) * h > MaxPiecePixels) {
        dest.SetSize(0, 0);
        return;
    }
    dest.SetSize(w, h);
    if (dest.Empty()) return;
    dest.Fill(bleed & 0x00FFFFFFu);
    dest.CopyRect(source, QRect(rect.topLeft(), QSize(w, h)), QPoint(0, 0));
    BleedTransparent(dest);
}

namespace {

// For every pixel, whether a visible (alpha > 0) pixel lies within the square
// of radius r around it: a sliding-window maximum along the rows, then along
// the columns. Lets the bleeding skip wide transparent areas in one look.
std::vector<std::uint8_t> VisibleWithin(const TBitmap32Ex& bitmap, int r)
{
    const int W = bitmap.Width();
    const int H = bitmap.Height();
    std::vector<std::uint8_t> rows(std::size_t(W) * std::size_t(H));
    for (int y = 0; y < H; ++y) {
        const TColor32* line = bitmap.ScanLine(y);
        std::uint8_t* out = rows.data() + std::size_t(y) * std::size_t(W);
        int lastVisible = -1 - r; // column of the latest visible pixel seen
        for (int x = 0; x < W + r; ++x) {
            if (x < W && AlphaOf(line[x]) != 0) lastVisible = x;
            const int target = x - r; // its window reaches up to column x
            if (target >= 0) out[target] = lastVisible >= target - r ? 1 : 0;
        }
    }
    std::vector<std::uint8_t> near(rows.size());
    for (int x = 0; x < W; ++x) {
        int lastVisible = -1 - r;
        for (int y = 0; y < H + r; ++y) {
            if (y < H && rows[std::size_t(y) * std::size_t(W) + std::size_t(x)]) lastVisible = y;
            const int target = y - r;
            if (target >= 0)
                near[std::size_t(target) * std::size_t(W) + std::size_t(x)] = lastVisible >= target - r ? 1 : 0;
        }
    }
    return near;
}

} // namespace

void BleedTransparent(TBitmap32Ex& bitmap)
{
    const int W = bitmap.Width();
    const int H = bitmap.Height();
    // r must stay below both limits; with either at 1 or less nothing happens.
    const int rLimit = std::min({6, W / 2 - 2, H / 2 - 2});
    if (rLimit < 1) return;
    constexpr int maxSamples = 21;
    // Raw rows (they are contiguous): the ring search reads up to 168 pixels
    // for every transparent one, which Qt's checked accessors make slow.
    TColor32* bits = bitmap.Bits();
    const std::vector<std::uint8_t> near = VisibleWithin(bitmap, rLimit);

    for (int y = 0; y < H; ++y) {
        TColor32* line = bits + std::size_t(y) * std::size_t(W);
        for (int x = 0; x < W; ++x) {
            if (AlphaOf(line[x]) != 0 || !near[std::size_t(y) * std::size_t(W) + std::size_t(x)])
                continue; // visible, or no visible pixel within reach: nothing to find
            int count = 0;
            unsigned sumR = 0, sumG = 0, sumB = 0;
            const auto visit = [&](int px, int py) {
                if (count >= maxSamples || px < 0 || py < 0 || px >= W || py >= H) return;
                const TColor32 c = bits[std::size_t(py) * std::size_t(W) + std::size_t(px)];
                if (AlphaOf(c) == 0) return;
                sumR += RedOf(c);
                sumG += GreenOf(c);
                sumB += BlueOf(c);
                ++count;
            };
            for (int r = 1; count == 0 && r <= rLimit; ++r) {
                visit(x - r, y - r);
                visit(x + r, y - r);
                visit(x - r, y + r);
                visit(x + r, y + r);
                visit(x, y - r);
                visit(x - r, y);
                visit(x + r, y);
                visit(x, y + r);
                for (int s = 1; s < r; ++s) {
                    visit(x - s, y - r);
                    visit(x + s, y - r);
                    visit(x - r, y - s);
                    visit(x - r, y + s);
                    visit(x + r, y - s);
                    visit(x + r, y + s);
                    visit(x - s, y + r);
                    visit(x + s, y + r);
                }
            }
            if (count > 0) {
                const unsigned n = unsigned(count);
                line[x] = Color32(divRoundEven(sumR, n), divRoundEven(sumG, n), divRoundEven(sumB, n), 0);
            }
        }
    }
}
