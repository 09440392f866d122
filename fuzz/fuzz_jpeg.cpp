// JPEG pictures of skins (the about-this-skin picture): an image within the
// size bound, or a refusal with its reason; the picture the window shows is
// drawn from it without harm.
#include "FuzzSupport.h"
#include "raster/JpegLoader.h"

#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    QString error;
    const QImage image = LoadJpeg(fuzz::Bytes(data, size), &error);
    fuzz::Check(!image.isNull() || !error.isEmpty());
    if (image.isNull()) return 0;
    fuzz::Check(image.width() <= kMaxJpegSide && image.height() <= kMaxJpegSide);
    QImage shown(64, 64, QImage::Format_ARGB32_Premultiplied);
    shown.fill(0);
    QPainter painter(&shown);
    painter.drawImage(QRect(0, 0, 64, 64), image);
    return 0;
}
