/*
 * Builds the application icon from the per-size PNG files found in a hicolor-style folder, adding
 * each size that exists as a file. When none is found, it falls back to the desktop theme's icon
 * of the same name.
 */
#include "app/ApplicationIcon.h"

#include <QDir>
#include <QFileInfo>

QIcon ApplicationIcon(const QString& themeFolder)
{
    QIcon icon;
    const QDir theme(themeFolder);
    for (const int size : ApplicationIconSizes) {
        const QString file = theme.filePath(
            QStringLiteral("%1x%1/apps/%2.png").arg(size).arg(QLatin1String(ApplicationIconName)));
        if (QFileInfo(file).isFile()) icon.addFile(file, QSize(size, size));
    }
    if (icon.isNull()) icon = QIcon::fromTheme(QLatin1String(ApplicationIconName));
    return icon;
}
