// The .ani reader on files built in the test: good files of every picture
// kind, and hostile or cut-off ones that must fail cleanly.

#include "AniFixtures.h"

#include "platform/AniCursor.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace anifix;

namespace {

// Compares two pictures pixel by pixel but checks colour only where alpha is non-zero, so a fully
// transparent pixel matches whatever colour it carries. Decoders that drop colour under a set mask
// bit still compare equal.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAlpha(p) != qAlpha(q)) return false;
            if (qAlpha(p) != 0 && p != q) return false;
        }
    return true;
}

// Encodes the picture as a PNG stream in memory through a QBuffer. The bytes feed PNG-entry icons
// and the broken and oversized PNG cases.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// ---- single pictures -------------------------------------------------------

struct TPictureCase {
    // Returned by the name generator at instantiation as the test's suffix, so it must be a valid
    // test-name fragment.
    const char* name;
    // Built lazily, once per test run, so each case gets fresh bytes.
    std::function<QByteArray()> file;
    QImage expected;
    QPoint hotspot;
};

class CursorPicture : public ::testing::TestWithParam<TPictureCase> { };

TEST_P(CursorPicture, DecodesToTheSamePixelsAndHotspot)
{
    const TPictureCase& c = GetParam();
    QString error;
    // The result is tested like a pointer or optional and exposes image and hotspot; on failure
    // the error string explains why.
    const auto frame = ReadCursorImage(c.file(), &error);
    ASSERT_TRUE(frame) << error.toStdString();
    // Every picture kind, whether indexed, 24-bit or PNG, must come back as ARGB32 so that
    // samePixels compares like with like.
    EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32);
    EXPECT_TRUE(samePixels(frame->image, c.expected));
    EXPECT_EQ(frame->hotspot, c.hotspot);
}

namespace {

// A single half-transparent pixel at (1,1) checks that partial alpha is carried through, not only
// 0 and 255.
QImage halfAlpha()
{
    QImage image = quadrants(8, 6);
    image.setPixel(1, 1, qRgba(10, 20, 30, 128));
    return image;
}

// A 9x3 checkerboard, black where x+y is even and white where it is odd. Nine one-bit pixels do
// not fill whole bytes, so row padding is exercised. The bottom-right pixel (8,2) is made
// transparent.
QImage twoColour()
{
    QImage image(9, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    image.setPixel(8, 2, qRgba(0, 0, 0, 0));
    return image;
}

// Index 0 is black and 1 is white, following the same (x+y)%2 as twoColour. The list carries no
// transparency: pixel (8,2) gets index (8+2)%2 = 0 like its neighbours.
QList<int> twoColourIndices()
{
    QList<int> v;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            v << (x + y) % 2;
    return v;
}

// Twenty pixels take index i = (y*5+x)%16, so pixels 16 to 19 wrap to 0 to 3. Pixel (1,3) is 16%16
// = 0: red 0, blue 255. Pixel (0,0) is then made transparent.
QImage sixteen()
{
    QImage image(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(((y * 5 + x) % 16) * 15, 0, 255 - ((y * 5 + x) % 16) * 15));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image;
}

// Entry i holds the colour sixteen() gives a pixel with index i, so looking up sixteenIndices()
// reproduces the picture. Sixteen entries fit both 8-bit and 4-bit indices.
QList<QRgb> sixteenPalette()
{
    QList<QRgb> p;
    for (int i = 0; i < 16; ++i)
        p << qRgb(i * 15, 0, 255 - i * 15);
    return p;
}

QList<int> sixteenIndices()
{
    QList<int> v;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            v << (y * 5 + x) % 16;
    return v;
}

QImage opaqueQuadrants()
{
    // Without alpha the mask decides; colour under a set mask bit is dropped.
    return quadrants(8, 8);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Kinds, CursorPicture,
    ::testing::Values(
        TPictureCase{"bgra32",
                     [] {
                         // A 32-bit picture whose alpha carries the transparency, including the
                         // half-alpha pixel.
                         return curOf(halfAlpha(), {2, 3});
                     },
                     halfAlpha(),
                     {2, 3}},
        TPictureCase{"bgra32NoMask",
                     [] {
                         // Hotspot (7,5) is the last pixel of the 8x6 picture, so it lies in range
                         // and must be kept unchanged.
                         return iconFile(dib32(halfAlpha(), false), 8, 6, {7, 5});
                     },
                     halfAlpha(),
                     {7, 5}},
        TPictureCase{"bgr32ZeroAlphaUsesMask",
                     [] {
                         QImage noAlpha = opaqueQuadrants();
                         QByteArray d = dib32(noAlpha);
                         // Zeroes the alpha byte of every pixel. The pixels start after the
                         // 40-byte header, +3 is the alpha of each 4-byte BGRA pixel, and i runs
                         // 43, 47, … 295 over 64 pixels. With no alpha left anywhere, the reader
                         // must take transparency from the mask.
                         for (qsizetype i = 40 + 3; i < 40 + 8 * 8 * 4; i += 4)
                             d[i] = 0;
                         return iconFile(d, 8, 8, {0, 0});
                     },
                     opaqueQuadrants(),
                     {0, 0}},
        TPictureCase{"bgr24",
                     [] {
                         // 24-bit pixels have no alpha channel, so transparency can come only from
                         // the mask.
                         return iconFile(dib24(opaqueQuadrants()), 8, 8, {4, 4});
                     },
                     opaqueQuadrants(),
                     {4, 4}},
        TPictureCase{
            "indexed8",
            [] {
                // One byte per index, with 16 palette entries in use.
                return iconFile(dibIndexed(5, 4, 8, sixteenPalette(), sixteenIndices(), sixteen()), 5, 4, {1, 2});
            },
            sixteen(),
            {1, 2}},
        TPictureCase{
            "indexed4",
            [] {
                // The same indices packed two per byte, with 5-pixel rows ending mid-byte.
                return iconFile(dibIndexed(5, 4, 4, sixteenPalette(), sixteenIndices(), sixteen()), 5, 4, {4, 3});
            },
            sixteen(),
            {4, 3}},
        TPictureCase{"mono1",
                     [] {
                         // One bit per pixel with a two-entry palette. Hotspot (8,0) is the
                         // top-right pixel of the 9x3 picture.
                         return iconFile(
                             dibIndexed(9, 3, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, twoColourIndices(), twoColour()),
                             9, 3, {8, 0});
                     },
                     twoColour(),
                     {8, 0}},
        TPictureCase{"png",
                     [] {
                         // The entry's data is a PNG stream instead of a DIB, and it must decode
                         // to the same pixels.
                         return iconFile(png(halfAlpha()), 8, 6, {3, 1});
                     },
                     halfAlpha(),
                     {3, 1}},
        TPictureCase{
            "iconHotspotIsCentre", [] { return iconFile(dib32(halfAlpha()), 8, 6, {}, 1); }, halfAlpha(), {4, 3}},
        TPictureCase{"hotspotOffPictureClamped",
                     [] {
                         // The case above passes 1 as iconFile's last argument with an empty
                         // hotspot and expects the centre: 8/2, 6/2 = (4,3). In this case (200,9)
                         // lies outside the 8x6 picture, so each axis is clamped to its last
                         // pixel, giving (7,5).
                         return curOf(halfAlpha(), {200, 9});
                     },
                     halfAlpha(),
                     {7, 5}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The directory is built by hand with the small entry listed first, so the reader must choose by
// size, not by position. It must also take the hotspot from the chosen entry.
TEST(CursorPicture, LargestEntryIsChosen)
{
    const QByteArray small = dib32(quadrants(4, 4));
    const QByteArray large = dib32(quadrants(16, 16));
    QByteArray b;
    // Directory header: reserved 0, type 2, entry count 2.
    put16(b, 0);
    put16(b, 2);
    put16(b, 2);
    // Each 16-byte entry holds width, height 0, colour count 0, reserved 0, hotspot x and y as
    // 16-bit values, then data size and data offset.
    const auto entry = [&](int side, QPoint hot, const QByteArray& data, std::uint32_t offset) {
        b.append(static_cast<char>(side));
        b.append('\0');
        b.append('\0');
        b.append('\0');
        put16(b, static_cast<unsigned>(hot.x()));
        put16(b, static_cast<unsigned>(hot.y()));
        put32(b, static_cast<std::uint32_t>(data.size()));
        put32(b, offset);
    };
    // The data begins at 38: a 6-byte header plus two 16-byte entries. The large picture follows
    // directly after the small one.
    entry(4, {1, 1}, small, 38);
    entry(16, {9, 10}, large, static_cast<std::uint32_t>(38 + small.size()));
    b += small + large;
    const auto frame = ReadCursorImage(b);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.size(), QSize(16, 16));
    EXPECT_EQ(frame->hotspot, QPoint(9, 10));
}

// ---- animations --------------------------------------------------------------

TEST(AniCursor, PlaysFramesInOrderAtTheHeaderRate)
{
    // Without seq or rate chunks, the sequence is each frame once in order, and every step takes
    // the header's rate.
    TAniParts p;
    p.icons = {curOf(quadrants(8, 8), {1, 2}), curOf(quadrants(6, 6), {3, 4})};
    p.jiffies = 12; // 200 ms
    QString error;
    const auto ani = ReadAniCursor(aniFile(p), &error);
    ASSERT_TRUE(ani) << error.toStdString();
    ASSERT_EQ(ani->frames.size(), 2u);
    EXPECT_EQ(ani->frames[0].hotspot, QPoint(1, 2));
    EXPECT_EQ(ani->frames[1].image.size(), QSize(6, 6));
    EXPECT_EQ(ani->sequence, (std::vector<int>{0, 1}));
    EXPECT_EQ(ani->durationsMs, (std::vector<int>{200, 200}));
}

// Flags 3 sets both the icon bit and the sequence bit of the header, so the seq chunk is used.
// Each rate entry is converted separately: 6 → 100, 60 → 1000, 1 → 17, 3 → 50.
TEST(AniCursor, SequenceAndRateChunksGiveEachStep)
{
    TAniParts p;
    p.icons = {curOf(quadrants(8, 8), {0, 0}), curOf(quadrants(8, 8), {0, 0})};
    p.steps = 4;
    p.flags = 3;
    p.sequence = {1, 0, 0, 1};
    p.rate = {6, 60, 1, 3};
    const auto ani = ReadAniCursor(aniFile(p));
    ASSERT_TRUE(ani);
    EXPECT_EQ(ani->sequence, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(ani->durationsMs, (std::vector<int>{100, 1000, 17, 50}));
}

TEST(AniCursor, ExtraChunksAreSkipped)
{
    TAniParts p;
    p.icons = {curOf(quadrants(8, 8), {5, 5})};
    // Inserting at 12 puts the extra chunks straight after "RIFF", the size and "ACON", ahead of
    // anih. The odd sizes check that the reader steps past odd-sized chunks correctly.
    QByteArray file = aniFile(p);
    // An odd-length chunk of no interest and an INFO list, before the header.
    const QByteArray info = chunk("junk", "abc") + chunk("LIST", QByteArray("INFO") + chunk("INAM", "odd"));
    file.insert(12, info);
    // The RIFF size excludes its own 8-byte prefix. The insertion left it too small, so it is
    // rewritten low byte first.
    const quint32 size = static_cast<quint32>(file.size() - 8);
    file[4] = static_cast<char>(size & 0xff);
    file[5] = static_cast<char>((size >> 8) & 0xff);
    file[6] = static_cast<char>((size >> 16) & 0xff);
    file[7] = static_cast<char>(size >> 24);
    const auto ani = ReadAniCursor(file);
    ASSERT_TRUE(ani);
    EXPECT_EQ(ani->frames.size(), 1u);
}

TEST(AniCursor, RatesOfZeroOrHugeAreBounded)
{
    TAniParts p;
    p.icons = {curOf(quadrants(4, 4), {0, 0}), curOf(quadrants(4, 4), {0, 0})};
    // 0 and the largest 32-bit value must be clamped to the bounds, not turned into a zero-length
    // step or an overflowed one.
    p.rate = {0, 0xffffffffu};
    const auto ani = ReadAniCursor(aniFile(p));
    ASSERT_TRUE(ani);
    EXPECT_EQ(ani->durationsMs, (std::vector<int>{kAniMinStepMs, kAniMaxStepMs}));
}

TEST(AniCursor, JiffiesAreSixtiethsOfASecond)
{
    // The result is jiffies × 1000 / 60 rounded to nearest, so 1 jiffy is 16.67 ms, which rounds
    // to 17.
    EXPECT_EQ(AniJiffiesToMs(0), 0);
    EXPECT_EQ(AniJiffiesToMs(1), 17);
    EXPECT_EQ(AniJiffiesToMs(3), 50);
    EXPECT_EQ(AniJiffiesToMs(60), 1000);
}

TEST(AniCursor, LoadsFromAFileAndNamesAMissingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TAniParts p;
    p.icons = {curOf(quadrants(8, 8), {1, 1})};
    QFile f(dir.filePath("a.ani"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aniFile(p));
    f.close();
    EXPECT_TRUE(LoadAniCursor(f.fileName()));
    QString error;
    EXPECT_FALSE(LoadAniCursor(dir.filePath("none.ani"), &error));
    // The error for an unreadable path must name the file.
    EXPECT_TRUE(error.contains("none.ani"));
}

// ---- bad input ---------------------------------------------------------------

struct TBadCase {
    const char* name;
    std::function<QByteArray()> file;
    const char* messagePart; // a word the message must contain
};

class BadAni : public ::testing::TestWithParam<TBadCase> { };

// Every hostile case must return nothing, set a message, and have that message contain
// messagePart, ignoring case.
TEST_P(BadAni, FailsWithAMessage)
{
    const TBadCase& c = GetParam();
    QString error;
    EXPECT_FALSE(ReadAniCursor(c.file(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String(c.messagePart), Qt::CaseInsensitive))
        << error.toStdString() << " lacks " << c.messagePart;
}

namespace {

// Two 8x8 frames with no rate or seq chunks, so the offsets below hold. Tweaks made per case must
// keep this layout.
TAniParts good()
{
    TAniParts p;
    p.icons = {curOf(quadrants(8, 8), {1, 1}), curOf(quadrants(8, 8), {2, 2})};
    return p;
}

// Wraps one icon blob in an otherwise well-formed animation, so only the icon decoder can refuse
// it.
QByteArray withIcon(const QByteArray& icon)
{
    TAniParts p;
    p.icons = {icon};
    return aniFile(p);
}

// Overwrites 4 bytes at the offset with v, written by put32.
QByteArray patched(QByteArray b, qsizetype at, std::uint32_t v)
{
    QByteArray v4;
    put32(v4, v);
    b.replace(at, 4, v4);
    return b;
}

// Offset of the first icon's data inside aniFile(good()) with no rate/seq:
// 12 (RIFF) + 8 + 36 (anih) + 8 (LIST) + 4 ("fram") + 8 (icon header).
constexpr qsizetype kFirstIcon = 12 + 44 + 12 + 8;
// +22 skips the 6-byte icon header and its single 16-byte entry, reaching the DIB header. Width is
// at +4, height at +8, bit count at +14 and compression at +16.
constexpr qsizetype kFirstDib = kFirstIcon + 22;

} // namespace

// The patched offsets follow the layout: 4 is the RIFF size, 8 the form type, 16 the anih chunk
// size, and 24 and 28 the header's frame and step counts.
INSTANTIATE_TEST_SUITE_P(
    Hostile, BadAni,
    ::testing::Values(
        TBadCase{"empty", [] { return QByteArray(); }, "RIFF"},
        TBadCase{"notRiff", [] { return QByteArray("RIFX\x04\0\0\0ACON", 12); }, "RIFF"},
        TBadCase{"notAcon", [] { return patched(aniFile(good()), 8, 0x45564157); }, "RIFF"},
        TBadCase{"riffSizeLies", [] { return patched(aniFile(good()), 4, 0x7fffffff); }, "cut off"},
        TBadCase{"truncatedHalf",
                 [] {
                     QByteArray b = aniFile(good());
                     return b.left(b.size() / 2);
                 },
                 "cut off"},
        TBadCase{"truncatedByOne",
                 [] {
                     QByteArray b = aniFile(good());
                     b.chop(1);
                     return b;
                 },
                 "cut off"},
        TBadCase{"chunkSizeLies", [] { return patched(aniFile(good()), 16, 0xfffffff0u); }, "past"},
        TBadCase{"noHeader",
                 [] {
                     // Offset 12 is the first letter of the anih chunk's id, so the header chunk
                     // is no longer found.
                     QByteArray b = aniFile(good());
                     b[12] = 'x';
                     return b;
                 },
                 "missing"},
        TBadCase{"shortHeader",
                 [] {
                     // The anih data is only 8 bytes, though its first field claims 36. The RIFF
                     // size counts the body plus 4 bytes for "ACON".
                     QByteArray h;
                     put32(h, 36);
                     put32(h, 1);
                     QByteArray body = chunk("anih", h);
                     QByteArray f("RIFF");
                     put32(f, static_cast<std::uint32_t>(body.size() + 4));
                     return f + "ACON" + body;
                 },
                 "anih"},
        TBadCase{"zeroFrames", [] { return patched(aniFile(good()), 24, 0); }, "frames"},
        TBadCase{"hugeFrameCount", [] { return patched(aniFile(good()), 24, 0xffffffffu); }, "frames"},
        TBadCase{"zeroSteps", [] { return patched(aniFile(good()), 28, 0); }, "steps"},
        TBadCase{"hugeStepCount", [] { return patched(aniFile(good()), 28, 1u << 30); }, "steps"},
        TBadCase{"moreFramesThanIcons", [] { return patched(aniFile(good()), 24, 3); }, "frame list"},
        TBadCase{"rawBitmapFrames",
                 [] {
                     // Flags 0 clears the icon bit, so the frames would be raw bitmaps, which the
                     // reader refuses.
                     TAniParts p = good();
                     p.flags = 0;
                     return aniFile(p);
                 },
                 "raw"},
        TBadCase{"sequenceOutOfRange",
                 [] {
                     // With two frames, step 1's frame index 2 is out of range, and the message
                     // must name that step.
                     TAniParts p = good();
                     p.sequence = {0, 2};
                     return aniFile(p);
                 },
                 "step 1"},
        TBadCase{"sequenceTooShort",
                 [] {
                     // Three steps are declared but the seq chunk lists only two.
                     TAniParts p = good();
                     p.steps = 3;
                     p.sequence = {0, 1};
                     return aniFile(p);
                 },
                 "seq"},
        TBadCase{"rateTooShort",
                 [] {
                     TAniParts p = good();
                     p.rate = {1};
                     return aniFile(p);
                 },
                 "rate"},
        TBadCase{"iconNotACursor", [] { return withIcon("GIF89a........................"); }, "not a cursor"},
        TBadCase{"iconNoEntries",
                 [] {
                     // A valid directory header that declares zero entries.
                     QByteArray b;
                     put16(b, 0);
                     put16(b, 2);
                     put16(b, 0);
                     return withIcon(b);
                 },
                 "no entries"},
        TBadCase{"iconDirectoryCut",
                 [] {
                     // The header declares 500 entries, but no entry bytes follow.
                     QByteArray b;
                     put16(b, 0);
                     put16(b, 2);
                     put16(b, 500);
                     return withIcon(b);
                 },
                 "directory"},
        TBadCase{"iconOffsetOutside", [] { return patched(aniFile(good()), kFirstIcon + 18, 0xfffffff0u); }, "outside"},
        TBadCase{"iconSizeOutside", [] { return patched(aniFile(good()), kFirstIcon + 14, 0x7fffffffu); }, "outside"},
        TBadCase{"dibHeaderCut", [] { return withIcon(iconFile(QByteArray(20, '\0'), 8, 8, {})); }, "header"},
        TBadCase{"dibHeaderSizeLies", [] { return patched(aniFile(good()), kFirstDib, 0x10000); }, "header size"},
        TBadCase{"dibHugeWidth", [] { return patched(aniFile(good()), kFirstDib + 4, 100000); }, "size"},
        TBadCase{"dibNegativeWidth", [] { return patched(aniFile(good()), kFirstDib + 4, 0xfffffff8u); }, "size"},
        TBadCase{"dibHugeHeight", [] { return patched(aniFile(good()), kFirstDib + 8, 2 * 4096); }, "size"},
        TBadCase{"dibOddHeight", [] { return patched(aniFile(good()), kFirstDib + 8, 15); }, "size"},
        TBadCase{"dibPixelsCut",
                 [] {
                     // 100 bytes leave 60 bytes after the 40-byte header, far short of 8×8×4 = 256
                     // bytes of pixels.
                     QByteArray d = dib32(quadrants(8, 8));
                     d.truncate(100);
                     return withIcon(iconFile(d, 8, 8, {}));
                 },
                 "pixels"},
        TBadCase{"dibMaskCut",
                 [] {
                     // The mask follows the pixels, so chopping 4 bytes from the end leaves the
                     // mask short.
                     QByteArray d = dib24(quadrants(8, 8));
                     d.chop(4);
                     return withIcon(iconFile(d, 8, 8, {}));
                 },
                 "mask"},
        TBadCase{"dibPaletteCut",
                 [] {
                     // An 8-bit header with only 100 bytes after it, too few for its palette.
                     QByteArray d = bitmapHeader(8, 16, 8) + QByteArray(100, '\0');
                     return withIcon(iconFile(d, 8, 8, {}));
                 },
                 "palette"},
        TBadCase{"dibCompressed", [] { return patched(aniFile(good()), kFirstDib + 16, 1); }, "compressed"},
        TBadCase{"dib16Bit",
                 [] {
                     QByteArray b = aniFile(good());
                     // Changes the low byte of the bit count to 16, a depth the reader does not
                     // decode.
                     b[kFirstDib + 14] = 16;
                     return b;
                 },
                 "16-bit"},
        TBadCase{"pngTooLarge",
                 [] {
                     // 300 pixels wide, more than the 256 an icon directory entry can describe.
                     QImage big(300, 20, QImage::Format_ARGB32);
                     big.fill(0);
                     return withIcon(iconFile(png(big), 0, 20, {}));
                 },
                 "larger"},
        TBadCase{"pngBroken",
                 [] {
                     // 40 bytes keep the PNG signature but cut the stream, so the decoder fails.
                     QByteArray p = png(quadrants(8, 8));
                     p.truncate(40);
                     return withIcon(iconFile(p, 8, 8, {}));
                 },
                 "PNG"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Every strict prefix, from empty to one byte short, must be refused with a message, while the
// whole file must read.
TEST(BadAni, NoPrefixOfAGoodFileCrashesOrPasses)
{
    const QByteArray file = aniFile(good());
    for (qsizetype n = 0; n < file.size(); ++n) {
        QString error;
        EXPECT_FALSE(ReadAniCursor(QByteArrayView(file).first(n), &error)) << n;
        EXPECT_FALSE(error.isEmpty()) << n;
    }
    EXPECT_TRUE(ReadAniCursor(file));
}

TEST(BadAni, FlippedBytesNeverCrash)
{
    // Every single-byte corruption is either read or refused; none may crash.
    const QByteArray file = aniFile(good());
    // Each byte is set in turn to 0, 0x7f and 0xff. A refused result must come with a message, and
    // an accepted one needs no further check.
    for (qsizetype i = 0; i < file.size(); ++i)
        for (char v : {'\0', '\x7f', '\xff'}) {
            QByteArray b = file;
            b[i] = v;
            QString error;
            const auto ani = ReadAniCursor(b, &error);
            if (!ani) {
                EXPECT_FALSE(error.isEmpty()) << i;
            }
        }
}
