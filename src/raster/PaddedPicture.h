#pragma once

#include "raster/Bitmap32Ex.h"

#include <QtGlobal>

// A picture with a border of one pixel that repeats its edge pixels, as the
// bilinear resampler's clamping reads them: the four pixels about any tap
// then lie inside it, and a row of a turned layer reads them without a test
// a pixel.
class TPaddedPicture {
public:
    // The padded copy of `picture` ((w + 2) × (h + 2)), made anew only when
    // the picture is another or was changed since.
    const TBitmap32Ex& Of(const TBitmap32Ex& picture);

private:
    TBitmap32Ex m_padded;
    qint64 m_key = -1;
};
