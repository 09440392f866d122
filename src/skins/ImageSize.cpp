#include "skins/ImageSize.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

std::optional<QSize> ReadSkinImageSize(const QString& path, bool isPng)
{
    if (!QFileInfo(path).isFile()) return std::nullopt;

    QImageReader reader(path, isPng ? QByteArrayLiteral("png") : QByteArrayLiteral("bmp"));
    // A file named ".bmp" that holds something else must fail here as it will
    // fail when the skin is drawn.
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) return std::nullopt;

    // The header alone can lie; decoding the whole image proves the data is
    // there (Qt's allocation limit guards against absurd sizes).
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    return image.size();
}
