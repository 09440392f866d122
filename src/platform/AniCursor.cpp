/*
 * Parses animated cursors. The RIFF ACON container is split into chunks, and the anih header, the
 * optional rate and seq chunks and the frame list's icon chunks are collected. Each frame is then
 * decoded as a cursor or icon image whose best entry is a PNG or a device-independent bitmap.
 * Every size read from the file is checked against the bytes that remain before a slice is taken.
 * The frame, step, picture-side and file-size limits bound the work. Errors travel as text through
 * the optional error pointer, and each reader returns nullopt on failure.
 */
#include "platform/AniCursor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace {

bool fail(QString* error, const QString& message)
{
    if (error) *error = message;
    return false;
}

quint16 u16At(QByteArrayView b, qsizetype at)
{
    // Little-endian: the byte at at is the low one. There is no bounds check, so the caller must
    // keep at + 1 inside b.
    return static_cast<quint16>(static_cast<quint8>(b[at]) | (static_cast<quint8>(b[at + 1]) << 8));
}

quint32 u32At(QByteArrayView b, qsizetype at)
{
    return static_cast<quint32>(u16At(b, at)) | (static_cast<quint32>(u16At(b, at + 2)) << 16);
}

qint32 i32At(QByteArrayView b, qsizetype at)
{
    // The bits are copied into a signed value, so 0xFFFFFFFF reads as -1; readDib uses this for
    // width and height and refuses non-positive values.
    const quint32 v = u32At(b, at);
    qint32 s;
    std::memcpy(&s, &v, sizeof s);
    return s;
}

bool fourCc(QByteArrayView b, qsizetype at, const char* id)
{
    return b.size() - at >= 4 && std::memcmp(b.data() + at, id, 4) == 0;
}

// Chunks of one RIFF list level: id and payload, padding skipped.
struct TChunk {
    QByteArrayView id;
    QByteArrayView data;
};

bool splitChunks(QByteArrayView body, std::vector<TChunk>* chunks, const char* where, QString* error)
{
    qsizetype at = 0;
    // Each chunk is a four-character id, a 32-bit little-endian size and the payload. The views
    // point into body and own nothing, so body must outlive the chunks.
    while (at < body.size()) {
        if (body.size() - at < 8)
            return fail(error, QStringLiteral("a chunk header in %1 is cut off").arg(QLatin1String(where)));
        const quint32 size = u32At(body, at + 4);
        // The comparison runs in 64 bits, so a size close to the 32-bit limit cannot wrap past the
        // check.
        if (size > static_cast<quint64>(body.size() - at - 8))
            return fail(error,
                        QStringLiteral("chunk \"%1\" in %2 runs past its end")
                            .arg(QString::fromLatin1(body.sliced(at, 4)), QLatin1String(where)));
        // The count of chunks is bounded by the bytes: each takes at least 8.
        chunks->push_back({body.sliced(at, 4), body.sliced(at + 8, size)});
        // Example: a chunk of size 5 at offset 0 moves at to 13, and the pad byte then moves it to
        // 14.
        at += 8 + static_cast<qsizetype>(size);
        // Odd chunks are padded to even; a missing pad at the very end is harmless.
        if (size % 2 != 0 && at < body.size()) ++at;
    }
    return true;
}

int clampedMs(quint32 jiffies)
{
    // A rate of 0 still yields kAniMinStepMs, and a huge one stops at kAniMaxStepMs.
    return std::clamp(AniJiffiesToMs(jiffies), kAniMinStepMs, kAniMaxStepMs);
}

QRgb paletteColour(QByteArrayView palette, quint32 index)
{
    // Palette entries are four bytes in blue, green, red, reserved order; the reserved byte is
    // ignored.
    const qsizetype at = static_cast<qsizetype>(index) * 4;
    if (at + 4 > palette.size()) return qRgb(0, 0, 0); // an index past a short palette reads as black
    return qRgb(static_cast<quint8>(palette[at + 2]), static_cast<quint8>(palette[at + 1]),
                static_cast<quint8>(palette[at]));
}

std::optional<QImage> readPng(QByteArrayView data, QString* error)
{
    // QBuffer works on a QByteArray, so the view is copied.
    QByteArray copy = data.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the header before decoding, so an oversized picture is refused before
    // its pixels are allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        fail(error, QStringLiteral("the PNG image has no readable size"));
        return std::nullopt;
    }
    if (size.width() > kAniMaxImageSide || size.height() > kAniMaxImageSide) {
        fail(error,
             QStringLiteral("the PNG image is %1x%2, larger than %3x%3")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(kAniMaxImageSide));
        return std::nullopt;
    }
    QImage image;
    // A decoded size that differs from the announced one counts as a failure.
    if (!reader.read(&image) || image.size() != size) {
        fail(error, QStringLiteral("the PNG image does not decode: %1").arg(reader.errorString()));
        return std::nullopt;
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A device-independent bitmap as stored in icons: the header's height covers
// the colour image and the AND mask below it, so it is twice the picture's.
std::optional<QImage> readDib(QByteArrayView data, QString* error)
{
    // 40 bytes is the smallest header read here, and every field used below lies within it.
    if (data.size() < 40) {
        fail(error, QStringLiteral("the bitmap header is cut off"));
        return std::nullopt;
    }
    const quint32 headerSize = u32At(data, 0);
    // A header that claims more bytes than the data holds is refused before the palette offset is
    // built from it.
    if (headerSize < 40 || headerSize > static_cast<quint64>(data.size())) {
        fail(error, QStringLiteral("the bitmap header size %1 is not valid").arg(headerSize));
        return std::nullopt;
    }
    const qint32 width = i32At(data, 4);
    const qint32 doubledHeight = i32At(data, 8);
    const quint16 bitCount = u16At(data, 14);
    const quint32 compression = u32At(data, 16);
    const quint32 coloursUsed = u32At(data, 32);
    // Example: a 32x32 cursor stores width 32 and doubled height 64; an odd or non-positive
    // doubled height is refused.
    if (width <= 0 || width > kAniMaxImageSide || doubledHeight <= 0 || doubledHeight % 2 != 0
        || doubledHeight / 2 > kAniMaxImageSide) {
        fail(error,
             QStringLiteral("the bitmap size %1x%2 is not a cursor picture up to %3x%3")
                 .arg(width)
                 .arg(doubledHeight)
                 .arg(kAniMaxImageSide));
        return std::nullopt;
    }
    // Bit fields on a 32-bit image are the usual BGRA layout in practice.
    if (compression != 0 && !(compression == 3 && bitCount == 32)) {
        fail(error, QStringLiteral("compressed bitmaps (method %1) are not supported").arg(compression));
        return std::nullopt;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        fail(error, QStringLiteral("%1-bit bitmaps are not supported").arg(bitCount));
        return std::nullopt;
    }
    const int height = doubledHeight / 2;

    qsizetype at = static_cast<qsizetype>(headerSize);
    // With bit fields and a 40-byte header, three 4-byte colour masks sit between the header and
    // the pixels; they are skipped, not read.
    if (compression == 3 && headerSize == 40) at += 12; // the three masks follow a short header
    QByteArrayView palette;
    if (bitCount <= 8) {
        const quint32 full = 1u << bitCount;
        // A colours-used count of 0, or one larger than the depth allows, means the full palette,
        // for example 16 entries at 4 bits.
        const quint32 entries = (coloursUsed == 0 || coloursUsed > full) ? full : coloursUsed;
        const qsizetype paletteBytes = static_cast<qsizetype>(entries) * 4;
        if (data.size() - at < paletteBytes) {
            fail(error, QStringLiteral("the bitmap palette is cut off"));
            return std::nullopt;
        }
        palette = data.sliced(at, paletteBytes);
        at += paletteBytes;
    }
    // Rows are padded to 4 bytes. Width 5 at 4 bits needs 20 bits, so colourStride is 4, and the
    // 1-bit mask for width 33 takes 8 bytes per row.
    const qsizetype colourStride = ((static_cast<qsizetype>(width) * bitCount + 31) / 32) * 4;
    const qsizetype maskStride = ((static_cast<qsizetype>(width) + 31) / 32) * 4;
    const qsizetype colourBytes = colourStride * height;
    const qsizetype maskBytes = maskStride * height;
    // With no palette, the 12-byte mask skip alone can carry at past the end, hence the first
    // test.
    if (at > data.size() || data.size() - at < colourBytes) {
        fail(error, QStringLiteral("the bitmap pixels are cut off"));
        return std::nullopt;
    }
    const QByteArrayView colour = data.sliced(at, colourBytes);
    at += colourBytes;
    // 32-bit pictures carry their own alpha and some writers leave the mask out.
    const bool hasMask = data.size() - at >= maskBytes;
    if (!hasMask && bitCount != 32) {
        fail(error, QStringLiteral("the bitmap's transparency mask is cut off"));
        return std::nullopt;
    }
    const QByteArrayView mask = hasMask ? data.sliced(at, maskBytes) : QByteArrayView();

    // A 32-bit picture whose alpha bytes are all zero is treated as opaque and takes its
    // transparency from the mask. A single nonzero alpha byte makes the alpha channel rule, and
    // the mask is then ignored.
    bool anyAlpha = false;
    if (bitCount == 32) {
        for (qsizetype i = 3; i < colour.size(); i += 4)
            if (colour[i] != 0) {
                anyAlpha = true;
                break;
            }
    }

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        fail(error, QStringLiteral("no memory for a %1x%2 picture").arg(width).arg(height));
        return std::nullopt;
    }
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y; // stored bottom-up
        const QByteArrayView src = colour.sliced(row * colourStride, colourStride);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb pixel = 0;
            switch (bitCount) {
            case 32: {
                const qsizetype i = static_cast<qsizetype>(x) * 4;
                pixel = qRgba(static_cast<quint8>(src[i + 2]), static_cast<quint8>(src[i + 1]),
                              static_cast<quint8>(src[i]), anyAlpha ? static_cast<quint8>(src[i + 3]) : 255);
                break;
            }
            case 24: {
                const qsizetype i = static_cast<qsizetype>(x) * 3;
                pixel = qRgb(static_cast<quint8>(src[i + 2]), static_cast<quint8>(src[i + 1]),
                             static_cast<quint8>(src[i]));
                break;
            }
            case 8: pixel = paletteColour(palette, static_cast<quint8>(src[x])); break;
            case 4: {
                const quint8 byte = static_cast<quint8>(src[x / 2]);
                // Four-bit pixels pack two per byte, high nibble first: x = 3 uses the low nibble
                // of byte 1.
                pixel = paletteColour(palette, (x % 2 == 0) ? (byte >> 4) : (byte & 0x0f));
                break;
            }
            case 1: {
                const quint8 byte = static_cast<quint8>(src[x / 8]);
                // One-bit pixels take the most significant bit first: x = 9 reads bit 6 of byte 1.
                pixel = paletteColour(palette, (byte >> (7 - x % 8)) & 1u);
                break;
            }
            }
            if (hasMask && !(bitCount == 32 && anyAlpha)) {
                // The mask row uses the same bottom-up row index as the colours, with its own
                // stride.
                const quint8 byte = static_cast<quint8>(mask[row * maskStride + x / 8]);
                // A set mask bit lets the screen through (inverting pixels
                // have no ARGB equivalent, so they become clear too).
                if ((byte >> (7 - x % 8)) & 1u) pixel = 0;
            }
            dst[x] = pixel;
        }
    }
    return image;
}

} // namespace

int AniJiffiesToMs(quint32 jiffies)
{
    // Jiffies are sixtieths of a second, rounded to the nearest millisecond by adding 30 before
    // dividing: 1 jiffy gives 17 ms and 6 give 100 ms. The cap at kAniMaxStepMs * 1000 keeps the
    // value inside an int, and clampedMs narrows it further.
    const quint64 ms = (static_cast<quint64>(jiffies) * 1000 + 30) / 60;
    return static_cast<int>(std::min<quint64>(ms, static_cast<quint64>(kAniMaxStepMs) * 1000));
}

std::optional<TCursorFrame> ReadCursorImage(QByteArrayView bytes, QString* error)
{
    // Six bytes of reserved, type and count come first, followed by a 16-byte directory entry for
    // each image.
    if (bytes.size() < 6) {
        fail(error, QStringLiteral("the cursor image header is cut off"));
        return std::nullopt;
    }
    const quint16 reserved = u16At(bytes, 0);
    const quint16 type = u16At(bytes, 2);
    const quint16 count = u16At(bytes, 4);
    // Type 1 is an icon and type 2 a cursor. The type decides below whether the entry's bytes at 4
    // and 6 give a hotspot or a bit count.
    if (reserved != 0 || (type != 1 && type != 2)) {
        fail(error, QStringLiteral("not a cursor or icon image"));
        return std::nullopt;
    }
    if (count == 0) {
        fail(error, QStringLiteral("the cursor image has no entries"));
        return std::nullopt;
    }
    if (bytes.size() - 6 < static_cast<qsizetype>(count) * 16) {
        fail(error, QStringLiteral("the cursor image directory is cut off"));
        return std::nullopt;
    }
    // Largest picture first, then the deepest colours.
    int best = 0;
    // A width or height byte of 0 stands for 256, so a 0x0 entry counts as 256x256.
    auto area = [&](int i) {
        const int w = static_cast<quint8>(bytes[6 + i * 16]);
        const int h = static_cast<quint8>(bytes[6 + i * 16 + 1]);
        return (w == 0 ? 256 : w) * (h == 0 ? 256 : h);
    };
    for (int i = 1; i < count; ++i) {
        // Ties on area go to the greater bit count only for icons; for cursors those bytes hold
        // the hotspot, so the first of the equal entries stays.
        if (area(i) > area(best)
            || (area(i) == area(best) && type == 1 && u16At(bytes, 6 + i * 16 + 6) > u16At(bytes, 6 + best * 16 + 6)))
            best = i;
    }
    const qsizetype entry = 6 + static_cast<qsizetype>(best) * 16;
    const quint32 size = u32At(bytes, entry + 8);
    const quint32 offset = u32At(bytes, entry + 12);
    // Both tests run in 64 bits, and the second is written as a subtraction so offset + size
    // cannot wrap.
    if (offset > static_cast<quint64>(bytes.size()) || size > static_cast<quint64>(bytes.size()) - offset) {
        fail(error, QStringLiteral("the cursor image data lies outside the file"));
        return std::nullopt;
    }
    const QByteArrayView data = bytes.sliced(offset, size);
    static constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    // The data is read as PNG when it begins with the eight-byte PNG signature, and as a bitmap
    // otherwise.
    std::optional<QImage> image = (data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0)
        ? readPng(data, error)
        : readDib(data, error);
    if (!image) return std::nullopt;

    // An icon carries no hotspot, so it gets the picture's centre: 16,16 for a 32x32 picture.
    QPoint hotspot(image->width() / 2, image->height() / 2);
    if (type == 2) hotspot = QPoint(u16At(bytes, entry + 4), u16At(bytes, entry + 6));
    // A hotspot off the picture is harmless to clamp; the pointer still works.
    hotspot.setX(std::clamp(hotspot.x(), 0, image->width() - 1));
    hotspot.setY(std::clamp(hotspot.y(), 0, image->height() - 1));
    return TCursorFrame{*std::move(image), hotspot};
}

std::optional<TAniCursor> ReadAniCursor(QByteArrayView bytes, QString* error)
{
    if (bytes.size() < 12 || !fourCc(bytes, 0, "RIFF") || !fourCc(bytes, 8, "ACON")) {
        fail(error, QStringLiteral("not an animated cursor (no RIFF ACON header)"));
        return std::nullopt;
    }
    const quint32 riffSize = u32At(bytes, 4);
    // riffSize counts the form type and the chunks, so it is at least 4. It must fit in the bytes
    // after the 8-byte RIFF header, and any bytes past it are ignored.
    if (riffSize < 4 || riffSize > static_cast<quint64>(bytes.size() - 8)) {
        fail(error,
             QStringLiteral("the file is cut off: the container claims %1 bytes, %2 are there")
                 .arg(riffSize)
                 .arg(bytes.size() - 8));
        return std::nullopt;
    }
    std::vector<TChunk> chunks;
    // The chunks start after the 12-byte header and span riffSize - 4 bytes.
    if (!splitChunks(bytes.sliced(12, riffSize - 4), &chunks, "the container", error)) return std::nullopt;

    std::optional<QByteArrayView> header, rate, sequence;
    std::vector<QByteArrayView> icons;
    bool sawFrames = false;
    for (const TChunk& chunk : chunks) {
        // Only the first anih, rate, seq and frame list are used; later duplicates are ignored.
        if (chunk.id == "anih" && !header) {
            header = chunk.data;
        } else if (chunk.id == "rate" && !rate) {
            rate = chunk.data;
        } else if (chunk.id == "seq " && !sequence) {
            sequence = chunk.data;
        } else if (chunk.id == "LIST" && fourCc(chunk.data, 0, "fram") && !sawFrames) {
            sawFrames = true;
            std::vector<TChunk> frameChunks;
            // The frame list's payload begins with the fram form type, which is skipped; chunks in
            // it other than icon are dropped.
            if (!splitChunks(chunk.data.sliced(4), &frameChunks, "the frame list", error)) return std::nullopt;
            for (const TChunk& frame : frameChunks)
                if (frame.id == "icon") icons.push_back(frame.data);
        }
        // Anything else (names, authors) is of no use to us.
    }
    if (!header) {
        fail(error, QStringLiteral("the \"anih\" header is missing"));
        return std::nullopt;
    }
    if (header->size() < 36) {
        fail(error, QStringLiteral("the \"anih\" header is cut off"));
        return std::nullopt;
    }
    // The fields used are the frame count at offset 4, the step count at 8, the default rate at 28
    // and the flags at 32.
    const quint32 frameCount = u32At(*header, 4);
    const quint32 stepCount = u32At(*header, 8);
    const quint32 defaultRate = u32At(*header, 28);
    const quint32 flags = u32At(*header, 32);
    // Flag bit 0 marks frames stored as icon or cursor images, the only kind read here.
    if ((flags & 1u) == 0) {
        fail(error, QStringLiteral("frames stored as raw bitmaps are not supported"));
        return std::nullopt;
    }
    if (frameCount == 0 || frameCount > kAniMaxFrames) {
        fail(error, QStringLiteral("%1 frames; a cursor has 1 to %2").arg(frameCount).arg(kAniMaxFrames));
        return std::nullopt;
    }
    if (stepCount == 0 || stepCount > kAniMaxSteps) {
        fail(error, QStringLiteral("%1 steps; a cursor has 1 to %2").arg(stepCount).arg(kAniMaxSteps));
        return std::nullopt;
    }
    // Icon chunks beyond the frame count are ignored.
    if (icons.size() < frameCount) {
        fail(
            error,
            QStringLiteral("the header promises %1 frames, the frame list holds %2").arg(frameCount).arg(icons.size()));
        return std::nullopt;
    }

    TAniCursor cursor;
    // Both lists end with exactly stepCount entries, one for each step.
    cursor.sequence.reserve(stepCount);
    cursor.durationsMs.reserve(stepCount);
    // The sequence is honoured when present, whatever the flag says; without
    // it the frames play in order.
    if (sequence) {
        if (sequence->size() < static_cast<qsizetype>(stepCount) * 4) {
            fail(error, QStringLiteral("the \"seq \" chunk has fewer than %1 steps").arg(stepCount));
            return std::nullopt;
        }
        for (quint32 i = 0; i < stepCount; ++i) {
            const quint32 frame = u32At(*sequence, static_cast<qsizetype>(i) * 4);
            // Every entry of sequence must index an existing frame.
            if (frame >= frameCount) {
                fail(error, QStringLiteral("step %1 shows frame %2 of %3").arg(i).arg(frame).arg(frameCount));
                return std::nullopt;
            }
            cursor.sequence.push_back(static_cast<int>(frame));
        }
    } else {
        for (quint32 i = 0; i < stepCount; ++i)
            cursor.sequence.push_back(static_cast<int>(i % frameCount));
    }
    if (rate) {
        if (rate->size() < static_cast<qsizetype>(stepCount) * 4) {
            fail(error, QStringLiteral("the \"rate\" chunk has fewer than %1 steps").arg(stepCount));
            return std::nullopt;
        }
        for (quint32 i = 0; i < stepCount; ++i)
            cursor.durationsMs.push_back(clampedMs(u32At(*rate, static_cast<qsizetype>(i) * 4)));
    } else {
        // Without rate, every step takes the header's default rate.
        cursor.durationsMs.assign(stepCount, clampedMs(defaultRate));
    }

    cursor.frames.reserve(frameCount);
    for (quint32 i = 0; i < frameCount; ++i) {
        QString why;
        // Each frame is a whole cursor or icon image of its own. The first one that fails stops
        // the read, and its reason is prefixed with the frame number.
        std::optional<TCursorFrame> frame = ReadCursorImage(icons[i], &why);
        if (!frame) {
            fail(error, QStringLiteral("frame %1: %2").arg(i).arg(why));
            return std::nullopt;
        }
        cursor.frames.push_back(*std::move(frame));
    }
    return cursor;
}

std::optional<TAniCursor> LoadAniCursor(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // The size check refuses a large file before reading. The read is still capped at one byte
    // over the limit, so the bytes handed to the parser stay bounded even if the file grows in
    // between.
    if (file.size() > kAniMaxFileBytes) {
        fail(error, QStringLiteral("%1: %2 bytes is far too large for a cursor").arg(path).arg(file.size()));
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kAniMaxFileBytes + 1);
    QString why;
    std::optional<TAniCursor> cursor = ReadAniCursor(bytes, &why);
    if (!cursor) fail(error, QStringLiteral("%1: %2").arg(path, why));
    return cursor;
}
