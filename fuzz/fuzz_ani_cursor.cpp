// Animated (.ani) and still (.cur) cursors of skins.
#include "FuzzSupport.h"
#include "platform/AniCursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    QString error;
    if (!ReadAniCursor(bytes, &error)) fuzz::Check(!error.isEmpty());
    ReadCursorImage(bytes);
    return 0;
}
