// The INI store: any bytes load; what is written reads back exactly, and an
// unchanged store saves byte for byte.
#include "FuzzSupport.h"
#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    IniFile ini = IniFile::FromBytes(bytes);
    fuzz::Check(ini.ToBytes() == bytes);
    ini.ReadInteger(QStringLiteral("Options"), QStringLiteral("UnitsCount"), 7);
    ini.ReadFloat(QStringLiteral("Units7"), QStringLiteral("PixelNum"), 1);

    // The input's first line doubles as a value to write.
    const QString value = IniFile::Decode(bytes.left(bytes.indexOf('\n'))).left(200).replace(u'\r', u' ');
    ini.WriteString(QStringLiteral("Units7"), QStringLiteral("Name"), value);
    ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("v"));
    const IniFile back = IniFile::FromBytes(ini.ToBytes());
    fuzz::Check(back.ReadString(QStringLiteral("Units7"), QStringLiteral("Name"), {})
                == IniFile::Decode(IniFile::Encode(value)));
    fuzz::Check(back.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), {}) == QStringLiteral("v"));
    fuzz::Check(back.ToBytes() == ini.ToBytes());
    return 0;
}
