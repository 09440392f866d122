#include "raster/RotLayer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A picture of mostly transparent rows with a few opaque runs, as a text box
// or an arc leaves: `runs` of (row, first column, last column).
struct TRun {
    int row, first, last;
};

TBitmap32Ex pictureWith(std::initializer_list<TRun> runs, int w = 150, int h = 200)
{
    TBitmap32Ex bmp(w, h);
    bmp.Fill(0x00FFFFFFu);
    for (const TRun& run : runs)
        for (int x = run.first; x <= run.last; ++x)
            bmp.SetPixel(x, run.row, 0xFF102030u);
    return bmp;
}

// A picture drawn anew at the same size, step after step, must report the
// cover a layer shown that picture from the start reports: pixels appearing
// in a band that had none, a band emptied, a band widened and narrowed, the
// last (short) band, changes in two bands at once.
TEST(RedrawnPictureCover, EqualsTheCoverOfTheSamePictureShownAfresh)
{
    const TBitmap32Ex steps[] = {
        pictureWith({{10, 40, 60}, {100, 5, 9}}),
        pictureWith({{10, 40, 60}, {100, 5, 9}, {150, 70, 80}}),
        pictureWith({{10, 40, 60}, {150, 70, 80}}),
        pictureWith({{10, 30, 60}, {150, 70, 80}, {199, 0, 149}}),
        pictureWith({{12, 45, 50}, {199, 140, 149}}),
        pictureWith({{47, 0, 0}, {48, 149, 149}, {199, 140, 149}}),
        pictureWith({}),
        pictureWith({{0, 0, 149}, {96, 20, 21}}),
    };
    for (const QPointF place : {QPointF(30, 40), QPointF(-20.5, 7.25)}) {
        TLayerCollection layers;
        TRotLayer& redrawn = layers.Add();
        redrawn.SetPosition(place);
        for (const TBitmap32Ex& picture : steps) {
            redrawn.SetBitmap(TBitmap32Ex(picture));
            const QRegion cover = redrawn.GetTransformedCover();
            layers.TakeDamage();
            TRotLayer afresh;
            afresh.SetBitmap(TBitmap32Ex(picture));
            afresh.SetPosition(place);
            ASSERT_EQ(cover, afresh.GetTransformedCover()) << "step " << (&picture - steps);
        }
    }
}

} // namespace
