#include "skins/SkinPackage.h"

#include "settings/DexelOptions.h"
#include "skins/ZipFile.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <algorithm>

namespace {

// All members of one package together may not unpack to more than this.
constexpr qint64 MaxPackageSize = 256LL * 1024 * 1024;
// A skin is a descriptor and a few images; thousands of files are not a skin.
constexpr int MaxPackageMembers = 1000;

struct TUnpackedMember {
    QString FileName;
    QByteArray Content;
};

// Checks every member and unpacks it, in archive order; a later member with
// the same bare file name replaces an earlier one, as overwriting on disk would.
QList<TUnpackedMember> UnpackAll(const TZipFile& zip)
{
    if (zip.Count() > MaxPackageMembers)
        throw ESkinPackageError(QStringLiteral("The package has more than %1 members.").arg(MaxPackageMembers));
    qint64 declaredTotal = 0;
    QList<QString> fileNames;
    for (int i = 0; i < zip.Count(); ++i) {
        fileNames.append(BareMemberFileName(zip.MemberNameText(i)));
        declaredTotal += zip.Entries[i].Fields.UncompressedSize;
    }
    if (declaredTotal > MaxPackageSize)
        throw ESkinPackageError(
            QStringLiteral("The package unpacks to more than %1 MiB.").arg(MaxPackageSize / (1024 * 1024)));

    QList<TUnpackedMember> members;
    for (int i = 0; i < zip.Count(); ++i) {
        if (fileNames[i].isEmpty())
            continue;   // a folder
        QByteArray content = zip.Uncompressed(i);
        auto same = std::find_if(members.begin(), members.end(),
                                 [&](const TUnpackedMember& m) { return m.FileName == fileNames[i]; });
        if (same != members.end())
            members.erase(same);
        members.append({fileNames[i], std::move(content)});
    }
    return members;
}

void WriteAtomically(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw ESkinPackageError(QStringLiteral("Cannot write \"%1\". %2").arg(path, file.errorString()));
}

bool IsDescriptor(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
}

}

QString InstallSkinPackage(const QString& packagePath, const QString& programFolder)
{
    const QDir folder(programFolder);
    return InstallSkinPackage(packagePath, folder.absoluteFilePath(QStringLiteral("skins")),
                              folder.absoluteFilePath(QStringLiteral("Gyrolan.ini")));
}

QString InstallSkinPackage(const QString& packagePath, const QString& skinsFolderPath, const QString& optionsPath)
{
    const QString folderName = PackageFolderName(packagePath);

    TZipFile zip;
    zip.LoadFromFile(packagePath);
    if (!zip.HasZipData())
        throw ESkinPackageError(
            QStringLiteral("\"%1\" is not a skin package.").arg(QFileInfo(packagePath).fileName()));

    const QList<TUnpackedMember> members = UnpackAll(zip);
    if (members.isEmpty())
        return {};

    const QString skinsFolder = QDir::cleanPath(QDir().absoluteFilePath(skinsFolderPath));
    const QString packageFolder = skinsFolder + QLatin1Char('/') + folderName;
    const bool folderIsNew = !QFileInfo::exists(packageFolder);
    if (!QDir().mkpath(packageFolder) || !QFileInfo(packageFolder).isDir())
        throw ESkinPackageError(QStringLiteral("Cannot create the skin folder \"%1\".").arg(packageFolder));

    QString descriptorPath;
    try {
        for (const TUnpackedMember& member : members) {
            const QString target = packageFolder + QLatin1Char('/') + member.FileName;
            WriteAtomically(target, member.Content);
            if (IsDescriptor(member.FileName))
                descriptorPath = target;
        }
    } catch (...) {
        // A folder this install made holds nothing the user had before.
        if (folderIsNew)
            QDir(packageFolder).removeRecursively();
        throw;
    }

    if (!descriptorPath.isEmpty()) {
        TDexelOptions options(optionsPath);
        options.skinPath = descriptorPath;
        options.Save();
    }
    return descriptorPath;
}
