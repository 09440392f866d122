// JPEG pictures of skins.
#include "FuzzSupport.h"
#include "raster/JpegLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const QImage image = LoadJpeg(fuzz::Bytes(data, size), &error);
    fuzz::Check(!image.isNull() || !error.isEmpty());
    return 0;
}
