/*
 * Builds small cursor, icon and animated-cursor files byte by byte from QImages, so that a reader
 * under test gets exact, known input. All multi-byte fields go through put16 and put32, which
 * write little-endian. A picture becomes a device-independent bitmap through dib32, dib24 or
 * dibIndexed, and each of these ends with the AND mask from andMask. iconFile or curOf wraps one
 * bitmap in an icon directory. aniFile nests such icon files as "icon" chunks of a RIFF "ACON"
 * file, using the counts and timing held in TAniParts.
 */
#pragma once

// Small .cur and .ani files built byte by byte, so each test states exactly
// what the reader is given.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>

#include <cstdint>

namespace anifix {

// Keeps only the low 16 bits and writes the low byte first, so 0x1234 becomes the bytes 0x34 then
// 0x12.
inline void put16(QByteArray& b, unsigned v)
{
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>((v >> 8) & 0xff));
}

inline void put32(QByteArray& b, std::uint32_t v)
{
    // Low half first, so 0x01020304 is written as 04 03 02 01.
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

inline QByteArray chunk(const char* id, const QByteArray& data)
{
    // Copies exactly four bytes of `id`, so every id passed in has four characters; "seq " carries
    // its trailing space for this reason.
    QByteArray b(id, 4);
    put32(b, static_cast<std::uint32_t>(data.size()));
    b += data;
    // The size field keeps the unpadded length, but the chunk is padded to an even length. With 3
    // bytes of data the size field says 3 and the chunk is 8 + 3 + 1 = 12 bytes.
    if (data.size() % 2) b.append('\0');
    return b;
}

inline QByteArray bitmapHeader(int width, int heightTimesTwo, int bitCount, std::uint32_t coloursUsed = 0)
{
    // The fields add up to the 40 bytes the first field announces: 4+4+4+2+2 plus six 32-bit
    // fields. The height is passed already doubled because an icon bitmap holds the colour rows
    // and then the mask rows.
    QByteArray b;
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(width));
    put32(b, static_cast<std::uint32_t>(heightTimesTwo));
    put16(b, 1);
    put16(b, static_cast<unsigned>(bitCount));
    put32(b, 0); // uncompressed
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, coloursUsed);
    put32(b, 0);
    return b;
}

// The AND mask of image: bit set where alpha is 0; rows bottom-up.
inline QByteArray andMask(const QImage& image)
{
    // Rows are rounded up to whole 32-bit words. Width 5 gives 4 bytes, and width 33 gives 8
    // bytes.
    const int stride = ((image.width() + 31) / 32) * 4;
    QByteArray b;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        b += row;
    }
    return b;
}

// 32-bit BGRA picture with its mask.
inline QByteArray dib32(const QImage& image, bool withMask = true)
{
    // Four bytes a pixel are always 4-aligned, so these rows need no padding, unlike dib24. With
    // withMask false the height field still counts a mask that is not there.
    QByteArray b = bitmapHeader(image.width(), image.height() * 2, 32);
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            b.append(static_cast<char>(qBlue(p)));
            b.append(static_cast<char>(qGreen(p)));
            b.append(static_cast<char>(qRed(p)));
            b.append(static_cast<char>(qAlpha(p)));
        }
    if (withMask) b += andMask(image);
    return b;
}

// 24-bit picture; transparency only from the mask.
inline QByteArray dib24(const QImage& image)
{
    QByteArray b = bitmapHeader(image.width(), image.height() * 2, 24);
    // Width 3 needs 72 bits, which rounds to 12 bytes: 9 bytes of colour and 3 bytes of zero
    // padding. Alpha is dropped here and survives only in the mask.
    const int stride = ((image.width() * 24 + 31) / 32) * 4;
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row[x * 3] = static_cast<char>(qBlue(p));
            row[x * 3 + 1] = static_cast<char>(qGreen(p));
            row[x * 3 + 2] = static_cast<char>(qRed(p));
        }
        b += row;
    }
    return b + andMask(image);
}

// Palette picture of 1, 4 or 8 bits: indices[y * width + x] into palette.
inline QByteArray dibIndexed(int width, int height, int bitCount, const QList<QRgb>& palette, const QList<int>& indices,
                             const QImage& maskOf)
{
    // The number of colours used is the palette length. Each palette entry is four bytes in the
    // order blue, green, red, zero.
    QByteArray b = bitmapHeader(width, height * 2, bitCount, static_cast<std::uint32_t>(palette.size()));
    for (QRgb c : palette) {
        b.append(static_cast<char>(qBlue(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qRed(c)));
        b.append('\0');
    }
    const int stride = ((width * bitCount + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            // `indices` is read top row first, while rows are written bottom-up as the format
            // requires.
            const int v = indices[y * width + x];
            const int bit = x * bitCount;
            // Packs pixels from the high bits down. At 4 bits, x = 0 gives shift 4 (high nibble)
            // and x = 1 gives shift 0. At 1 bit, x = 3 gives shift 4.
            const int shift = 8 - bitCount - bit % 8;
            row[bit / 8] = static_cast<char>(row[bit / 8] | (v << shift));
        }
        b += row;
    }
    return b + andMask(maskOf);
}

// A .cur (type 2) or .ico (type 1) file of one entry.
inline QByteArray iconFile(const QByteArray& imageData, int width, int height, QPoint hotspot, int type = 2)
{
    QByteArray b;
    put16(b, 0);
    put16(b, static_cast<unsigned>(type));
    put16(b, 1);
    // A size byte of 0 stands for 256 in the directory entry.
    b.append(static_cast<char>(width >= 256 ? 0 : width));
    b.append(static_cast<char>(height >= 256 ? 0 : height));
    b.append('\0');
    b.append('\0');
    // For a cursor these two fields hold the hotspot; for an icon they hold planes 1 and bit count
    // 32.
    put16(b, static_cast<unsigned>(type == 2 ? hotspot.x() : 1));
    put16(b, static_cast<unsigned>(type == 2 ? hotspot.y() : 32));
    put32(b, static_cast<std::uint32_t>(imageData.size()));
    // The image starts at offset 22: a 6-byte header plus one 16-byte entry.
    put32(b, 22);
    return b + imageData;
}

struct TAniParts {
    QList<QByteArray> icons;
    // A nonzero value lets a test announce a count that differs from the icons actually given.
    std::uint32_t frames = 0; // 0: icons.size()
    std::uint32_t steps = 0; // 0: icons.size()
    std::uint32_t jiffies = 6;
    std::uint32_t flags = 1;
    QList<std::uint32_t> rate; // written when not empty
    QList<std::uint32_t> sequence; // written when not empty
};

inline QByteArray aniFile(const TAniParts& p)
{
    QByteArray header;
    // Nine 32-bit fields, 36 bytes. The width, height, bit count and planes fields are left at
    // zero.
    put32(header, 36);
    put32(header, p.frames ? p.frames : static_cast<std::uint32_t>(p.icons.size()));
    put32(header, p.steps ? p.steps : static_cast<std::uint32_t>(p.icons.size()));
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put32(header, p.jiffies);
    put32(header, p.flags);
    QByteArray body = chunk("anih", header);
    if (!p.rate.isEmpty()) {
        QByteArray r;
        for (auto v : p.rate)
            put32(r, v);
        body += chunk("rate", r);
    }
    if (!p.sequence.isEmpty()) {
        QByteArray s;
        for (auto v : p.sequence)
            put32(s, v);
        body += chunk("seq ", s);
    }
    // The "fram" list type comes before the icon chunks inside the LIST chunk.
    QByteArray frames("fram");
    for (const QByteArray& icon : p.icons)
        frames += chunk("icon", icon);
    body += chunk("LIST", frames);
    QByteArray file("RIFF");
    // The RIFF size counts the "ACON" form type plus the body, but not the 8-byte RIFF header
    // itself.
    put32(file, static_cast<std::uint32_t>(body.size() + 4));
    return file + "ACON" + body;
}

// A recognisable test picture: quadrants of four colours, one corner clear.
inline QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb c;
            // With w = h = 4 this gives red top-left, green top-right, blue bottom-left and clear
            // bottom-right. An odd width of 3 gives the left colour only to column 0.
            if (x < w / 2 && y < h / 2)
                c = qRgba(255, 0, 0, 255);
            else if (y < h / 2)
                c = qRgba(0, 255, 0, 255);
            else if (x < w / 2)
                c = qRgba(0, 0, 255, 255);
            else
                c = qRgba(0, 0, 0, 0);
            image.setPixel(x, y, c);
        }
    return image;
}

inline QByteArray curOf(const QImage& image, QPoint hotspot)
{
    // Always a 32-bit picture with its mask, as a type 2 file.
    return iconFile(dib32(image), image.width(), image.height(), hotspot);
}

} // namespace anifix
