// PNG decoding: any bytes give an image or a refusal, never more memory than
// the pixels need.
#include "FuzzSupport.h"
#include "raster/PngLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBitmap32Ex bitmap;
    LoadPngIntoBitmap32(bitmap, fuzz::Bytes(data, size));
    return 0;
}
