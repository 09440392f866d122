// The INI store: any bytes load; what is written reads back exactly, and an
// unchanged store saves byte for byte.
#include "FuzzSupport.h"
#include "settings/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    IniFile ini = IniFile::fromBytes(bytes);
    fuzz::Check(ini.toBytes() == bytes);
    ini.readInteger(QStringLiteral("Options"), QStringLiteral("UnitsCount"), 7);
    ini.readFloat(QStringLiteral("Units7"), QStringLiteral("PixelNum"), 1);

    // The input's first line doubles as a value to write.
    const QString value = IniFile::decode(bytes.left(bytes.indexOf('\n'))).left(200).replace(u'\r', u' ');
    ini.writeString(QStringLiteral("Units7"), QStringLiteral("Name"), value);
    ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("v"));
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    fuzz::Check(back.readString(QStringLiteral("Units7"), QStringLiteral("Name"), {}) == IniFile::decode(IniFile::encode(value)));
    fuzz::Check(back.readString(QStringLiteral("Fuzz"), QStringLiteral("Key"), {}) == QStringLiteral("v"));
    fuzz::Check(back.toBytes() == ini.toBytes());
    return 0;
}
