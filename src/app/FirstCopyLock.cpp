#include "app/FirstCopyLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// In the user's runtime folder, named after the shared file, so that no
// file appears beside the options and copies of other folders do not meet.
QString LockPathFor(const QString& optionsPath)
{
    const QByteArray key = QFileInfo(optionsPath).absoluteFilePath().toUtf8();
    const QString name = QStringLiteral("gyrolan-%1.lock")
                             .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16)));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(name);
}

} // namespace

TFirstCopyLock::TFirstCopyLock(const QString& optionsPath)
    : m_lock(std::make_unique<QLockFile>(LockPathFor(optionsPath)))
{
    // Never stale while its copy runs; a lock left by a copy that died is
    // taken over (QLockFile checks the process it names).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) return;
    m_first = m_lock->error() != QLockFile::LockFailedError;
}
