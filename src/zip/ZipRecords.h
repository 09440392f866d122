#pragma once

#include <QByteArray>
#include <QtGlobal>

// The records of a zip archive as they lie on disk (little-endian), kept
// field for field so that nothing read is lost.

// The 26 bytes shared by a local header and a central directory header, from
// "version needed to extract" to "extra field length".
struct TZipCommonFields {
    quint16 VersionNeeded = 0;
    quint16 Flags = 0;
    quint16 CompressionMethod = 0;
    quint16 LastModTime = 0;
    quint16 LastModDate = 0;
    quint32 Crc32 = 0;
    quint32 CompressedSize = 0;
    quint32 UncompressedSize = 0;
    quint16 FileNameLength = 0;
    quint16 ExtraFieldLength = 0;
};

// One local file header with its member's compressed data.
struct TZipEntry {
    quint32 Signature = 0;
    TZipCommonFields Fields;
    QByteArray FileName;
    QByteArray ExtraField;
    QByteArray CompressedData;
};

struct TZipCentralRecord {
    quint32 Signature = 0;
    quint16 VersionMadeBy = 0;
    TZipCommonFields Fields;
    quint16 FileCommentLength = 0;
    quint16 DiskNumberStart = 0;
    quint16 InternalAttributes = 0;
    quint32 ExternalAttributes = 0;
    quint32 LocalHeaderOffset = 0;
    QByteArray FileName;
    QByteArray ExtraField;
    QByteArray FileComment;
};

struct TZipEndRecord {
    quint32 Signature = 0;
    quint16 DiskNumber = 0;
    quint16 CentralDirectoryDisk = 0;
    quint16 EntriesOnDisk = 0;
    quint16 TotalEntries = 0;
    quint32 CentralDirectorySize = 0;
    quint32 CentralDirectoryOffset = 0;
    quint16 CommentLength = 0;
    QByteArray Comment;
};

namespace ZipSignature {
constexpr quint32 LocalHeader = 0x04034B50;
constexpr quint32 CentralHeader = 0x02014B50;
constexpr quint32 EndOfCentralDirectory = 0x06054B50;
constexpr quint32 DataDescriptor = 0x08074B50;
} // namespace ZipSignature

namespace ZipFlag {
constexpr quint16 Encrypted = 0x0001;
constexpr quint16 DataDescriptor = 0x0008;
constexpr quint16 StrongEncryption = 0x0040;
constexpr quint16 Utf8Names = 0x0800;
} // namespace ZipFlag

namespace ZipMethod {
constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;
} // namespace ZipMethod
