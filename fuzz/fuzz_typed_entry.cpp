// The typed angle: a number is either refused or read as a finite value, and
// the shortest text of a value reads back as that value (the exponent forms
// of very small and very large values are not typed entries).
#include "FuzzSupport.h"
#include "protractor/KeyboardCommands.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const bool allowSign : {false, true}) {
        const auto value = TKeyboardCommands::ParseDecimal(text, allowSign);
        if (!value) continue;
        fuzz::Check(std::isfinite(*value));
        const QString shortest = TKeyboardCommands::DecimalText(*value);
        if (shortest.contains(u'e')) continue;
        const auto again = TKeyboardCommands::ParseDecimal(shortest, true);
        fuzz::Check(again && *again == *value);
    }
    return 0;
}
