/*
 * Tests the 32-bit pixel operations on TBitmap32Ex: Windows colour conversion, colour keying,
 * unpremultiplying, alpha copying, bleeding colour into transparent pixels and piece extraction.
 * Pixels are written as 0xAARRGGBB, and Color32 takes red, green, blue, then alpha. The bleed
 * tests pin down the rules one by one: only alpha 0 counts as transparent, the search stops at the
 * nearest ring holding visible samples, at most 21 samples are averaged, averages round half to
 * even, and the search radius shrinks with the bitmap's size. BleedReference re-implements those
 * rules as a plain search, and the randomised test holds BleedTransparent to it.
 */
#include "raster/PixelOps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a w × h bitmap with every pixel set to c, including the alpha byte.
TBitmap32Ex filled(int w, int h, TColor32 c)
{
    TBitmap32Ex bmp(w, h);
    bmp.Fill(c);
    return bmp;
}

} // namespace

TEST(WinColor, SwapsRedAndBlueAndMakesOpaque)
{
    // The low byte of the input becomes red and the third byte becomes blue. For example,
    // 0x00332211 gives red 0x11 and blue 0x33, and alpha is set to 0xFF.
    EXPECT_EQ(WinColorToColor32(0x00FF00FF), 0xFFFF00FFu);
    EXPECT_EQ(WinColorToColor32(0x00332211), 0xFF112233u);
    EXPECT_EQ(WinColorToColor32(0x00000000), 0xFF000000u);
    // A system colour index: COLOR_WINDOW (5) is white, COLOR_WINDOWTEXT (8) black.
    EXPECT_EQ(WinColorToColor32(0x80000005u), 0xFFFFFFFFu);
    // A top byte of 0x80 and a top byte of 0xFF are both read as a system colour index in the low
    // bits.
    EXPECT_EQ(WinColorToColor32(0xFF000008u), 0xFF000000u);
}

TEST(KeyColour, OpaqueAndHalfTransparentKeyPixelsAlikeBecomeTheBleedColour)
{
    TBitmap32Ex bmp(4, 1);
    bmp.SetPixel(0, 0, 0xFFFF00FFu);
    bmp.SetPixel(1, 0, 0x80FF00FFu);
    bmp.SetPixel(2, 0, 0xFFFF00FEu);
    bmp.SetPixel(3, 0, 0x00FF00FFu);
    // Only the RGB parts are compared with the key. Every match takes the bleed colour's RGB with
    // alpha 0, whatever its own alpha was. Pixel 2 differs in blue by one and keeps all four
    // bytes.
    KeyColour(bmp, 0xFFFF00FFu, 0xFF7F7F7Fu);
    EXPECT_EQ(bmp.Pixel(0, 0), 0x007F7F7Fu);
    EXPECT_EQ(bmp.Pixel(1, 0), 0x007F7F7Fu);
    EXPECT_EQ(bmp.Pixel(2, 0), 0xFFFF00FEu);
    EXPECT_EQ(bmp.Pixel(3, 0), 0x007F7F7Fu);
}

TEST(KeyColour, KeyAlphaIsNotCompared)
{
    TBitmap32Ex bmp = filled(2, 2, 0xFF010203u);
    // The key's alpha of 0 still matches an opaque pixel. The bleed colour's alpha 0x12 is
    // dropped, leaving 0x00345678.
    KeyColour(bmp, 0x00010203u, 0x12345678u);
    EXPECT_EQ(bmp.Pixel(1, 1), 0x00345678u);
}

TEST(Unpremultiply, HalfAlphaRoundsToEven)
{
    TBitmap32Ex bmp(1, 1);
    bmp.SetPixel(0, 0, Color32(64, 0, 1, 128));
    // Each channel is scaled by 255 / alpha and the alpha becomes 255.
    Unpremultiply(bmp);
    // 64 × 255 / 128 = 127.5 -> 128; 1 × 255 / 128 = 1.99 -> 2.
    EXPECT_EQ(bmp.Pixel(0, 0), Color32(128, 0, 2, 255));
}

TEST(Unpremultiply, TiesGoToTheEvenNeighbour)
{
    TBitmap32Ex bmp(2, 1);
    // 1 × 255 / 6 = 42.5, which goes down to the even 42. At the next pixel, 3 × 255 / 6 = 127.5
    // goes up to the even 128.
    bmp.SetPixel(0, 0, Color32(1, 0, 0, 6)); // 42.5 -> 42
    bmp.SetPixel(1, 0, Color32(3, 0, 0, 6)); // 127.5 -> 128
    Unpremultiply(bmp);
    EXPECT_EQ(RedOf(bmp.Pixel(0, 0)), 42u);
    EXPECT_EQ(RedOf(bmp.Pixel(1, 0)), 128u);
}

TEST(Unpremultiply, TransparentKeepsColourAndOpaqueIsUnchangedAndOverflowIsCapped)
{
    TBitmap32Ex bmp(3, 1);
    bmp.SetPixel(0, 0, 0x00123456u);
    bmp.SetPixel(1, 0, 0xFF123456u);
    bmp.SetPixel(2, 0, Color32(200, 10, 5, 10));
    Unpremultiply(bmp);
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF123456u);
    // Red is 200 × 255 / 10 = 5100, capped at 255. Green is 10 × 255 / 10 = 255. Blue is 5 × 255 /
    // 10 = 127.5, which rounds to 128.
    EXPECT_EQ(bmp.Pixel(2, 0), Color32(255, 255, 128, 255)); // 127.5 -> 128
}

TEST(Unpremultiply, InvertsCompositionOverBlackForEveryAlphaAndColour)
{
    // Column c holds colour value c, and row a - 1 holds alpha a, so 255 rows cover every nonzero
    // alpha.
    TBitmap32Ex bmp(256, 255);
    for (int a = 1; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            // round(c · a / 255) is what composing colour c with alpha a over black stores.
            const unsigned composed = unsigned(std::lround(c * a / 255.0));
            bmp.SetPixel(c, a - 1, Color32(composed, composed, composed, unsigned(a)));
        }
    Unpremultiply(bmp);
    for (int a = 1; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            const int back = RedOf(bmp.Pixel(c, a - 1));
            // Exact where alpha carries enough precision; within the rounding step otherwise.
            ASSERT_LE(std::abs(back - c), int(std::ceil(127.5 / a))) << "a=" << a << " c=" << c;
        }
}

TEST(CopyAlpha, TakesOnlyTheAlpha)
{
    TBitmap32Ex from = filled(2, 1, 0x40FFFFFFu);
    TBitmap32Ex to = filled(3, 1, 0xFF102030u);
    // `to` is wider than `from`. Only the overlapping pixels take the new alpha, and their RGB is
    // kept.
    CopyAlpha(from, to);
    EXPECT_EQ(to.Pixel(0, 0), 0x40102030u);
    EXPECT_EQ(to.Pixel(1, 0), 0x40102030u);
    EXPECT_EQ(to.Pixel(2, 0), 0xFF102030u);
}

TEST(BleedTransparent, SmallBitmapsAreLeftAlone)
{
    // With either side under 6, the radius limit min(6, W/2 - 2, H/2 - 2) is below 1, so nothing
    // changes. The 0 × 0 case skips SetPixel because it has no pixel to set.
    for (auto [w, h] : {std::pair{5, 20}, std::pair{20, 5}, std::pair{1, 1}, std::pair{0, 0}}) {
        TBitmap32Ex bmp = filled(w, h, 0x00000000u);
        if (!bmp.Empty()) bmp.SetPixel(0, 0, 0xFFFF0000u);
        const TBitmap32Ex before = bmp;
        BleedTransparent(bmp);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(bmp.Pixel(x, y), before.Pixel(x, y)) << w << "x" << h;
    }
    // Six by six is the smallest that bleeds (radius 1 only).
    TBitmap32Ex bmp = filled(6, 6, 0x00000000u);
    bmp.SetPixel(2, 2, 0xFF00FF00u);
    BleedTransparent(bmp);
    // (3, 3) is diagonally adjacent to (2, 2). It takes that pixel's RGB with alpha 0.
    EXPECT_EQ(bmp.Pixel(3, 3), 0x0000FF00u);
    EXPECT_EQ(bmp.Pixel(4, 4), 0x00000000u); // distance 2 is past the size limit
}

TEST(BleedTransparent, RedAndBlueNeighboursAverageToHalvesRoundedToEven)
{
    TBitmap32Ex bmp = filled(20, 20, 0x00000000u);
    bmp.SetPixel(9, 10, 0xFFFF0000u);
    bmp.SetPixel(11, 10, 0xFF0000FFu);
    BleedTransparent(bmp);
    // (10, 10) has two visible neighbours at distance 1. Red is 255 / 2 = 127.5 and blue is 255 /
    // 2 = 127.5; both round to the even 128 (0x80).
    EXPECT_EQ(bmp.Pixel(10, 10), 0x00800080u);
    // Visible pixels are never changed.
    EXPECT_EQ(bmp.Pixel(9, 10), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(11, 10), 0xFF0000FFu);
}

TEST(BleedTransparent, OnlyTheNearestRingWithSamplesCounts)
{
    TBitmap32Ex bmp = filled(30, 30, 0x00000000u);
    bmp.SetPixel(16, 15, 0xFF102030u); // distance 1 from (15, 15)
    bmp.SetPixel(13, 15, 0xFFFFFFFFu); // distance 2
    BleedTransparent(bmp);
    // Ring 1 already yields a sample, so the white pixel on ring 2 is never averaged in.
    EXPECT_EQ(bmp.Pixel(15, 15), 0x00102030u);
}

TEST(BleedTransparent, PixelsSevenOrMoreAwayKeepTheirColour)
{
    TBitmap32Ex bmp = filled(40, 40, 0x00ABCDEFu);
    // A 40 × 40 bitmap allows the full radius of 6, because min(6, 18, 18) = 6. Every other pixel
    // is transparent and starts out 0x00ABCDEF.
    bmp.SetPixel(20, 20, 0xFF000000u);
    BleedTransparent(bmp);
    EXPECT_EQ(bmp.Pixel(26, 20), 0x00000000u); // distance 6: found
    EXPECT_EQ(bmp.Pixel(27, 20), 0x00ABCDEFu); // distance 7: not
    EXPECT_EQ(bmp.Pixel(14, 14), 0x00000000u); // corner of ring 6
    EXPECT_EQ(bmp.Pixel(13, 13), 0x00ABCDEFu);
}

TEST(BleedTransparent, RadiusIsLimitedByTheBitmapSize)
{
    // Width 8: r < 8 div 2 - 1 = 3, so radius 3 is never searched.
    TBitmap32Ex narrow = filled(8, 40, 0x00000000u);
    narrow.SetPixel(0, 20, 0xFFFFFFFFu);
    BleedTransparent(narrow);
    // Width 8 allows a radius of at most 2. (2, 20) is at distance 2 from the white pixel and is
    // reached.
    EXPECT_EQ(narrow.Pixel(2, 20), 0x00FFFFFFu);
    EXPECT_EQ(narrow.Pixel(3, 20), 0x00000000u);
    // Width 10: radius 3 is allowed.
    TBitmap32Ex wider = filled(10, 40, 0x00000000u);
    wider.SetPixel(0, 20, 0xFFFFFFFFu);
    BleedTransparent(wider);
    EXPECT_EQ(wider.Pixel(3, 20), 0x00FFFFFFu);
    EXPECT_EQ(wider.Pixel(4, 20), 0x00000000u);
}

TEST(BleedTransparent, AtMostTwentyOneSamplesInRingOrder)
{
    // Every point of the ring of radius 3 around (15, 15) is visible. The ring
    // has 24 points; the last three visited are (x+3, y+2), (x-2, y+3) and
    // (x+2, y+3), which must not count.
    const int x = 15, y = 15, r = 3;
    TBitmap32Ex bmp = filled(31, 31, 0x00000000u);
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (std::max(std::abs(dx), std::abs(dy)) == r) bmp.SetPixel(x + dx, y + dy, 0xFF000000u);
    // The ring order is the 4 corners, then the 4 axis points, then 8 points for each offset s =
    // 1..d-1. For d = 3, that makes 24 points, and sampling stops at 21. Red on these last three
    // points would show up in the average if they were counted.
    bmp.SetPixel(x + 3, y + 2, 0xFFFF0000u);
    bmp.SetPixel(x - 2, y + 3, 0xFFFF0000u);
    bmp.SetPixel(x + 2, y + 3, 0xFFFF0000u);
    bmp.SetPixel(x + 3, y - 2, 0xFF00D200u); // the 21st: counts (210 / 21 = 10)
    bmp.SetPixel(x - 3, y - 3, 0xFF0000A8u); // the first corner: counts (168 / 21 = 8)
    BleedTransparent(bmp);
    // Twenty-one samples are averaged: green 210 / 21 = 10 and blue 168 / 21 = 8. Red stays 0
    // because the three red points were skipped.
    EXPECT_EQ(bmp.Pixel(x, y), Color32(0, 10, 8, 0));
}

TEST(BleedTransparent, RingsAreClippedToTheBitmap)
{
    TBitmap32Ex bmp = filled(12, 12, 0x00000000u);
    bmp.SetPixel(1, 0, 0xFF0A0A0Au);
    bmp.SetPixel(0, 1, 0xFF141414u);
    BleedTransparent(bmp);
    // Ring 1 of the corner, clipped to the bitmap, holds (1, 0), (0, 1) and the transparent (1,
    // 1). The average is (10 + 20) / 2 = 15, which is 0x0F.
    EXPECT_EQ(bmp.Pixel(0, 0), 0x000F0F0Fu);
    // A 12 × 12 bitmap limits the radius to 4, and (11, 11) is 10 away from any visible pixel.
    EXPECT_EQ(bmp.Pixel(11, 11), 0x00000000u);
}

TEST(BleedTransparent, InPlaceEqualsReadingFromAnUnchangedCopy)
{
    TBitmap32Ex bmp = filled(24, 24, 0x00000000u);
    bmp.SetPixel(5, 5, 0xFF204060u);
    // Any nonzero alpha counts as visible, so alpha 1 and alpha 0x80 pixels are samples, and their
    // RGB is used unscaled.
    bmp.SetPixel(8, 9, 0x01FFFFFFu);
    bmp.SetPixel(15, 12, 0x80001122u);
    const TBitmap32Ex original = bmp;
    BleedTransparent(bmp);
    // Recompute a few pixels by hand from the original: transparent
    // neighbours are never samples, so bled pixels cannot feed each other.
    EXPECT_EQ(bmp.Pixel(6, 6), 0x00204060u);
    EXPECT_EQ(bmp.Pixel(7, 9), 0x00FFFFFFu);
    EXPECT_EQ(original.Pixel(6, 6), 0x00000000u);
}

TEST(ExtractPiece, CopiesTheRectangleAndBleedsItsTransparentPixels)
{
    TBitmap32Ex src = filled(20, 20, 0x00000000u);
    src.FillRect(QRect(5, 5, 10, 10), 0xFF336699u);
    TBitmap32Ex dest;
    // The rectangle starts one pixel before the opaque square, so dest (1, 1) is src (5, 5). At 12
    // × 12 the piece is large enough for its transparent border to be bled.
    ExtractPiece(QRect(4, 4, 12, 12), src, dest, 0xFF7F7F7Fu);
    ASSERT_EQ(dest.Width(), 12);
    ASSERT_EQ(dest.Height(), 12);
    EXPECT_EQ(dest.Pixel(1, 1), 0xFF336699u);
    EXPECT_EQ(dest.Pixel(0, 0), 0x00336699u); // bled from the source's colour
}

TEST(ExtractPiece, PartsOutsideTheSourceGetTheBleedColour)
{
    TBitmap32Ex src = filled(4, 4, 0xFF0000FFu);
    TBitmap32Ex dest;
    // Only source columns and rows 2..3 overlap the rectangle. Every other pixel of the piece is
    // the bleed colour with alpha 0.
    ExtractPiece(QRect(2, 2, 5, 3), src, dest, 0xFF7F7F7Fu); // too small to bleed
    ASSERT_EQ(dest.Width(), 5);
    ASSERT_EQ(dest.Height(), 3);
    EXPECT_EQ(dest.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dest.Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(dest.Pixel(2, 0), 0x007F7F7Fu);
    EXPECT_EQ(dest.Pixel(0, 2), 0x007F7F7Fu);
    EXPECT_EQ(dest.Pixel(4, 2), 0x007F7F7Fu);
}

TEST(ExtractPiece, CopiesAlphaUnchangedAndEmptyRectsGiveEmptyBitmaps)
{
    TBitmap32Ex src = filled(3, 3, 0x80123456u);
    TBitmap32Ex dest;
    // Alpha 0x80 comes through unchanged, with no unpremultiplying. The 3 × 3 piece is too small
    // to bleed.
    ExtractPiece(QRect(0, 0, 3, 3), src, dest, 0);
    EXPECT_EQ(dest.Pixel(2, 2), 0x80123456u);
    // A rectangle with negative width is empty. The earlier 3 × 3 contents of dest are replaced by
    // an empty bitmap.
    ExtractPiece(QRect(QPoint(5, 5), QSize(-3, 2)), src, dest, 0);
    EXPECT_TRUE(dest.Empty());
}

TEST(ExtractPieceLimits, AnAbsurdRectangleGivesAnEmptyPieceAtOnce)
{
    TBitmap32Ex source(100, 50);
    source.Fill(0xFF102030u);
    TBitmap32Ex piece;
    // Each of these rectangles overlaps the source, yet each is expected to give an empty piece.
    // The second is one past MaxPieceDimension in width.
    ExtractPiece(QRect(-30000, -30000, 30100, 30050), source, piece, 0xFF7F7F7Fu);
    EXPECT_TRUE(piece.Empty());
    ExtractPiece(QRect(0, 0, MaxPieceDimension + 1, 1), source, piece, 0xFF7F7F7Fu);
    EXPECT_TRUE(piece.Empty());
}

namespace {

// The bleeding as a plain ring search over every transparent pixel, without
// any shortcut, to hold the real one to.
void BleedReference(TBitmap32Ex& bitmap)
{
    const int W = bitmap.Width(), H = bitmap.Height();
    // The radius is at most 6 and at most two less than half of each side. For example, a 10 × 40
    // bitmap gives min(6, 3, 18) = 3.
    const int rLimit = std::min({6, W / 2 - 2, H / 2 - 2});
    if (rLimit < 1) return;
    // Samples are read from this copy, so colours written during the pass never feed later pixels.
    const TBitmap32Ex original = bitmap;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (AlphaOf(original.Pixel(x, y)) != 0) continue;
            int count = 0;
            unsigned r = 0, g = 0, b = 0;
            auto visit = [&](int px, int py) {
                // The cap of 21 is tested first, so points after the 21st sample are ignored even
                // when they are visible. Points off the bitmap are skipped.
                if (count >= 21 || px < 0 || py < 0 || px >= W || py >= H) return;
                const TColor32 c = original.Pixel(px, py);
                if (AlphaOf(c) == 0) return;
                r += RedOf(c), g += GreenOf(c), b += BlueOf(c), ++count;
            };
            // The loop stops at the first ring that gave any sample.
            for (int d = 1; count == 0 && d <= rLimit; ++d) {
                visit(x - d, y - d), visit(x + d, y - d), visit(x - d, y + d), visit(x + d, y + d);
                visit(x, y - d), visit(x - d, y), visit(x + d, y), visit(x, y + d);
                for (int s = 1; s < d; ++s) {
                    visit(x - s, y - d), visit(x + s, y - d), visit(x - d, y - s), visit(x - d, y + s);
                    visit(x + d, y - s), visit(x + d, y + s), visit(x - s, y + d), visit(x + s, y + d);
                }
            }
            if (count > 0) {
                const auto avg = [&](unsigned sum) {
                    // Rounds half to even in integers. For example, sum 255 over 2 samples gives q
                    // = 127 and rem = 1; 2 × rem equals the count and q is odd, so the result is
                    // 128.
                    const unsigned q = sum / unsigned(count), rem = sum % unsigned(count);
                    return (2 * rem > unsigned(count) || (2 * rem == unsigned(count) && (q & 1))) ? q + 1 : q;
                };
                // The pixel stays transparent; only its RGB is replaced.
                bitmap.SetPixel(x, y, Color32(avg(r), avg(g), avg(b), 0));
            }
        }
}

} // namespace

TEST(BleedTransparent, MatchesAPlainRingSearchOnScatteredPixels)
{
    // A fixed seed makes every run test the same 20 bitmaps.
    std::uint32_t lcg = 12345;
    auto next = [&] { return lcg = lcg * 1664525u + 1013904223u; };
    for (int round = 0; round < 20; ++round) {
        // Each side is between 6 and 45, so every bitmap is large enough to bleed.
        const int w = 6 + int(next() % 40), h = 6 + int(next() % 40);
        TBitmap32Ex bitmap(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap.SetPixel(x, y, next() % 9 == 0 ? (next() | 0x01000000u) : (next() & 0x00FFFFFFu));
        TBitmap32Ex expected = bitmap;
        BleedReference(expected);
        BleedTransparent(bitmap);
        // The whole images are compared, so any pixel that differs from the reference fails the
        // round.
        ASSERT_EQ(bitmap.Image(), expected.Image()) << "round " << round;
    }
}
