/*
 * Gives tests a real file system that runs out of space, and a file size limit for the whole
 * process. TFullDisk enters a private mount namespace, once per process, and then mounts a 64 KiB
 * tmpfs over its own temporary directory. The first failure is kept as the reason and leaves
 * Available() false. Files meant to survive must be written before Fill, and the destructor
 * detaches the mount.
 */
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Once per process: mounts made afterwards stay invisible to the rest of the machine.
QString EnterPrivateMountNamespace()
{
    // The static lambda runs on the first call only, so every later TFullDisk gets the same cached
    // result, which is empty on success.
    static const QString reason = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("cannot enter a private mount namespace (%1); run as root to test a full disk")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Marking every mount below / private keeps the tmpfs mount from propagating back to the
        // parent namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("cannot make mounts private (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return reason;
}

} // namespace

TFullDisk::TFullDisk()
{
    m_reason = EnterPrivateMountNamespace();
    if (!m_reason.isEmpty()) return;
    const QByteArray where = QFile::encodeName(m_mountPoint.path());
    if (::mount("gyrolan-full", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
        m_reason = QStringLiteral("cannot mount a tmpfs (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TFullDisk::~TFullDisk()
{
    if (m_mounted) ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
}

void TFullDisk::Fill()
{
    const QByteArray name = QFile::encodeName(FilePath(QStringLiteral(".filler")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const QByteArray block(4096, 'x');
    // Whole blocks go first, then single bytes, so the space left short of a whole block is taken
    // too.
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) { }
    while (::write(fd, block.constData(), 1) > 0) { }
    ::close(fd);
}

TWriteLimit::TWriteLimit(rlim_t bytes)
{
    // Without this the process would be killed by SIGXFSZ instead of seeing the error.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    rlimit limit = m_saved;
    // Only the soft limit changes; the destructor puts back the saved limits and signal handler.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TWriteLimit::~TWriteLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

QStringList FolderEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The filler file from Fill is left out, so a listing shows only what the code under test
    // wrote.
    names.removeAll(QStringLiteral(".filler"));
    names.sort();
    return names;
}
