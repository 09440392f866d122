#include "settings/Gb18030.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace gb18030 {

// One iconv conversion descriptor.
class TConverter {
public:
    TConverter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    { }
    ~TConverter()
    {
        if (valid()) iconv_close(m_cd);
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace gb18030

namespace {

using gb18030::TConverter;

// Runs one conversion; undecodable input bytes become U+FFFD (when decoding)
// so that a damaged file still reads, and the rest of the text survives.
QByteArray convert(const TConverter& converter, const QByteArray& in, const QByteArray& replacement)
{
    if (!converter.valid()) return {};
    iconv_t cd = converter.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // a fresh start, whatever came before
    QByteArray out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), qsizetype(buf.size() - dstLeft));
        if (r != size_t(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (truncated sequence at the end): skip one byte.
        out.append(replacement);
        ++src;
        --srcLeft;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return out;
}

} // namespace

namespace gb18030 {

TCodec::TCodec() = default;
TCodec::~TCodec() = default;

TCodec::TCodec(const TCodec&)
    : TCodec()
{ }

TCodec& TCodec::operator=(const TCodec&)
{
    return *this;
}

QString TCodec::Decode(const QByteArray& bytes) const
{
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return QString::fromLatin1(bytes);
    if (!m_toUtf8) m_toUtf8 = std::make_unique<TConverter>("UTF-8", "GB18030");
    const QByteArray utf8 = convert(*m_toUtf8, bytes, QByteArray("\xEF\xBF\xBD"));
    return QString::fromUtf8(utf8);
}

QByteArray TCodec::Encode(const QString& text) const
{
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return text.toLatin1();
    // Lone surrogates cannot be encoded; toUtf8 already turns them into U+FFFD.
    if (!m_fromUtf8) m_fromUtf8 = std::make_unique<TConverter>("GB18030", "UTF-8");
    return convert(*m_fromUtf8, text.toUtf8(), QByteArray("?"));
}

QString decode(const QByteArray& bytes)
{
    return TCodec().Decode(bytes);
}

QByteArray encode(const QString& text)
{
    return TCodec().Encode(text);
}

} // namespace gb18030
