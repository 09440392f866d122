#include "skins/SkinPackage.h"

#include "settings/AtomicFile.h"
#include "settings/DexelOptions.h"
#include "zip/ZipFile.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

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
        if (fileNames[i].isEmpty()) continue; // a folder
        QByteArray content = zip.Uncompressed(i);
        auto same = std::find_if(members.begin(), members.end(),
                                 [&](const TUnpackedMember& m) { return m.FileName == fileNames[i]; });
        if (same != members.end()) members.erase(same);
        members.append({fileNames[i], std::move(content)});
    }
    return members;
}

// Writes a member into the staging folder; a failure names the file's place in the skins.
void WriteMember(const QString& stagingPath, const QByteArray& content, const QString& target)
{
    QString reason;
    if (!writeFileAtomically(stagingPath, content, &reason))
        throw ESkinPackageError(QStringLiteral("Cannot write \"%1\". %2").arg(target, reason));
}

bool IsDescriptor(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
}

} // namespace

QString InstallSkinPackage(const QString& packagePath, const QString& programFolder)
{
    const QDir folder(programFolder);
    return InstallSkinPackage(packagePath, folder.absoluteFilePath(QStringLiteral("skins")),
                              OptionsFileIn(folder.absolutePath()));
}

QString InstallSkinPackage(const QString& packagePath, const QString& skinsFolderPath, const QString& optionsPath)
{
    const QString folderName = PackageFolderName(packagePath);

    TZipFile zip;
    zip.LoadFromFile(packagePath);
    if (!zip.HasZipData())
        throw ESkinPackageError(QStringLiteral("\"%1\" is not a skin package.").arg(QFileInfo(packagePath).fileName()));

    const QList<TUnpackedMember> members = UnpackAll(zip);
    if (members.isEmpty()) return {};

    const QString skinsFolder = QDir::cleanPath(QDir().absoluteFilePath(skinsFolderPath));
    const QString packageFolder = skinsFolder + QLatin1Char('/') + folderName;
    if (!QDir().mkpath(skinsFolder))
        throw ESkinPackageError(QStringLiteral("Cannot create the skin folder \"%1\".").arg(skinsFolder));
    for (const TUnpackedMember& member : members) {
        if (QFileInfo(packageFolder + QLatin1Char('/') + member.FileName).isDir())
            throw ESkinPackageError(QStringLiteral("Cannot write \"%1/%2\". A folder of that name is in the way.")
                                        .arg(packageFolder, member.FileName));
    }

    // Everything is written into a staging folder beside the target first; a
    // full disk or any other write failure then leaves the skins as they were.
    QTemporaryDir staging(skinsFolder + QStringLiteral("/.installing-XXXXXX"));
    if (!staging.isValid())
        throw ESkinPackageError(
            QStringLiteral("Cannot create the skin folder \"%1\". %2").arg(packageFolder, staging.errorString()));
    QFile::setPermissions(staging.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    for (const TUnpackedMember& member : members)
        WriteMember(staging.filePath(member.FileName), member.Content,
                    packageFolder + QLatin1Char('/') + member.FileName);

    // Moving within one folder needs no space and cannot fail halfway through a file.
    if (!QFileInfo::exists(packageFolder)) {
        if (!QDir().rename(staging.path(), packageFolder))
            throw ESkinPackageError(QStringLiteral("Cannot create the skin folder \"%1\".").arg(packageFolder));
        staging.setAutoRemove(false);
    } else {
        if (!QFileInfo(packageFolder).isDir())
            throw ESkinPackageError(QStringLiteral("Cannot create the skin folder \"%1\".").arg(packageFolder));
        for (const TUnpackedMember& member : members) {
            const QString target = packageFolder + QLatin1Char('/') + member.FileName;
            if (::rename(QFile::encodeName(staging.filePath(member.FileName)).constData(),
                         QFile::encodeName(target).constData())
                != 0)
                throw ESkinPackageError(QStringLiteral("Cannot write \"%1\".").arg(target));
        }
    }

    QString descriptorPath;
    for (const TUnpackedMember& member : members) {
        if (IsDescriptor(member.FileName)) descriptorPath = packageFolder + QLatin1Char('/') + member.FileName;
    }

    if (!descriptorPath.isEmpty()) {
        TDexelOptions options(optionsPath);
        options.skinPath = descriptorPath;
        if (!options.Save())
            throw ESkinPackageError(
                QStringLiteral("The skin is installed, but \"%1\" cannot be written.").arg(options.IniPath));
    }
    return descriptorPath;
}
