// A skin descriptor and the scene drawn from it, with a PNG or a Windows
// bitmap: any descriptor either loads and draws, or is refused (a skin
// error, or an image that cannot be drawn).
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

// The pictures a descriptor may name, drawn once: the same picture as a PNG,
// as a Windows bitmap, and as a JPEG (which a skin refuses).
void WritePictures(const QString& folder)
{
    static bool written = false;
    if (written && QFile::exists(folder + QStringLiteral("/skin.png"))) return;
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(0x80c81e1e);
    image.save(folder + QStringLiteral("/skin.png"));
    image.save(folder + QStringLiteral("/skin.bmp"), "BMP");
    image.save(folder + QStringLiteral("/skin.jpg"), "JPG");
    written = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QString folder = fuzz::Scratch().filePath(QStringLiteral("skin"));
    QDir().mkpath(folder);
    WritePictures(folder);
    QFile file(folder + QStringLiteral("/skin.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    try {
        TDexelSkin skin(folder + QStringLiteral("/skin.ini"));
        // The program never draws a skin whose image failed; it keeps another.
        if (skin.ImageFailed) return 0;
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
