#include "raster/ImageSize.h"

#include "raster/BmpHeader.h"
#include "raster/PngLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The size the file's header claims, read without decoding any pixels.
std::optional<QSize> ClaimedSize(const QString& path, bool isPng)
{
    if (!isPng) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const auto header = ReadBmpHeader(file.read(64));
        if (!header) return std::nullopt;
        return header->Size;
    }
    QImageReader reader(path, isPng ? QByteArrayLiteral("png") : QByteArrayLiteral("bmp"));
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return std::nullopt;
    return size;
}

} // namespace

std::optional<QSize> ReadSkinImageSize(const QString& path, bool isPng)
{
    if (!QFileInfo(path).isFile()) return std::nullopt;
    const auto claimed = ClaimedSize(path, isPng);
    if (!claimed || qint64(claimed->width()) * claimed->height() > kMaxSkinImagePixels) return std::nullopt;
    // Decoded by the very loaders the renderer uses, so that an image the
    // skin accepts is an image that can be drawn (same formats, same limits).
    TBitmap32Ex image;
    const bool loaded = isPng ? LoadPngFileIntoBitmap32(image, path) : LoadBmpFileIntoBitmap32(image, path);
    if (!loaded || image.Empty() || QSize(image.Width(), image.Height()) != *claimed) return std::nullopt;
    return QSize(image.Width(), image.Height());
}

std::optional<QSize> ReadSkinImageClaimedSize(const QString& path, bool isPng)
{
    if (!QFileInfo(path).isFile()) return std::nullopt;
    const auto claimed = ClaimedSize(path, isPng);
    if (!claimed || qint64(claimed->width()) * claimed->height() > kMaxSkinImagePixels) return std::nullopt;
    return claimed;
}
