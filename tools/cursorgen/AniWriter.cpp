/*
 * Packs straight-alpha frames into a RIFF animated cursor file. WriteAni builds the "anih" header,
 * then wraps each frame as a one-image .cur (cur) whose data is a 32-bit DIB with an AND mask
 * (dib), each inside an "icon" chunk of a "fram" LIST. chunk adds the id, size and pad byte, and
 * put16/put32 write every number low byte first, as RIFF and DIB expect.
 */
#include "AniWriter.h"

namespace {

void put16(QByteArray& b, quint32 v)
{
    b.append(static_cast<char>(v & 0xffu));
    b.append(static_cast<char>((v >> 8) & 0xffu));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xffffu);
    put16(b, v >> 16);
}

// The size field counts the data only; an odd size gets one pad byte after it, so a 5-byte payload
// takes 4 + 4 + 5 + 1 = 14 bytes.
QByteArray chunk(const char* id, const QByteArray& data)
{
    QByteArray b(id, 4);
    put32(b, static_cast<quint32>(data.size()));
    b += data;
    if (data.size() % 2 != 0) b.append('\0');
    return b;
}

QByteArray dib(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    QByteArray b;
    put32(b, 40);
    put32(b, static_cast<quint32>(w));
    put32(b, static_cast<quint32>(h * 2)); // colour rows and mask rows
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    put32(b, static_cast<quint32>(w * h * 4));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // Rows go bottom-up, each pixel as B, G, R, A bytes of the straight-alpha ARGB32 image.
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            b.append(static_cast<char>(qBlue(row[x])));
            b.append(static_cast<char>(qGreen(row[x])));
            b.append(static_cast<char>(qRed(row[x])));
            b.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    // Mask rows hold one bit per pixel, padded to whole 4-byte words: a width of 32 gives
    // ((32+31)/32)*4 = 4 bytes, and x = 9 sets bit 0x40 of byte 1. A set bit marks a fully
    // transparent pixel.
    const int maskStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) == 0) mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
        b += mask;
    }
    return b;
}

QByteArray cur(const TAniFrameOut& frame)
{
    const QByteArray data = dib(frame.image);
    QByteArray b;
    put16(b, 0);
    put16(b, 2); // cursor
    put16(b, 1);
    b.append(static_cast<char>(frame.image.width() & 0xff));
    b.append(static_cast<char>(frame.image.height() & 0xff));
    b.append('\0');
    b.append('\0');
    put16(b, static_cast<quint32>(frame.hotspot.x()));
    put16(b, static_cast<quint32>(frame.hotspot.y()));
    put32(b, static_cast<quint32>(data.size()));
    // The single image starts right after the 6-byte header and the 16-byte entry.
    put32(b, 22);
    return b + data;
}

} // namespace

QByteArray WriteAni(const std::vector<TAniFrameOut>& frames, int jiffies)
{
    const auto count = static_cast<quint32>(frames.size());
    QByteArray header;
    // 36 is the header's own size: nine 32-bit fields.
    put32(header, 36);
    put32(header, count); // frames
    put32(header, count); // steps
    put32(header, 0); // width, height, bits, planes: only for raw frames
    put32(header, 0);
    put32(header, 0);
    put32(header, 0);
    put32(header, static_cast<quint32>(jiffies));
    put32(header, 1); // frames are .cur files; no sequence
    QByteArray list("fram");
    for (const TAniFrameOut& frame : frames)
        list += chunk("icon", cur(frame));
    const QByteArray body = chunk("anih", header) + chunk("LIST", list);
    QByteArray file("RIFF");
    // The RIFF size counts the "ACON" form type plus all chunks after it.
    put32(file, static_cast<quint32>(body.size() + 4));
    return file + "ACON" + body;
}
