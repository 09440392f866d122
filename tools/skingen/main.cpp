// Draws the shipped skins.
//
//   gyrolan-skingen <data folder> [--previews <folder>]
//
// writes default/default.ini with default/default.png and default@2x.png,
// and skins/ring/ring.ini with skins/ring/ring.bmp and ring@2x.bmp, under the
// data folder (the @2x images hold the same pictures at twice the size); the
// output is the same, byte for byte, on every run. With --previews it also
// composes each skin as the protractor shows it into <folder>/<name>-preview.png,
// and as a screen of scale 2 shows it into <name>-preview@2x.png (previews
// use the measurement font, so they are not byte-stable).

#include "SkinArt.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 && !(args.size() == 4 && args[2] == u"--previews")) {
        std::fprintf(stderr, "usage: gyrolan-skingen <data folder> [--previews <folder>]\n");
        return 2;
    }
    const QString& dataDir = args[1];
    QString error;
    if (!WriteSkins(dataDir, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (args.size() == 4) {
        const QDir previews(args[3]);
        QDir().mkpath(previews.path());
        const QList<QPair<QString, QString>> skins = {
            {QStringLiteral("default/default.ini"), QStringLiteral("default-preview")},
            {QStringLiteral("skins/ring/ring.ini"), QStringLiteral("ring-preview")},
        };
        for (const auto& [descriptor, preview] : skins) {
            for (const int scale : {1, 2}) {
                const QString name = preview + (scale == 1 ? QString() : QStringLiteral("@2x"))
                    + QStringLiteral(".png");
                if (!WritePreview(QDir(dataDir).filePath(descriptor), previews.filePath(name), &error, scale)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return 1;
                }
            }
        }
    }
    return 0;
}
