#include "settings/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a chain of symbolic links ends at, even when that file does not exist yet.
QString resolvedTarget(const QString& path)
{
    QString target = path;
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

// Creates a fresh temporary file beside target, readable and writable as a
// new file there would be (the umask applies), or as the existing target is.
int createTemporary(const QString& target, QByteArray& tempName)
{
    struct stat existing { };
    const QByteArray targetName = QFile::encodeName(target);
    const bool keepMode = ::stat(targetName.constData(), &existing) == 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A short name of its own, so that a target whose name is as long as
        // the file system allows can still be saved.
        tempName = folder + "/.gyrolan-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (keepMode) ::fchmod(fd, existing.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

// A rename is only durable once the folder holding it is synced; a folder
// that cannot be synced still holds the complete file, so this never fails a save.
void syncFolder(const QByteArray& fileName)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(fileName)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return false;
    };
    if (path.isEmpty()) return fail(QStringLiteral("No file name"));

    const QString target = resolvedTarget(path);
    // An existing read-only file stays as it is: the rename would otherwise
    // replace it behind the user's back, since only the folder's rights count.
    // The owner's write bit is checked too, because for root every file is
    // writable and a file marked read-only must still be left alone.
    const QFileInfo info(target);
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return fail(QStringLiteral("The file is read-only"));

    QByteArray tempName;
    const int fd = createTemporary(target, tempName);
    if (fd < 0) return fail(systemError(errno));

    // Every step is checked: on a full disk the data may be refused by the
    // write, only by the sync, or only by the close.
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        return fail(systemError(code));
    }
    syncFolder(tempName);
    return true;
}

int removeStaleTemporaries(const QString& folder)
{
    // A save takes milliseconds; anything this old belongs to no save in progress.
    constexpr qint64 StaleAfterSeconds = 60;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return 0;
    const QDateTime now = QDateTime::currentDateTime();
    int removed = 0;
    const QFileInfoList found = dir.entryInfoList({QStringLiteral(".gyrolan-*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : found) {
        if (info.isSymLink()) continue;
        if (info.lastModified().secsTo(now) < StaleAfterSeconds) continue;
        if (QFile::remove(info.filePath())) ++removed;
    }
    return removed;
}
