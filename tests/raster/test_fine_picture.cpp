/*
 * Checks how a TRotLayer paints onto a target drawn at scale 2 when it holds a fine picture beside
 * its coarse one. SetBitmap keeps the second bitmap only when it is exactly twice the first in
 * each direction, and a later one-bitmap SetBitmap or EditBitmap drops it. At scale 2 an unturned
 * layer copies the fine picture pixel for pixel and a turned one samples it, while scale 1 keeps
 * the coarse picture. Without a fine picture the enlargement is blended unless
 * SetSharpWhenEnlarged is set.
 */
#include "raster/RotLayer.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor32 kRed = 0xffd02020u;
constexpr TColor32 kBlue = 0xff2020d0u;
constexpr TColor32 kGreen = 0xff20d020u;

TBitmap32Ex Filled(int w, int h, TColor32 c)
{
    TBitmap32Ex b(w, h);
    b.Fill(c);
    return b;
}

// One-pixel squares of two colours: every pixel differs from its neighbours.
TBitmap32Ex Checkered(int w, int h, TColor32 a, TColor32 b)
{
    TBitmap32Ex bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y, (x + y) % 2 ? a : b);
    return bitmap;
}

// Red grows to the right, green downwards: every pixel differs from each of
// its neighbours, and differently on either side.
TBitmap32Ex Graded(int w, int h)
{
    // Each step adds 20 to a channel, so sizes up to 12 stay within a byte: 20 * 11 = 220.
    TBitmap32Ex bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y, 0xff000000u | TColor32(20 * x) << 16 | TColor32(20 * y) << 8);
    return bitmap;
}

// How many of the buffer's aligned 2 x 2 squares inside `coarse` (in the
// coarse window's pixels) hold four equal pixels.
int WholeSquares(const TBitmap32Ex& twice, const QRect& coarse)
{
    // Coarse pixel (x, y) is the buffer's square from (2x, 2y) to (2x + 1, 2y + 1), so 10 x 10
    // coarse pixels check 100 squares.
    int n = 0;
    for (int y = coarse.top(); y <= coarse.bottom(); ++y)
        for (int x = coarse.left(); x <= coarse.right(); ++x) {
            const TColor32 p = twice.Pixel(2 * x, 2 * y);
            n += p == twice.Pixel(2 * x + 1, 2 * y) && p == twice.Pixel(2 * x, 2 * y + 1)
                && p == twice.Pixel(2 * x + 1, 2 * y + 1);
        }
    return n;
}

TEST(FinePicture, AtScale2AnUnturnedLayerShowsItsFinePicturePixelForPixel)
{
    TRotLayer layer;
    const TBitmap32Ex fine = Checkered(20, 20, kBlue, kGreen);
    layer.SetBitmap(Filled(10, 10, kRed), fine);
    layer.SetPosition({5, 5});

    TBitmap32Ex once(30, 30);
    layer.Paint(once, once.BoundsRect());
    EXPECT_EQ(once.Pixel(5, 5), kRed) << "a screen of scale 1 keeps the picture";

    // At scale 2 the position (5, 5) lands at (10, 10) and the 10 x 10 layer covers buffer pixels
    // 10 to 29, so (9, 9) and (30, 30) lie just outside it and stay 0.
    TBitmap32Ex twice(60, 60);
    layer.Paint(twice, twice.BoundsRect(), {}, 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(twice.Pixel(10 + x, 10 + y), fine.Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(twice.Pixel(9, 9), 0u);
    EXPECT_EQ(twice.Pixel(30, 30), 0u);

    // A piece of the window gets what the whole did.
    const QRect piece(13, 7, 11, 17);
    TBitmap32Ex part(piece.width(), piece.height());
    // With the piece's top-left passed as well, the 11 x 17 bitmap stands for that rectangle of
    // the window, so each of its pixels is compared with the same pixel of the whole painting.
    layer.Paint(part, piece, piece.topLeft(), 2);
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            ASSERT_EQ(part.Pixel(x, y), twice.Pixel(piece.x() + x, piece.y() + y)) << x << "," << y;
}

TEST(FinePicture, ATurnedLayerIsSampledFromItsFinePicture)
{
    TRotLayer layer;
    layer.SetBitmap(Filled(20, 20, kRed), Filled(40, 40, kBlue));
    layer.SetRotationCentre({10, 10});
    layer.SetPosition({30, 30});
    layer.SetAngle(30.0f);
    for (const TResampler resampler : {TResampler::Nearest, TResampler::Draft}) {
        layer.SetResampler(resampler);
        TBitmap32Ex twice(200, 200);
        layer.Paint(twice, twice.BoundsRect(), {}, 2);
        // No red anywhere means every painted pixel came from the fine blue picture, for both
        // resamplers; the margin of 80 allows for pixels along the turned edges that are not
        // wholly blue.
        int blue = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                ASSERT_NE(twice.Pixel(x, y), kRed) << x << "," << y;
                blue += twice.Pixel(x, y) == kBlue;
            }
        // The turned square covers 20 x 20 coarse pixels, 1600 fine ones.
        EXPECT_NEAR(blue, 1600, 80);
    }
}

TEST(FinePicture, OnlyAPictureOfExactlyTwiceTheSizeIsKept)
{
    // None is exactly 20 x 20: empty, the coarse size, one short either way, and three times. Each
    // is dropped, so (7, 7), inside the layer at scale 2, shows coarse red.
    const QSize sizes[] = {{0, 0}, {10, 10}, {19, 20}, {20, 21}, {30, 30}};
    for (const QSize& size : sizes) {
        TRotLayer layer;
        layer.SetBitmap(Filled(10, 10, kRed), Filled(size.width(), size.height(), kBlue));
        EXPECT_TRUE(layer.FineBitmap().Empty()) << size.width() << "x" << size.height();
        TBitmap32Ex twice(20, 20);
        layer.Paint(twice, twice.BoundsRect(), {}, 2);
        EXPECT_EQ(twice.Pixel(7, 7), kRed);
    }
}

TEST(FinePicture, ANewPictureDropsTheFineOne)
{
    TRotLayer layer;
    layer.SetBitmap(Filled(10, 10, kRed), Filled(20, 20, kBlue));
    ASSERT_FALSE(layer.FineBitmap().Empty());
    layer.SetBitmap(Filled(10, 10, kGreen));
    EXPECT_TRUE(layer.FineBitmap().Empty());
    TBitmap32Ex twice(20, 20);
    layer.Paint(twice, twice.BoundsRect(), {}, 2);
    EXPECT_EQ(twice.Pixel(7, 7), kGreen);

    layer.SetBitmap(Filled(10, 10, kRed), Filled(20, 20, kBlue));
    layer.EditBitmap().Fill(kGreen);
    EXPECT_TRUE(layer.FineBitmap().Empty());
}

TEST(FinePicture, WithoutAFinePictureAnEnlargedLayerIsSmoothNotBlocky)
{
    TRotLayer layer;
    const TBitmap32Ex picture = Graded(12, 12);
    layer.SetBitmap(picture);
    // Coarse pixel (i, j) lands on buffer square (8 + 2i, 8 + 2j); the coarse rectangle from 5 to
    // 14 covers layer pixels 1 to 10, leaving out both edges.
    layer.SetPosition({4, 4});
    TBitmap32Ex twice(40, 40);
    layer.Paint(twice, twice.BoundsRect(), {}, 2);
    // The edge pixels may repeat themselves; inside, every coarse pixel
    // blends with its neighbours.
    const QRect inside(5, 5, 10, 10);
    EXPECT_EQ(WholeSquares(twice, inside), 0);

    // A magnification keeps its squares.
    layer.SetSharpWhenEnlarged(true);
    // Cleared so the count reflects only the second painting.
    twice.Fill(0);
    layer.Paint(twice, twice.BoundsRect(), {}, 2);
    EXPECT_EQ(WholeSquares(twice, inside), inside.width() * inside.height());
    // Buffer (10, 10) is square (8 + 2 * 1, 8 + 2 * 1), coarse pixel (1, 1); (12, 10) is the next
    // one right, (2, 1).
    EXPECT_EQ(twice.Pixel(10, 10), picture.Pixel(1, 1));
    EXPECT_EQ(twice.Pixel(12, 10), picture.Pixel(2, 1));
}

} // namespace
