#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Turns a zip member's stored name into text. Zips carry no reliable
// encoding: bit 11 of the flags promises UTF-8, some tools add a "Unicode
// Path" extra field (0x7075), Linux tools write UTF-8 bytes without saying
// so, and Chinese Windows tools write GBK. GBK names are almost never valid
// UTF-8, while UTF-8 names often decode as (wrong) GBK, so UTF-8 is tried
// before GBK.
QString DecodeZipMemberName(const QByteArray& rawName, quint16 flags, const QByteArray& extraField);
