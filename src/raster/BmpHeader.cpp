/*
 * Reads a BMP file's picture size and row order from its first bytes, and can rewrite a top-down
 * file's height so a reader that knows only bottom-up rows accepts it. ReadBmpHeader records the
 * height field's offset and width. AsBottomUp uses them to write the positive height back in
 * place, little-endian.
 */
#include "raster/BmpHeader.h"

#include <limits>

namespace {

constexpr int FileHeaderBytes = 14;

// Builds the value from the last byte down, e.g. bytes 28 00 00 00 give 40; the caller must make
// sure the bytes exist.
quint32 LittleEndian(const QByteArray& bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

} // namespace

std::optional<TBmpHeader> ReadBmpHeader(const QByteArray& start)
{
    // Needs 26 bytes: the 14-byte file header plus the info header's size and the core header's
    // size fields.
    if (start.size() < FileHeaderBytes + 12 || !start.startsWith("BM")) return std::nullopt;
    const quint32 infoSize = LittleEndian(start, FileHeaderBytes, 4);
    TBmpHeader header;
    if (infoSize == 12) {
        // The core header has 16-bit unsigned width and height at offsets 18 and 20, and no
        // top-down form.
        header.Size = QSize(int(LittleEndian(start, 18, 2)), int(LittleEndian(start, 20, 2)));
        header.HeightOffset = 20;
        header.HeightBytes = 2;
    } else if (infoSize >= 40 && start.size() >= FileHeaderBytes + 16) {
        const auto width = qint32(LittleEndian(start, 18, 4));
        const auto height = qint32(LittleEndian(start, 22, 4));
        // The minimum int32 height has no positive counterpart, so it is rejected along with zero.
        if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min()) return std::nullopt;
        header.TopDown = height < 0;
        header.Size = QSize(width, header.TopDown ? -height : height);
        header.HeightOffset = 22;
        header.HeightBytes = 4;
    } else {
        return std::nullopt;
    }
    // Catches a core header whose width or height is 0.
    if (header.Size.isEmpty()) return std::nullopt;
    return header;
}

QByteArray AsBottomUp(QByteArray bytes, const TBmpHeader& header)
{
    if (!header.TopDown) return bytes;
    const auto height = quint32(header.Size.height());
    // Writes the height little-endian over the recorded field, e.g. a stored height of -100
    // becomes 64 00 00 00.
    for (int i = 0; i < header.HeightBytes; ++i)
        bytes[header.HeightOffset + i] = char((height >> (8 * i)) & 0xFF);
    return bytes;
}
