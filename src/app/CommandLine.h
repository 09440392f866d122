#pragma once

#include <QString>
#include <QStringList>

// How the protractor reaches the screen: natively on a Wayland compositor
// with the layer shell, or as an X11 window (also through XWayland).
enum class TDisplayPath {
    Automatic, // Wayland where the session and the compositor allow, else X11
    Wayland, // "--wayland": natively, or not at all
    X11, // "--x11"
};

// What the program's own arguments ask for. Arguments that match neither
// rule are ignored (the automation switches are read elsewhere).
struct TStartArguments {
    bool StartMinimised = false; // "/m" in any case: start hidden in the tray
    QStringList SkinPackages; // package paths, in command-line order
    // "--help", "-h" or "/?": print the usage and exit; "--version" (or
    // "-v"): print the version and exit. Neither needs a display.
    bool ShowHelp = false;
    bool ShowVersion = false;
    TDisplayPath DisplayPath = TDisplayPath::Automatic;
    // "--lang NAME" or "--lang=NAME": the interface's language whatever the
    // environment says (empty when not given; "--lang" last on the line
    // gives "--lang" itself, which names no language).
    QString Language;
};

// args excludes the program name.
TStartArguments ScanCommandLine(const QStringList& args);

// A path names a skin package when its extension (from the last "." on,
// lower-cased) is ".gyrolanskin".
bool IsSkinPackagePath(const QString& arg);
