#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with data so that a crash, a full disk or a
// read-only target never leaves a truncated file: the data goes to a new
// temporary file beside the target, every write is checked, the file is
// synced to disk and closed, and only then renamed over the target. On any
// failure the target stays exactly as it was, the temporary file is removed,
// false is returned and, when error is given, it receives the reason (the
// system's own words, such as "No space left on device").
//
// A symbolic link at path is followed, so the file it points to is replaced
// and the link stays. An existing file keeps its permissions.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Removes the temporary files writeFileAtomically leaves in folder when the
// program is killed in the middle of a save: only files of its own naming,
// and only ones untouched for a while, so a save running in another copy of
// the program at this moment keeps its file. Returns how many were removed.
int removeStaleTemporaries(const QString& folder);
