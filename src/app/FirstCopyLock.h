#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Two copies of the program (key N) share the options and unit files. The
// first copy to start holds a lock named after the options file for its
// whole life and is the one that writes them; a later copy works on what it read
// and leaves the files alone, so it can never overwrite what the first copy
// chose after it started.
class TFirstCopyLock {
public:
    // optionsPath: the options file the copies share.
    explicit TFirstCopyLock(const QString& optionsPath);

    // False while another living copy holds the lock. Where no lock can be
    // made at all, every copy counts as first, as without this lock.
    bool IsFirstCopy() const { return m_first; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_first = true;
};
