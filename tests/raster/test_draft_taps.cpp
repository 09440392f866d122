#include "raster/DraftTaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(DraftTaps, OnlyPixelsWhoseCentreLiesOnTheBitmap)
{
    // Unturned, moved by a quarter: pixel x's centre lands on x + ¼.
    TAffine t;
    t.Dx = 0.25, t.Dy = 0;
    std::vector<TDraftTap> taps(16);
    const int n = DraftTapsOneByOne(t.Inverted(), 0, -3, 8, 4, 1, taps.data());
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
