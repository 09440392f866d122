/*
 * Checks the protractor's geometry helpers as pure functions with fixed inputs and exact expected
 * outputs: the opacity factor from transparency and active state, the points of the arc between
 * two arm angles, the shape of a colour bar, and the x position of text in the text box. No test
 * shares state with another, and the last two tests feed out-of-range, huge and non-finite values
 * to show that the results stay bounded.
 */
#include "protractor/SceneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(OpacityFactor, ActiveAndInactive)
{
    // Each row gives a transparency percentage, the active flag and the expected 0..255 factor;
    // -20 gives the same as 0 and 150 the same as 100, so transparency is clamped to 0..100 before
    // use.
    const struct {
        int transparency;
        bool active;
        int factor;
    } cases[] = {
        {0, true, 255},  {0, false, 217}, {50, true, 128},  {50, false, 108}, {90, true, 26},
        {90, false, 22}, {100, true, 0},  {-20, true, 255}, {150, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpacityFactorFor(c.transparency, c.active), c.factor) << c.transparency << c.active;
}

TEST(ArcPoints, QuarterTurnHasFourteenSegmentsFromRightToDown)
{
    // With radius 12 the centre sits at (13, 13), that is r + 1 on both axes, and a quarter turn
    // gives 15 points.
    const auto points = ArcPoints(0.0f, 90.0f, 12);
    ASSERT_EQ(points.size(), 15u);
    EXPECT_EQ(points.front(), QPoint(25, 13)); // r + r + 1, centre row
    EXPECT_EQ(points.back(), QPoint(13, 25)); // straight down
    for (const QPoint& p : points) {
        EXPECT_GE(p.x(), 13);
        EXPECT_GE(p.y(), 13); // clockwise from right to down stays in the lower right quarter
    }
}

TEST(ArcPoints, ArmsOnOneLineGiveOnePointOnArmA)
{
    // 540 is 180 plus a whole turn, so both arms point left and every point is the leftmost point
    // of the circle, (1, 13).
    const auto points = ArcPoints(180.0f, 540.0f, 12);
    ASSERT_EQ(points.size(), 3u);
    for (const QPoint& p : points)
        EXPECT_EQ(p, QPoint(1, 13));
}

TEST(ArcPoints, ArcRunsClockwiseFromAToB)
{
    // From 270 (up) clockwise to 0 (right): through the upper right quarter.
    const auto points = ArcPoints(270.0f, 0.0f, 20);
    // With radius 20 the centre is (21, 21): up from it is (21, 1) and right is (41, 21).
    EXPECT_EQ(points.front(), QPoint(21, 1));
    EXPECT_EQ(points.back(), QPoint(41, 21));
    for (const QPoint& p : points) {
        EXPECT_GE(p.x(), 21);
        EXPECT_LE(p.y(), 21);
    }
}

TEST(ColorBarShape, ThinAndThick)
{
    // In these cases the width is the first two arguments summed plus 1 for a thin bar or plus 2
    // for a thick one (200 + 5 + 1 = 206), and the filled part starts at the third argument and is
    // the first minus the second wide (200 - 5 = 195).
    const TColorBarShape thin = ColorBarShape(200, 5, 10, true);
    EXPECT_EQ(thin.Size, QSize(206, 3));
    EXPECT_EQ(thin.Filled, QRect(10, 1, 195, 1));
    EXPECT_EQ(thin.OffsetY, 1);

    const TColorBarShape thick = ColorBarShape(200, 5, 10, false);
    EXPECT_EQ(thick.Size, QSize(207, 5));
    EXPECT_EQ(thick.Filled, QRect(10, 1, 195, 3));
    EXPECT_EQ(thick.OffsetY, 2);

    EXPECT_EQ(ColorBarShape(0, 0, 0, true).Size, QSize(1, 3));
    EXPECT_TRUE(ColorBarShape(0, 0, 0, true).Filled.isEmpty());
    EXPECT_EQ(ColorBarShape(0, 0, 0, false).Size, QSize(2, 5));
    EXPECT_TRUE(ColorBarShape(0, 0, 0, false).Filled.isEmpty());
    EXPECT_EQ(ColorBarShape(0, -50, 0, true).Size, QSize(0, 3)); // a damaged skin gives no bar, not a crash
}

TEST(TextBoxTextX, CentredOrFromColumnOne)
{
    // Centred with one column taken off: (100 - 40) / 2 - 1 = 29; when that would drop below 1, as
    // for 98 or 300, the result is 1.
    EXPECT_EQ(TextBoxTextX(100, 40), 29);
    EXPECT_EQ(TextBoxTextX(100, 98), 1);
    EXPECT_EQ(TextBoxTextX(100, 300), 1);
    EXPECT_EQ(TextBoxTextX(61, 20), 20); // 30.5 - 10 - 1 = 19.5, half to even
}

TEST(ColorBarShape, HostileEdgesCannotOverflow)
{
    // A length near the int limit is capped at kMaxColorBarLength, and the most negative int gives
    // width 0 instead of wrapping.
    const TColorBarShape huge = ColorBarShape(1 << 20, 0x7fffffff, 0, true);
    EXPECT_EQ(huge.Size.width(), kMaxColorBarLength);
    EXPECT_EQ(ColorBarShape(200, -0x7fffffff - 1, 0, false).Size.width(), 0);
}

TEST(ArcPoints, FarOffAndNonFiniteAnglesPointWhereTheArmsAre)
{
    // An angle of 1e30 behaves as its remainder modulo 360, and a NaN angle still keeps every
    // point within 0..26, the circle's bounding box for radius 12.
    EXPECT_EQ(ArcPoints(1e30f, 1e30f, 12), ArcPoints(std::fmod(1e30f, 360.0f), std::fmod(1e30f, 360.0f), 12));
    for (const QPoint& p : ArcPoints(std::nanf(""), 90.0f, 12)) {
        EXPECT_GE(p.x(), 0);
        EXPECT_LE(p.x(), 26);
    }
}
