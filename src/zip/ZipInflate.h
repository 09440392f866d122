#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Inflates raw deflate data (RFC 1951, no zlib header or trailer) that must
// come out at exactly expectedSize bytes. Never produces more than that:
// data that would expand further (a "zip bomb"), ends early, or is not valid
// deflate raises EZipFileError naming memberName.
QByteArray InflateRawExactly(const QByteArray& compressed, qint64 expectedSize, const QString& memberName);
