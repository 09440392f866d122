#pragma once

// Qt's raster engine picks its blending and unpremultiplying code by the
// processor it runs on, and those paths round a channel of a translucent
// pixel differently by one level. Artwork drawn by our generators is
// therefore compared as pictures: same size, same alpha, every colour
// channel within one level.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdlib>

namespace testsupport {

// An empty string when the pictures match; otherwise where they first part.
inline QString DescribeImageDifference(const QImage& made, const QImage& shipped, int tolerance = 1)
{
    if (made.isNull() || shipped.isNull()) return QStringLiteral("a picture does not decode");
    if (made.size() != shipped.size())
        return QStringLiteral("sizes differ: %1x%2 against %3x%4")
            .arg(made.width())
            .arg(made.height())
            .arg(shipped.width())
            .arg(shipped.height());
    const QImage a = made.convertToFormat(QImage::Format_ARGB32);
    const QImage b = shipped.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = ra[x];
            const QRgb q = rb[x];
            const bool same = qAlpha(p) == qAlpha(q) && std::abs(qRed(p) - qRed(q)) <= tolerance
                && std::abs(qGreen(p) - qGreen(q)) <= tolerance && std::abs(qBlue(p) - qBlue(q)) <= tolerance;
            if (!same)
                return QStringLiteral("pixel (%1, %2) is %3, shipped %4")
                    .arg(x)
                    .arg(y)
                    .arg(p, 8, 16, QLatin1Char('0'))
                    .arg(q, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

// Pictures (by file suffix) compare as pictures; every other file byte for byte.
inline QString DescribeFileDifference(const QString& name, const QByteArray& made, const QByteArray& shipped)
{
    const QString suffix = name.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg")) {
        QImage a, b;
        a.loadFromData(made);
        b.loadFromData(shipped);
        return DescribeImageDifference(a, b);
    }
    return made == shipped ? QString() : QStringLiteral("bytes differ");
}

} // namespace testsupport
