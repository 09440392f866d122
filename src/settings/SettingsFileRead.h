#pragma once

#include <QByteArray>
#include <QString>

// Settings files are a few kilobytes; a store of the most units the
// catalogue keeps is well under this.
inline constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;

enum class TSettingsRead {
    Read,
    // Not there, or not a regular file of a sane size (see below).
    Missing,
    // A regular file that could not be read; saving over it would lose it.
    Unreadable,
};

// Reads a settings file whole. Only a regular file (links followed) of at
// most kMaxSettingsFileBytes is read: a folder, a pipe, a device or a huge
// file counts as missing, after a one-line warning on the error stream, so
// nothing in the settings' place can hang the program or exhaust its memory.
TSettingsRead ReadSettingsFile(const QString& path, QByteArray& bytes);
