#pragma once

#include "zip/ZipErrors.h"
#include "zip/ZipRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

// Reads a zip archive (no Zip64, no encryption) whole into memory: the local
// headers with their data, the central directory and the end record. Members
// stored (method 0) or deflated (method 8) can be unpacked; anything else is
// refused with an error naming the member.
//
// Untrusted input: every size is checked against the bytes actually present
// and against fixed bounds, so a damaged or hostile archive raises
// EZipFileError rather than reading out of bounds or allocating without limit.
class TZipFile {
public:
    // An archive larger than this is refused outright; skin packages are a
    // descriptor and a few images.
    static constexpr qint64 MaxArchiveSize = 128LL * 1024 * 1024;
    // Neither the packed nor the unpacked size of one member may exceed this.
    static constexpr qint64 MaxMemberSize = 64LL * 1024 * 1024;
    // The most members a zip without Zip64 can list; more would only be a
    // way to exhaust memory with empty headers.
    static constexpr int MaxMembers = 65535;

    // Raises EZipFileError when the file cannot be opened or read, or when
    // its content is damaged (see LoadFromStream).
    void LoadFromFile(const QString& path);

    // Reads the archive from the device's current position to its end.
    // The members are found through the central directory, whose sizes and
    // CRCs hold also for members written with their sizes after the data
    // (streaming writers); sizes written after a member's data must agree
    // with the directory. An archive without a usable directory is read
    // member after member from its local headers. Data with no zip
    // signature at any 4-byte boundary gives no entries and no error (check
    // HasZipData()); a record cut short, a member whose data runs past the
    // end, or unreadable data between members raise EZipFileError.
    void LoadFromStream(QIODevice& stream);

    int Count() const { return static_cast<int>(Entries.size()); }

    // The member's name as stored: raw bytes, "/" separating folders.
    QByteArray MemberName(int i) const;
    // The member's name as text: UTF-8 when the archive says so or when the
    // bytes are valid UTF-8, otherwise GBK (what Chinese Windows tools write).
    QString MemberNameText(int i) const;

    // The member's content, checked against its CRC-32. Raises
    // EZipFileError("Index out of range.") for a bad index, EZipFileError
    // naming the member for an unsupported method, encryption, an oversized
    // or inconsistent member or data that does not inflate, and
    // EZipFileCRCError("CRC Error in \"name\".") when the content is damaged.
    QByteArray Uncompressed(int i) const;

    // Whether any zip record (local header, central header or end record) was found.
    bool HasZipData() const { return !Entries.isEmpty() || !CentralRecords.isEmpty() || HasEndRecord; }

    QList<TZipEntry> Entries;
    QList<TZipCentralRecord> CentralRecords;
    TZipEndRecord EndRecord;
    bool HasEndRecord = false;

private:
    void Parse(const QByteArray& archive);
    const TZipEntry& EntryAt(int i) const;
};
