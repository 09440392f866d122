#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Text of the INI files. GB18030 is byte-for-byte GBK for every character
// GBK has, and encodes every other Unicode character too (four-byte codes),
// so a name the user types in any script is stored without loss instead of
// turning into "?". Conversion goes through glibc iconv.
namespace gb18030 {

class TConverter;

// Converts both ways, keeping one conversion descriptor per direction,
// opened on first use: opening one costs far more than converting a value,
// and a store of a thousand units converts thousands of values. Whoever
// converts many values keeps one codec; a copy opens its own descriptors.
// Not for use from two threads at once.
class TCodec {
public:
    TCodec();
    ~TCodec();
    TCodec(const TCodec&);
    TCodec& operator=(const TCodec&);

    // Undecodable bytes become U+FFFD, so that a damaged file still reads.
    QString Decode(const QByteArray& bytes) const;
    // What GB18030 cannot hold (lone surrogates) becomes "?".
    QByteArray Encode(const QString& text) const;

private:
    mutable std::unique_ptr<TConverter> m_toUtf8;
    mutable std::unique_ptr<TConverter> m_fromUtf8;
};

// One value converted with a codec of its own.
QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

} // namespace gb18030
