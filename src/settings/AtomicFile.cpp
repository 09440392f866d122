#include "settings/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

bool writeFileAtomically(const QString& path, const QByteArray& data)
{
    // An existing read-only file stays as it is: the rename would otherwise
    // replace it behind the user's back, since only the folder's rights count.
    // The owner's write bit is checked too, because for root every file is
    // writable and a file marked read-only must still be left alone.
    const QFileInfo info(path);
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return false;

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
