// A skin descriptor and the scene drawn from it: any descriptor either
// loads and draws, or is refused with a skin error.
#include "FuzzSupport.h"
#include "protractor/ProtractorFrame.h"
#include "protractor/ProtractorState.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "skins/DexelSkin.h"
#include "skins/SkinError.h"
#include "units/Measurements.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// The descriptor's picture, drawn once: base, two slides and a control.
void WritePicture(const QString& folder)
{
    static bool written = false;
    if (written && QFile::exists(folder + QStringLiteral("/skin.png"))) return;
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(0x80c81e1e);
    image.save(folder + QStringLiteral("/skin.png"));
    written = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QString folder = fuzz::Scratch().filePath(QStringLiteral("skin"));
    QDir().mkpath(folder);
    WritePicture(folder);
    QFile file(folder + QStringLiteral("/skin.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    try {
        TDexelSkin skin(folder + QStringLiteral("/skin.ini"));
        TDexelOptions options(OptionsFileIn(fuzz::Scratch().path()));
        TMeasurements units(folder, folder + QStringLiteral("/no-user-copy.ini"));
        TProtractorState state;
        state.Options = &options;
        state.BaseX = 100;
        state.BaseY = 80;
        state.MaxArmLength = 400;
        const QSize desktop(320, 240);
        TScene scene(desktop);
        scene.RebuildLayers(skin, options, state);
        UpdateFrame(scene, state, options, units, skin, true, QRect(QPoint(0, 0), desktop));
        state.AngleB = 75;
        UpdateFrame(scene, state, options, units, skin, false, QRect(QPoint(0, 0), desktop));
    } catch (const ESkinError&) { }
    return 0;
}
