// Member names of zip packages: decoding, and the bare file name a package
// may write, which must stay one plain name inside the package's folder.
#include "FuzzSupport.h"
#include "skins/SkinPackagePaths.h"
#include "zip/ZipErrors.h"
#include "zip/ZipMemberName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // Two bytes of flags, then the raw name; an extra field follows a NUL.
    const quint16 flags = static_cast<quint16>(data[0] | (data[1] << 8));
    const QByteArray rest = fuzz::Bytes(data + 2, size - 2);
    const qsizetype split = rest.indexOf('\0');
    const QByteArray raw = split < 0 ? rest : rest.left(split);
    const QByteArray extra = split < 0 ? QByteArray() : rest.mid(split + 1);
    try {
        const QString name = BareMemberFileName(DecodeZipMemberName(raw, flags, extra));
        fuzz::Check(!name.contains(u'/') && name != QStringLiteral(".") && name != QStringLiteral(".."));
    } catch (const std::runtime_error&) { }
    return 0;
}
