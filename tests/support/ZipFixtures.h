#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Archives for the zip reader and package tests: real ones made by the
// standard "zip" tool, and hand-built ones whose every header field the test
// chooses, to play the part of damaged or hostile packages.

// Runs "zip" in workDir with the arguments; returns whether it succeeded.
bool RunZipTool(const QString& workDir, const QStringList& arguments);

// Writes bytes to a file, creating its folder; returns whether it worked.
bool WriteTestFile(const QString& path, const QByteArray& bytes);
QByteArray ReadTestFile(const QString& path);

QByteArray RawDeflate(const QByteArray& content);
quint32 ZipCrc(const QByteArray& content);

struct TFakeMember {
    QByteArray Name;
    QByteArray Data; // as it lies in the archive (already compressed for method 8)
    quint16 Method = 0;
    quint16 Flags = 0;
    quint32 Crc = 0;
    quint32 CompressedSize = 0;
    quint32 UncompressedSize = 0;
    QByteArray Extra;
};

TFakeMember StoredMember(const QByteArray& name, const QByteArray& content);
TFakeMember DeflatedMember(const QByteArray& name, const QByteArray& content);

// Local headers with their data, then the central directory and the end record.
QByteArray BuildZip(const QList<TFakeMember>& members);
