#include "raster/DraftTaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The taps of a row worked out two at a time must be those worked out one by
// one, to the bit: drawing and hit tests agree only while they are. The
// places and turns that put pixel centres exactly on bitmap edges and pixel
// centres (right angles, 45°, halves and quarters) are where the least
// rounding would show.
TEST(DraftTaps, TwoAtATimeEqualOneByOne)
{
    struct TPlace {
        double degrees, dx, dy;
    };
    const TPlace places[] = {{0, 0.5, 0.5},     {0, 0.375, 0.625}, {90, 20, 3},      {-90, 19.5, 20.5},
                             {45, 20, 20},      {45, 20.3, 17.75}, {135, 15.5, 6.5}, {33.3, 40.3, 35.75},
                             {-47, -3.25, 8},   {359.5, 100, 90},  {180, 30, 12},    {0.01, 1000.5, -7},
                             {89.99, 0, 2000}, {-0.5, 3000.3, 1500.7}};
    const int sizes[][2] = {{1, 1}, {2, 1}, {17, 9}, {30, 12}, {600, 41}};
    std::vector<TDraftTap> paired(4200), single(4200);
    for (const TPlace& place : places)
        for (const auto& size : sizes) {
            const double r = place.degrees * M_PI / 180;
            TAffine t;
            t.M11 = std::cos(r), t.M21 = std::sin(r), t.M12 = -std::sin(r), t.M22 = std::cos(r);
            t.Dx = place.dx, t.Dy = place.dy;
            const TAffine inv = t.Inverted();
            for (int y = -3; y < 700; y += 1 + y / 50)
                for (const auto& [left, right] : {std::pair{-5, 60}, std::pair{-4, 60}, std::pair{0, 0},
                                                  std::pair{3, 2}, std::pair{-100, 4000}}) {
                    const int n = DraftTaps(inv, y, left, right, size[0], size[1], paired.data());
                    const int m = DraftTapsOneByOne(inv, y, left, right, size[0], size[1], single.data());
                    ASSERT_EQ(n, m) << place.degrees << " row " << y;
                    for (int i = 0; i < n; ++i) {
                        const TDraftTap& a = paired[std::size_t(i)];
                        const TDraftTap& b = single[std::size_t(i)];
                        ASSERT_TRUE(a.X == b.X && a.Col == b.Col && a.Row == b.Row && a.Wx == b.Wx && a.Wy == b.Wy)
                            << place.degrees << " row " << y << " x " << b.X;
                    }
                }
        }
}

TEST(DraftTaps, OnlyPixelsWhoseCentreLiesOnTheBitmap)
{
    // Unturned, moved by a quarter: pixel x's centre lands on x + ¼.
    TAffine t;
    t.Dx = 0.25, t.Dy = 0;
    std::vector<TDraftTap> taps(16);
    const int n = DraftTaps(t.Inverted(), 0, -3, 8, 4, 1, taps.data());
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(taps[std::size_t(i)].X, i);
        // u − ½ = x − ¼: the pixel before, three quarters across.
        EXPECT_EQ(taps[std::size_t(i)].Col, i - 1);
        EXPECT_EQ(taps[std::size_t(i)].Wx, 192u);
        EXPECT_EQ(taps[std::size_t(i)].Wy, 0u);
    }
}

} // namespace
