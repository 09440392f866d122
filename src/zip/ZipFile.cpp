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
