// The shipped default skin's scale as a user reads it: each number sits
// apart from the tick that points at it, so that 180 never reads as −180.

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The base's centre pixel in the skin picture, and where the ten-degree
// ticks end towards the middle.
constexpr int kCentre = 200;
constexpr double kTickEnd = 180.0;

// Dark enough to be part of a tick or a number on the light scale band.
bool IsInk(QRgb pixel)
{
    return qAlpha(pixel) > 128 && qGray(pixel) < 170;
}

TEST(DefaultSkinScale, NumbersKeepClearOfTheirTicks)
{
    const QImage picture(QStringLiteral(GYROLAN_SOURCE_DIR "/data/default/default.png"));
    ASSERT_FALSE(picture.isNull());
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int degrees = 0; degrees < 360; degrees += 10) {
        SCOPED_TRACE(degrees);
        const double t = degrees * std::numbers::pi / 180.0;
        // Just inside the tick's end, along its ray and a few pixels to
        // either side: the scale band only.
        for (double r = kTickEnd - 1.5; r >= kTickEnd - 4.0; r -= 0.25)
            for (double across = -3.0; across <= 3.0; across += 1.0) {
                const int x = int(std::floor(kCentre + 0.5 + r * std::cos(t) - across * std::sin(t)));
                const int y = int(std::floor(kCentre + 0.5 + r * std::sin(t) + across * std::cos(t)));
                EXPECT_FALSE(IsInk(image.pixel(x, y))) << "ink at radius " << r << ", " << across << " across";
            }
    }
}

} // namespace
