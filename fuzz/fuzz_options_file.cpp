// The options file Gyrolan.ini: whatever it holds, the options load, save,
// and read back as saved.
#include "FuzzSupport.h"
#include "settings/DexelOptions.h"

#include <QDir>
#include <QFile>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every run writes the same file in the shared scratch folder, overwriting the previous input.
    const QString folder = fuzz::Scratch().filePath(QStringLiteral("options"));
    QDir().mkpath(folder);
    const QString path = OptionsFileIn(folder);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    TDexelOptions options(path);
    // A save that fails ends the run unchecked, so only options that were actually written get
    // compared on reload.
    if (!options.Save()) return 0;
    const TDexelOptions again(path);
    fuzz::Check(again.X == options.X && again.Y == options.Y && again.Transparency == options.Transparency);
    fuzz::Check(again.skinPath == options.skinPath);
    // NaN never equals itself, so a NaN angle or measurement counts as read back when both loads
    // hold NaN; any other value must match exactly.
    for (const auto& [a, b] : {std::pair{again.AngleA, options.AngleA}, {again.MeasurementB, options.MeasurementB}})
        fuzz::Check((std::isnan(a) && std::isnan(b)) || a == b);
    return 0;
}
