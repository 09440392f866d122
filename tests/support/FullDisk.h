#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

// A real, tiny file system (a 64 KiB tmpfs) mounted in a mount namespace of
// this test process's own, so that a save can meet a real "No space left on
// device" without touching the machine's disks. Needs root; otherwise
// Available() is false and Reason() says why, for GTEST_SKIP.
class TFullDisk {
public:
    TFullDisk();
    ~TFullDisk();
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool Available() const { return m_mounted; }
    const QString& Reason() const { return m_reason; }
    QString Path() const { return m_mountPoint.path(); }
    QString FilePath(const QString& name) const { return m_mountPoint.filePath(name); }

    // Takes every byte left, so the next write that needs space fails;
    // put the files a test expects to keep in place before calling it.
    void Fill();

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_reason;
};

// While it lives, any write that would make a regular file larger than
// `bytes` fails with "File too large", as a failing disk would mid-write.
class TWriteLimit {
public:
    explicit TWriteLimit(rlim_t bytes);
    ~TWriteLimit();
    TWriteLimit(const TWriteLimit&) = delete;
    TWriteLimit& operator=(const TWriteLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

// The names in a folder, hidden ones included: a save must leave no temporary behind.
QStringList FolderEntries(const QString& folder);
