// A picture of a skin exactly as the protractor window composes it: the
// scene itself builds the layers from the descriptor, turns the arms and
// presents them, and the picture is that presented buffer over a
// checkerboard. A wrong key therefore shows up here as a wrong picture.

#include "SkinArt.h"

#include "protractor/ProtractorFrame.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "units/Measurements.h"

#include <QPainter>
#include <QTemporaryDir>

namespace {

void checkerboard(QPainter& p, const QRect& area)
{
    p.fillRect(area, QColor(128, 128, 128));
    for (int y = area.top(); y < area.bottom(); y += 16)
        for (int x = area.left(); x < area.right(); x += 16)
            if (((x - area.left()) / 16 + (y - area.top()) / 16) % 2 == 0)
                p.fillRect(QRect(x, y, 16, 16), QColor(104, 104, 104));
}

} // namespace

bool WritePreview(const QString& descriptorPath, const QString& outputPath, QString* error, int scale)
{
    TDexelSkin skin(descriptorPath);
    if (skin.ImageFailed) {
        *error = QStringLiteral("cannot load the image of ") + descriptorPath;
        return false;
    }
    // Fresh options and the shipped units, in a folder of their own so that
    // nothing is read from or written to the user's files.
    QTemporaryDir scratch;
    TDexelOptions options(OptionsFileIn(scratch.path()));
    TMeasurements units(QFileInfo(descriptorPath).absolutePath() + QStringLiteral("/.."), scratch.filePath("none.ini"));

    const QSize canvas(1600, 1600);
    TScene scene(canvas);
    TProtractorState state;
    state.Options = &options;
    state.MaxArmLength = 2000;
    scene.RebuildLayers(skin, options, state);
    state.CenterOnScreen(QRect(QPoint(0, 0), canvas));
    const int reach = int(skin.BaseRect.width() / 2) + 30;
    state.AngleA = 30;
    state.AngleB = 120;
    state.LengthA = float(reach + 10);
    state.LengthB = float(reach - 10);
    const TSceneUpdate update = UpdateFrame(scene, state, options, units, skin, true, QRect(QPoint(0, 0), canvas));
    if (!update.Presented) {
        *error = QStringLiteral("the scene presented nothing for ") + descriptorPath;
        return false;
    }

    const QRect drawn = scene.LayerBounds().adjusted(-12, -12, 12, 12);
    // A screen of a larger scale gets the scene drawn at its own resolution,
    // as the window draws it there.
    const QRect fine(drawn.topLeft() * scale, drawn.size() * scale);
    QImage picture(fine.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(0);
    scene.Render(picture, fine, fine.topLeft(), scale);
    QImage out(fine.size(), QImage::Format_ARGB32);
    QPainter p(&out);
    checkerboard(p, out.rect());
    p.drawImage(QPoint(0, 0), picture);
    p.end();
    if (!out.save(outputPath)) {
        *error = QStringLiteral("cannot write ") + outputPath;
        return false;
    }
    return true;
}
