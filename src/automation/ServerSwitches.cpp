/*
 * Parses the server switches and manages the per-user D-Bus activation file. It builds the file's
 * text with the program path quoted for the bus, writes or removes the file, and reads a file's
 * Exec program back by undoing the same escapes. RunServerSwitches does the requested REGSERVER or
 * UNREGSERVER work. On a normal start it instead prunes a per-user file whose program is gone and
 * registers a portable copy that has no system-wide file.
 */
#include "automation/ServerSwitches.h"

#include "automation/AutomationObjects.h"
#include "settings/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TServerSwitches ScanServerSwitches(const QStringList& args)
{
    TServerSwitches result;
    for (const QString& arg : args) {
        QString word = arg;
        // The two-dash prefix is tried first, so "--regserver" loses both dashes; an argument with
        // no prefix is skipped, and unknown words are ignored.
        if (word.startsWith(QLatin1String("--")))
            word = word.mid(2);
        else if (word.startsWith(QLatin1Char('/')) || word.startsWith(QLatin1Char('-')))
            word = word.mid(1);
        else
            continue;
        // AUTOMATION and EMBEDDING only set the flag and leave Action as it was, so they combine
        // with either of the other switches.
        if (word.compare(QLatin1String("REGSERVER"), Qt::CaseInsensitive) == 0)
            result.Action = TServerAction::Register;
        else if (word.compare(QLatin1String("UNREGSERVER"), Qt::CaseInsensitive) == 0)
            result.Action = TServerAction::Unregister;
        else if (word.compare(QLatin1String("AUTOMATION"), Qt::CaseInsensitive) == 0
                 || word.compare(QLatin1String("EMBEDDING"), Qt::CaseInsensitive) == 0)
            result.StartedForClient = true;
    }
    return result;
}

QString ServiceFolder(const QString& xdgDataHome, const QString& home)
{
    // Example: a relative xdgDataHome "data" with home "/home/u" gives
    // "/home/u/.local/share/dbus-1/services"; cleanPath also removes doubled or trailing slashes.
    const QString base = (!xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome))
        ? xdgDataHome
        : home + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/dbus-1/services"));
}

QString DefaultServiceFolder()
{
    return ServiceFolder(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
}

QString ServiceFilePath(const QString& servicesFolder)
{
    return servicesFolder + QLatin1Char('/') + QLatin1String(GyrolanBus::ServiceName) + QStringLiteral(".service");
}

namespace {

// The bus reads Exec in two steps: first the service file's escapes (only
// \s \t \n \r and \\ exist; any other backslash rejects the whole file),
// then a shell-like split into arguments. So the path goes into single
// quotes, which keep every character but the quote itself (closed, escaped
// and reopened), and then every backslash and line break is escaped for the
// file, so that even a line break in a folder name reaches the program.
QString ShellQuoted(const QString& text)
{
    QString quoted = text;
    // Example: it's becomes 'it'\''s, which the shell-like split reads back as the single word
    // it's.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString ServiceFileEscaped(const QString& text)
{
    QString escaped;
    // Only backslash, line feed and carriage return are escaped here; spaces and tabs are already
    // kept by the single quotes.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QString ServiceFileText(const QString& programPath)
{
    // For the path /opt/a b/x the Exec line reads '/opt/a b/x' /AUTOMATION.
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 /AUTOMATION\n")
        .arg(QLatin1String(GyrolanBus::ServiceName), ServiceFileEscaped(ShellQuoted(programPath)));
}

bool RegisterServer(const QString& servicesFolder, const QString& programPath, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (programPath.isEmpty()) return fail(QStringLiteral("The program's path is unknown"));
    if (!QDir().mkpath(servicesFolder)) return fail(QStringLiteral("Cannot create the folder %1").arg(servicesFolder));
    const QString path = ServiceFilePath(servicesFolder);
    const QByteArray text = ServiceFileText(programPath).toUtf8();
    {
        QFile existing(path);
        // Comparing the bytes first means an unchanged file is never rewritten, so it keeps its
        // timestamp.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return true;
    }
    QString reason;
    if (!writeFileAtomically(path, text, &reason)) return fail(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    return true;
}

bool UnregisterServer(const QString& servicesFolder, QString* error)
{
    const QString path = ServiceFilePath(servicesFolder);
    QFile file(path);
    if (!file.exists() || file.remove()) return true;
    if (error) *error = QStringLiteral("Cannot remove %1: %2").arg(path, file.errorString());
    return false;
}

QStringList SystemServiceFolders(const QString& xdgDataDirs)
{
    // Empty pieces, from "::" or a trailing colon, are dropped by the split.
    const QString dirs = xdgDataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : xdgDataDirs;
    QStringList folders;
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) folders << QDir::cleanPath(dir + QStringLiteral("/dbus-1/services"));
    }
    return folders;
}

QStringList DefaultSystemServiceFolders()
{
    return SystemServiceFolders(qEnvironmentVariable("XDG_DATA_DIRS"));
}

QString ServiceFileProgram(const QString& text)
{
    QString exec;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Only the last line that starts exactly with Exec= counts.
        if (line.startsWith(QLatin1String("Exec="))) exec = line.mid(5);
    }
    // The file's escapes first, then the shell-like words.
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // A lone backslash at the very end is kept as it stands; an unknown escape yields the
        // character after the backslash.
        if (exec[i] != QLatin1Char('\\') || i + 1 == exec.size()) {
            unescaped += exec[i];
            continue;
        }
        const QChar next = exec[++i];
        unescaped += next == QLatin1Char('n') ? QChar(u'\n')
            : next == QLatin1Char('r')        ? QChar(u'\r')
            : next == QLatin1Char('t')        ? QChar(u'\t')
            : next == QLatin1Char('s')        ? QChar(u' ')
                                              : next;
    }
    // Then the first word is collected. Quotes may open and close anywhere inside it. A backslash
    // outside quotes, or inside double quotes, takes the next character literally. Inside single
    // quotes everything up to the closing quote is kept.
    QString word;
    QChar quote;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else if (quote == QLatin1Char('"') && c == QLatin1Char('\\') && i + 1 < unescaped.size())
                word += unescaped[++i];
            else
                word += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
            word += unescaped[++i];
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Leading blanks are skipped and the first blank after some text ends the word: for
            // '/opt/a b/x' /AUTOMATION the space inside the quotes stays and the one after them
            // ends it, giving /opt/a b/x.
            if (!word.isEmpty()) break;
        } else {
            word += c;
        }
    }
    return word;
}

namespace {

// A per-user file whose program is gone would make every activation fail.
void RemoveStaleUserFile(const QString& userFolder)
{
    QFile file(ServiceFilePath(userFolder));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QString program = ServiceFileProgram(QString::fromUtf8(file.readAll()));
    file.close();
    const QFileInfo info(program);
    // An empty result, a path that is not a regular file, or one without execute permission all
    // remove the file.
    if (program.isEmpty() || !info.isFile() || !info.isExecutable()) file.remove();
}

bool SystemFileExists(const QStringList& systemFolders)
{
    for (const QString& folder : systemFolders) {
        // Any one folder holding the file is enough.
        if (QFileInfo::exists(ServiceFilePath(folder))) return true;
    }
    return false;
}

} // namespace

std::optional<int> RunServerSwitches(const TServerSwitches& switches, const TActivationPlace& place, QString* message)
{
    switch (switches.Action) {
    case TServerAction::Register: return RegisterServer(place.UserFolder, place.ProgramPath, message) ? 0 : 1;
    // An Unregister failure is dropped: the exit code is 0 either way.
    case TServerAction::Unregister: UnregisterServer(place.UserFolder); return 0;
    case TServerAction::Run: break;
    }
    // Pruning comes first, so a stale per-user file is gone before a portable copy writes its own.
    RemoveStaleUserFile(place.UserFolder);
    if (place.Portable && !SystemFileExists(place.SystemFolders)) RegisterServer(place.UserFolder, place.ProgramPath);
    return std::nullopt;
}
