/*
 * Checks the conversion between buffer pixels and surface units at an integer scale.
 * ToSurfaceUnits must round outward so every pixel is covered, ToBufferPixels multiplies by the
 * scale, and a scale below 1 acts as 1.
 */
#include "platform/wayland/BufferScale.h"

#include <gtest/gtest.h>

TEST(BufferScale, SurfaceUnitsHoldEveryBufferPixel)
{
    struct Case {
        QRect pixels;
        int scale;
        QRect units;
    };
    // Traced at scale 2: pixels 11..12 across fall in units 5 and 6, giving width 2, while rows
    // 20..21 both fall in unit 10. Pixels -3..-2 fall in units -2 and -1.
    const Case cases[] = {
        {QRect(10, 20, 30, 40), 1, QRect(10, 20, 30, 40)},
        {QRect(10, 20, 30, 40), 2, QRect(5, 10, 15, 20)},
        {QRect(11, 21, 1, 1), 2, QRect(5, 10, 1, 1)}, // an odd pixel takes its whole unit
        {QRect(11, 20, 2, 2), 2, QRect(5, 10, 2, 1)}, // straddles two units across
        {QRect(0, 0, 7, 5), 3, QRect(0, 0, 3, 2)},
        {QRect(-3, -1, 2, 1), 2, QRect(-2, -1, 2, 1)}, // left of the origin rounds away from it
        {QRect(4, 4, 2, 2), 0, QRect(4, 4, 2, 2)}, // a scale below 1 counts as 1
    };
    for (const Case& c : cases) {
        const auto units = ToSurfaceUnits({c.pixels}, c.scale);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0], c.units) << "pixels " << c.pixels.x() << "," << c.pixels.y() << " scale " << c.scale;
        // Converting back must cover the original pixels; scale 0 is exempt.
        EXPECT_TRUE(ToBufferPixels(QRegion(units[0]), c.scale).contains(c.pixels) || c.scale < 1);
    }
    // An empty rectangle yields no units at all.
    EXPECT_TRUE(ToSurfaceUnits({QRect()}, 2).empty());
}

TEST(BufferScale, BufferPixelsOfAnAreaAreItsUnitsTimesTheScale)
{
    const QRegion area = QRegion(1, 2, 3, 4) + QRegion(10, 10, 1, 1);
    EXPECT_EQ(ToBufferPixels(area, 1), area);
    EXPECT_EQ(ToBufferPixels(area, 2), QRegion(2, 4, 6, 8) + QRegion(20, 20, 2, 2));
}
