#include "skins/SkinPackagePaths.h"

#include <QFileInfo>
#include <QStringList>

namespace {

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    }
    return false;
}

bool IsOnlyDots(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char('.')) return false;
    }
    return true;
}

} // namespace

QString PackageFolderName(const QString& packagePath)
{
    const QString fileName = QFileInfo(packagePath).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString folder = dot < 0 ? fileName : fileName.left(dot);
    if (folder.trimmed().isEmpty() || IsOnlyDots(folder) || folder.contains(QLatin1Char('\\'))
        || folder.contains(QLatin1Char('/')) || HasControlCharacter(folder)) {
        throw ESkinPackageError(
            QStringLiteral("The skin package \"%1\" has a name that cannot be used as a skin folder.").arg(fileName));
    }
    return folder;
}

QString BareMemberFileName(const QString& memberName)
{
    const auto refuse = [&](const QString& why) {
        return ESkinPackageError(QStringLiteral("The package member \"%1\" %2").arg(memberName, why));
    };
    if (HasControlCharacter(memberName)) throw refuse(QStringLiteral("has control characters in its name."));
    if (memberName.startsWith(QLatin1Char('/')) || memberName.startsWith(QLatin1Char('\\')))
        throw refuse(QStringLiteral("has an absolute path."));
    if (memberName.contains(QLatin1Char(':'))) throw refuse(QStringLiteral("names a drive or a stream (\":\")."));

    QString normalized = memberName;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = normalized.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) throw refuse(QStringLiteral("points outside the package folder (\"..\")."));
    }
    const QString& bare = parts.constLast();
    if (bare == QLatin1String(".")) throw refuse(QStringLiteral("has no file name."));
    return bare;
}
