// The JPEG loader: any failure of libjpeg gives a null picture and a reason,
// never an exit of the program.
#include "raster/JpegLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Encodes an image with Qt's own JPEG writer at quality 95, so the loader reads a stream it did
// not produce. A failed write counts as a test failure, but the bytes are still returned.
QByteArray QtJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

TEST(JpegLoader, DecodesWhatQtWrote)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 60));
    const QImage decoded = LoadJpeg(QtJpeg(image));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(40, 30));
    const QColor c = decoded.pixelColor(20, 15);
    // A tolerance of 6 per channel allows for lossy compression of a flat colour.
    EXPECT_NEAR(c.red(), 200, 6);
    EXPECT_NEAR(c.green(), 40, 6);
    EXPECT_NEAR(c.blue(), 60, 6);
}

TEST(JpegLoader, DecodesGreyscale)
{
    QImage image(16, 16, QImage::Format_Grayscale8);
    image.fill(128);
    const QImage decoded = LoadJpeg(QtJpeg(image));
    ASSERT_FALSE(decoded.isNull());
    // Checking only red is enough here, because a grey pixel has equal channels.
    EXPECT_NEAR(decoded.pixelColor(8, 8).red(), 128, 4);
}

TEST(JpegLoader, RefusesBrokenInput)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QByteArray good = QtJpeg(image);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray hugeSide = good;
    // The first SOF0 frame header: FF C0, length, precision, height, width.
    const int sof = int(hugeSide.indexOf(QByteArray("\xFF\xC0", 2)));
    // The stream begins with the start-of-image marker, so a frame header can never sit at offset
    // 0. A result of -1 (marker not found) also fails this check.
    ASSERT_GT(sof, 0);
    // Offsets 5 and 6 from the marker hold the height, after two marker bytes, two length bytes
    // and one precision byte. Setting both to 0xFF claims 65535 rows.
    hugeSide[sof + 5] = char(0xFF);
    hugeSide[sof + 6] = char(0xFF);
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("hello, not a picture")},
        {"truncated header", good.left(20)},
        {"huge side", hugeSide},
        {"zeros", QByteArray(1000, '\0')},
    };
    for (const Case& c : cases) {
        QString error;
        // Every broken input must give both a null image and a non-empty reason. The case name
        // labels whichever one fails.
        EXPECT_TRUE(LoadJpeg(c.bytes, &error).isNull()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    QString error;
    // The file entry point must report a path it cannot open the same way: a null image plus a
    // reason.
    EXPECT_TRUE(LoadJpegFile(QStringLiteral("/nonexistent/x.jpg"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST(JpegLoader, TruncatedDataStillGivesAPictureOrANull)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QByteArray good = QtJpeg(image);
    // libjpeg pads a cut-off scan with grey; either outcome is fine, a crash is not.
    const QImage decoded = LoadJpeg(good.left(good.size() / 2));
    // Only the size is checked when a picture comes back, because the colour of the padded rows is
    // not asserted.
    if (!decoded.isNull()) {
        EXPECT_EQ(decoded.size(), QSize(64, 64));
    }
}

} // namespace
