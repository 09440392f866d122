#include "precision/DesktopRecovery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// What a compositor shows: the premultiplied pixel over the desktop, rounded.
QRgb Over(QRgb own, QRgb desktop)
{
    const int a = qAlpha(own);
    const auto channel = [&](int p, int d) { return std::min(255, int(std::lround(p + d * (255 - a) / 255.0))); };
    return qRgb(channel(qRed(own), qRed(desktop)), channel(qGreen(own), qGreen(desktop)),
                channel(qBlue(own), qBlue(desktop)));
}

// The desktop comes back from the screen wherever the window lets enough of
// it through, to within the screen's rounding magnified by 1 / (1 - alpha);
// nearly opaque pixels stay as the screen shows them and are counted.
TEST(DesktopRecovery, TakesTheWindowsOwnPixelsBackOutWhereItIsTranslucent)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> level(0, 255);
    for (int alpha : {0, 1, 40, 128, 200, 224, 225, 250, 255}) {
        const QSize size(30, 20);
        QImage desktop(size, QImage::Format_RGB32), own(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                desktop.setPixel(x, y, qRgb(level(random), level(random), level(random)));
                const auto premultiplied = [&] { return level(random) * alpha / 255; };
                own.setPixel(x, y, qRgba(premultiplied(), premultiplied(), premultiplied(), alpha));
            }
        // The screen shows the window at (100, 50); it is read from (90, 45).
        QImage screen(QSize(50, 40), QImage::Format_RGB32);
        screen.fill(qRgb(1, 2, 3));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                screen.setPixel(x + 10, y + 5, Over(own.pixel(x, y), desktop.pixel(x, y)));
        const QImage shown = screen;
        const int left = RecoverDesktopBeneath(screen, QPoint(90, 45), own, QPoint(100, 50));
        const bool recoverable = alpha <= kMostRecoverableAlpha;
        EXPECT_EQ(left, recoverable || alpha == 0 ? 0 : size.width() * size.height()) << alpha;
        const int tolerance = recoverable ? int(std::ceil(0.5 * 255 / (255 - alpha))) + 1 : 0;
        int worst = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb want = recoverable ? desktop.pixel(x, y) : shown.pixel(x + 10, y + 5);
                const QRgb got = screen.pixel(x + 10, y + 5);
                worst = std::max({worst, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                  std::abs(qBlue(got) - qBlue(want))});
            }
        EXPECT_LE(worst, tolerance) << alpha;
        // Outside the window the screen is the desktop already.
        EXPECT_EQ(screen.pixel(0, 0), qRgb(1, 2, 3)) << alpha;
        EXPECT_EQ(screen.pixel(49, 39), qRgb(1, 2, 3)) << alpha;
    }
}

TEST(DesktopRecovery, LeavesAnythingButPremultipliedOwnPixelsAlone)
{
    QImage screen(QSize(4, 4), QImage::Format_RGB32);
    screen.fill(qRgb(10, 20, 30));
    QImage straight(QSize(4, 4), QImage::Format_ARGB32);
    straight.fill(qRgba(5, 5, 5, 128));
    EXPECT_EQ(RecoverDesktopBeneath(screen, QPoint(0, 0), straight, QPoint(0, 0)), 0);
    EXPECT_EQ(RecoverDesktopBeneath(screen, QPoint(0, 0), QImage(), QPoint(0, 0)), 0);
    EXPECT_EQ(screen.pixel(1, 1), qRgb(10, 20, 30));
}

} // namespace
