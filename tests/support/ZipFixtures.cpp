/*
 * Builds ZIP archives byte by byte so tests control every header field, and runs the zip tool when
 * a real archive is wanted. Each TFakeMember becomes a local header followed by its name, extra
 * field and data. BuildZip then writes one central directory entry per member, pointing back at
 * the recorded offsets, and closes with an end record giving the entry counts and the directory's
 * size and start. All fields are little-endian.
 */
#include "support/ZipFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <zlib.h>

namespace {

// Writes the low byte first; bits above 16 are dropped.
void PutU16(QByteArray& out, quint32 value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(QByteArray& out, quint32 value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// These are the fields shared by local and central headers, in ZIP order: version needed 20,
// flags, method, a zero time, a fixed date, the CRC, both sizes, and the name and extra lengths.
void PutCommonFields(QByteArray& out, const TFakeMember& m)
{
    PutU16(out, 20);
    PutU16(out, m.Flags);
    PutU16(out, m.Method);
    PutU16(out, 0);
    PutU16(out, 0x21);
    PutU32(out, m.Crc);
    PutU32(out, m.CompressedSize);
    PutU32(out, m.UncompressedSize);
    PutU16(out, static_cast<quint32>(m.Name.size()));
    PutU16(out, static_cast<quint32>(m.Extra.size()));
}

} // namespace

bool RunZipTool(const QString& workDir, const QStringList& arguments)
{
    QProcess zip;
    zip.setWorkingDirectory(workDir);
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-X")} + arguments);
    // Waits with no timeout. Success needs a normal exit with code 0, so a zip that cannot start
    // also fails.
    return zip.waitForFinished(-1) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}

bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray RawDeflate(const QByteArray& content)
{
    z_stream zs{};
    // Negative window bits give raw deflate without the zlib wrapper, which is the form ZIP method
    // 8 stores.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so that one Z_FINISH call can finish; the buffer is then cut
    // to what was written.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(content.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    zs.avail_in = static_cast<uInt>(content.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

quint32 ZipCrc(const QByteArray& content)
{
    return static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(content.constData()), static_cast<uInt>(content.size())));
}

TFakeMember StoredMember(const QByteArray& name, const QByteArray& content)
{
    TFakeMember m;
    m.Name = name;
    m.Data = content;
    m.Crc = ZipCrc(content);
    m.CompressedSize = m.UncompressedSize = static_cast<quint32>(content.size());
    return m;
}

TFakeMember DeflatedMember(const QByteArray& name, const QByteArray& content)
{
    // The CRC and uncompressed size still come from the plain content; only the data and the
    // compressed size change.
    TFakeMember m = StoredMember(name, content);
    m.Method = 8;
    m.Data = RawDeflate(content);
    m.CompressedSize = static_cast<quint32>(m.Data.size());
    return m;
}

QByteArray BuildZip(const QList<TFakeMember>& members)
{
    QByteArray out;
    QList<quint32> offsets;
    for (const TFakeMember& m : members) {
        // Each local header's offset is kept for its central entry.
        offsets.append(static_cast<quint32>(out.size()));
        PutU32(out, 0x04034B50);
        PutCommonFields(out, m);
        out += m.Name + m.Extra + m.Data;
    }
    const auto centralStart = static_cast<quint32>(out.size());
    for (qsizetype i = 0; i < members.size(); ++i) {
        const TFakeMember& m = members[i];
        PutU32(out, 0x02014B50);
        // Writes the version made by; the central entry then repeats the common fields.
        PutU16(out, 20);
        PutCommonFields(out, m);
        // Writes the comment length, starting disk, internal and external attributes, each zero,
        // then the local header's offset.
        PutU16(out, 0);
        PutU16(out, 0);
        PutU16(out, 0);
        PutU32(out, 0);
        PutU32(out, offsets[i]);
        out += m.Name + m.Extra;
    }
    const auto centralSize = static_cast<quint32>(out.size()) - centralStart;
    // End record: disk numbers zero, the member count twice, then the directory's size and start,
    // and an empty comment.
    PutU32(out, 0x06054B50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<quint32>(members.size()));
    PutU16(out, static_cast<quint32>(members.size()));
    PutU32(out, centralSize);
    PutU32(out, centralStart);
    PutU16(out, 0);
    return out;
}
