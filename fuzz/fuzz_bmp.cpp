// BMP pictures of skins, read from a file as a skin's would be.
#include "FuzzSupport.h"
#include "raster/PngLoader.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QString path = fuzz::Scratch().filePath(QStringLiteral("picture.bmp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    TBitmap32Ex bitmap;
    LoadBmpFileIntoBitmap32(bitmap, path);
    return 0;
}
