#include "zip/ZipInflate.h"

#include "zip/ZipErrors.h"

#include <zlib.h>

namespace {

// Owns a zlib stream so every way out of InflateRawExactly ends it.
class TInflateStream {
public:
    TInflateStream() { m_ok = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~TInflateStream()
    {
        if (m_ok) inflateEnd(&stream);
    }
    TInflateStream(const TInflateStream&) = delete;
    TInflateStream& operator=(const TInflateStream&) = delete;

    bool IsReady() const { return m_ok; }

    z_stream stream{};

private:
    bool m_ok = false;
};

} // namespace

QByteArray InflateRawExactly(const QByteArray& compressed, qint64 expectedSize, const QString& memberName)
{
    const auto fail = [&](const QString& why) {
        return EZipFileError(QStringLiteral("\"%1\" cannot be unpacked: %2").arg(memberName, why));
    };
    TInflateStream inflater;
    if (!inflater.IsReady()) throw fail(QStringLiteral("the decompressor could not start."));

    // One byte of room beyond the declared size tells "ends exactly there"
    // apart from "would go on": a stream that fills the extra byte is longer
    // than its header claims, and inflating stops right there.
    QByteArray out(static_cast<qsizetype>(expectedSize + 1), Qt::Uninitialized);
    z_stream& zs = inflater.stream;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());

    const int result = inflate(&zs, Z_FINISH);
    if (result == Z_STREAM_END) {
        if (static_cast<qint64>(zs.total_out) != expectedSize)
            throw fail(QStringLiteral("it holds %1 bytes instead of the %2 its header declares.")
                           .arg(zs.total_out)
                           .arg(expectedSize));
        out.truncate(static_cast<qsizetype>(expectedSize));
        return out;
    }
    if (result == Z_BUF_ERROR && zs.avail_out == 0)
        throw fail(QStringLiteral("it expands beyond the %1 bytes its header declares.").arg(expectedSize));
    if (result == Z_BUF_ERROR) throw fail(QStringLiteral("its compressed data is cut short."));
    throw fail(QStringLiteral("its compressed data is damaged."));
}
