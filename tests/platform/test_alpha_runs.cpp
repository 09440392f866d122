/*
 * Tests AlphaRuns, which covers the non-zero-alpha pixels of an image within an area by
 * rectangles, and TShapeMask, which keeps such a shape and updates it from damaged regions. Every
 * result is checked against a pixel-by-pixel reference region and compared by area, not by
 * rectangle list. The tests expect the rectangles to be disjoint and clipped to both the area and
 * the image. They also expect rows with the same extent to merge, images without alpha to give
 * nothing, and Update to report whether the shape changed.
 */
#include "platform/ShapeMask.h"
#include "platform/X11Shape.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace {

QImage Transparent(int w, int h)
{
    // Premultiplied ARGB with every pixel 0, the starting point for each test.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The region of non-zero alpha inside `area`, pixel by pixel.
QRegion OpaquePixels(const QImage& image, const QRect& area)
{
    // The reference is built pixel by pixel, independent of AlphaRuns. The area is clipped first,
    // so an area off the image reads nothing.
    QRegion region;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) region += QRect(x, y, 1, 1);
    return region;
}

QRegion Union(const std::vector<QRect>& rects)
{
    QRegion region;
    for (const QRect& r : rects)
        region += r;
    return region;
}

// QRegion's == compares rectangle lists, which need not be canonical.
::testing::AssertionResult SameArea(const QRegion& a, const QRegion& b)
{
    // The XOR is empty exactly when both regions cover the same pixels, however they are split
    // into rectangles. A failure reports the bounding box of the differing pixels.
    const QRegion difference = a ^ b;
    if (difference.isEmpty()) return ::testing::AssertionSuccess();
    const QRect r = difference.boundingRect();
    return ::testing::AssertionFailure() << "regions differ within " << r.x() << "," << r.y() << " " << r.width() << "x"
                                         << r.height();
}

void ExpectDisjoint(const std::vector<QRect>& rects)
{
    // Checks every pair once and reports both indices of any overlap.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " " << j;
}

void Disc(QImage& image, QPoint centre, int radius, QRgb premultiplied)
{
    // Pixels with dx² + dy² <= r² are written as given, clipped to the image. Radius 0 sets only
    // the centre, and value 0 clears pixels, which punches holes.
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
            const int dx = x - centre.x(), dy = y - centre.y();
            if (dx * dx + dy * dy <= radius * radius && image.rect().contains(x, y))
                image.setPixel(x, y, premultiplied);
        }
}

} // namespace

TEST(AlphaRuns, TransparentImageHasNone)
{
    const QImage image = Transparent(40, 30);
    EXPECT_TRUE(AlphaRuns(image, image.rect()).empty());
}

TEST(AlphaRuns, OnePixel)
{
    QImage image = Transparent(10, 10);
    // Alpha 1, the smallest non-zero value, still counts.
    image.setPixel(3, 7, qRgba(0, 0, 0, 1));
    const std::vector<QRect> runs = AlphaRuns(image, image.rect());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], QRect(3, 7, 1, 1));
}

TEST(AlphaRuns, UnturnedBlockIsOneRectangle)
{
    QImage image = Transparent(100, 80);
    image.fill(Qt::transparent);
    // Rows 10 to 49 all span x 20 to 69, so rows of the same extent merge into one 50x40
    // rectangle.
    for (int y = 10; y < 50; ++y)
        for (int x = 20; x < 70; ++x)
            image.setPixel(x, y, 0x80400000);
    const std::vector<QRect> runs = AlphaRuns(image, image.rect());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], QRect(20, 10, 50, 40));
}

TEST(AlphaRuns, RowsOfOtherExtentStaySeparate)
{
    // Same left edge, different widths, then a gap row, then the first width again.
    QImage image = Transparent(20, 6);
    for (int x = 2; x < 10; ++x)
        image.setPixel(x, 0, 0xff000000);
    for (int x = 2; x < 6; ++x)
        image.setPixel(x, 1, 0xff000000);
    for (int x = 2; x < 10; ++x)
        image.setPixel(x, 3, 0xff000000);
    const std::vector<QRect> runs = AlphaRuns(image, image.rect());
    // Row 0 (x 2..9) and row 1 (x 2..5) differ. Row 3 equals row 0, but the empty row 2 lies
    // between them, so there are three runs.
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_TRUE(SameArea(Union(runs), OpaquePixels(image, image.rect())));
    ExpectDisjoint(runs);
}

TEST(AlphaRuns, TransparentPixelsWithColourDoNotCount)
{
    // Straight ARGB may keep a colour under alpha 0; only alpha matters.
    QImage image(8, 1, QImage::Format_ARGB32);
    // Every pixel is white with alpha 0; only pixel 5 gets alpha 1.
    image.fill(0x00ffffff);
    image.setPixel(5, 0, 0x01000000);
    const std::vector<QRect> runs = AlphaRuns(image, image.rect());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], QRect(5, 0, 1, 1));
}

TEST(AlphaRuns, RunsTouchingTheEdgesOfTheArea)
{
    QImage image = Transparent(16, 4);
    image.fill(0xff102030);
    // The whole image is opaque, so the result is exactly the area, with its two rows merged.
    const std::vector<QRect> runs = AlphaRuns(image, QRect(4, 1, 8, 2));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], QRect(4, 1, 8, 2));
}

TEST(AlphaRuns, StayInsideTheAreaAndTheImage)
{
    QImage image = Transparent(200, 150);
    Disc(image, {100, 75}, 60, 0x80800000);
    const QRect area(90, 20, 500, 30); // runs off the right edge
    // The area is clipped to x 90..199 of the 200-wide image; its rows 20..49 all lie within the
    // disc's rows 15..135.
    const std::vector<QRect> runs = AlphaRuns(image, area);
    for (const QRect& r : runs)
        EXPECT_TRUE((area & image.rect()).contains(r)) << r.x() << "," << r.y();
    EXPECT_TRUE(SameArea(Union(runs), OpaquePixels(image, area)));
    // An area wholly outside the image gives no runs.
    EXPECT_TRUE(AlphaRuns(image, QRect(300, 300, 10, 10)).empty());
}

TEST(AlphaRuns, DiscIsCoveredExactlyByDisjointRuns)
{
    QImage image = Transparent(300, 300);
    Disc(image, {150, 150}, 100, 0x80800000);
    // Rows that cross the hole have two runs. The 201 rows from y 50 to 250 give the bound of 402.
    Disc(image, {150, 150}, 30, 0x00000000); // a hole: a ring
    const std::vector<QRect> runs = AlphaRuns(image, image.rect());
    EXPECT_TRUE(SameArea(Union(runs), OpaquePixels(image, image.rect())));
    ExpectDisjoint(runs);
    // One or two runs per row at most, merged where rows repeat.
    EXPECT_LE(runs.size(), 2u * 201u);
}

TEST(AlphaRuns, NonArgbImagesGiveNothing)
{
    QImage image(10, 10, QImage::Format_Grayscale8);
    // Grayscale has no alpha channel, so nothing comes back even though every pixel is white.
    image.fill(255);
    EXPECT_TRUE(AlphaRuns(image, image.rect()).empty());
}

TEST(ShapeMask, StartsEmptyAndTakesAWholeImage)
{
    QImage image = Transparent(100, 70);
    Disc(image, {50, 35}, 20, 0xff00ff00);
    TShapeMask mask(image.size());
    // Nothing is contained before Assign. Afterwards exactly the non-zero-alpha pixels are, and
    // points outside the image never are.
    EXPECT_FALSE(mask.Contains({50, 35}));
    mask.Assign(image);
    for (QPoint p : {QPoint(50, 35), QPoint(30, 35), QPoint(0, 0), QPoint(99, 69), QPoint(-1, 3), QPoint(100, 3)})
        EXPECT_EQ(mask.Contains(p), image.rect().contains(p) && qAlpha(image.pixel(p)) != 0) << p.x() << "," << p.y();
}

TEST(ShapeMask, ANewLookOfTheSameShapeChangesNothing)
{
    // A hover look over a control: other colours, same alpha footprint. No
    // pixel may leave the shape, not even for a moment.
    QImage image = Transparent(120, 120);
    Disc(image, {60, 60}, 40, 0x80800000);
    TShapeMask mask(image.size());
    mask.Assign(image);
    Disc(image, {60, 60}, 40, 0xff00ff00);
    // The same footprint in another colour, so Update must report no change.
    EXPECT_FALSE(mask.Update(image, QRegion(QRect(10, 10, 100, 100))));
    EXPECT_TRUE(SameArea(Union(mask.Rects()), OpaquePixels(image, image.rect())));
}

TEST(ShapeMask, APieceOfTheWindowUpdatesItsOwnPlace)
{
    QImage image = Transparent(120, 90);
    Disc(image, {60, 45}, 30, 0xff00ff00);
    TShapeMask whole(image.size());
    whole.Assign(image);
    TShapeMask pieces(image.size());
    // The three pieces tile 120x90 (70 + 50 wide, 40 + 50 tall). Each copy is passed with its
    // place, and each returns true because it adds to an empty mask.
    for (const QRect& piece : {QRect(0, 0, 70, 90), QRect(70, 0, 50, 40), QRect(70, 40, 50, 50)})
        EXPECT_TRUE(pieces.Update(image.copy(piece), piece, piece.topLeft()));
    EXPECT_TRUE(SameArea(Union(pieces.Rects()), Union(whole.Rects())));
}

TEST(ShapeMask, DamageOutsideTheImageIsDropped)
{
    QImage image = Transparent(50, 50);
    image.fill(0xff000000);
    TShapeMask mask(image.size());
    // The damage at 40,40 of size 100x100 is clipped to the 10x10 corner. Only that part enters
    // the empty mask, so a change is reported.
    EXPECT_TRUE(mask.Update(image, QRegion(QRect(40, 40, 100, 100))));
    EXPECT_TRUE(SameArea(Union(mask.Rects()), QRegion(QRect(40, 40, 10, 10))));
}

TEST(ShapeMask, IncrementalUpdatesMatchAFullScan)
{
    // A moving, changing picture: after every present of old ∪ new bounds the
    // shape kept by the mask equals a scan of the whole image, and the mask
    // tells whether anything changed.
    QImage image = Transparent(240, 160);
    TShapeMask mask(image.size());
    QRect previous;
    // A fixed seed makes the run repeatable. Centres reach 20 pixels past the edges, so discs
    // cross them.
    QRandomGenerator random(7);
    for (int step = 0; step < 40; ++step) {
        const QRegion before = OpaquePixels(image, image.rect());
        const QPoint centre(random.bounded(-20, 260), random.bounded(-20, 180));
        const int radius = random.bounded(1, 40);
        const QRect bounds = QRect(centre.x() - radius, centre.y() - radius, 2 * radius + 1, 2 * radius + 1);
        // The old and new bounds are cleared and then redrawn. At step 0 previous is null and adds
        // nothing.
        QRegion damage = QRegion(previous) + bounds;
        for (const QRect& r : damage& image.rect())
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    image.setPixel(x, y, 0);
        // Every third disc has alpha 1, and every fifth step becomes a ring.
        Disc(image, centre, radius, step % 3 == 0 ? 0x01010101 : 0xc0600000);
        if (step % 5 == 0) Disc(image, centre, radius / 2, 0); // sometimes a ring
        const bool changed = mask.Update(image, damage);
        const QRegion after = OpaquePixels(image, image.rect());
        // changed must be true exactly when the set of opaque pixels differs.
        EXPECT_EQ(changed, !(before ^ after).isEmpty()) << "step " << step;
        const std::vector<QRect> rects = mask.Rects();
        ExpectDisjoint(rects);
        ASSERT_TRUE(SameArea(Union(rects), after)) << "step " << step;
        previous = bounds;
    }
}
