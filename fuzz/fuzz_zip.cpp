// Zip archives: read the directory, then unpack every member.
#include "FuzzSupport.h"
#include "zip/ZipFile.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzz::Bytes(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFile zip;
    // Only EZipFileError is caught, so any other exception from loading, naming or unpacking ends
    // the run as a failure. The member results are discarded; only crashes and other exceptions
    // count.
    try {
        zip.LoadFromStream(buffer);
        for (int i = 0; i < zip.Count(); ++i) {
            zip.MemberNameText(i);
            zip.Uncompressed(i);
        }
    } catch (const EZipFileError&) { }
    return 0;
}
