#pragma once

#include "raster/Bitmap32Ex.h"
#include "raster/RotLayer.h"

#include <cstddef>

// The ways of working a row out: one pixel at a time, or four with SSE2 or
// with AVX2 where the processor has them.
enum class TDraftKernel { Plain, Sse2, Avx2 };
bool DraftKernelAvailable(TDraftKernel kernel);
// The fastest this processor has.
TDraftKernel BestDraftKernel();

// A picture's TPaddedPicture copy as the rows read it, looked up once for
// all the rows a layer draws.
struct TDraftSource {
    explicit TDraftSource(const TBitmap32Ex& padded, TDraftKernel kernel = BestDraftKernel());
    const TColor32* Bits; // the padded copy's
    int W, H; // the picture's own size
    std::size_t Stride;
    TDraftKernel Kernel;
};

// One window row of a turned layer drawn with the bilinear resampler: for
// each pixel left..right of row y whose centre maps through `inv` onto the
// picture, its sample merged (MergeColor32) over line[x − left]; the others
// keep their value.
//
// The taps are worked out with the same operations in the same order as
// DraftTapsOneByOne and the sample's sums regrouped without rounding, so
// that every pixel is equal to the bit to DraftTapsOneByOne, SampleDraft and
// MergeColor32 one pixel at a time, whichever kernel draws it.
void MergeDraftRow(const TAffine& inv, int y, int left, int right, const TDraftSource& source, TColor32* line);
