#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path with data so that a crash, a full disk or a
// read-only target never leaves a truncated file: the data goes to a
// temporary file beside the target, is flushed, and is renamed over it.
// Returns false (and leaves the target as it was) on any failure.
bool writeFileAtomically(const QString& path, const QByteArray& data);
