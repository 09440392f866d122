/*
 * Checks ReadSkinImageSize, which gives a skin image's size or nothing, and
 * LoadBmpFileIntoBitmap32, on hand-built 24-bit bitmaps and PNG bytes written into a temporary
 * directory. Bitmaps must read the right way up whether their rows are stored top-down or
 * bottom-up. Images whose header claims too many pixels or disagrees with the data, and cut-short
 * or empty files, get no size.
 */
#include "raster/ImageSize.h"
#include "raster/PngLoader.h"
#include "support/PictureBytes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Appends the low width bytes of value, least significant first: 0x00FF00 at width 3 gives 00 FF
// 00, so a 0xRRGGBB pixel lands in the blue, green, red order the format stores.
void PutLe(QByteArray& bytes, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
}

// A 24-bit Windows bitmap; a negative height stores the rows top-down.
// rows[y][x] is 0xRRGGBB, y counted from the top of the picture.
QByteArray Bmp24(const std::vector<std::vector<quint32>>& rows, bool topDown, qint32 claimedWidth = 0,
                 qint32 claimedHeight = 0)
{
    const int h = int(rows.size());
    const int w = int(rows.front().size());
    // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes, rounded to 12.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray pixels;
    for (int i = 0; i < h; ++i) {
        // Top-down files store the first row first; bottom-up ones the last row first.
        const auto& row = rows[std::size_t(topDown ? i : h - 1 - i)];
        QByteArray line;
        for (quint32 p : row)
            PutLe(line, p, 3);
        line.append(QByteArray(stride - line.size(), '\0'));
        pixels += line;
    }
    QByteArray bytes("BM");
    // File header: total size, a reserved word, then the pixel offset 54 = 14 + 40, before a
    // 40-byte info header.
    PutLe(bytes, quint32(14 + 40 + pixels.size()), 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, 14 + 40, 4);
    PutLe(bytes, 40, 4);
    // A claim of zero means the real size; without one, a negative height marks top-down rows.
    PutLe(bytes, quint32(claimedWidth ? claimedWidth : w), 4);
    PutLe(bytes, quint32(claimedHeight ? claimedHeight : (topDown ? -h : h)), 4);
    PutLe(bytes, 1, 2);
    PutLe(bytes, 24, 2);
    PutLe(bytes, 0, 4);
    PutLe(bytes, quint32(pixels.size()), 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, 0, 4);
    return bytes + pixels;
}

class SkinImageSize : public ::testing::Test {
protected:
    // Files live in the fixture's temporary directory, removed along with it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(SkinImageSize, ATopDownBitmapIsReadTheRightWayUp)
{
    const std::vector<std::vector<quint32>> rows{{0xFF0000, 0x00FF00, 0x0000FF}, {0x102030, 0x405060, 0x708090}};
    const QString path = write("down.bmp", Bmp24(rows, true));
    const auto size = ReadSkinImageSize(path, false);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, QSize(3, 2));
    TBitmap32Ex bitmap;
    ASSERT_TRUE(LoadBmpFileIntoBitmap32(bitmap, path));
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), 0xFF000000u | rows[std::size_t(y)][std::size_t(x)]) << x << "," << y;
    }
}

TEST_F(SkinImageSize, ABottomUpBitmapStillReads)
{
    const QString path = write("up.bmp", Bmp24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}}, false));
    EXPECT_EQ(ReadSkinImageSize(path, false), QSize(2, 2));
}

struct RefusedCase {
    const char* name;
    std::function<QByteArray()> bytes;
    bool isPng;
};

class RefusedSkinImage : public SkinImageSize, public ::testing::WithParamInterface<RefusedCase> { };

TEST_P(RefusedSkinImage, HasNoSize)
{
    const QString path = write(QStringLiteral("image"), GetParam().bytes());
    EXPECT_FALSE(ReadSkinImageSize(path, GetParam().isPng));
}

// The 8192 x 8192 claims lie above the bound checked below; the 0x80000000 height is the most
// negative qint32, whose magnitude no positive qint32 holds.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSkinImage,
    ::testing::Values(
        // Far more than a skin needs: refused from the header, before any decoding.
        RefusedCase{"PngOfManyDesktops", [] { return WithClaimedPngSize(PngBytes(4, 4), 8192, 8192); }, true},
        RefusedCase{"PngHeaderLiesAboutItsSize", [] { return WithClaimedPngSize(PngBytes(4, 4), 400, 400); }, true},
        RefusedCase{"BitmapOfHugeSize", [] { return Bmp24({{1, 2}, {3, 4}}, false, 60000, 60000); }, false},
        RefusedCase{"BitmapOfTwoToTheThirtyOne",
                    [] { return Bmp24({{1, 2}, {3, 4}}, false, qint32(0x7FFFFFFF), qint32(0x80000000u)); }, false},
        RefusedCase{"TruncatedPng", [] { return PngBytes(64, 64).left(60); }, true},
        RefusedCase{"Empty", [] { return QByteArray(); }, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SkinImageBound, IsAFewDesktopsAndNoMore)
{
    EXPECT_GE(kMaxSkinImagePixels, qint64(3840) * 2160);
    EXPECT_LT(kMaxSkinImagePixels, qint64(8192) * 8192);
}

} // namespace
