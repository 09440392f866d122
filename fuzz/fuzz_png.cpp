// PNG pictures of skins: any bytes give an image or a refusal, never more
// memory than the pixels need; an image the skin's size check accepts is
// the image the loader gives, and the renderer's conversions take it.
#include "FuzzSupport.h"
#include "raster/ImageSize.h"
#include "raster/PixelOps.h"
#include "raster/PngLoader.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    TBitmap32Ex bitmap;
    const bool loaded = LoadPngIntoBitmap32(bitmap, fuzz::Bytes(data, size));
    if (loaded) fuzz::Check(qint64(bitmap.Width()) * bitmap.Height() <= PngMaxPixels);

    const QString path = fuzz::Scratch().filePath(QStringLiteral("picture.png"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const auto skinSize = ReadSkinImageSize(path, true);
    if (skinSize) {
        fuzz::Check(loaded && skinSize->width() == bitmap.Width() && skinSize->height() == bitmap.Height());
        fuzz::Check(qint64(skinSize->width()) * skinSize->height() <= kMaxSkinImagePixels);
        TBitmap32Ex alpha = bitmap;
        Unpremultiply(bitmap);
        CopyAlpha(alpha, bitmap);
        BleedTransparent(bitmap);
        KeyColour(bitmap, bitmap.Empty() ? 0 : bitmap.Pixel(0, 0), 0xFF7F7F7Fu);
    }
    return 0;
}
