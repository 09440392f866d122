/*
 * Checks the names taken from a skin package. The package's file name must give a usable folder
 * name, and each member name must reduce to a bare file name inside that folder. Any refusal
 * throws ESkinPackageError with a translated message that quotes the name at fault.
 */
#include "skins/SkinPackagePaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        // Catches C0 controls (tab and line breaks included) and DEL.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    }
    return false;
}

// An empty text also counts as only dots.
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
    // Only the last extension goes: "a.b.gyrolanskin" gives "a.b", and a name with no dot stays
    // whole. ".gyrolanskin" gives the empty text, which is refused below.
    const QString folder = dot < 0 ? fileName : fileName.left(dot);
    if (folder.trimmed().isEmpty() || IsOnlyDots(folder) || folder.contains(QLatin1Char('\\'))
        || folder.contains(QLatin1Char('/')) || HasControlCharacter(folder)) {
        throw ESkinPackageError(
            QCoreApplication::translate("SkinPackage", "皮肤包“%1”的名称不能用作皮肤文件夹的名称。").arg(fileName));
    }
    return folder;
}

QString BareMemberFileName(const QString& memberName)
{
    const auto refuse = [&](const QString& why) {
        return ESkinPackageError(QCoreApplication::translate("SkinPackage", "皮肤包成员“%1”%2").arg(memberName, why));
    };
    if (HasControlCharacter(memberName)) throw refuse(QCoreApplication::translate("SkinPackage", "的名称含有控制字符。"));
    // These checks run on the raw name, before backslashes are turned into slashes.
    if (memberName.startsWith(QLatin1Char('/')) || memberName.startsWith(QLatin1Char('\\')))
        throw refuse(QCoreApplication::translate("SkinPackage", "是绝对路径。"));
    // Any ":" is refused, wherever it stands, so drive prefixes such as "C:" cannot pass.
    if (memberName.contains(QLatin1Char(':'))) throw refuse(QCoreApplication::translate("SkinPackage", "指向驱动器或数据流（“:”）。"));

    QString normalized = memberName;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = normalized.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) throw refuse(QCoreApplication::translate("SkinPackage", "指向皮肤包文件夹之外（“..”）。"));
    }
    // A trailing separator leaves an empty last part, which is how a folder member gives the empty
    // text. A "." in the middle, as in "a/./b.png", passes and gives "b.png".
    const QString& bare = parts.constLast();
    if (bare == QLatin1String(".")) throw refuse(QCoreApplication::translate("SkinPackage", "没有文件名。"));
    return bare;
}
