/*
 * Tests the window-opacity filter on 32-bit premultiplied pixels. A factor f gives a new alpha A'
 * = (top 24 bits of the pixel × f) >> 24, and each colour byte becomes c × A' >> 8.
 * WindowOpacityPixel gives the expected value for one pixel, and ApplyWindowOpacityRow must match
 * the scalar ApplyWindowOpacityReference bit for bit. The bitmap and QImage overloads of
 * ApplyWindowOpacity apply the same formula, either in place or from a source into a destination,
 * clipped to a rectangle.
 */
#include "raster/WindowOpacity.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(WindowOpacity, OpaqueWhiteAtFullOpacityIsTruncated)
{
    // 0xFFFFFF × 255 >> 24 gives alpha 254 (FE), and each colour 255 × 254 >> 8 gives 253 (FD), so
    // full opacity still lowers white by one step.
    EXPECT_EQ(WindowOpacityPixel(0xFFFFFFFFu, 255), 0xFEFDFDFDu);
    TBitmap32Ex bmp(3, 3);
    bmp.Fill(0xFFFFFFFFu);
    ApplyWindowOpacity(bmp, 255);
    EXPECT_EQ(bmp.Pixel(2, 2), 0xFEFDFDFDu);
}

TEST(WindowOpacity, ZeroOpacityClearsEverything)
{
    TBitmap32Ex bmp(7, 3);
    bmp.Fill(0xFF123456u);
    bmp.SetPixel(1, 1, 0x80FFFFFFu);
    // Factor 0 makes A' zero for any pixel, and colours are scaled by A', so every byte becomes
    // zero.
    ApplyWindowOpacity(bmp, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(bmp.Pixel(x, y), 0u);
}

TEST(WindowOpacity, TransparentPixelsStayTransparentWhateverTheirColour)
{
    // With A = 0 the top 24 bits are at most 0x00FFFF, and their product with any factor up to 255
    // stays below 2^24, so A' and every colour are zero.
    for (unsigned f : {1u, 128u, 217u, 255u})
        EXPECT_EQ(WindowOpacityPixel(0x00FFFFFFu, f), 0u) << f;
}

TEST(WindowOpacity, KnownValues)
{
    // f = 217 (85 percent of full): an opaque pixel gets alpha 216.
    EXPECT_EQ(WindowOpacityPixel(0xFF000000u, 217) >> 24, 216u);
    // Only partly transparent pixels feel red and green: A=1, R=255, G=255, f=255
    // gives (0x01FFFF × 255) >> 24 = 1.
    EXPECT_EQ(WindowOpacityPixel(0x01FFFF00u, 255) >> 24, 1u);
    // 0x010000 × 255 is below 2^24, so without red and green the same alpha of 1 drops to 0.
    EXPECT_EQ(WindowOpacityPixel(0x01000000u, 255) >> 24, 0u);
    // Colours: c × A' >> 8.
    EXPECT_EQ(WindowOpacityPixel(0x80FF8040u, 255), 0x807F4020u); // red lifts A' to 128
    // Clamping of out-of-range factors.
    std::uint32_t p = 0xFFFFFFFFu, q = 0;
    // A factor of 1000 acts as 255 and -5 acts as 0, giving the results of those bounds.
    ApplyWindowOpacityReference(&p, &q, 1, 1000);
    EXPECT_EQ(q, 0xFEFDFDFDu);
    ApplyWindowOpacityReference(&p, &q, 1, -5);
    EXPECT_EQ(q, 0u);
}

TEST(WindowOpacity, VectorKernelMatchesTheReferenceForEveryAlphaRedGreen)
{
    // Every combination of A, R, G (blue varies with them), for a few factors.
    std::vector<std::uint32_t> src(1u << 24), fast(src.size()), ref(src.size());
    // Index i fills the alpha, red and green bytes, and the top byte of the multiplied index
    // supplies blue, so all 2^24 triples of A, R and G occur.
    for (std::uint32_t i = 0; i < src.size(); ++i)
        src[i] = (i << 8) | ((i * 2654435761u) >> 24);
    for (int f : {255, 217, 128, 1}) {
        ApplyWindowOpacityRow(src.data(), fast.data(), src.size(), f);
        ApplyWindowOpacityReference(src.data(), ref.data(), src.size(), f);
        ASSERT_TRUE(fast == ref) << "f=" << f;
    }
}

TEST(WindowOpacity, VectorKernelMatchesTheReferenceForEveryFactorLengthAndOffset)
{
    std::mt19937 rng(12345);
    std::vector<std::uint32_t> src(300);
    for (auto& v : src)
        v = std::uint32_t(rng());
    for (int f = 0; f < 256; ++f) {
        for (std::size_t offset : {0u, 1u, 3u}) {
            for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 200u}) {
                // Both outputs start from the same fill value, so comparing whole vectors also
                // catches any write outside the n pixels; offsets 1 and 3 start the row unaligned.
                std::vector<std::uint32_t> fast(src.size(), 0xDEADBEEFu), ref(src.size(), 0xDEADBEEFu);
                ApplyWindowOpacityRow(src.data() + offset, fast.data() + offset, n, f);
                ApplyWindowOpacityReference(src.data() + offset, ref.data() + offset, n, f);
                ASSERT_TRUE(fast == ref) << "f=" << f << " n=" << n << " offset=" << offset;
            }
        }
    }
}

TEST(WindowOpacity, InPlaceOverARectangleLeavesTheRestAlone)
{
    TBitmap32Ex bmp(10, 6);
    bmp.Fill(0xFFFFFFFFu);
    // QRect(2, 1, 5, 3) covers columns 2 to 6 and rows 1 to 3, which is what inside spells out.
    ApplyWindowOpacity(bmp, QRect(2, 1, 5, 3), 255);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 1 && y < 4;
            ASSERT_EQ(bmp.Pixel(x, y), inside ? 0xFEFDFDFDu : 0xFFFFFFFFu) << x << "," << y;
        }
    // A rectangle reaching past the bitmap is clipped.
    ApplyWindowOpacity(bmp, QRect(8, 4, 100, 100), 0);
    // Pixel (9, 5) lies in the clipped rectangle, while (7, 5) lies outside both rectangles and is
    // still white.
    EXPECT_EQ(bmp.Pixel(9, 5), 0u);
    EXPECT_EQ(bmp.Pixel(7, 5), 0xFFFFFFFFu);
}

TEST(WindowOpacity, FromASourceIntoADestinationOverARectangle)
{
    std::mt19937 rng(99);
    TBitmap32Ex src(33, 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            src.SetPixel(x, y, TColor32(rng()));
    const QRect rect(3, 2, 25, 11);

    TBitmap32Ex dst(33, 17);
    dst.Fill(0x12345678u);
    ApplyWindowOpacity(src, dst, rect, 200);

    QImage presented(33, 17, QImage::Format_ARGB32_Premultiplied);
    presented.fill(0u);
    // The rectangle widened to start at (-7, -8) keeps its right and bottom edges, so after
    // clipping every pixel with x < 28 and y < 13 is written.
    ApplyWindowOpacity(src, presented, rect.adjusted(-10, -10, 0, 0), 200);

    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x) {
            const std::uint32_t expected = WindowOpacityPixel(src.Pixel(x, y), 200);
            ASSERT_EQ(dst.Pixel(x, y), rect.contains(x, y) ? expected : 0x12345678u) << x << "," << y;
            const bool inPresented = x < rect.right() + 1 && y < rect.bottom() + 1;
            ASSERT_EQ(reinterpret_cast<const std::uint32_t*>(presented.constScanLine(y))[x],
                      inPresented ? expected : 0u);
        }
    // The source is not touched.
    TBitmap32Ex copy = src;
    ApplyWindowOpacity(src, dst, src.BoundsRect(), 255);
    EXPECT_EQ(src.Pixel(5, 5), copy.Pixel(5, 5));
}
