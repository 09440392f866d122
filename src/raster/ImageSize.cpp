#include "raster/ImageSize.h"

#include "raster/PngLoader.h"

#include <QFileInfo>

std::optional<QSize> ReadSkinImageSize(const QString& path, bool isPng)
{
    if (!QFileInfo(path).isFile()) return std::nullopt;
    // Decoded by the very loaders the renderer uses, so that an image the
    // skin accepts is an image that can be drawn (same formats, same limits).
    TBitmap32Ex image;
    const bool loaded = isPng ? LoadPngFileIntoBitmap32(image, path) : LoadBmpFileIntoBitmap32(image, path);
    if (!loaded || image.Empty()) return std::nullopt;
    return QSize(image.Width(), image.Height());
}
