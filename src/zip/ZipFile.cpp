#include "zip/ZipFile.h"

#include "zip/ZipByteReader.h"
#include "zip/ZipInflate.h"
#include "zip/ZipMemberName.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>

namespace {

TZipCommonFields ReadCommonFields(TZipByteReader& in)
{
    TZipCommonFields f;
    f.VersionNeeded = in.ReadU16();
    f.Flags = in.ReadU16();
    f.CompressionMethod = in.ReadU16();
    f.LastModTime = in.ReadU16();
    f.LastModDate = in.ReadU16();
    f.Crc32 = in.ReadU32();
    f.CompressedSize = in.ReadU32();
    f.UncompressedSize = in.ReadU32();
    f.FileNameLength = in.ReadU16();
    f.ExtraFieldLength = in.ReadU16();
    return f;
}

QString Quoted(const TZipEntry& entry)
{
    return QStringLiteral("\"%1\"").arg(DecodeZipMemberName(entry.FileName, entry.Fields.Flags, entry.ExtraField));
}

// A member written with a data descriptor has its sizes after the data; its
// local header may then hold zeros, and the data cannot be found from the
// header alone. When the header does hold the sizes the descriptor that
// follows the data is stepped over.
void SkipDataDescriptor(TZipByteReader& in, const TZipEntry& entry)
{
    if (entry.Fields.CompressedSize == 0 && entry.Fields.Crc32 == 0)
        throw EZipFileError(
            QStringLiteral("%1 was written with its sizes after the data, which is not supported.").arg(Quoted(entry)));
    if (in.Remaining() >= 4 && in.PeekU32() == ZipSignature::DataDescriptor)
        in.Skip(16);
    else if (in.Remaining() >= 4 && in.PeekU32() == entry.Fields.Crc32)
        in.Skip(12);
}

TZipEntry ReadEntry(TZipByteReader& in)
{
    TZipEntry entry;
    entry.Signature = ZipSignature::LocalHeader;
    entry.Fields = ReadCommonFields(in);
    entry.FileName = in.ReadBytes(entry.Fields.FileNameLength);
    entry.ExtraField = in.ReadBytes(entry.Fields.ExtraFieldLength);
    if (entry.Fields.CompressedSize > in.Remaining())
        throw EZipFileError(QStringLiteral("The archive is truncated or damaged: the data of %1 runs past its end.")
                                .arg(Quoted(entry)));
    entry.CompressedData = in.ReadBytes(entry.Fields.CompressedSize);
    if (entry.Fields.Flags & ZipFlag::DataDescriptor) SkipDataDescriptor(in, entry);
    return entry;
}

TZipCentralRecord ReadCentralRecord(TZipByteReader& in)
{
    TZipCentralRecord record;
    record.Signature = ZipSignature::CentralHeader;
    record.VersionMadeBy = in.ReadU16();
    record.Fields = ReadCommonFields(in);
    record.FileCommentLength = in.ReadU16();
    record.DiskNumberStart = in.ReadU16();
    record.InternalAttributes = in.ReadU16();
    record.ExternalAttributes = in.ReadU32();
    record.LocalHeaderOffset = in.ReadU32();
    record.FileName = in.ReadBytes(record.Fields.FileNameLength);
    record.ExtraField = in.ReadBytes(record.Fields.ExtraFieldLength);
    record.FileComment = in.ReadBytes(record.FileCommentLength);
    return record;
}

TZipEndRecord ReadEndRecord(TZipByteReader& in)
{
    TZipEndRecord end;
    end.Signature = ZipSignature::EndOfCentralDirectory;
    end.DiskNumber = in.ReadU16();
    end.CentralDirectoryDisk = in.ReadU16();
    end.EntriesOnDisk = in.ReadU16();
    end.TotalEntries = in.ReadU16();
    end.CentralDirectorySize = in.ReadU32();
    end.CentralDirectoryOffset = in.ReadU32();
    end.CommentLength = in.ReadU16();
    end.Comment = in.ReadBytes(end.CommentLength);
    return end;
}

bool IsZipSignature(quint32 word)
{
    return word == ZipSignature::LocalHeader || word == ZipSignature::CentralHeader
        || word == ZipSignature::EndOfCentralDirectory;
}

constexpr qsizetype EndRecordSize = 22;

// Where the end record starts: the last place, within a comment's reach of
// the end, that holds its signature and whose comment runs exactly to the end.
qsizetype FindEndRecord(const QByteArray& archive)
{
    const qsizetype last = archive.size() - EndRecordSize;
    const qsizetype first = std::max<qsizetype>(0, last - 0xFFFF);
    for (qsizetype at = last; at >= first; --at) {
        if (archive[at] != 'P' || archive[at + 1] != 'K' || archive[at + 2] != 5 || archive[at + 3] != 6) continue;
        const auto* p = reinterpret_cast<const uchar*>(archive.constData()) + at;
        const qsizetype commentLength = p[20] | (p[21] << 8);
        if (at + EndRecordSize + commentLength == archive.size()) return at;
    }
    return -1;
}

quint32 U32At(const QByteArray& archive, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(archive.constData()) + at;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The directory does not describe this archive; the members are then read
// one after another from their local headers instead.
struct TDirectoryDoesNotFit { };

// A member written with its sizes after the data (flag bit 3) is followed by
// them, with or without a signature, in the 32- or 64-bit form; they must be
// the sizes the directory gives, or the directory and the data disagree.
bool DescriptorAgrees(const QByteArray& archive, qsizetype at, const TZipCommonFields& f)
{
    const auto matches = [&](qsizetype p, bool wide) {
        const qsizetype length = wide ? 20 : 12;
        if (p + length > archive.size()) return false;
        if (U32At(archive, p) != f.Crc32) return false;
        if (!wide) return U32At(archive, p + 4) == f.CompressedSize && U32At(archive, p + 8) == f.UncompressedSize;
        return U32At(archive, p + 4) == f.CompressedSize && U32At(archive, p + 8) == 0
            && U32At(archive, p + 12) == f.UncompressedSize && U32At(archive, p + 16) == 0;
    };
    if (at + 4 <= archive.size() && U32At(archive, at) == ZipSignature::DataDescriptor
        && (matches(at + 4, false) || matches(at + 4, true)))
        return true;
    return matches(at, false) || matches(at, true);
}

// Reads the members as the central directory lists them, which is the only
// place that knows the sizes of members written by streaming tools. Throws
// TDirectoryDoesNotFit when there is no directory or it points at anything
// but the records it names.
void ReadThroughDirectory(const QByteArray& archive, int maxMembers, QList<TZipEntry>& entries,
                          QList<TZipCentralRecord>& records, TZipEndRecord& endRecord)
{
    const qsizetype endAt = FindEndRecord(archive);
    if (endAt < 0) throw TDirectoryDoesNotFit{};
    TZipByteReader endReader(archive);
    endReader.Skip(endAt + 4);
    const TZipEndRecord end = ReadEndRecord(endReader);
    // Bytes in front of the archive (a stub) move every offset by the same amount.
    const qint64 shift = qint64(endAt) - qint64(end.CentralDirectorySize) - qint64(end.CentralDirectoryOffset);
    if (shift < 0 || end.DiskNumber != 0 || end.CentralDirectoryDisk != 0) throw TDirectoryDoesNotFit{};
    const qint64 directoryAt = qint64(end.CentralDirectoryOffset) + shift;

    QList<TZipCentralRecord> found;
    TZipByteReader in(archive);
    in.Skip(directoryAt);
    while (in.Position() < endAt) {
        if (in.Remaining() < 4 || in.ReadU32() != ZipSignature::CentralHeader) throw TDirectoryDoesNotFit{};
        if (found.size() >= maxMembers)
            throw EZipFileError(QStringLiteral("The archive has more than %1 members.").arg(maxMembers));
        try {
            found.append(ReadCentralRecord(in));
        } catch (const EZipFileError&) {
            throw TDirectoryDoesNotFit{};
        }
    }
    if (in.Position() != endAt) throw TDirectoryDoesNotFit{};

    QList<TZipEntry> read;
    for (const TZipCentralRecord& record : found) {
        const qint64 localAt = qint64(record.LocalHeaderOffset) + shift;
        if (localAt < 0 || localAt + 30 > directoryAt || U32At(archive, localAt) != ZipSignature::LocalHeader)
            throw TDirectoryDoesNotFit{};
        TZipByteReader local(archive);
        local.Skip(localAt + 4);
        const TZipCommonFields localFields = ReadCommonFields(local);
        // The directory's name and extra field are what every reader lists;
        // its sizes and CRC hold even where the local header has zeros.
        TZipEntry entry;
        entry.Signature = ZipSignature::LocalHeader;
        entry.Fields = record.Fields;
        entry.FileName = record.FileName;
        entry.ExtraField = record.ExtraField;
        const QString name = QStringLiteral("\"%1\"").arg(
            DecodeZipMemberName(entry.FileName, entry.Fields.Flags, entry.ExtraField));
        const qint64 dataAt = localAt + 30 + localFields.FileNameLength + localFields.ExtraFieldLength;
        if (dataAt > directoryAt || qint64(record.Fields.CompressedSize) > directoryAt - dataAt)
            throw EZipFileError(
                QStringLiteral("The archive is truncated or damaged: the data of %1 runs past its end.").arg(name));
        entry.CompressedData = archive.mid(qsizetype(dataAt), qsizetype(record.Fields.CompressedSize));
        if (record.Fields.Flags & ZipFlag::DataDescriptor) {
            if (!DescriptorAgrees(archive, qsizetype(dataAt + record.Fields.CompressedSize), record.Fields))
                throw EZipFileError(
                    QStringLiteral("The archive is damaged: the sizes written after %1 do not match its directory.")
                        .arg(name));
        } else if (localFields.Crc32 != record.Fields.Crc32 || localFields.CompressedSize != record.Fields.CompressedSize
                   || localFields.UncompressedSize != record.Fields.UncompressedSize) {
            throw EZipFileError(
                QStringLiteral("The archive is damaged: the header of %1 does not match its directory.").arg(name));
        }
        read.append(std::move(entry));
    }
    entries = std::move(read);
    records = std::move(found);
    endRecord = end;
}

} // namespace

void TZipFile::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EZipFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    LoadFromStream(file);
}

void TZipFile::LoadFromStream(QIODevice& stream)
{
    // Read what the stream holds, in pieces, and one byte past the limit so
    // an oversized archive is noticed without ever holding more than the
    // limit and a piece; a small package costs only its own size.
    constexpr qint64 Piece = 64 * 1024;
    QByteArray archive;
    if (!stream.isSequential() && stream.size() - stream.pos() <= MaxArchiveSize)
        archive.reserve(stream.size() - stream.pos());
    while (archive.size() <= MaxArchiveSize) {
        const qsizetype start = archive.size();
        if (archive.capacity() < start + Piece)
            archive.reserve(std::max<qsizetype>(2 * archive.capacity(), start + Piece));
        archive.resize(start + Piece);
        const qint64 got = stream.read(archive.data() + start, Piece);
        archive.resize(start + std::max<qint64>(got, 0));
        if (got <= 0) break;
    }
    if (archive.size() > MaxArchiveSize)
        throw EZipFileError(QStringLiteral("The archive is larger than %1 MiB.").arg(MaxArchiveSize / (1024 * 1024)));
    Parse(archive);
}

void TZipFile::Parse(const QByteArray& archive)
{
    Entries.clear();
    CentralRecords.clear();
    EndRecord = {};
    HasEndRecord = false;

    try {
        ReadThroughDirectory(archive, MaxMembers, Entries, CentralRecords, EndRecord);
        HasEndRecord = true;
        return;
    } catch (const TDirectoryDoesNotFit&) {
        Entries.clear();
        CentralRecords.clear();
        EndRecord = {};
    }

    TZipByteReader in(archive);
    // Anything in front of the first record (a self-extractor stub, say) is
    // passed over in 4-byte steps.
    quint32 word = 0;
    bool found = false;
    while (in.Remaining() >= 4) {
        word = in.ReadU32();
        if (IsZipSignature(word)) {
            found = true;
            break;
        }
    }
    if (!found) return;

    const auto tooMany = [] {
        return EZipFileError(QStringLiteral("The archive has more than %1 members.").arg(MaxMembers));
    };
    while (word == ZipSignature::LocalHeader) {
        if (Entries.size() >= MaxMembers) throw tooMany();
        Entries.append(ReadEntry(in));
        word = in.ReadU32();
    }
    if (!Entries.isEmpty() && word != ZipSignature::CentralHeader && word != ZipSignature::EndOfCentralDirectory) {
        // Stopping quietly here would install a skin with members missing.
        throw EZipFileError(
            QStringLiteral("The archive is damaged: unreadable data follows %1.").arg(Quoted(Entries.constLast())));
    }
    while (word == ZipSignature::CentralHeader) {
        if (CentralRecords.size() >= MaxMembers) throw tooMany();
        CentralRecords.append(ReadCentralRecord(in));
        word = in.ReadU32();
    }
    if (word == ZipSignature::EndOfCentralDirectory) {
        EndRecord = ReadEndRecord(in);
        HasEndRecord = true;
    }
}

const TZipEntry& TZipFile::EntryAt(int i) const
{
    if (i < 0 || i >= Count()) throw EZipFileError(QStringLiteral("Index out of range."));
    return Entries[i];
}

QByteArray TZipFile::MemberName(int i) const
{
    return EntryAt(i).FileName;
}

QString TZipFile::MemberNameText(int i) const
{
    const TZipEntry& entry = EntryAt(i);
    return DecodeZipMemberName(entry.FileName, entry.Fields.Flags, entry.ExtraField);
}

QByteArray TZipFile::Uncompressed(int i) const
{
    const TZipEntry& entry = EntryAt(i);
    const TZipCommonFields& f = entry.Fields;
    const QString name = MemberNameText(i);

    if (f.Flags & (ZipFlag::Encrypted | ZipFlag::StrongEncryption))
        throw EZipFileError(QStringLiteral("\"%1\" is encrypted, which is not supported.").arg(name));
    if (f.UncompressedSize > MaxMemberSize || f.CompressedSize > MaxMemberSize)
        throw EZipFileError(
            QStringLiteral("\"%1\" is larger than %2 MiB.").arg(name).arg(MaxMemberSize / (1024 * 1024)));

    QByteArray content;
    switch (f.CompressionMethod) {
    case ZipMethod::Stored:
        if (f.CompressedSize != f.UncompressedSize)
            throw EZipFileError(
                QStringLiteral("\"%1\" cannot be unpacked: its stored and unpacked sizes differ.").arg(name));
        content = entry.CompressedData;
        break;
    case ZipMethod::Deflated: content = InflateRawExactly(entry.CompressedData, f.UncompressedSize, name); break;
    default:
        throw EZipFileError(QStringLiteral("\"%1\" uses compression method %2, which is not supported.")
                                .arg(name)
                                .arg(f.CompressionMethod));
    }

    const auto crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(content.constData()), static_cast<uInt>(content.size())));
    if (crc != f.Crc32) throw EZipFileCRCError(QStringLiteral("CRC Error in \"%1\".").arg(name));
    return content;
}
