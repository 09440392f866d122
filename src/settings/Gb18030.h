#pragma once

#include <QByteArray>
#include <QString>

// Text of the INI files. GB18030 is byte-for-byte GBK for every character
// GBK has, and encodes every other Unicode character too (four-byte codes),
// so a name the user types in any script is stored without loss instead of
// turning into "?". Conversion goes through glibc iconv.
namespace gb18030 {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

} // namespace gb18030
