#pragma once

#include <QString>
#include <QStringList>

// The user's base folders of the desktop's base directory rules. A value
// that is unset, empty or not absolute gives way to its default under home.
struct TBaseFolders {
    QString ConfigHome; // $XDG_CONFIG_HOME, else home/.config
    QString DataHome; // $XDG_DATA_HOME, else home/.local/share

    static TBaseFolders From(const QString& xdgConfigHome, const QString& xdgDataHome, const QString& home);
    // The same from the process environment.
    static TBaseFolders FromEnvironment();
};

// Where the program finds what it reads and keeps what it writes. Every
// other part asks this class; none builds such a path itself.
//
// Portable layout: the program's folder holds "default/" and the program
// may write into it. Everything lies beside the program: "Gyrolan.ini",
// "angles.ini", "default/", "skins/" (where packages are unpacked too),
// "img/", "help/". A per-user "angles.ini" under ConfigHome/Kelvaro/config
// is used instead of the folder's when it exists.
//
// Installed layout (every other case; typically P/bin/gyrolan): read-only
// files come from the share folder P/share/gyrolan beside the program's
// bin folder (the program's own folder when that holds "default/" and the
// share folder does not). "Gyrolan.ini" lies in ConfigHome/Kelvaro, the
// user's "angles.ini" in ConfigHome/Kelvaro/config, packages are unpacked
// into DataHome/gyrolan/skins and listed after the shipped skins. Nothing
// is copied on a first start: a file appears there when it is first saved.
class TProgramPaths {
public:
    enum class TLayout { Portable, Installed };

    // The running program's full path: selfLink (the system's link to the
    // running program, /proc/self/exe) resolved when it exists; else argv0,
    // looked up on PATH when it names no folder, as the shell started it.
    static QString LocateProgram(const QString& selfLink, const QString& argv0);

    // programFile: the running program's full path.
    static TProgramPaths Resolve(const QString& programFile, const TBaseFolders& base);
    static TProgramPaths ResolveFromEnvironment(const QString& programFile);
    // The portable layout of a program folder, without looking at the disk.
    static TProgramPaths PortableIn(const QString& programFolder, const TBaseFolders& base);

    TLayout Layout() const { return m_layout; }
    bool IsInstalled() const { return m_layout == TLayout::Installed; }

    // The program that other programs are to start (autostart entry, D-Bus
    // activation file, recorded install path): the running program, except
    // that a copy run from a staging folder (a DESTDIR) names the path it was
    // installed for, as the share folder's "program-path" file records it.
    const QString& ProgramFile() const { return m_programFile; }
    // The folder of the read-only files.
    const QString& DataFolder() const { return m_dataFolder; }
    // The folder the options and units files are written into.
    const QString& SettingsFolder() const { return m_settingsFolder; }

    QString OptionsFile() const; // "Gyrolan.ini"
    QString ShippedUnitsFile() const; // DataFolder/angles.ini
    QString UserUnitsFile() const; // ConfigHome/Kelvaro/config/angles.ini
    QString DefaultSkinFile() const; // DataFolder/default/default.ini
    // Where skin packages are unpacked; listed last among SkinFolders.
    const QString& PackageSkinsFolder() const { return m_packageSkinsFolder; }
    // Every folder whose sub-folders are skins, in menu order.
    QStringList SkinFolders() const;
    // Folder of the application icon in its sizes (hicolor theme layout).
    const QString& IconThemeFolder() const { return m_iconThemeFolder; }

    // Creates the folder the options file is saved into, so that the first
    // save has somewhere to go. Returns whether it exists now.
    bool PrepareSettingsFolder() const;

    // The name of the file in the share folder that holds the installed
    // program's path.
    static QString ProgramPathFileName() { return QStringLiteral("program-path"); }

private:
    TLayout m_layout = TLayout::Portable;
    QString m_programFile;
    QString m_dataFolder;
    QString m_settingsFolder;
    QString m_userUnitsFile;
    QString m_packageSkinsFolder;
    QString m_iconThemeFolder;
};
