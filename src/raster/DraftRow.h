#pragma once

#include "raster/Bitmap32Ex.h"
#include "raster/RotLayer.h"

// One window row of a turned layer drawn with the bilinear resampler: for
// each pixel left..right of row y whose centre maps through `inv` onto the
// w × h picture, its sample merged (MergeColor32) over line[x − left]; the
// others keep their value. `padded` is the picture's TPaddedPicture copy,
// (w + 2) × (h + 2).
//
// Four pixels at a time where the processor allows (with AVX2 when it has
// it, else SSE2), the taps worked out with
// the same operations in the same order as DraftTapsOneByOne and the sample's
// sums regrouped without rounding, so that every pixel is equal to the bit
// to DraftTapsOneByOne, SampleDraft and MergeColor32 one pixel at a time.
void MergeDraftRow(const TAffine& inv, int y, int left, int right, const TBitmap32Ex& padded, TColor32* line);

// The ways of working a row out, for tests that hold each to the others.
enum class TDraftKernel { Plain, Sse2, Avx2 };
bool DraftKernelAvailable(TDraftKernel kernel);
void MergeDraftRow(const TAffine& inv, int y, int left, int right, const TBitmap32Ex& padded, TColor32* line,
                   TDraftKernel kernel);
