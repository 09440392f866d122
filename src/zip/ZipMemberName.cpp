#include "zip/ZipMemberName.h"

#include "zip/ZipRecords.h"

#include <QStringDecoder>

#include <zlib.h>

#include <optional>

namespace {

constexpr quint16 UnicodePathExtraTag = 0x7075;

quint16 ReadU16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint16>(static_cast<uchar>(bytes[at]) | (static_cast<uchar>(bytes[at + 1]) << 8));
}

quint32 ReadU32(const QByteArray& bytes, qsizetype at)
{
    return quint32(ReadU16(bytes, at)) | (quint32(ReadU16(bytes, at + 2)) << 16);
}

std::optional<QString> DecodeStrict(const char* encoding, const QByteArray& bytes)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The extra field is a list of (tag, size, data) blocks. The Unicode Path
// block counts only while its CRC still matches the stored name, that is,
// when no later tool renamed the member without updating it.
std::optional<QString> UnicodePathFromExtra(const QByteArray& rawName, const QByteArray& extra)
{
    qsizetype pos = 0;
    while (extra.size() - pos >= 4) {
        const quint16 tag = ReadU16(extra, pos);
        const quint16 size = ReadU16(extra, pos + 2);
        pos += 4;
        if (size > extra.size() - pos) return std::nullopt;
        if (tag == UnicodePathExtraTag && size >= 5 && extra[pos] == 1) {
            const quint32 storedCrc = ReadU32(extra, pos + 1);
            const auto nameCrc = static_cast<quint32>(
                crc32(0, reinterpret_cast<const Bytef*>(rawName.constData()), static_cast<uInt>(rawName.size())));
            if (storedCrc == nameCrc) return DecodeStrict("UTF-8", extra.mid(pos + 5, size - 5));
        }
        pos += size;
    }
    return std::nullopt;
}

} // namespace

QString DecodeZipMemberName(const QByteArray& rawName, quint16 flags, const QByteArray& extraField)
{
    if (flags & ZipFlag::Utf8Names) return QString::fromUtf8(rawName);
    if (auto text = UnicodePathFromExtra(rawName, extraField)) return *text;
    if (auto text = DecodeStrict("UTF-8", rawName)) return *text;
    if (auto text = DecodeStrict("GBK", rawName)) return *text;
    // Neither encoding fits: keep every byte visible rather than dropping any.
    return QString::fromLatin1(rawName);
}
