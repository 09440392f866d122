// Draws the protractor's cursors.
//
//   gyrolan-cursorgen <data folder> [--sheet <png>]
//
// writes img/<name>.ani under the data folder, the same bytes on every run.
// With --sheet it also draws all cursors side by side into a PNG for review.

#include "CursorArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 && !(args.size() == 4 && args[2] == u"--sheet")) {
        std::fprintf(stderr, "usage: gyrolan-cursorgen <data folder> [--sheet <png>]\n");
        return 2;
    }
    const QDir img(QDir(args[1]).filePath(QStringLiteral("img")));
    if (!QDir().mkpath(img.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(img.path()));
        return 1;
    }
    const std::vector<TCursorArt> cursors = MakeCursors();
    for (const TCursorArt& cursor : cursors) {
        QSaveFile file(img.filePath(cursor.fileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(WriteAni(cursor.frames, cursor.jiffies)) < 0
            || !file.commit()) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
    }
    if (args.size() == 4 && !MakeContactSheet(cursors).save(args[3], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
