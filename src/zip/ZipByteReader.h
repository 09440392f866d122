#pragma once

#include "zip/ZipErrors.h"

#include <QByteArray>
#include <QtGlobal>

// Reads little-endian fields from an archive held in memory. Every read is
// checked against the end, so a cut-off or lying archive raises an error
// instead of reading past the buffer.
class TZipByteReader {
public:
    explicit TZipByteReader(const QByteArray& data)
        : m_data(data)
    { }

    qsizetype Position() const { return m_pos; }
    qsizetype Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos >= m_data.size(); }

    quint16 ReadU16()
    {
        const uchar* p = Take(2);
        return static_cast<quint16>(p[0] | (p[1] << 8));
    }

    quint32 ReadU32()
    {
        const uchar* p = Take(4);
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }

    // Looks at the next 32-bit word without moving; only when 4 bytes remain.
    quint32 PeekU32() const
    {
        TZipByteReader copy = *this;
        return copy.ReadU32();
    }

    QByteArray ReadBytes(qint64 count)
    {
        if (count < 0 || count > Remaining())
            throw EZipFileError(QStringLiteral("The archive is truncated or damaged."));
        QByteArray bytes = m_data.mid(m_pos, static_cast<qsizetype>(count));
        m_pos += static_cast<qsizetype>(count);
        return bytes;
    }

    void Skip(qint64 count)
    {
        if (count < 0 || count > Remaining())
            throw EZipFileError(QStringLiteral("The archive is truncated or damaged."));
        m_pos += static_cast<qsizetype>(count);
    }

private:
    const uchar* Take(qsizetype count)
    {
        if (count > Remaining()) throw EZipFileError(QStringLiteral("The archive is truncated or damaged."));
        const auto* p = reinterpret_cast<const uchar*>(m_data.constData()) + m_pos;
        m_pos += count;
        return p;
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
};
