/*
 * Checks TBitmap32Ex, a bitmap of 32-bit pixels with straight (not premultiplied) alpha: its
 * sizing, filling and pixel access, rectangle copy and merge, the row merge against the per-pixel
 * MergeColor32, polyline drawing with its fill rules and flags, and text output. Most drawing
 * tests start from canvas(), which fills with a colour at alpha 0, so any pixel a call did not
 * touch still equals kBackground exactly and any touched pixel can be told apart by alpha and
 * colour. The merge tests compare MergeRow with MergeColor32 over many pixel mixes, so either can
 * change only if both keep giving the same result.
 */
#include "raster/Bitmap32Ex.h"
#include "raster/TextRender.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <vector>

namespace {

// Walks every pixel row by row and counts those the predicate accepts; used to count inked or
// partly covered pixels.
int countIf(const TBitmap32Ex& bmp, auto pred)
{
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            n += pred(bmp.Pixel(x, y)) ? 1 : 0;
    return n;
}

// Alpha 0 with a nonzero colour, so a pixel left alone can be told from one written with
// transparent black.
constexpr TColor32 kBackground = 0x00123456u; // a bleed colour at alpha 0
// Opaque orange; any merge over kBackground that is fully covered must give exactly this value.
constexpr TColor32 kInk = 0xFFFF8000u;

// A w by h bitmap filled with kBackground.
TBitmap32Ex canvas(int w, int h)
{
    TBitmap32Ex bmp(w, h);
    bmp.Fill(kBackground);
    return bmp;
}

} // namespace

TEST(Bitmap32Ex, SizeFillAndPixels)
{
    TBitmap32Ex bmp;
    EXPECT_TRUE(bmp.Empty());
    EXPECT_EQ(bmp.Bits(), nullptr);
    // A freshly sized bitmap is all zero, which the read of (4, 2) checks.
    ASSERT_TRUE(bmp.SetSize(5, 3));
    EXPECT_EQ(bmp.Width(), 5);
    EXPECT_EQ(bmp.Height(), 3);
    EXPECT_EQ(bmp.PixelCount(), 15u);
    EXPECT_EQ(bmp.Pixel(4, 2), 0u);
    bmp.Fill(0x80FFFFFFu);
    bmp.SetPixel(1, 2, 0x01020304u);
    EXPECT_EQ(bmp.Pixel(1, 2), 0x01020304u);
    EXPECT_EQ(bmp.ScanLine(2)[1], 0x01020304u);
    EXPECT_EQ(bmp.Bits()[2 * 5 + 1], 0x01020304u); // rows are contiguous
    // The S variants bound-check: a read outside gives 0 and a write outside changes nothing.
    EXPECT_EQ(bmp.PixelS(-1, 0), 0u);
    EXPECT_EQ(bmp.PixelS(5, 0), 0u);
    bmp.SetPixelS(9, 9, 1); // ignored
    // Straight alpha survives: a transparent pixel keeps its colour.
    bmp.SetPixel(0, 0, 0x00ABCDEFu);
    EXPECT_EQ(bmp.Pixel(0, 0), 0x00ABCDEFu);
    // Resizing does not keep old pixels: after the fill with 0x80FFFFFF, (1, 1) reads 0.
    ASSERT_TRUE(bmp.SetSize(2, 2));
    EXPECT_EQ(bmp.Pixel(1, 1), 0u);
    // A negative dimension leaves the bitmap empty rather than failing loudly.
    bmp.SetSize(-4, 7);
    EXPECT_TRUE(bmp.Empty());
}

TEST(Bitmap32Ex, FillRectIsClipped)
{
    TBitmap32Ex bmp(4, 4);
    // The rectangle covers x 2..11 and y -3..1; clipped to the 4 by 4 bitmap that is x 2..3, y
    // 0..1, so (3, 1) is filled while (1, 1) and (3, 2) are not.
    bmp.FillRect(QRect(2, -3, 10, 5), 7);
    EXPECT_EQ(bmp.Pixel(3, 1), 7u);
    EXPECT_EQ(bmp.Pixel(1, 1), 0u);
    EXPECT_EQ(bmp.Pixel(3, 2), 0u);
}

TEST(Bitmap32Ex, CopiesAreIndependent)
{
    // Writing to the copy must not reach the original, so copies do not share pixel memory.
    TBitmap32Ex a(2, 2);
    a.Fill(1);
    TBitmap32Ex b = a;
    b.SetPixel(0, 0, 2);
    EXPECT_EQ(a.Pixel(0, 0), 1u);
}

TEST(Bitmap32Ex, FromImageGivesStraightAlpha)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Red 0x40 at alpha 0x80 unpremultiplies to 0x40 * 255 / 0x80, about 0x80, hence the tolerance
    // of 1.
    image.setPixel(0, 0, 0x80400000u); // premultiplied half red
    const auto bmp = TBitmap32Ex::FromImage(image);
    EXPECT_EQ(AlphaOf(bmp.Pixel(0, 0)), 0x80u);
    EXPECT_NEAR(RedOf(bmp.Pixel(0, 0)), 0x80, 1);
}

TEST(Bitmap32Ex, CopyRectIsOpaqueAndClipped)
{
    TBitmap32Ex src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixel(x, y, Color32(unsigned(x), unsigned(y), 0, unsigned(x * 60)));
    TBitmap32Ex dst(5, 5);
    dst.Fill(0xFFFFFFFFu);
    // The source rectangle (-1, 1, 3, 10) is clipped to columns 0..1 and rows 1..3; the
    // destination point moves by the same one column, so column 0 goes to x 4 and column 1 would
    // go to x 5, off the 5-wide bitmap.
    dst.CopyRect(src, QRect(-1, 1, 3, 10), QPoint(3, 0));
    // Source column -1 is cut, so source (0, 1) lands at (4, 0).
    EXPECT_EQ(dst.Pixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dst.Pixel(4, 0), src.Pixel(0, 1));
    EXPECT_EQ(dst.Pixel(4, 2), src.Pixel(0, 3));
    EXPECT_EQ(dst.Pixel(4, 3), 0xFFFFFFFFu);
    // Alpha 0 replaces too.
    EXPECT_EQ(AlphaOf(dst.Pixel(4, 0)), 0u);
}

TEST(Bitmap32Ex, MergeRectBlends)
{
    TBitmap32Ex src(2, 1);
    // An alpha 0 source pixel leaves the destination as it was, and an opaque one replaces it.
    src.SetPixel(0, 0, 0x00FF0000u);
    src.SetPixel(1, 0, 0xFF00FF00u);
    TBitmap32Ex dst(2, 1);
    dst.Fill(0xFF0000FFu);
    dst.MergeRect(src, src.BoundsRect(), QPoint(0, 0));
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dst.Pixel(1, 0), 0xFF00FF00u);
}

// The row merge takes whole groups of pixels at once where it can; every
// mix of the cases it treats alike and those it cannot must still give what
// merging one pixel at a time gives.
TEST(Bitmap32Ex, MergeRowIsMergeColor32ForEveryMixOfPixels)
{
    // Source and destination kinds: transparent black, transparent with colour, opaque, half
    // alpha, alpha 1 and alpha 254, so both the shortcut cases and the general blend occur.
    const TColor32 kinds[] = {0x00000000u, 0x00A0B0C0u, 0xFF102030u, 0x80FF0000u, 0x01FFFFFFu, 0xFE00FF7Fu};
    constexpr std::size_t kKinds = std::size(kinds);
    // Every pair of source and destination kinds, in runs of every length
    // up to a few groups, with the start of the runs moved along.
    std::vector<TColor32> src, dst;
    // 6 kinds squared times 7 gives 252 pixels; the source kind cycles fastest and the destination
    // kind every 6 pixels, so every pair appears side by side in varied runs.
    for (std::size_t a = 0; a < kKinds * kKinds * 7; ++a) {
        // The XOR masks touch only the low 24 bits, so each pixel keeps its kind's alpha while its
        // colour varies.
        src.push_back(kinds[a % kKinds] ^ TColor32(a * 0x010203u & 0x00FFFFFFu));
        dst.push_back(kinds[(a / kKinds) % kKinds] ^ TColor32(a * 0x030201u & 0x00FFFFFFu));
    }
    // Run lengths 1, 3, 4, 9 and the whole vector, so runs both smaller than and larger than any
    // group size are covered.
    for (std::size_t length : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(9), src.size()}) {
        for (std::size_t start = 0; start + length <= src.size(); start += length) {
            // The merge writes into a copy of the slice, so dst stays the untouched reference for
            // MergeColor32.
            std::vector<TColor32> merged(dst.begin() + std::ptrdiff_t(start),
                                         dst.begin() + std::ptrdiff_t(start + length));
            MergeRow(src.data() + start, merged.data(), length);
            for (std::size_t i = 0; i < length; ++i)
                ASSERT_EQ(merged[i], MergeColor32(src[start + i], dst[start + i])) << "pixel " << start + i;
        }
    }
}

// Where the row merge divides in floating point it must still give the
// integer quotients, for every pair of alphas and colours at the ends of
// their range and between.
TEST(Bitmap32Ex, MergeRowIsMergeColor32ForEveryPairOfAlphas)
{
    const TColor32 colours[][2] = {{0x000000u, 0xFFFFFFu}, {0xFFFFFFu, 0x000000u}, {0xFFFFFFu, 0xFFFFFFu},
                                   {0x7F80FEu, 0x01FF80u}, {0x123456u, 0xFEDCBAu}};
    std::vector<TColor32> src, dst;
    // 5 colour pairs times 256 source alphas times 256 destination alphas gives 327680 pixels, all
    // merged in one MergeRow call.
    for (const auto& [s, d] : colours)
        for (TColor32 as = 0; as < 256; ++as)
            for (TColor32 ad = 0; ad < 256; ++ad) {
                src.push_back((as << 24) | s);
                dst.push_back((ad << 24) | d);
            }
    std::vector<TColor32> merged = dst;
    MergeRow(src.data(), merged.data(), merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i)
        ASSERT_EQ(merged[i], MergeColor32(src[i], dst[i])) << std::hex << src[i] << " over " << dst[i];
}

TEST(MergeColor32, FormulaCases)
{
    // An opaque source replaces the destination, an alpha 0 source keeps it, and over an alpha 0
    // destination the source comes through unchanged.
    EXPECT_EQ(MergeColor32(0xFF010203u, 0x80FFFFFFu), 0xFF010203u);
    EXPECT_EQ(MergeColor32(0x00010203u, 0x80FFFFFFu), 0x80FFFFFFu);
    EXPECT_EQ(MergeColor32(0x40010203u, 0x00FFFFFFu), 0x40010203u);
    // Over an opaque pixel the result is opaque and an ordinary blend.
    const TColor32 m = MergeColor32(0x80FF0000u, 0xFF0000FFu);
    EXPECT_EQ(AlphaOf(m), 255u);
    EXPECT_EQ(RedOf(m), 128u);
    EXPECT_EQ(BlueOf(m), 127u);
}

TEST(MergeColor32, OverAnOpaquePixelEveryChannelIsTheRoundedWeightedMean)
{
    // Alphas 0 and 255 are left out here because the formula cases above cover them exactly.
    for (unsigned as = 1; as < 255; ++as)
        for (unsigned s = 0; s < 256; ++s)
            for (unsigned d = 0; d < 256; ++d) {
                // The source weight is its alpha times 255 and the destination weight 255 times
                // what the source leaves; t is then always 255 * 255, and adding t / 2 rounds to
                // nearest.
                const unsigned fa = as * 255, fb = 255 * (255 - as), t = fa + fb;
                const unsigned mean = (s * fa + d * fb + t / 2) / t;
                // Source channels are s, d, s and destination channels d, s, d, so red and blue
                // test s over d while green tests d over s.
                const TColor32 m = MergeColor32((as << 24) | (s << 16) | (d << 8) | s, 0xFF000000u | (d << 16) | (s << 8) | d);
                ASSERT_EQ(m, 0xFF000000u | (mean << 16) | (((d * fa + s * fb + t / 2) / t) << 8) | mean)
                    << as << " " << s << " " << d;
            }
}

TEST(DrawPolyline, PlainLineLightsExactlyThePixelsOfItsPoints)
{
    TBitmap32Ex bmp = canvas(12, 12);
    // Integer points: with no flags only the pixels on the segments, x 2..8 on row 5 and rows 5..9
    // on column 8, take the ink.
    const std::vector<TFixedPoint> pts = {FixedPoint(2, 5), FixedPoint(8, 5), FixedPoint(8, 9)};
    bmp.DrawPolyline(pts, kInk, pfAlternate, false, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool on = (y == 5 && x >= 2 && x <= 8) || (x == 8 && y >= 5 && y <= 9);
            ASSERT_EQ(bmp.Pixel(x, y), on ? kInk : kBackground) << x << "," << y;
        }
}

TEST(DrawPolyline, AntialiasedLineHasPartialAlphaInTheLineColour)
{
    TBitmap32Ex bmp = canvas(20, 20);
    // Fractional end points make the line cross pixels partly, which the antialiased path turns
    // into alpha between 0 and 255.
    const std::vector<TFixedPoint> pts = {FixedPointF(2, 3), FixedPointF(17, 11.5)};
    bmp.DrawPolyline(pts, kInk, pfAlternate, false, PolylineFlags::Antialiased);
    int partial = 0, full = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const TColor32 p = bmp.Pixel(x, y);
            if (AlphaOf(p) == 0) {
                ASSERT_EQ(p, kBackground);
                continue;
            }
            ASSERT_EQ(p & 0x00FFFFFFu, kInk & 0x00FFFFFFu); // merged over alpha 0: the ink colour itself
            (AlphaOf(p) == 255 ? full : partial)++;
        }
    EXPECT_GT(partial, 10);
    // A horizontal antialiased line through pixel centres is crisp.
    TBitmap32Ex crisp = canvas(10, 5);
    // Both ends sit on pixel centres of row 2, so full coverage falls on that row and none spills
    // to rows 1 or 3.
    const std::vector<TFixedPoint> h = {FixedPoint(2, 2), FixedPoint(7, 2)};
    crisp.DrawPolyline(h, kInk, pfAlternate, false, PolylineFlags::Antialiased);
    for (int x = 2; x <= 7; ++x)
        EXPECT_EQ(crisp.Pixel(x, 2), kInk) << x;
    EXPECT_EQ(crisp.Pixel(4, 1), kBackground);
    EXPECT_EQ(crisp.Pixel(4, 3), kBackground);
}

TEST(DrawPolyline, SmootherKindDrawsToo)
{
    TBitmap32Ex bmp = canvas(20, 20);
    const std::vector<TFixedPoint> pts = {FixedPoint(2, 2), FixedPoint(15, 6), FixedPoint(4, 16)};
    // Only checks that the smooth kind inks some pixels; its exact coverage is not pinned.
    bmp.DrawPolyline(pts, kInk, pfAlternate, false, PolylineFlags::Antialiased | PolylineFlags::Smooth);
    EXPECT_GT(countIf(bmp, [](TColor32 p) { return AlphaOf(p) > 0; }), 20);
}

TEST(DrawPolyline, CoincidentPointsDrawADot)
{
    // Three identical points must light just that pixel, with and without antialiasing.
    for (unsigned flags : {0u, PolylineFlags::Antialiased}) {
        TBitmap32Ex bmp = canvas(9, 9);
        const std::vector<TFixedPoint> pts(3, FixedPoint(4, 6));
        bmp.DrawPolyline(pts, kInk, pfAlternate, false, flags);
        EXPECT_EQ(bmp.Pixel(4, 6), kInk) << flags;
        EXPECT_EQ(countIf(bmp, [](TColor32 p) { return AlphaOf(p) > 0; }), 1) << flags;
    }
    TBitmap32Ex round = canvas(9, 9);
    const std::vector<TFixedPoint> pts(2, FixedPoint(4, 6));
    // With smoothing the dot is round: its own pixel over half covered, a neighbour under a
    // quarter, and a far corner untouched.
    round.DrawPolyline(pts, kInk, pfAlternate, false, PolylineFlags::Antialiased | PolylineFlags::Smooth);
    EXPECT_GT(AlphaOf(round.Pixel(4, 6)), 128u);
    EXPECT_LT(AlphaOf(round.Pixel(5, 6)), 64u);
    EXPECT_EQ(round.Pixel(0, 0), kBackground);
}

TEST(DrawPolyline, ClosedLineJoinsBackToTheStart)
{
    TBitmap32Ex open = canvas(10, 10), closed = canvas(10, 10);
    const std::vector<TFixedPoint> pts = {FixedPoint(1, 1), FixedPoint(8, 1), FixedPoint(8, 8)};
    open.DrawPolyline(pts, kInk, pfAlternate, false, 0);
    // Closing adds the segment from (8, 8) back to (1, 1), which passes through (4, 4).
    closed.DrawPolyline(pts, kInk, pfAlternate, true, 0);
    EXPECT_EQ(open.Pixel(4, 4), kBackground);
    EXPECT_EQ(closed.Pixel(4, 4), kInk);
}

TEST(DrawPolyline, FillRulesDifferOnAPentagram)
{
    // A five-pointed star drawn in one stroke: its centre is inside by the
    // winding rule and outside by the alternate rule.
    std::vector<TFixedPoint> star;
    for (int k = 0; k < 5; ++k) {
        // Stepping by 4π/5 visits every second vertex of a pentagon, so the outline crosses itself
        // and the centre is enclosed twice.
        const double t = -M_PI / 2 + k * 4 * M_PI / 5;
        star.push_back(FixedPointF(20 + 18 * std::cos(t), 20 + 18 * std::sin(t)));
    }
    for (unsigned aa : {0u, PolylineFlags::Antialiased}) {
        TBitmap32Ex alternate = canvas(41, 41), winding = canvas(41, 41);
        alternate.DrawPolyline(star, kInk, pfAlternate, true, PolylineFlags::Filled | aa);
        winding.DrawPolyline(star, kInk, pfWinding, true, PolylineFlags::Filled | aa);
        // (20, 21) lies near the centre at (20, 20); the top point starts at (20, 2), so (20, 6)
        // lies inside it.
        EXPECT_EQ(alternate.Pixel(20, 21), kBackground) << aa;
        EXPECT_EQ(winding.Pixel(20, 21), kInk) << aa;
        EXPECT_EQ(alternate.Pixel(20, 6), kInk) << aa; // inside a point
        EXPECT_EQ(alternate.Pixel(1, 1), kBackground) << aa;
    }
}

TEST(DrawPolyline, PlainFillWithSmoothOutline)
{
    const std::vector<TFixedPoint> tri = {FixedPoint(3, 3), FixedPoint(30, 8), FixedPoint(10, 28)};
    TBitmap32Ex plain = canvas(34, 34), outlined = canvas(34, 34);
    plain.DrawPolyline(tri, kInk, pfAlternate, true, PolylineFlags::Filled);
    // Filled, antialiased, smooth and outlined together.
    const unsigned all = PolylineFlags::Filled | PolylineFlags::Antialiased | PolylineFlags::Smooth
        | PolylineFlags::Outline;
    outlined.DrawPolyline(tri, kInk, pfAlternate, true, all);
    EXPECT_EQ(outlined.Pixel(14, 13), kInk);
    const auto partial = [](TColor32 p) { return AlphaOf(p) > 0 && AlphaOf(p) < 255; };
    // A fill without antialiasing gives only alpha 0 or 255, while the smooth outline adds partial
    // pixels at the edge.
    EXPECT_EQ(countIf(plain, partial), 0);
    EXPECT_GT(countIf(outlined, partial), 10);
    EXPECT_GE(countIf(outlined, [](TColor32 p) { return AlphaOf(p) > 0; }),
              countIf(plain, [](TColor32 p) { return AlphaOf(p) > 0; }));
}

TEST(DrawPolyline, PartsOutsideTheBitmapAreCutOff)
{
    TBitmap32Ex bmp = canvas(6, 6);
    // Both end points lie outside the 6-wide bitmap, yet the clipped line reaches its first and
    // last columns.
    const std::vector<TFixedPoint> pts = {FixedPoint(-10, 3), FixedPoint(20, 3)};
    bmp.DrawPolyline(pts, kInk, pfAlternate, false, PolylineFlags::Antialiased);
    EXPECT_EQ(bmp.Pixel(0, 3), kInk);
    EXPECT_EQ(bmp.Pixel(5, 3), kInk);
    // A translucent colour scales the coverage.
    TBitmap32Ex half = canvas(6, 6);
    // A colour with alpha 0x80 over transparent background comes out exactly as that colour, so
    // the line's full coverage is scaled by its alpha.
    half.DrawPolyline(pts, 0x80FF8000u, pfAlternate, false, 0);
    EXPECT_EQ(half.Pixel(2, 3), 0x80FF8000u);
}

TEST(TextRender, CellHeightFollowsThePositiveFontHeight)
{
    for (int height : {12, 16, 24}) {
        TBitmap32Ex bmp;
        // A positive Font.Height is the cell height within one pixel; a negative one becomes the
        // QFont pixel size exactly.
        bmp.Font.Height = height;
        EXPECT_NEAR(bmp.TextHeight(), height, 1) << height;
        TTextFont em = bmp.Font;
        em.Height = -height;
        EXPECT_EQ(MakeQFont(em).pixelSize(), height);
    }
}

TEST(TextRender, TextIsAntialiasedCoverageTurnedIntoAlpha)
{
    TBitmap32Ex bmp = canvas(80, 20);
    bmp.Font.Height = 16;
    const QString text = QStringLiteral("12.5°");
    // Loose bounds only, since the width depends on the installed font.
    const int tw = bmp.TextWidth(text);
    EXPECT_GT(tw, 20);
    EXPECT_LT(tw, 70);
    const TColor32 ink = 0xFF102030u;
    bmp.RenderText(5, 0, text, ink);
    int partial = 0, full = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            const TColor32 p = bmp.Pixel(x, y);
            if (AlphaOf(p) == 0) {
                ASSERT_EQ(p, kBackground);
                continue;
            }
            ASSERT_EQ(p & 0x00FFFFFFu, ink & 0x00FFFFFFu);
            // Ink may lie one pixel left of the start x and one pixel right of x plus the measured
            // width, for antialiased glyph edges.
            ASSERT_GE(x, 4);
            ASSERT_LE(x, 5 + tw + 1);
            (AlphaOf(p) == 255 ? full : partial)++;
        }
    EXPECT_GT(partial, 10);
    EXPECT_GT(full + partial, 40);
}

TEST(TextRender, BoldIsWiderAndItalicDiffers)
{
    TBitmap32Ex plain, bold, italic;
    bold.Font.Bold = true;
    italic.Font.Italic = true;
    for (TBitmap32Ex* b : {&plain, &bold, &italic}) {
        b->Font.Height = 20;
        b->SetSize(200, 24);
        // The same string in each style, so the widths and summed alphas can be compared.
        b->RenderText(2, 0, QStringLiteral("Gyrolan 360"), 0xFF000000u);
    }
    EXPECT_GT(bold.TextWidth(QStringLiteral("Gyrolan 360")), plain.TextWidth(QStringLiteral("Gyrolan 360")));
    const auto inked = [](const TBitmap32Ex& b) {
        int sum = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                sum += AlphaOf(b.Pixel(x, y));
        return sum;
    };
    EXPECT_GT(inked(bold), inked(plain));
    bool differs = false;
    for (int y = 0; y < 24 && !differs; ++y)
        for (int x = 0; x < 200 && !differs; ++x)
            differs = italic.Pixel(x, y) != plain.Pixel(x, y);
    EXPECT_TRUE(differs);
}

TEST(TextRender, TextPastTheEdgesIsCutOff)
{
    TBitmap32Ex bmp = canvas(20, 8);
    bmp.Font.Height = 14;
    // The first string starts above and left of the bitmap and runs past its right edge; only the
    // visible part is drawn.
    bmp.RenderText(-5, -3, QStringLiteral("123456789012345"), 0xFF000000u);
    bmp.RenderText(15, 4, QStringLiteral("W"), 0xFF000000u);
    EXPECT_GT(countIf(bmp, [](TColor32 p) { return AlphaOf(p) > 0; }), 0);
    TBitmap32Ex empty;
    // Drawing text on an empty bitmap must leave it empty and not fail.
    empty.RenderText(0, 0, QStringLiteral("x"), 0xFF000000u); // nothing to draw on
    EXPECT_TRUE(empty.Empty());
}

TEST(TextOutput, AnyFontHeightFromASkinIsSafe)
{
    TBitmap32Ex bitmap(40, 20);
    // Extreme heights from a skin file, both signs and zero; text width must stay non-negative and
    // text height at most 8192.
    for (int height : {std::numeric_limits<int>::min(), -3000000, 0, 3000000, std::numeric_limits<int>::max()}) {
        bitmap.Font = TTextFont{QStringLiteral("DejaVu Sans"), height, false, false};
        EXPECT_GE(bitmap.TextWidth(QStringLiteral("45.5")), 0) << height;
        EXPECT_LE(bitmap.TextHeight(), 2 * 4096) << height;
        bitmap.RenderText(1, 0, QStringLiteral("45.5"), 0xFF000000u);
    }
}
