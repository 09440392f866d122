// BMP pictures of skins, read from a file as a skin's would be: the header
// reader and the loader agree, top-down files come the right way up, and the
// skin's size check never lets through what the loader refuses.
#include "FuzzSupport.h"
#include "raster/BmpHeader.h"
#include "raster/ImageSize.h"
#include "raster/PngLoader.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QByteArray bytes = fuzz::Bytes(data, size);
    const auto header = ReadBmpHeader(bytes.left(64));
    if (header) {
        fuzz::Check(header->Size.width() > 0 && header->Size.height() > 0);
        const QByteArray bottomUp = AsBottomUp(bytes, *header);
        fuzz::Check(bottomUp.size() == bytes.size());
        const auto again = ReadBmpHeader(bottomUp.left(64));
        fuzz::Check(again && again->Size == header->Size && !again->TopDown);
    }
    const QString path = fuzz::Scratch().filePath(QStringLiteral("picture.bmp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(bytes);
    file.close();
    TBitmap32Ex bitmap;
    const bool loaded = LoadBmpFileIntoBitmap32(bitmap, path);
    if (loaded) fuzz::Check(header && QSize(bitmap.Width(), bitmap.Height()) == header->Size);
    if (const auto skinSize = ReadSkinImageSize(path, false)) fuzz::Check(loaded && *skinSize == header->Size);
    return 0;
}
