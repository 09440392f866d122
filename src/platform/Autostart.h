#pragma once

#include <QString>

// "Run at start-up" as the desktop sessions understand it: an entry in the
// user's autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config standing in
// when the variable is unset, empty or not absolute) that starts the program
// hidden in the tray.
namespace autostart {

// $XDG_CONFIG_HOME/autostart/gyrolan.desktop
QString EntryPath();

// The Exec value that runs programPath with " /m m", quoted as desktop
// entries require when the path holds blanks or reserved characters.
QString ExecLine(const QString& programPath);

// Writes the entry (atomically, creating the folder) or removes it.
// Returns whether the entry is now as asked.
bool SetEnabled(bool on, const QString& programPath);

bool IsEnabled();

} // namespace autostart
