#include "raster/DraftRow.h"
#include "raster/DraftTaps.h"
#include "raster/PaddedPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Pictures with what skins have: flat runs (four equal pixels), hard edges
// of alpha 0 and 255 with bled colours, and soft alpha.
TBitmap32Ex Picture(int w, int h, std::mt19937& random)
{
    TBitmap32Ex picture(w, h);
    std::uniform_int_distribution<unsigned> byte(0, 255), kind(0, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned k = kind(random);
            const TColor32 colour = Color32(byte(random), byte(random), byte(random), 0);
            TColor32 p = colour | (byte(random) << 24);
            if (k == 0) p = colour; // transparent, its colour bled
            if (k == 1) p = colour | 0xFF000000u;
            if (k >= 4 && x > 0) p = picture.Pixel(x - 1, y);
            picture.SetPixel(x, y, p);
        }
    return picture;
}

// The row as drawn one pixel at a time: the taps, the sample with its edges
// clamped, merged unless transparent.
void ReferenceRow(const TAffine& inv, int y, int left, int right, const TBitmap32Ex& picture, TColor32* line)
{
    std::vector<TDraftTap> taps(std::size_t(right - left + 2));
    const int n = DraftTapsOneByOne(inv, y, left, right, picture.Width(), picture.Height(), taps.data());
    for (int i = 0; i < n; ++i) {
        const TColor32 c = SampleDraft(picture.Bits(), picture.Width(), picture.Height(), taps[std::size_t(i)]);
        if ((c >> 24) == 0) continue;
        TColor32& pixel = line[taps[std::size_t(i)].X - left];
        pixel = MergeColor32(c, pixel);
    }
}

// A row drawn four pixels at a time, in every way this processor has, must
// be the row drawn one pixel at a time, to the bit, at any turn and place (right angles and halves put pixel
// centres on bitmap edges), over any pixels, for runs that end anywhere.
TEST(DraftRow, EqualsTheRowDrawnOnePixelAtATime)
{
    std::mt19937 random(7);
    struct TPlace {
        double degrees, dx, dy;
    };
    const TPlace places[] = {{0, 0.5, 0.5},   {0, 0.375, 0.625},  {90, 20, 3},        {-90, 19.5, 20.5},
                             {45, 20, 20},    {45, 20.3, 17.75},  {135, 15.5, 6.5},   {-75.5, 33.3, 140.25},
                             {-47, -3.25, 8}, {359.5, 100, 90},   {180, 30, 12},      {0.01, 250.5, -7},
                             {-20, 2.7, 44.1}, {89.99, 0, 300},   {-0.5, 300.3, 15.7}};
    const int sizes[][2] = {{1, 1}, {2, 1}, {1, 3}, {17, 9}, {134, 41}, {600, 3}};
    std::uniform_int_distribution<unsigned> byte(0, 255), kind(0, 3);
    std::vector<TDraftKernel> kernels;
    for (const TDraftKernel kernel : {TDraftKernel::Plain, TDraftKernel::Sse2, TDraftKernel::Avx2})
        if (DraftKernelAvailable(kernel)) kernels.push_back(kernel);
    for (const auto& size : sizes) {
        const TBitmap32Ex picture = Picture(size[0], size[1], random);
        TPaddedPicture padded;
        for (const TPlace& place : places) {
            const double r = place.degrees * M_PI / 180;
            TAffine t;
            t.M11 = std::cos(r), t.M21 = std::sin(r), t.M12 = -std::sin(r), t.M22 = std::cos(r);
            t.Dx = place.dx, t.Dy = place.dy;
            const TAffine inv = t.Inverted();
            for (int y = -3; y < 640; y += 1 + y / 40)
                for (const auto& [left, right] : {std::pair{-5, 60}, std::pair{-4, 61}, std::pair{0, 0},
                                                  std::pair{3, 5}, std::pair{-100, 700}}) {
                    std::vector<TColor32> line(std::size_t(right - left + 1));
                    for (TColor32& p : line) {
                        const unsigned k = kind(random);
                        p = Color32(byte(random), byte(random), byte(random), k == 0 ? 0 : k == 1 ? 255 : byte(random));
                    }
                    std::vector<TColor32> expected = line;
                    ReferenceRow(inv, y, left, right, picture, expected.data());
                    for (const TDraftKernel kernel : kernels) {
                        std::vector<TColor32> drawn = line;
                        MergeDraftRow(inv, y, left, right, TDraftSource(padded.Of(picture), kernel), drawn.data());
                        for (std::size_t i = 0; i < line.size(); ++i)
                            ASSERT_EQ(drawn[i], expected[i])
                                << "kernel " << int(kernel) << ", " << place.degrees << "° " << size[0] << "x"
                                << size[1] << " row " << y << " x " << left + int(i);
                    }
                }
        }
    }
}

TEST(PaddedPicture, RepeatsTheEdgesAndFollowsAChangedPicture)
{
    TBitmap32Ex picture(2, 1);
    picture.SetPixel(0, 0, 0x11111111u);
    picture.SetPixel(1, 0, 0x22222222u);
    TPaddedPicture padded;
    const TBitmap32Ex& p = padded.Of(picture);
    ASSERT_EQ(p.Width(), 4);
    ASSERT_EQ(p.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(p.Pixel(0, y), 0x11111111u);
        EXPECT_EQ(p.Pixel(1, y), 0x11111111u);
        EXPECT_EQ(p.Pixel(2, y), 0x22222222u);
        EXPECT_EQ(p.Pixel(3, y), 0x22222222u);
    }
    picture.SetPixel(1, 0, 0x33333333u);
    EXPECT_EQ(padded.Of(picture).Pixel(3, 1), 0x33333333u);
}

} // namespace
