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

// The folders where a system-wide activation file may lie:
// $XDG_DATA_DIRS (or /usr/local/share:/usr/share when unset or empty), each
// + "/dbus-1/services"; relative entries are skipped.
QStringList SystemServiceFolders(const QString& xdgDataDirs);
// The same from the process environment.
QStringList DefaultSystemServiceFolders();

// The program an activation file starts (its Exec line's first word, the
// file's escapes and the shell quoting undone), or empty when it names none.
QString ServiceFileProgram(const QString& text);

// Where this start stands: the per-user folder, the system folders, the
// program the file would name, and whether this copy is a portable one.
struct TActivationPlace {
    QString UserFolder;
    QStringList SystemFolders;
    QString ProgramPath;
    bool Portable = false;
};

// What the program does with its switches before anything else. REGSERVER
// and UNREGSERVER do their work and give the exit code; only a REGSERVER
// failure is reported (in message, exit code 1). Any other start gives no
// exit code (the program goes on) and ignores failures; it removes a
// per-user file that names a program that is gone (the bus would fail to
// start it, and it shadows a system-wide file), and it writes the per-user
// file only for a portable copy with no system-wide file beside it: an
// installed copy has its system-wide file, and a per-user one would outlive
// the package.
std::optional<int> RunServerSwitches(const TServerSwitches& switches, const TActivationPlace& place,
                                     QString* message = nullptr);
