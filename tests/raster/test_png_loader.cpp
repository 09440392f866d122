/*
 * Tests decoding PNG and BMP data into TBitmap32Ex, mostly from PNGs built by MakePng out of a
 * PngDesc that picks colour type, bit depth, palette, transparency and interlacing. The expected
 * values set the loader's rules. A pixel with alpha a comes back composed over black with a kept.
 * Palette transparency is composed but made opaque. A single transparent colour gives alpha 0 and
 * keeps its RGB. Deeper samples are scaled to eight bits. Other tests feed truncated, bit-flipped,
 * oversized and non-PNG input and expect false rather than a crash. The stream, file and BMP entry
 * points are checked on their own.
 */
#include "raster/PngLoader.h"
#include "raster/PixelOps.h"
#include "raster/RasterFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A pixel of alpha a composed over black, as the loader delivers it.
TColor32 overBlack(unsigned r, unsigned g, unsigned b, unsigned a)
{
    // Rounds v · a / 255 to the nearest integer. For example, 200 at alpha 128 gives 100.39, which
    // becomes 100.
    auto c = [a](unsigned v) { return unsigned(std::lround(v * a / 255.0)); };
    return Color32(c(r), c(g), c(b), a);
}

TBitmap32Ex load(const QByteArray& bytes)
{
    TBitmap32Ex bmp;
    // A failed load counts as a test failure, and the bitmap is still returned, so a later
    // assertion can show what came back.
    EXPECT_TRUE(LoadPngIntoBitmap32(bmp, bytes));
    return bmp;
}

// Samples are given row by row as R, G, B, A for each pixel.
PngDesc rgbaDesc(int w, int h, std::vector<unsigned> samples, bool interlaced = false)
{
    PngDesc s;
    s.width = w;
    s.height = h;
    s.colourType = PNG_COLOR_TYPE_RGBA;
    s.samples = std::move(samples);
    s.interlaced = interlaced;
    return s;
}

} // namespace

TEST(PngLoader, TrueColourWithAlphaIsComposedOverBlackWithItsAlpha)
{
    const auto bmp = load(MakePng(rgbaDesc(4, 1, {200, 100, 50, 128, 10, 20, 30, 0, 255, 0, 128, 255, 1, 2, 3, 1})));
    ASSERT_EQ(bmp.Width(), 4);
    ASSERT_EQ(bmp.Height(), 1);
    // 200, 100 and 50 at alpha 128 compose to 100 (0x64), 50.2 → 50 (0x32) and 25.1 → 25 (0x19).
    EXPECT_EQ(bmp.Pixel(0, 0), 0x80643219u);
    EXPECT_EQ(bmp.Pixel(0, 0), overBlack(200, 100, 50, 128));
    // Alpha 0 composes every channel to 0, so the stored colour is lost.
    EXPECT_EQ(bmp.Pixel(1, 0), 0x00000000u);
    EXPECT_EQ(bmp.Pixel(2, 0), 0xFFFF0080u);
    // At alpha 1, the values 1, 2 and 3 all compose to 0.
    EXPECT_EQ(bmp.Pixel(3, 0), 0x01000000u);
}

TEST(PngLoader, UnpremultiplyAndCopyAlphaGiveTheStraightColoursBack)
{
    const QByteArray png = MakePng(rgbaDesc(3, 1, {200, 100, 50, 255, 200, 100, 50, 200, 7, 8, 9, 0}));
    TBitmap32Ex work = load(png);
    // A second copy is needed because Unpremultiply sets every alpha to 255. CopyAlpha then puts
    // the file's alpha back.
    const TBitmap32Ex alpha = load(png);
    Unpremultiply(work);
    CopyAlpha(alpha, work);
    EXPECT_EQ(work.Pixel(0, 0), 0xFFC86432u);
    // Composing over black and back costs at most the rounding step 255/a.
    EXPECT_EQ(AlphaOf(work.Pixel(1, 0)), 200u);
    EXPECT_NEAR(RedOf(work.Pixel(1, 0)), 200, 1);
    EXPECT_NEAR(GreenOf(work.Pixel(1, 0)), 100, 1);
    EXPECT_NEAR(BlueOf(work.Pixel(1, 0)), 50, 1);
    // The alpha-0 pixel composed to black. Unpremultiply keeps its colour, and CopyAlpha restores
    // alpha 0.
    EXPECT_EQ(AlphaOf(work.Pixel(2, 0)), 0u);
}

TEST(PngLoader, TrueColourWithoutAlphaIsOpaque)
{
    PngDesc s;
    s.width = 2;
    s.height = 2;
    s.colourType = PNG_COLOR_TYPE_RGB;
    // Three samples per pixel; there is no alpha channel, so every pixel is expected with alpha
    // 0xFF.
    s.samples = {1, 2, 3, 255, 255, 255, 0, 0, 0, 128, 64, 32};
    const auto bmp = load(MakePng(s));
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFF010203u);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.Pixel(0, 1), 0xFF000000u);
    EXPECT_EQ(bmp.Pixel(1, 1), 0xFF804020u);
}

TEST(PngLoader, GreyWithAlpha)
{
    PngDesc s;
    s.width = 3;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    s.samples = {200, 51, 255, 255, 90, 0};
    const auto bmp = load(MakePng(s));
    // 200 at alpha 51 composes to 40 (0x28), and the grey is copied into all three channels.
    EXPECT_EQ(bmp.Pixel(0, 0), 0x33282828u);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.Pixel(2, 0), 0x00000000u);
}

TEST(PngLoader, LowDepthGreyIsExpandedToFullRange)
{
    for (int depth : {1, 2, 4}) {
        PngDesc s;
        s.width = 1 << depth;
        s.height = 1;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = depth;
        for (int v = 0; v < s.width; ++v)
            s.samples.push_back(unsigned(v));
        const auto bmp = load(MakePng(s));
        ASSERT_EQ(bmp.Width(), s.width) << depth;
        for (int v = 0; v < s.width; ++v) {
            // The value is stretched over 0..255. Depth 1 gives 0 and 255, depth 2 gives steps of
            // 85, and depth 4 gives steps of 17.
            const unsigned g = unsigned(v * 255 / (s.width - 1));
            EXPECT_EQ(bmp.Pixel(v, 0), Color32(g, g, g)) << "depth " << depth << " value " << v;
        }
    }
}

TEST(PngLoader, PaletteWithoutTransparency)
{
    PngDesc s;
    s.width = 3;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{255, 0, 0}, {0, 255, 0}, {12, 34, 56}};
    // At palette type, the samples are indices into the palette, not colours.
    s.samples = {2, 0, 1};
    const auto bmp = load(MakePng(s));
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFF0C2238u);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(2, 0), 0xFF00FF00u);
}

TEST(PngLoader, PaletteTransparencyIsComposedOverBlackAndStaysOpaque)
{
    PngDesc s;
    s.width = 4;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_PALETTE;
    s.bitDepth = 4;
    s.palette = {{255, 0, 255}, {200, 100, 50}, {1, 2, 3}, {40, 50, 60}};
    s.paletteAlpha = {0, 128, 255}; // entry 3 has no tRNS entry: opaque
    s.samples = {0, 1, 2, 3};
    const auto bmp = load(MakePng(s));
    // Entry 0 has alpha 0, so its magenta composes to black, and the pixel is still made opaque.
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFF000000u);
    // The colour is composed as for alpha 128, but the alpha byte is forced to 0xFF.
    EXPECT_EQ(bmp.Pixel(1, 0), overBlack(200, 100, 50, 128) | 0xFF000000u);
    EXPECT_EQ(bmp.Pixel(2, 0), 0xFF010203u);
    EXPECT_EQ(bmp.Pixel(3, 0), 0xFF28323Cu);
}

TEST(PngLoader, SingleTransparentColourOfATrueColourImage)
{
    PngDesc s;
    s.width = 3;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_RGB;
    s.samples = {10, 20, 30, 10, 20, 31, 255, 0, 255};
    s.hasTransparentColour = true;
    s.transparentColour.red = 10;
    s.transparentColour.green = 20;
    s.transparentColour.blue = 30;
    const auto bmp = load(MakePng(s));
    EXPECT_EQ(bmp.Pixel(0, 0), 0x000A141Eu); // the key colour: transparent, colour kept
    // This pixel differs from the key only in blue (31 against 30), and it stays fully opaque. The
    // key has to match exactly.
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF0A141Fu);
    EXPECT_EQ(bmp.Pixel(2, 0), 0xFFFF00FFu);
}

TEST(PngLoader, SingleTransparentColourOfAGreyImage)
{
    PngDesc s;
    s.width = 2;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    s.samples = {7, 8};
    s.hasTransparentColour = true;
    s.transparentColour.gray = 7;
    const auto bmp = load(MakePng(s));
    // Grey 7 matches the key and becomes transparent with its grey kept; 8 stays opaque.
    EXPECT_EQ(bmp.Pixel(0, 0), 0x00070707u);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF080808u);
}

TEST(PngLoader, SixteenBitTransparentColourIsComparedAtFullDepth)
{
    PngDesc s;
    s.width = 2;
    s.height = 1;
    s.colourType = PNG_COLOR_TYPE_RGB;
    s.bitDepth = 16;
    // The two reds differ only in the low byte (0x8080 and 0x8081). Both reduce to 0x80, so only a
    // full-depth comparison keys just the first pixel.
    s.samples = {0x8080, 0xFFFF, 0x0000, 0x8081, 0xFFFF, 0x0000};
    s.hasTransparentColour = true;
    s.transparentColour.red = 0x8080;
    s.transparentColour.green = 0xFFFF;
    s.transparentColour.blue = 0x0000;
    const auto bmp = load(MakePng(s));
    EXPECT_EQ(bmp.Pixel(0, 0), 0x0080FF00u);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF80FF00u);
}

TEST(PngLoader, SixteenBitChannelsAreScaledToEightBits)
{
    PngDesc s = rgbaDesc(2, 1, {0xFFFF, 0x8080, 0x0000, 0x8080, 0x0101, 0x0202, 0xFEFE, 0xFFFF});
    s.bitDepth = 16;
    const auto bmp = load(MakePng(s));
    // 0xFFFF, 0x8080 and 0x0000 become 255, 128 and 0. The alpha 0x8080 becomes 128, so the pixel
    // is then composed at 128.
    EXPECT_EQ(bmp.Pixel(0, 0), overBlack(255, 128, 0, 128));
    // 0x0101, 0x0202 and 0xFEFE become 1, 2 and 254, and the 0xFFFF alpha stays opaque.
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF0102FEu);

    PngDesc g;
    g.width = 1;
    g.height = 1;
    g.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    g.bitDepth = 16;
    g.samples = {0xC8C8, 0x3333};
    // This equals the 8-bit grey-with-alpha case: 200 at alpha 51 gives 0x28.
    EXPECT_EQ(load(MakePng(g)).Pixel(0, 0), 0x33282828u);
}

TEST(PngLoader, InterlacedImagesDecodeLikePlainOnes)
{
    // 13 × 11 is not a multiple of 8, so the Adam7 passes cover partial blocks at the right and
    // bottom edges.
    std::mt19937 rng(7);
    std::vector<unsigned> samples(13 * 11 * 4);
    for (auto& v : samples)
        v = rng() & 0xFF;
    const auto plain = load(MakePng(rgbaDesc(13, 11, samples, false)));
    const QByteArray interlacedBytes = MakePng(rgbaDesc(13, 11, samples, true));
    // This confirms the fixture really wrote a different, interlaced stream, so the comparison
    // below is not between identical files.
    ASSERT_NE(interlacedBytes, MakePng(rgbaDesc(13, 11, samples, false)));
    const auto interlaced = load(interlacedBytes);
    ASSERT_EQ(interlaced.Width(), 13);
    ASSERT_EQ(interlaced.Height(), 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) {
            ASSERT_EQ(interlaced.Pixel(x, y), plain.Pixel(x, y)) << x << "," << y;
            const size_t i = size_t(y * 13 + x) * 4;
            // Each plain pixel is also checked against the source samples. Index i is the
            // row-major position times 4 channels.
            ASSERT_EQ(plain.Pixel(x, y), overBlack(samples[i], samples[i + 1], samples[i + 2], samples[i + 3]));
        }
}

TEST(PngLoader, EveryTruncationFailsWithoutCrashing)
{
    const QByteArray png = MakePng(rgbaDesc(5, 4, std::vector<unsigned>(5 * 4 * 4, 77)));
    // The full file must load, so every failure below comes only from the cut.
    ASSERT_TRUE(!load(png).Empty());
    // The prefixes range from empty, through a partial signature, up to a file missing just its
    // last byte.
    for (qsizetype n = 0; n < png.size(); ++n) {
        TBitmap32Ex bmp;
        EXPECT_FALSE(LoadPngIntoBitmap32(bmp, png.left(n))) << "prefix of " << n << " bytes";
    }
}

TEST(PngLoader, CorruptBytesNeverCrash)
{
    PngDesc s;
    s.width = 6;
    s.height = 5;
    s.colourType = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    s.paletteAlpha = {0, 100};
    s.interlaced = true;
    s.samples.assign(30, 1);
    const QByteArray png = MakePng(s);
    int failures = 0;
    for (qsizetype i = 0; i < png.size(); ++i) {
        // Each byte is flipped in its low bit, its top bit and all bits. Which changed files still
        // load is not asserted; reaching the end shows none crashed.
        for (int flip : {0x01, 0x80, 0xFF}) {
            QByteArray bad = png;
            bad[i] = char(bad[i] ^ flip);
            TBitmap32Ex bmp;
            if (!LoadPngIntoBitmap32(bmp, bad)) ++failures;
        }
    }
    // At least one of the changed files must be rejected.
    EXPECT_GT(failures, 0);
}

TEST(PngLoader, AbsurdDimensionsAreRefusedFromTheHeader)
{
    TBitmap32Ex bmp;
    // These are header-only fixtures. 16385 across is refused, while the comment below treats
    // 16384 as within the per-side limit.
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, MakePngHeaderOnly(100000, 100000)));
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, MakePngHeaderOnly(16385, 1)));
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, MakePngHeaderOnly(1, 0x7FFFFFFF)));
    // Within each dimension's limit but over the pixel budget.
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, MakePngHeaderOnly(16384, 16384)));
    // Every refusal left the bitmap empty.
    EXPECT_TRUE(bmp.Empty());
    // A plausible header with too little image data fails on decoding.
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, MakePngHeaderOnly(100, 100)));
}

TEST(PngLoader, NotAPngFails)
{
    TBitmap32Ex bmp;
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, QByteArray()));
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, QByteArray("GIF89a, not a PNG at all")));
    // This is a bare PNG signature with no header chunk after it.
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, QByteArray("\x89PNG\r\n\x1a\n", 8)));
}

TEST(PngLoader, StreamVariantReadsFromADevice)
{
    QBuffer buffer;
    buffer.setData(MakePng(rgbaDesc(1, 1, {9, 8, 7, 255})));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TBitmap32Ex bmp;
    // This overload reads from an opened QIODevice instead of a byte array.
    ASSERT_TRUE(LoadPngIntoBitmap32(bmp, buffer));
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFF090807u);

    QBuffer closed;
    // The buffer was never opened, so the load must fail.
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, closed));
}

TEST(PngLoader, FileVariant)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("skin.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MakePng(rgbaDesc(2, 1, {1, 2, 3, 255, 4, 5, 6, 255})));
    f.close();

    TBitmap32Ex bmp;
    ASSERT_TRUE(LoadPngFileIntoBitmap32(bmp, path));
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF040506u);

    // A PNG written by another encoder (Qt's) loads the same way.
    QImage image(2, 1, QImage::Format_ARGB32);
    // QImage ARGB32 stores straight alpha: alpha 128 with colour 200, 100, 50, expected back
    // composed over black.
    image.setPixel(0, 0, 0x80C86432u);
    image.setPixel(1, 0, 0xFF112233u);
    const QString qtPath = dir.filePath(QStringLiteral("qt.png"));
    ASSERT_TRUE(image.save(qtPath, "PNG"));
    ASSERT_TRUE(LoadPngFileIntoBitmap32(bmp, qtPath));
    EXPECT_EQ(bmp.Pixel(0, 0), overBlack(200, 100, 50, 128));
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF112233u);
}

TEST(PngLoader, MissingOrUnreadableFileGivesFalseAndRaisesNothing)
{
    TBitmap32Ex bmp;
    // The result must be false, and no exception may escape.
    EXPECT_NO_THROW(EXPECT_FALSE(LoadPngFileIntoBitmap32(bmp, QStringLiteral("/nonexistent/skin.png"))));
    QTemporaryDir dir;
    // A directory path must also give false.
    EXPECT_FALSE(LoadPngFileIntoBitmap32(bmp, dir.path())); // a folder
}

TEST(BmpLoader, LoadsAnOpaquePictureAndKeysItsColour)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skin.bmp"));
    QImage image(3, 2, QImage::Format_RGB32);
    // Fills with opaque magenta; RGB32 has no alpha to write into the BMP.
    image.fill(0xFFFF00FFu);
    image.setPixel(1, 0, 0xFF102030u);
    image.setPixel(2, 1, 0xFF405060u);
    ASSERT_TRUE(image.save(path, "BMP"));

    TBitmap32Ex bmp;
    ASSERT_TRUE(LoadBmpFileIntoBitmap32(bmp, path));
    ASSERT_EQ(bmp.Width(), 3);
    ASSERT_EQ(bmp.Height(), 2);
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF102030u);
    EXPECT_EQ(bmp.Pixel(2, 1), 0xFF405060u);

    // 0x00FF00FF converts to opaque magenta 0xFFFF00FF, so the magenta pixels become 0x007F7F7F
    // and the others stay as loaded.
    KeyColour(bmp, WinColorToColor32(0x00FF00FF), 0xFF7F7F7Fu);
    EXPECT_EQ(bmp.Pixel(0, 0), 0x007F7F7Fu);
    EXPECT_EQ(bmp.Pixel(1, 0), 0xFF102030u);
}

TEST(BmpLoader, AlphaInTheFileIsIgnored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alpha.bmp"));
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00123456u);
    image.setPixel(1, 0, 0x80654321u);
    ASSERT_TRUE(image.save(path, "BMP"));
    TBitmap32Ex bmp;
    ASSERT_TRUE(LoadBmpFileIntoBitmap32(bmp, path));
    // Whatever alpha the written file holds, the loaded pixels come back opaque.
    EXPECT_EQ(AlphaOf(bmp.Pixel(0, 0)), 255u);
    EXPECT_EQ(AlphaOf(bmp.Pixel(1, 0)), 255u);
}

TEST(BmpLoader, FailsOnMissingFilesAndOtherFormats)
{
    TBitmap32Ex bmp;
    EXPECT_FALSE(LoadBmpFileIntoBitmap32(bmp, QStringLiteral("/nonexistent/skin.bmp")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("really-a-png.bmp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MakePng(rgbaDesc(1, 1, {1, 2, 3, 4})));
    f.close();
    // PNG content under a .bmp name is refused by the BMP loader.
    EXPECT_FALSE(LoadBmpFileIntoBitmap32(bmp, path));
}
