// What the bus's Set… methods of the units object hand to the catalogue:
// any index and value is taken or refused, the catalogue saves, and the
// store reads back with every unit shown without inf or nan.
#include "FuzzSupport.h"
#include "units/MeasurementText.h"
#include "units/Measurements.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {

// Reads a T from the front of the input and moves past it. When fewer than sizeof(T) bytes remain,
// only those bytes are copied, the rest of the value stays zero and size ends at 0 without
// wrapping. Example: with 3 bytes left, Take<double> copies 3 bytes and leaves size at 0.
template <class T> T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    const size_t n = std::min(size, sizeof value);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::Scratch().filePath(QStringLiteral("setters"));
    QDir().mkpath(folder);
    // Removing the store first makes every run start from what the constructor builds without
    // angles.ini, so one run's saved catalogue never feeds the next.
    QFile::remove(folder + QStringLiteral("/angles.ini"));
    TMeasurements units(folder, folder + QStringLiteral("/no-user-copy.ini"));
    // At most eight setter calls per input, and fewer when the bytes run out.
    for (int call = 0; call < 8 && size > 0; ++call) {
        // The member byte picks one of the eight setters. The index is the raw signed 16-bit
        // value, so negative and far out-of-range indices reach the setters too.
        const auto member = Take<uint8_t>(data, size) % 8;
        const int index = Take<int16_t>(data, size);
        switch (member) {
        case 0: {
            // The name's byte count is clamped to what remains, and those bytes are consumed by
            // hand below because Take does not handle them; invalid UTF-8 goes to fromUtf8 as it
            // is.
            const auto length = std::min<size_t>(Take<uint8_t>(data, size), size);
            units.SetName(index, QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(length)));
            data += length;
            size -= length;
            break;
        }
        case 1: units.SetPixelNum(index, Take<double>(data, size)); break;
        case 2: units.SetUnitNum(index, Take<double>(data, size)); break;
        case 3: units.SetDecimalNum(index, Take<int32_t>(data, size)); break;
        case 4: units.SetNumeratorIsPI(index, Take<uint8_t>(data, size) & 1); break;
        case 5: units.SetDenominator(index, Take<int32_t>(data, size)); break;
        case 6: units.SetPadding(index, Take<int32_t>(data, size)); break;
        default: units.SetNegativeAngles(index, Take<uint8_t>(data, size) & 1); break;
        }
    }
    units.SaveCatalogue();
    // A second object reads back what SaveCatalogue wrote. Checking at most 50 units bounds the
    // time each run takes.
    const TMeasurements again(folder, folder + QStringLiteral("/no-user-copy.ini"));
    for (int i = 0; i < again.UnitsCount() && i < 50; ++i) {
        const QString text = FormatMeasurement(33.3, again.Unit(i)).Text;
        fuzz::Check(!text.contains(QStringLiteral("inf")) && !text.contains(QStringLiteral("nan")));
    }
    return 0;
}
