#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The automation server's command-line switches, read in any case after
// "/", "-" or "--":
//   REGSERVER    write the D-Bus activation file, so that a client calling
//                the service name starts the program; then exit.
//   UNREGSERVER  remove that file; then exit.
//   AUTOMATION, EMBEDDING
//                the bus started the program for a client: it starts as
//                usual.
enum class TServerAction { Run, Register, Unregister };

struct TServerSwitches {
    TServerAction Action = TServerAction::Run;
    bool StartedForClient = false;
};

// args excludes the program name. When both REGSERVER and UNREGSERVER are
// given, the last one wins.
TServerSwitches ScanServerSwitches(const QStringList& args);

// $XDG_DATA_HOME/dbus-1/services, with ~/.local/share standing in when
// XDG_DATA_HOME is unset, empty or not absolute (the base directory rules).
// xdgDataHome and home are the environment's values.
QString ServiceFolder(const QString& xdgDataHome, const QString& home);
// The same from the process environment.
QString DefaultServiceFolder();

// servicesFolder + "/com.kelvaro.Gyrolan.service".
QString ServiceFilePath(const QString& servicesFolder);

// The activation file: the service name and the program started with
// "/AUTOMATION". The path is quoted for the bus's command-line parser.
QString ServiceFileText(const QString& programPath);

// Writes the activation file atomically, creating the folder; a file that
// already holds the same text is left alone. Returns false with the reason.
bool RegisterServer(const QString& servicesFolder, const QString& programPath, QString* error = nullptr);
// Removes the activation file; a missing one is not an error.
bool UnregisterServer(const QString& servicesFolder, QString* error = nullptr);

// What the program does with its switches before anything else. REGSERVER
// and UNREGSERVER do their work and give the exit code; only a REGSERVER
// failure is reported (in message, exit code 1). Any other start refreshes
// the activation file so that it names the program as last started, ignores
// a failure to do so, and gives no exit code: the program goes on.
std::optional<int> RunServerSwitches(const TServerSwitches& switches, const QString& servicesFolder,
                                     const QString& programPath, QString* message = nullptr);
