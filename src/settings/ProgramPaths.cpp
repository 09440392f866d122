/*
 * Works out where the program reads its shipped files and writes its settings. LocateProgram finds
 * the running program's path, and Resolve then looks at that program's folder on disk. A folder
 * that holds "default" and accepts new files gets the portable layout from PortableIn. Any other
 * folder gets the installed layout, whose data folder is the share folder beside bin unless only
 * the program's folder holds "default". The base folders come from the XDG variables or their
 * defaults under home, and the accessors join the stored folders with fixed file names.
 */
#include "settings/ProgramPaths.h"

#include "settings/DexelOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString baseFolder(const QString& value, const QString& home, const QString& fallback)
{
    // An empty or relative value is ignored: with value "cfg", home /home/u and fallback ".config"
    // the result is /home/u/.config.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

bool holdsDefaultSkin(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(QStringLiteral("default"))).isDir();
}

// Whether the program may create files in folder: its permission bits say so
// and the file system is not mounted read-only (which the bits do not show).
bool isWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable()) return false;
    // Permission bits cannot show a read-only mount, so a real file is created; NewOnly makes the
    // open fail rather than reuse a file of that name.
    QFile probe(QDir(folder).filePath(QStringLiteral(".gyrolan-write-test")));
    // A probe file already there makes NewOnly fail, and the folder then still counts as writable.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return QFileInfo::exists(probe.fileName());
    probe.close();
    probe.remove();
    return true;
}

// The path the share folder says the program was installed as, when the
// running program is that path under a staging folder; else the running path.
QString installedProgramFile(const QString& runningFile, const QString& dataFolder)
{
    QFile record(QDir(dataFolder).filePath(TProgramPaths::ProgramPathFileName()));
    if (!record.open(QIODevice::ReadOnly)) return runningFile;
    // Only the first line, at most 4096 bytes, is read; cleanPath lets a recorded path with
    // doubled or trailing slashes compare equal.
    const QString recorded = QDir::cleanPath(QString::fromUtf8(record.readLine(4096)).trimmed());
    if (recorded.isEmpty() || !QDir::isAbsolutePath(recorded)) return runningFile;
    // A staged copy such as /stage/usr/bin/gyrolan ends with the recorded /usr/bin/gyrolan, so the
    // recorded path is named.
    if (runningFile == recorded || runningFile.endsWith(recorded)) return recorded;
    // Moved elsewhere after installing: the running program is the one to name.
    return runningFile;
}

} // namespace

TBaseFolders TBaseFolders::From(const QString& xdgConfigHome, const QString& xdgDataHome, const QString& home)
{
    return {baseFolder(xdgConfigHome, home, QStringLiteral(".config")),
            baseFolder(xdgDataHome, home, QStringLiteral(".local/share"))};
}

TBaseFolders TBaseFolders::FromEnvironment()
{
    return From(qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

QString TProgramPaths::LocateProgram(const QString& selfLink, const QString& argv0)
{
    const QFileInfo self(selfLink);
    if (!selfLink.isEmpty() && self.exists()) return self.canonicalFilePath();
    // A bare name was found on PATH by the shell, so it is looked up there; a name with a slash is
    // taken relative to the working folder.
    if (!argv0.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(argv0);
        if (!found.isEmpty()) return QFileInfo(found).canonicalFilePath();
    }
    // absoluteFilePath does not need the file to exist, so some path is always returned.
    return QFileInfo(argv0).absoluteFilePath();
}

TProgramPaths TProgramPaths::Resolve(const QString& programFile, const TBaseFolders& base)
{
    const QString running = QDir::cleanPath(programFile);
    const QString programFolder = QFileInfo(running).absolutePath();
    // Both tests must pass: a program folder holding "default" that cannot be written into is
    // treated as installed.
    if (holdsDefaultSkin(programFolder) && isWritableFolder(programFolder)) {
        TProgramPaths paths = PortableIn(programFolder, base);
        // PortableIn names the program "Gyrolan"; the running path replaces it so a renamed
        // program names itself.
        paths.m_programFile = running;
        return paths;
    }

    TProgramPaths paths;
    const QString userFolder = QDir(base.ConfigHome).filePath(QStringLiteral("Kelvaro"));
    paths.m_userUnitsFile = QDir(userFolder).filePath(QStringLiteral("config/angles.ini"));

    // For /opt/g/bin/gyrolan this is /opt/g/share, and the share folder is /opt/g/share/gyrolan.
    const QString share = QDir::cleanPath(programFolder + QStringLiteral("/../share"));
    const QString shareFolder = QDir(share).filePath(QStringLiteral("gyrolan"));
    // The program's folder is used only when it holds "default" and the share folder does not;
    // with neither, the share folder is chosen.
    const bool fromShare = holdsDefaultSkin(shareFolder) || !holdsDefaultSkin(programFolder);
    paths.m_layout = TLayout::Installed;
    paths.m_dataFolder = fromShare ? shareFolder : programFolder;
    // Must follow the data folder's assignment, because the program-path record is read from that
    // folder.
    paths.m_programFile = installedProgramFile(running, paths.m_dataFolder);
    paths.m_settingsFolder = userFolder;
    paths.m_packageSkinsFolder = QDir(base.DataHome).filePath(QStringLiteral("gyrolan/skins"));
    paths.m_iconThemeFolder = fromShare ? QDir(share).filePath(QStringLiteral("icons/hicolor"))
                                        : QDir(programFolder).filePath(QStringLiteral("icons/hicolor"));
    return paths;
}

TProgramPaths TProgramPaths::PortableIn(const QString& programFolder, const TBaseFolders& base)
{
    TProgramPaths paths;
    const QDir folder(programFolder);
    paths.m_layout = TLayout::Portable;
    paths.m_programFile = folder.filePath(QStringLiteral("Gyrolan"));
    paths.m_dataFolder = programFolder;
    paths.m_settingsFolder = programFolder;
    paths.m_userUnitsFile = QDir(base.ConfigHome).filePath(QStringLiteral("Kelvaro/config/angles.ini"));
    paths.m_packageSkinsFolder = folder.filePath(QStringLiteral("skins"));
    paths.m_iconThemeFolder = folder.filePath(QStringLiteral("icons/hicolor"));
    return paths;
}

TProgramPaths TProgramPaths::ResolveFromEnvironment(const QString& programFile)
{
    return Resolve(programFile, TBaseFolders::FromEnvironment());
}

QString TProgramPaths::OptionsFile() const
{
    return OptionsFileIn(m_settingsFolder);
}

QString TProgramPaths::ShippedUnitsFile() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("angles.ini"));
}

QString TProgramPaths::UserUnitsFile() const
{
    return m_userUnitsFile;
}

QString TProgramPaths::DefaultSkinFile() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("default/default.ini"));
}

QStringList TProgramPaths::SkinFolders() const
{
    const QString shipped = QDir(m_dataFolder).filePath(QStringLiteral("skins"));
    // In the portable layout both are programFolder/skins, so the folder is listed once.
    if (shipped == m_packageSkinsFolder) return {shipped};
    return {shipped, m_packageSkinsFolder};
}

bool TProgramPaths::PrepareSettingsFolder() const
{
    // mkpath also creates missing parents such as ConfigHome, and returns true when the folder
    // already exists.
    return QDir().mkpath(m_settingsFolder);
}
