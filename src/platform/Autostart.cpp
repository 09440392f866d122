/*
 * Writes or removes the desktop-entry file that makes the session start the program at login,
 * under the XDG config folder. ExecLine builds the Exec value with two layers of escaping: first
 * the Exec quoting rules, then the string escaping of the entry's value. SetEnabled puts that
 * value into a fixed entry and writes it atomically.
 */
#include "platform/Autostart.h"

#include "settings/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace autostart {

namespace {

QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::home().filePath(QStringLiteral(".config"));
}

} // namespace

QString EntryPath()
{
    return QDir(configHome()).filePath(QStringLiteral("autostart/gyrolan.desktop"));
}

QString ExecLine(const QString& programPath)
{
    // Field codes start with '%'; a literal one is doubled wherever it is.
    QString path = programPath;
    path.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = path.isEmpty();
    for (QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    // For /opt/my app the blank forces quoting, giving "/opt/my app" /m m; inside the quotes only
    // ", `, $ and backslash get a backslash.
    if (needsQuotes) {
        QString quoted;
        for (QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        path = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The value itself is a desktop-entry string, where a backslash is escaped once more.
    path.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return path + QStringLiteral(" /m m");
}

bool SetEnabled(bool on, const QString& programPath)
{
    const QString path = EntryPath();
    // Turning it off succeeds when no entry exists; otherwise the result is whether removal
    // worked.
    if (!on) return !QFileInfo::exists(path) || QFile::remove(path);

    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Gyrolan\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(ExecLine(programPath));
    return writeFileAtomically(path, text.toUtf8());
}

bool IsEnabled()
{
    return QFileInfo::exists(EntryPath());
}

} // namespace autostart
