#include "protractor/LoupeDesktopStore.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

// Desktop pixels of rect, each telling where on the desktop it lies.
QImage Read(const QRect& rect)
{
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
            const int dx = rect.left() + x + 1000, dy = rect.top() + y + 1000;
            image.setPixel(x, y, qRgb(dx & 0xff, dy & 0xff, (dx >> 8) * 16 + (dy >> 8)));
        }
    return image;
}

} // namespace

TEST(LoupeDesktopStore, GivesBackWhatWasReadAcrossTilesAndBlackElsewhere)
{
    TLoupeDesktopStore store;
    // Reads that straddle tile corners, one left of and above the origin.
    const QRect reads[] = {{250, 250, 300, 20}, {-40, -30, 90, 70}, {500, 200, 30, 400}};
    for (const QRect& r : reads)
        store.Keep(Read(r), r.topLeft());
    for (const QRect& r : reads) {
        EXPECT_TRUE((QRegion(r) - store.Known()).isEmpty());
        EXPECT_EQ(store.Picture(r), Read(r)) << r.x() << "," << r.y();
    }
    const QImage part = store.Picture(QRect(240, 245, 30, 30));
    EXPECT_EQ(part.pixel(0, 0), qRgb(0, 0, 0)); // never read
    EXPECT_EQ(part.pixel(29, 19), Read(QRect(269, 264, 1, 1)).pixel(0, 0));
}

TEST(LoupeDesktopStore, AMotionAcrossTheDesktopKeepsOnlyWhatLiesNearTheProtractor)
{
    TLoupeDesktopStore store;
    // The protractor (400 px across) sweeps a 3840 px desktop in 40 px steps,
    // reading around itself, and drops what it left behind.
    for (int x = 0; x + 400 <= 3840; x += 40) {
        const QRect around(x - 192, 800 - 192, 400 + 384, 400 + 384);
        store.Keep(Read(around), around.topLeft());
        store.KeepOnlyNear(around.adjusted(-192, -192, 192, 192));
        EXPECT_TRUE((QRegion(around) - store.Known()).isEmpty());
        EXPECT_EQ(store.Picture(around), Read(around));
        // Never more than the zone's tiles: some 2 MiB at a time, not 33.
        EXPECT_LE(store.TileCount(), 6 * 6);
    }
    EXPECT_TRUE(store.Known().intersected(QRect(0, 0, 2000, 2160)).isEmpty());
}
