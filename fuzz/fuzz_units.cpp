// The unit store angles.ini: any store loads, shows every unit without inf
// or nan, and saves.
#include "FuzzSupport.h"
#include "units/MeasurementText.h"
#include "units/Measurements.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::Scratch().filePath(QStringLiteral("units"));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/angles.ini"));
    // An input whose scratch file cannot be written is skipped rather than reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    TMeasurements units(folder, folder + QStringLiteral("/no-user-copy.ini"));
    for (int i = 0; i < units.UnitsCount() && i < 50; ++i) {
        // Each unit is shown at four angles: zero, a fraction, a negative angle and just under a
        // full turn.
        for (const double angle : {0.0, 45.5, -90.0, 359.999}) {
            const QString text = FormatMeasurement(angle, units.Unit(i)).Text;
            fuzz::Check(!text.contains(QStringLiteral("inf")) && !text.contains(QStringLiteral("nan")));
        }
    }
    // The overload taking the whole measurements object is exercised as well; its text is not
    // checked.
    FormatMeasurement(12.5, units);
    units.SaveCatalogue();
    return 0;
}
