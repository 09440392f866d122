// The units dialog's cells: a format summary either reads back to the very
// text it came from or is refused, and a typed factor is never zero, inf
// or nan once confirmed.
#include "FuzzSupport.h"
#include "units/FormatSummary.h"
#include "units/UnitFormat.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto fields = ParseFormatSummary(text)) {
        const auto again = ParseFormatSummary(FormatSummary(*fields));
        fuzz::Check(again && *again == *fields);
    }
    if (const auto number = ParseGridNumber(text)) fuzz::Check(std::isfinite(static_cast<double>(*number)));
    const long double factor = ConfirmedFactor(text);
    fuzz::Check(factor != 0 && std::isfinite(static_cast<double>(factor)));
    NextCustomUnitNumber(text.split(QLatin1Char('\n')));
    return 0;
}
