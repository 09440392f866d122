#include "platform/QtShellService.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

bool TQtShellService::OpenUrl(const QUrl& url)
{
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

bool TQtShellService::OpenPath(const QString& path)
{
    if (path.trimmed().isEmpty()) return false;
    const QFileInfo file(path);
    if (!file.exists()) return false;
    // A program is started in its own folder, where it expects its files;
    // anything else goes to the desktop's handler for its kind.
    if (file.isFile() && file.isExecutable())
        return QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}
