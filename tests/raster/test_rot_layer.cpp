#include "raster/RotLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A bitmap whose every pixel is opaque and tells its own place.
TBitmap32Ex placeCoded(int w, int h)
{
    TBitmap32Ex bmp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.SetPixel(x, y, Color32(unsigned(x), unsigned(y), 0x5A, 255));
    return bmp;
}

// A quarter of a ring about the middle, drawn from right to bottom, the rest
// transparent: as an arc leaves most of its bitmap.
TBitmap32Ex quarterRing(int size)
{
    TBitmap32Ex bmp(size, size);
    bmp.Fill(0x00FFFFFFu);
    const double r = size / 2.0 - 3;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x >= size / 2 && y >= size / 2
                && std::abs(std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) - r) < 1.2)
                bmp.SetPixel(x, y, Color32(unsigned(x), unsigned(y), 0x5A, 200));
    return bmp;
}

qint64 areaOf(const QRegion& region)
{
    qint64 area = 0;
    for (const QRect& rect : region)
        area += qint64(rect.width()) * rect.height();
    return area;
}

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// A layer of one colour, added on top of `layers`.
TRotLayer& addFilled(TLayerCollection& layers, QSize size, TColor32 colour, QPointF position = {})
{
    TRotLayer& layer = layers.Add();
    TBitmap32Ex bitmap(size.width(), size.height());
    bitmap.Fill(colour);
    layer.SetBitmap(bitmap);
    layer.SetPosition(position);
    return layer;
}

// A thin arm of w x h coded pixels, smoothly resampled, turned by `degrees`
// about `centre` of its bitmap and placed at `position`.
TRotLayer& addTurnedArm(TLayerCollection& layers, QSize size, QPointF centre, QPointF position, float degrees)
{
    TRotLayer& arm = layers.Add();
    arm.SetBitmap(placeCoded(size.width(), size.height()));
    arm.SetResampler(TResampler::Draft);
    arm.SetRotationCentre(centre);
    arm.SetPosition(position);
    arm.SetAngle(degrees);
    return arm;
}

} // namespace

TEST(RotLayer, StartsAtZeroVisibleWithoutAlphaHit)
{
    TRotLayer layer;
    EXPECT_EQ(layer.Angle(), 0.0f);
    EXPECT_EQ(layer.Position(), QPointF(0, 0));
    EXPECT_EQ(layer.RotationCentre(), QPointF(0, 0));
    EXPECT_TRUE(layer.Visible());
    EXPECT_FALSE(layer.AlphaHit());
    EXPECT_EQ(layer.Resampler(), TResampler::Nearest);
    EXPECT_TRUE(layer.GetTransformedBounds().isEmpty());
}

TEST(RotLayer, AngleNinetyMapsThePointRightOfTheCentreToOneAbove)
{
    TRotLayer layer;
    layer.SetRotationCentre({5, 7});
    layer.SetPosition({100, 200});
    layer.SetAngle(90);
    expectNear(layer.Transform({5, 7}), {105, 207});
    expectNear(layer.Transform({6, 7}), {105, 206});
    expectNear(layer.ReverseTransform({105, 206}), {6, 7});
}

TEST(RotLayer, NegativeAngleTurnsClockwiseOnScreen)
{
    TRotLayer layer;
    layer.SetAngle(-90); // the renderer's "turned by 90"
    expectNear(layer.Transform({1, 0}), {0, 1});
    layer.SetAngle(-30);
    const double t = 30 * M_PI / 180;
    expectNear(layer.Transform({10, 0}), {10 * std::cos(t), 10 * std::sin(t)});
    // (dx, dy) -> (dx cos - dy sin, dx sin + dy cos)
    expectNear(layer.Transform({3, 4}), {3 * std::cos(t) - 4 * std::sin(t), 3 * std::sin(t) + 4 * std::cos(t)});
}

TEST(RotLayer, UnturnedLayerIsDrawnPixelForPixelAtItsPosition)
{
    TRotLayer layer;
    layer.SetBitmap(placeCoded(4, 3));
    layer.SetPosition({10, 20});
    layer.SetRotationCentre({1.5, 2});
    EXPECT_EQ(layer.GetTransformedBounds(), QRect(10, 20, 4, 3));
    TBitmap32Ex target(40, 40);
    layer.Paint(target, target.BoundsRect());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 14 && y >= 20 && y < 23;
            ASSERT_EQ(target.Pixel(x, y), inside ? Color32(unsigned(x - 10), unsigned(y - 20), 0x5A) : 0u);
        }
}

TEST(RotLayer, HitTestWithAlphaHitLooksAtTheAlpha)
{
    TRotLayer layer;
    TBitmap32Ex bmp(3, 1);
    bmp.SetPixel(0, 0, 0x00FFFFFFu);
    bmp.SetPixel(1, 0, 0x01000000u);
    bmp.SetPixel(2, 0, 0xFF000000u);
    layer.SetBitmap(bmp);
    layer.SetPosition({50, 60});
    layer.SetAlphaHit(true);
    EXPECT_FALSE(layer.DoHitTest(50, 60)); // alpha 0, inside the bitmap
    EXPECT_TRUE(layer.DoHitTest(51, 60)); // alpha 1
    EXPECT_TRUE(layer.DoHitTest(52, 60));
    EXPECT_FALSE(layer.DoHitTest(53, 60)); // outside
    EXPECT_FALSE(layer.DoHitTest(49, 60));
    EXPECT_FALSE(layer.DoHitTest(51, 61));
    layer.SetAlphaHit(false);
    EXPECT_TRUE(layer.DoHitTest(50, 60));
    layer.SetVisible(false);
    EXPECT_TRUE(layer.DoHitTest(50, 60));
    EXPECT_FALSE(layer.HitTest(50, 60));
}

TEST(RotLayer, NearestDrawingHitTestsAndBoundsAgreeAtAnyAngle)
{
    for (float angle : {0.0f, 90.0f, -90.0f, 180.0f, 33.3f, -47.0f, 123.0f, 359.5f, -721.0f}) {
        for (QPointF position : {QPointF(40, 35), QPointF(40.3, 35.75)}) {
            TRotLayer layer;
            layer.SetBitmap(placeCoded(17, 9));
            layer.SetRotationCentre({6.5, 3});
            layer.SetPosition(position);
            layer.SetAngle(angle);
            TBitmap32Ex target(100, 100);
            layer.Paint(target, target.BoundsRect());
            const QRect bounds = layer.GetTransformedBounds();
            int drawn = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    int col = 0, row = 0;
                    const bool on = layer.WindowPixelToBitmapPixel(x, y, col, row);
                    ASSERT_EQ(layer.DoHitTest(x, y), on);
                    const TColor32 p = target.Pixel(x, y);
                    if (on) {
                        ++drawn;
                        ASSERT_TRUE(bounds.contains(x, y)) << angle;
                        ASSERT_EQ(p, Color32(unsigned(col), unsigned(row), 0x5A)) << angle << " at " << x << "," << y;
                    } else {
                        ASSERT_EQ(p, 0u) << angle << " at " << x << "," << y;
                    }
                }
            // Area is kept (within the staircase of the edges).
            EXPECT_NEAR(drawn, 17 * 9, 17 + 9) << angle;
            // The bounds are not much larger than what is drawn.
            const double rad = angle * M_PI / 180;
            const double bw = 17 * std::abs(std::cos(rad)) + 9 * std::abs(std::sin(rad));
            EXPECT_LE(bounds.width(), int(std::ceil(bw)) + 1) << angle;
        }
    }
}

// What a layer reports as its cover (and so as damage when it changes)
// must hold every pixel it draws, at any angle and place, also near the band
// edges, yet leave out most of a thin turned arm's bounds and the empty
// three quarters of an unturned quarter ring's.
TEST(RotLayer, CoverHoldsEveryDrawnPixelAndLeavesOutWhatNothingIsDrawnOn)
{
    for (const TBitmap32Ex& bitmap : {placeCoded(150, 6), quarterRing(70)})
        for (float angle : {0.0f, 0.01f, 7.5f, 30.0f, 45.0f, 89.99f, 90.0f, 135.0f, 200.25f, -61.0f, 333.3f}) {
            for (QPointF position : {QPointF(60, 55), QPointF(60.3, 55.75), QPointF(-40.5, 20.25)}) {
                for (TResampler resampler : {TResampler::Nearest, TResampler::Draft}) {
                    TRotLayer layer;
                    layer.SetBitmap(bitmap);
                    layer.SetRotationCentre({3.5, 3});
                    layer.SetPosition(position);
                    layer.SetAngle(angle);
                    layer.SetResampler(resampler);
                    TBitmap32Ex target(240, 240);
                    layer.Paint(target, target.BoundsRect(), QPoint(-80, -80));
                    const QRegion cover = layer.GetTransformedCover();
                    EXPECT_TRUE(QRegion(layer.GetTransformedBounds()).contains(cover.boundingRect())) << angle;
                    for (int y = 0; y < target.Height(); ++y) {
                        for (int x = 0; x < target.Width(); ++x) {
                            if (target.Pixel(x, y) == 0) continue;
                            ASSERT_TRUE(cover.contains(QPoint(x - 80, y - 80)))
                                << angle << " at " << x - 80 << "," << y - 80;
                        }
                    }
                }
            }
        }

    TRotLayer arm;
    arm.SetBitmap(placeCoded(400, 6));
    arm.SetAngle(45);
    EXPECT_LT(areaOf(arm.GetTransformedCover()), areaOf(arm.GetTransformedBounds()) / 3);
    TRotLayer arc;
    arc.SetBitmap(quarterRing(200));
    arc.SetPosition({10.5, 20});
    EXPECT_LT(areaOf(arc.GetTransformedCover()), areaOf(arc.GetTransformedBounds()) / 3);
    // Drawn on anew, the arc's cover follows what the bitmap holds now.
    arc.EditBitmap().Fill(0x00FFFFFFu);
    EXPECT_TRUE(arc.GetTransformedCover().isEmpty());

    // Stretched over more rows than any screen has, it answers at once.
    TCustomAffineLayer stretched;
    stretched.SetBitmap(placeCoded(4, 4));
    TAffine stretch;
    stretch.M11 = 1e8;
    stretch.M12 = 1e8;
    stretch.M21 = -1e8;
    stretch.M22 = 1e8;
    stretched.SetTransformation(stretch);
    EXPECT_EQ(stretched.GetTransformedCover(), QRegion(stretched.GetTransformedBounds()));
}

// An unturned layer covers, in each band of rows, exactly the columns from
// its first to its last drawn pixel, wherever those lie in the row (the
// rows are searched several pixels at a time).
TEST(RotLayer, UnturnedCoverEndsAtTheFirstAndLastDrawnPixels)
{
    for (int w = 1; w <= 19; ++w)
        for (int first = 0; first < w; ++first)
            for (int last = first; last < w; ++last) {
                TBitmap32Ex bitmap(w, 2);
                bitmap.Fill(0x00FFFFFFu); // transparent, its colour bled
                bitmap.SetPixel(first, 1, 0x01000000u);
                bitmap.SetPixel(last, 0, 0xFF000000u);
                TRotLayer layer;
                layer.SetBitmap(bitmap);
                layer.SetPosition({10, 20});
                ASSERT_EQ(layer.GetTransformedCover(), QRegion(QRect(10 + first, 20, last - first + 1, 2)))
                    << w << " " << first << " " << last;
            }
}

TEST(RotLayer, TurnedBoundsAtNinetyDegrees)
{
    TRotLayer layer;
    layer.SetBitmap(placeCoded(10, 4));
    layer.SetRotationCentre({0, 0});
    layer.SetPosition({50, 50});
    layer.SetAngle(-90); // clockwise: the bitmap's x axis points down
    EXPECT_EQ(layer.GetTransformedBounds(), QRect(46, 50, 4, 10));
    TBitmap32Ex target(100, 100);
    layer.Paint(target, target.BoundsRect());
    // Bitmap pixel (c, r) lands on window pixel (49 - r, 50 + c).
    EXPECT_EQ(target.Pixel(49, 50), Color32(0, 0, 0x5A));
    EXPECT_EQ(target.Pixel(49, 59), Color32(9, 0, 0x5A));
    EXPECT_EQ(target.Pixel(46, 50), Color32(0, 3, 0x5A));
}

TEST(RotLayer, PaintingIsLimitedToTheClipAndClipsCompose)
{
    TRotLayer layer;
    layer.SetBitmap(placeCoded(30, 12));
    layer.SetRotationCentre({15, 6});
    layer.SetPosition({20, 20});
    layer.SetAngle(27);
    layer.SetResampler(TResampler::Draft);

    TBitmap32Ex whole(80, 80);
    layer.Paint(whole, whole.BoundsRect());

    TBitmap32Ex pieces(80, 80);
    const QRect clipA(0, 0, 37, 80), clipB(37, 0, 43, 41), clipC(37, 41, 43, 39);
    layer.Paint(pieces, clipA);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            if (!clipA.contains(x, y)) {
                ASSERT_EQ(pieces.Pixel(x, y), 0u);
            }
        }
    layer.Paint(pieces, clipB);
    layer.Paint(pieces, clipC);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(pieces.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y;
}

TEST(RotLayer, APieceOfTheWindowGetsTheSamePixelsAsTheWhole)
{
    // Turned (resampled) and unturned (copied) layers, painted into a buffer
    // that holds only a piece of the window.
    for (const float angle : {27.0f, 0.0f}) {
        TLayerCollection layers;
        TRotLayer& layer = layers.Add();
        layer.SetBitmap(placeCoded(30, 12));
        layer.SetRotationCentre({15, 6});
        layer.SetPosition({20, 20});
        layer.SetAngle(angle);
        layer.SetResampler(TResampler::Draft);

        TBitmap32Ex whole(80, 80);
        layers.Paint(whole, whole.BoundsRect());
        const QRect piece(25, 17, 30, 21);
        TBitmap32Ex part(piece.width(), piece.height());
        part.Fill(0xdeadbeefu); // cleared by the collection's paint
        layers.Paint(part, piece, piece.topLeft());
        for (int y = 0; y < piece.height(); ++y)
            for (int x = 0; x < piece.width(); ++x)
                ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x + piece.x(), y + piece.y()))
                    << angle << ": " << x << "," << y;
    }
}

TEST(RotLayer, AtAScaleTheLayerIsResampledAtThatResolutionNotEnlarged)
{
    // The same layer drawn for a screen of scale 1 and of scale 2.
    TRotLayer layer;
    TBitmap32Ex square(20, 20);
    square.Fill(0xff204080u);
    layer.SetBitmap(square);
    layer.SetRotationCentre({10, 10});
    layer.SetPosition({30, 30});
    for (const float angle : {0.0f, 30.0f}) {
        layer.SetAngle(angle);
        TBitmap32Ex once(100, 100);
        layer.Paint(once, once.BoundsRect());
        TBitmap32Ex twice(200, 200);
        layer.Paint(twice, twice.BoundsRect(), {}, 2);
        // A piece of the finer window gets the same pixels as the whole.
        const QRect piece(57, 61, 40, 33);
        TBitmap32Ex part(piece.width(), piece.height());
        layer.Paint(part, piece, piece.topLeft(), 2);

        const TAffine back = layer.Transformation().Inverted();
        int unlikeTheShape = 0;
        int enlargedUnlikeTheShape = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // Whether the finer pixel's centre lies on the turned square.
                const QPointF p = back.Map(QPointF((x + 0.5) / 2, (y + 0.5) / 2));
                const bool on = p.x() >= 0 && p.y() >= 0 && p.x() < 20 && p.y() < 20;
                unlikeTheShape += (twice.Pixel(x, y) != 0) != on;
                enlargedUnlikeTheShape += (once.Pixel(x / 2, y / 2) != 0) != on;
                if (piece.contains(x, y)) {
                    ASSERT_EQ(part.Pixel(x - piece.x(), y - piece.y()), twice.Pixel(x, y))
                        << angle << ": " << x << "," << y;
                }
            }
        EXPECT_EQ(unlikeTheShape, 0) << angle;
        if (angle == 0.0f) {
            EXPECT_EQ(enlargedUnlikeTheShape, 0) << "unturned, each pixel becomes four";
        } else {
            EXPECT_GT(enlargedUnlikeTheShape, 40) << "the enlarged picture keeps the coarse staircase";
        }
    }
}

TEST(RotLayer, MovedByWholePixelsItDrawsAndHitsTheSamePixelsMoved)
{
    // What lets a moved picture be copied instead of drawn anew: at any
    // angle, any fraction of a position and any distance, whole-pixel moves
    // move every drawn pixel, its value and its hit test alike.
    // Snapped angles and centres on pixel corners put pixel centres exactly
    // on the bitmap's edges, where the least rounding decides.
    struct TTurn {
        float angle;
        QPointF centre;
    };
    for (const TTurn turn : {TTurn{45, {0, 0}}, TTurn{135, {15.5, 6.5}}, TTurn{-30, {0, 0}}, TTurn{27, {15.5, 6.5}},
                             TTurn{33.3f, {15.5, 6.5}}, TTurn{-47, {0, 0}}, TTurn{359.5f, {15.5, 6.5}}}) {
        const float angle = turn.angle;
        for (const TResampler resampler : {TResampler::Nearest, TResampler::Draft}) {
            for (const QPointF position : {QPointF(20, 20), QPointF(20.3, 17.75), QPointF(19.5, 20.5)}) {
                for (const QPoint shift : {QPoint(1, 0), QPoint(-3, 2), QPoint(3001, -1703), QPoint(-1863, 938)}) {
                    TRotLayer layer;
                    layer.SetBitmap(placeCoded(30, 12));
                    layer.SetRotationCentre(turn.centre);
                    layer.SetAngle(angle);
                    layer.SetResampler(resampler);
                    layer.SetPosition(position);
                    const QRect before = layer.GetTransformedBounds();
                    TBitmap32Ex there(before.width(), before.height());
                    layer.Paint(there, before, before.topLeft());
                    std::vector<bool> hitsThere;
                    for (int y = before.top(); y <= before.bottom(); ++y)
                        for (int x = before.left(); x <= before.right(); ++x)
                            hitsThere.push_back(layer.DoHitTest(x, y));

                    layer.SetPosition(position + QPointF(shift));
                    const QRect after = layer.GetTransformedBounds();
                    ASSERT_EQ(after, before.translated(shift)) << angle;
                    TBitmap32Ex here(after.width(), after.height());
                    layer.Paint(here, after, after.topLeft());
                    std::size_t i = 0;
                    for (int y = 0; y < after.height(); ++y)
                        for (int x = 0; x < after.width(); ++x) {
                            ASSERT_EQ(here.Pixel(x, y), there.Pixel(x, y))
                                << angle << " " << int(resampler) << " at " << x << "," << y << " shift " << shift.x()
                                << "," << shift.y();
                            ASSERT_EQ(layer.DoHitTest(after.left() + x, after.top() + y), hitsThere[i++]);
                        }
                }
            }
        }
    }
}

TEST(RotLayer, DraftResamplerSmoothsButCoversTheSamePixels)
{
    TBitmap32Ex bmp(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bmp.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);

    TRotLayer nearest, draft;
    for (TRotLayer* l : {&nearest, &draft}) {
        l->SetBitmap(bmp);
        l->SetRotationCentre({4, 4});
        l->SetPosition({10, 10});
    }
    draft.SetResampler(TResampler::Draft);

    // Unturned at a whole-number place the two are identical.
    TBitmap32Ex a(30, 30), b(30, 30);
    nearest.Paint(a, a.BoundsRect());
    draft.Paint(b, b.BoundsRect());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));

    nearest.SetAngle(45);
    draft.SetAngle(45);
    a.Fill(0);
    b.Fill(0);
    nearest.Paint(a, a.BoundsRect());
    draft.Paint(b, b.BoundsRect());
    bool greys = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            ASSERT_EQ(AlphaOf(a.Pixel(x, y)), AlphaOf(b.Pixel(x, y))) << x << "," << y;
            const unsigned r = RedOf(b.Pixel(x, y));
            greys |= r > 20 && r < 235;
        }
    EXPECT_TRUE(greys);
}

TEST(RotLayer, DraftResamplerInterpolatesStraightChannels)
{
    // A transparent pixel's (bled) colour takes part in the interpolation.
    TBitmap32Ex bmp(2, 1);
    bmp.SetPixel(0, 0, 0xFFFF0000u);
    bmp.SetPixel(1, 0, 0x000000FFu);
    TRotLayer layer;
    layer.SetBitmap(bmp);
    layer.SetResampler(TResampler::Draft);
    layer.SetPosition({0.5, 0}); // window pixel 1's centre falls on the bitmap's x = 1.0
    TBitmap32Ex target(3, 1);
    layer.Paint(target, target.BoundsRect());
    EXPECT_EQ(target.Pixel(1, 0), 0x80800080u);
}

TEST(RotLayer, DraftResamplerWeighsEachChannelOfItsFourPixels)
{
    // At a place of (0.375, 0.625) every window pixel's centre falls 5/8 of
    // the way across and 3/8 of the way down between four bitmap pixels.
    TBitmap32Ex bmp(16, 16);
    std::uint32_t seed = 12345;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            seed = seed * 1664525u + 1013904223u;
            bmp.SetPixel(x, y, seed);
        }
    TRotLayer layer;
    layer.SetBitmap(bmp);
    layer.SetResampler(TResampler::Draft);
    layer.SetPosition({0.375, 0.625});
    TBitmap32Ex target(18, 18);
    layer.Paint(target, target.BoundsRect());
    const unsigned wx = 160, wy = 96;
    for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 16; ++x) {
            const TColor32 p00 = bmp.Pixel(x - 1, y - 1), p10 = bmp.Pixel(x, y - 1);
            const TColor32 p01 = bmp.Pixel(x - 1, y), p11 = bmp.Pixel(x, y);
            TColor32 expected = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const auto c = [&](TColor32 p) { return (p >> shift) & 0xFFu; };
                const unsigned sum = c(p00) * (256 - wx) * (256 - wy) + c(p10) * wx * (256 - wy)
                    + c(p01) * (256 - wx) * wy + c(p11) * wx * wy;
                expected |= TColor32((sum + 32768) >> 16) << shift;
            }
            if (AlphaOf(expected) == 0) expected = 0; // nothing is merged
            ASSERT_EQ(target.Pixel(x, y), expected) << x << "," << y;
        }
}

TEST(RotLayer, MergeBlendsOverTheTarget)
{
    TBitmap32Ex target(4, 1);
    target.SetPixel(0, 0, 0xFF0000FFu);
    target.SetPixel(1, 0, 0xFF0000FFu);
    target.SetPixel(2, 0, 0x00ABCDEFu);
    target.SetPixel(3, 0, 0x800000FFu);
    TBitmap32Ex bmp(4, 1);
    bmp.SetPixel(0, 0, 0xFFFF0000u); // opaque: replaces
    bmp.SetPixel(1, 0, 0x00FF0000u); // transparent: leaves
    bmp.SetPixel(2, 0, 0x80FF0000u); // over transparent: itself
    bmp.SetPixel(3, 0, 0x80FF0000u); // half over half
    TRotLayer layer;
    layer.SetBitmap(bmp);
    layer.Paint(target, target.BoundsRect());
    EXPECT_EQ(target.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(2, 0), 0x80FF0000u);
    // a = b = 128/255: alpha = a + b(1-a) = 0.752 -> 191.75 -> 192;
    // red = 255·a / 0.752 = 170.2 -> 170, blue = 255·b(1-a) / 0.752 = 84.8 -> 85.
    EXPECT_EQ(target.Pixel(3, 0), Color32(170, 0, 85, 192));
    EXPECT_EQ(target.Pixel(3, 0), MergeColor32(0x80FF0000u, 0x800000FFu));
}

TEST(RotLayer, HiddenLayersDrawNothing)
{
    TRotLayer layer;
    layer.SetBitmap(placeCoded(3, 3));
    layer.SetVisible(false);
    TBitmap32Ex target(5, 5);
    layer.Paint(target, target.BoundsRect());
    EXPECT_EQ(target.Pixel(1, 1), 0u);
}

TEST(RotLayer, SettersMarkTheLayerChangedOnlyOnChange)
{
    TRotLayer layer;
    EXPECT_TRUE(layer.Changed());
    layer.ClearChanged();
    layer.SetAngle(0);
    layer.SetPosition({0, 0});
    layer.SetRotationCentre({0, 0});
    layer.SetVisible(true);
    EXPECT_FALSE(layer.Changed());
    layer.SetAngle(1);
    EXPECT_TRUE(layer.Changed());
    layer.ClearChanged();
    layer.SetPosition({1, 0});
    EXPECT_TRUE(layer.Changed());
    layer.ClearChanged();
    layer.SetRotationCentre({1, 0});
    EXPECT_TRUE(layer.Changed());
    layer.ClearChanged();
    layer.EditBitmap().SetSize(2, 2);
    EXPECT_TRUE(layer.Changed());
    layer.SetAngle(0);
    EXPECT_EQ(layer.GetTransformedBounds(), QRect(1, 0, 2, 2));
}

TEST(CustomAffineLayer, UsesTheTransformationItIsGiven)
{
    TCustomAffineLayer layer;
    layer.SetBitmap(placeCoded(2, 2));
    TAffine t;
    t.M11 = 2;
    t.M22 = 3;
    t.Dx = 5;
    t.Dy = 1;
    layer.SetTransformation(t);
    EXPECT_EQ(layer.GetTransformedBounds(), QRect(5, 1, 4, 6));
    TBitmap32Ex target(10, 10);
    layer.Paint(target, target.BoundsRect());
    EXPECT_EQ(target.Pixel(5, 1), Color32(0, 0, 0x5A));
    EXPECT_EQ(target.Pixel(8, 6), Color32(1, 1, 0x5A));
    EXPECT_TRUE(layer.DoHitTest(8, 6));
    EXPECT_FALSE(layer.DoHitTest(9, 6));
    bool ok = true;
    TAffine singular;
    singular.M11 = 0;
    singular.Inverted(&ok);
    EXPECT_FALSE(ok);
}

TEST(LayerCollection, ComposesInOrderAndReportsDamage)
{
    TLayerCollection layers;
    addFilled(layers, {4, 4}, 0xFFFF0000u, {2, 2});
    TRotLayer& top = addFilled(layers, {2, 2}, 0xFF0000FFu, {3, 3});
    EXPECT_EQ(layers.Count(), 2);

    TBitmap32Ex buffer(10, 10);
    buffer.Fill(0xDEADBEEFu);
    QRegion damage = layers.TakeDamage();
    EXPECT_EQ(damage.boundingRect(), QRect(2, 2, 4, 4));
    layers.Paint(buffer, damage.boundingRect());
    EXPECT_EQ(buffer.Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(buffer.Pixel(0, 0), 0xDEADBEEFu); // outside the clip

    EXPECT_TRUE(layers.TakeDamage().isEmpty());
    top.SetPosition({7, 7});
    damage = layers.TakeDamage();
    EXPECT_EQ(damage, QRegion(QRect(3, 3, 2, 2)) + QRegion(QRect(7, 7, 2, 2)));
    layers.Paint(buffer, damage.boundingRect());
    EXPECT_EQ(buffer.Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(8, 8), 0xFF0000FFu);
    EXPECT_EQ(buffer.Pixel(6, 6), 0u); // cleared, no layer there

    top.SetVisible(false);
    EXPECT_EQ(layers.TakeDamage(), QRegion(QRect(7, 7, 2, 2)));
    EXPECT_TRUE(layers.TakeDamage().isEmpty());

    layers.Clear();
    EXPECT_EQ(layers.Count(), 0);
    EXPECT_EQ(layers.TakeDamage(), QRegion(QRect(2, 2, 4, 4)));
}

// A layer merged into another's picture: shown, it still hits, but neither
// draws nor damages; handed back, it does both.
TEST(LayerCollection, ALayerDrawnByItsCarrierOnlyHits)
{
    TLayerCollection layers;
    TRotLayer& carried = addFilled(layers, {2, 2}, 0xFF0000FFu, {7, 7});
    carried.SetDrawnByCarrier(true);
    EXPECT_TRUE(layers.TakeDamage().isEmpty());
    EXPECT_TRUE(carried.HitTest(8, 8));
    TBitmap32Ex buffer(10, 10);
    layers.Paint(buffer, buffer.BoundsRect());
    EXPECT_EQ(buffer.Pixel(8, 8), 0u);
    carried.SetPosition({6, 6});
    EXPECT_TRUE(layers.TakeDamage().isEmpty());

    carried.SetDrawnByCarrier(false);
    EXPECT_EQ(layers.TakeDamage(), QRegion(QRect(6, 6, 2, 2)));
    layers.Paint(buffer, buffer.BoundsRect());
    EXPECT_EQ(buffer.Pixel(7, 7), 0xFF0000FFu);
}

// A picture drawn anew at its size and place (the text box, the arc) damages
// the bands of rows where its pixels changed, not all it covers; with any
// other change it damages what it covered and covers.
TEST(LayerCollection, APictureDrawnAnewDamagesOnlyWhereItsPixelsChanged)
{
    TLayerCollection layers;
    TRotLayer& box = layers.Add();
    TBitmap32Ex picture(100, 100);
    picture.Fill(0xFF808080u);
    box.SetBitmap(picture);
    box.SetPosition({10, 20});
    layers.TakeDamage();
    const auto changedAt = [](TBitmap32Ex from, std::initializer_list<QPoint> pixels) {
        for (const QPoint& p : pixels)
            from.SetPixel(p.x(), p.y(), 0xFF000000u);
        return from;
    };

    // Bands of 48 rows, from the first to the last changed column.
    box.SetBitmap(changedAt(picture, {{70, 60}, {75, 62}}));
    EXPECT_EQ(layers.TakeDamage(), QRegion(QRect(80, 68, 6, 48)));
    // Drawn twice before the damage is taken: both changes.
    box.SetBitmap(changedAt(picture, {{5, 5}}));
    box.SetBitmap(changedAt(picture, {{5, 5}, {5, 99}}));
    EXPECT_EQ(layers.TakeDamage(),
              QRegion(QRect(80, 68, 6, 48)) + QRect(15, 20, 1, 48) + QRect(15, 116, 1, 4));
    // Drawn anew and moved: what it covered and covers.
    box.SetBitmap(picture);
    box.SetPosition({11, 20});
    EXPECT_EQ(layers.TakeDamage(), QRegion(QRect(10, 20, 101, 100)));
    // Between whole pixels the smoother resampler blends a pixel further.
    box.SetResampler(TResampler::Draft);
    box.SetPosition({11.5, 20});
    layers.TakeDamage();
    box.SetBitmap(changedAt(picture, {{50, 10}}));
    EXPECT_EQ(layers.TakeDamage(), QRegion(QRect(60, 20, 3, 49)));
    // Turned, it damages its covers.
    box.SetAngle(30);
    layers.TakeDamage();
    box.SetBitmap(picture);
    EXPECT_EQ(layers.TakeDamage(), box.GetTransformedCover());
}

// Dragging the whole protractor moves every layer by the same whole pixels:
// the damage is still what the layers covered and cover now, step after
// step, also when one of them then does something else.
TEST(LayerCollection, LayersMovedTogetherDamageWhatTheyCoveredAndCover)
{
    TLayerCollection layers;
    TRotLayer& ring = layers.Add();
    ring.SetBitmap(quarterRing(120));
    ring.SetPosition({40, 30});
    TRotLayer& arm = addTurnedArm(layers, {150, 6}, {3, 3}, {97.25, 87.5}, 35);
    TRotLayer& hidden = addFilled(layers, {20, 20}, 0xFF00FF00u, {10, 10});
    hidden.SetVisible(false);
    layers.TakeDamage();

    const auto covers = [&] { return ring.GetTransformedCover() + arm.GetTransformedCover(); };
    const auto moveAll = [&](QPointF by) {
        for (TRotLayer* layer : {&ring, &arm, &hidden})
            layer->SetPosition(layer->Position() + by);
    };
    for (const QPointF by : {QPointF(3, 0), QPointF(3, -2), QPointF(-7, 5)}) {
        const QRegion before = covers();
        moveAll(by);
        EXPECT_EQ(layers.TakeDamage(), before + covers()) << by.x() << "," << by.y();
    }
    // One layer turned as well, one shown: each counts on its own again.
    QRegion before = covers();
    moveAll({4, 4});
    arm.SetAngle(36);
    EXPECT_EQ(layers.TakeDamage(), before + covers());
    before = covers();
    moveAll({1, 0});
    hidden.SetVisible(true);
    EXPECT_EQ(layers.TakeDamage(), before + covers() + hidden.GetTransformedCover());
    // Moved apart: only the one that moved.
    before = ring.GetTransformedCover();
    ring.SetPosition(ring.Position() + QPointF(2, 0));
    EXPECT_EQ(layers.TakeDamage(), before + ring.GetTransformedCover());
    // Removed after a move: what they covered.
    moveAll({-2, 3});
    layers.TakeDamage();
    before = covers() + hidden.GetTransformedCover();
    layers.Clear();
    EXPECT_EQ(layers.TakeDamage(), before);
}

// Turning a thin arm a little recomposes what it covered and covers now,
// not the two squares holding it; composing only that still gives the
// picture composed from nothing.
TEST(LayerCollection, ATurnedArmDamagesWhatItCoversNotItsBounds)
{
    TLayerCollection layers;
    addFilled(layers, {400, 400}, 0x80306090u);
    TRotLayer& arm = addTurnedArm(layers, {300, 5}, {2.5, 2.5}, {197.5, 197.5}, 40);

    TBitmap32Ex shown(400, 400);
    layers.Paint(shown, layers.TakeDamage().boundingRect());
    const QRect before = arm.GetTransformedBounds();
    arm.SetAngle(41.5f);
    const QRegion damage = layers.TakeDamage();
    for (const QRect& rect : damage)
        layers.Paint(shown, rect);

    TBitmap32Ex fresh(400, 400);
    layers.Paint(fresh, fresh.BoundsRect());
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(shown.Pixel(x, y), fresh.Pixel(x, y)) << x << "," << y;
    EXPECT_LT(areaOf(damage), areaOf(QRegion(before) + arm.GetTransformedBounds()) / 2);
}

TEST(RotLayerNonFinite, ATransformationThatWentNonFiniteDrawsAndHitsNothing)
{
    TRotLayer layer;
    TBitmap32Ex bitmap(10, 10);
    bitmap.Fill(0xFFFFFFFFu);
    layer.SetBitmap(std::move(bitmap));
    layer.SetPosition(QPointF(std::nan(""), 5));
    EXPECT_TRUE(layer.GetTransformedBounds().isEmpty());
    EXPECT_FALSE(layer.DoHitTest(1, 1));
    TBitmap32Ex target(20, 20);
    layer.Paint(target, target.BoundsRect());
    EXPECT_EQ(target.Pixel(1, 1), 0u);
}
