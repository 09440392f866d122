#include "protractor/LoupePicture.h"

#include <gtest/gtest.h>

namespace {

// A desktop of 40 x 30 pixels, each with its own colour.
QImage NumberedDesktop()
{
    QImage img(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 5, y * 7, 200));
    return img;
}

TEST(LoupePicture, ShowsEachDesktopPixelEightTimesAsLargeAroundTheFocus)
{
    const QImage desktop = NumberedDesktop();
    TLoupeView view;
    view.Focus = QPointF(120, 215);   // desktop pixel (120, 215) = picture pixel (20, 15)
    view.Centre = QPointF(-1000, -1000);
    view.RayShown = false;
    const TBitmap32Ex loupe = DrawLoupe(desktop, QPoint(100, 200), view);
    ASSERT_EQ(loupe.width(), kLoupeDiameter);
    // The middle of the loupe, and one desktop pixel (8 loupe pixels) to the
    // right and down, away from the grid lines.
    const struct {
        int i, j, x, y;
    } cases[] = {{82, 82, 20, 15}, {90, 82, 21, 15}, {82, 74, 20, 14}, {66, 98, 18, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
        const TColor32 p = loupe.pixel(c.i, c.j);
        EXPECT_EQ(AlphaOf(p), 255);
        EXPECT_EQ(RedOf(p), c.x * 5);
        EXPECT_EQ(GreenOf(p), c.y * 7);
    }
    // Round: the corners stay transparent.
    EXPECT_EQ(AlphaOf(loupe.pixel(0, 0)), 0);
    EXPECT_EQ(AlphaOf(loupe.pixel(kLoupeDiameter - 1, kLoupeDiameter - 1)), 0);
}

TEST(LoupePicture, DrawsTheRayAndFadesWithItsOpacity)
{
    const QImage desktop = NumberedDesktop();
    TLoupeView view;
    view.Focus = QPointF(20, 15);
    view.Centre = QPointF(0, 15);   // the ray runs along the loupe's middle row
    view.RayAngleDegrees = 0;
    const TBitmap32Ex shown = DrawLoupe(desktop, QPoint(0, 0), view);
    EXPECT_EQ(RedOf(shown.pixel(100, kLoupeDiameter / 2)), 230);
    view.Opacity = 64;
    const TBitmap32Ex faded = DrawLoupe(desktop, QPoint(0, 0), view);
    EXPECT_EQ(AlphaOf(faded.pixel(82, 82)), 64);
}

TEST(LoupePicture, SitsBesideThePointerAwayFromThePointShownAndOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    // Pointer right of and below the arm's end: the loupe goes further right and down.
    EXPECT_EQ(LoupePlace(QPoint(500, 400), QPointF(490, 390), screen), QPoint(524, 424));
    // At the screen's bottom-right corner it turns to the other side.
    const QPoint corner = LoupePlace(QPoint(1900, 1070), QPointF(1890, 1060), screen);
    EXPECT_TRUE(screen.contains(QRect(corner, QSize(kLoupeDiameter, kLoupeDiameter))));
    EXPECT_FALSE(QRect(corner, QSize(kLoupeDiameter, kLoupeDiameter)).contains(QPoint(1890, 1060)));
}

} // namespace
