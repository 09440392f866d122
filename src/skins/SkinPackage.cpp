#include "skins/SkinPackage.h"

#include "settings/AtomicFile.h"
#include "raster/ImageSize.h"
#include "settings/DexelOptions.h"
#include "skins/DexelSkin.h"
#include "skins/SkinList.h"
#include "zip/ZipFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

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
        throw ESkinPackageError(
            QCoreApplication::translate("SkinPackage", "皮肤包的成员超过 %1 个。").arg(MaxPackageMembers));
    qint64 declaredTotal = 0;
    QList<QString> fileNames;
    for (int i = 0; i < zip.Count(); ++i) {
        fileNames.append(BareMemberFileName(zip.MemberNameText(i)));
        declaredTotal += zip.Entries[i].Fields.UncompressedSize;
    }
    if (declaredTotal > MaxPackageSize)
        throw ESkinPackageError(QCoreApplication::translate("SkinPackage", "皮肤包解压后超过 %1 MiB。")
                                    .arg(MaxPackageSize / (1024 * 1024)));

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
        throw ESkinPackageError(QCoreApplication::translate("SkinPackage", "无法写入“%1”。%2").arg(target, reason));
}

// A package is installed only when its skin can be drawn, checked where
// its files lie exactly as they will once installed: a skin that cannot be
// loaded would otherwise become current and stand in the way of every start.
void CheckSkinLoads(const QString& stagingFolder, const QString& descriptorName)
{
    std::unique_ptr<TDexelSkin> skin;
    try {
        skin = std::make_unique<TDexelSkin>(stagingFolder + QLatin1Char('/') + descriptorName);
    } catch (const std::exception&) {
        throw ESkinPackageError(
            QCoreApplication::translate("SkinPackage", "皮肤包中的皮肤描述文件“%1”无法读取。").arg(descriptorName));
    }
    // The image must be one of the package's own files.
    const QString image = QDir::cleanPath(skin->ImagePath);
    const bool inPackage = image.startsWith(QDir::cleanPath(stagingFolder) + QLatin1Char('/'));
    if (skin->ImageFailed || !inPackage)
        throw ESkinPackageError(QCoreApplication::translate(
                                    "SkinPackage", "皮肤“%1”无法加载：图像“%2”不在皮肤包中、已损坏，或超过 %3 像素。")
                                    .arg(skin->SkinName, QDir(stagingFolder).relativeFilePath(image))
                                    .arg(kMaxSkinImagePixels));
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
        throw ESkinPackageError(
            QCoreApplication::translate("SkinPackage", "“%1”不是皮肤包。").arg(QFileInfo(packagePath).fileName()));

    const QList<TUnpackedMember> members = UnpackAll(zip);
    if (members.isEmpty()) return {};

    const QString skinsFolder = QDir::cleanPath(QDir().absoluteFilePath(skinsFolderPath));
    const QString packageFolder = skinsFolder + QLatin1Char('/') + folderName;
    if (!QDir().mkpath(skinsFolder))
        throw ESkinPackageError(
            QCoreApplication::translate("SkinPackage", "无法创建皮肤文件夹“%1”。").arg(skinsFolder));
    for (const TUnpackedMember& member : members) {
        if (QFileInfo(packageFolder + QLatin1Char('/') + member.FileName).isDir())
            throw ESkinPackageError(
                QCoreApplication::translate("SkinPackage", "无法写入“%1/%2”：那里有一个同名的文件夹。")
                    .arg(packageFolder, member.FileName));
    }

    // Everything is written into a staging folder beside the target first; a
    // full disk or any other write failure then leaves the skins as they were.
    QTemporaryDir staging(skinsFolder + QStringLiteral("/.installing-XXXXXX"));
    if (!staging.isValid())
        throw ESkinPackageError(QCoreApplication::translate("SkinPackage", "无法创建皮肤文件夹“%1”。%2")
                                    .arg(packageFolder, staging.errorString()));
    QFile::setPermissions(staging.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    for (const TUnpackedMember& member : members)
        WriteMember(staging.filePath(member.FileName), member.Content,
                    packageFolder + QLatin1Char('/') + member.FileName);

    QStringList fileNames;
    for (const TUnpackedMember& member : members)
        fileNames << member.FileName;
    // The descriptor the skin list will find in the folder, and no other.
    const QString descriptorName = TSkinList::ChooseDescriptor(fileNames);
    if (!descriptorName.isEmpty()) CheckSkinLoads(staging.path(), descriptorName);

    // Moving within one folder needs no space and cannot fail halfway through a file.
    if (!QFileInfo::exists(packageFolder)) {
        if (!QDir().rename(staging.path(), packageFolder))
            throw ESkinPackageError(
                QCoreApplication::translate("SkinPackage", "无法创建皮肤文件夹“%1”。").arg(packageFolder));
        staging.setAutoRemove(false);
    } else {
        if (!QFileInfo(packageFolder).isDir())
            throw ESkinPackageError(
                QCoreApplication::translate("SkinPackage", "无法创建皮肤文件夹“%1”。").arg(packageFolder));
        for (const TUnpackedMember& member : members) {
            const QString target = packageFolder + QLatin1Char('/') + member.FileName;
            if (::rename(QFile::encodeName(staging.filePath(member.FileName)).constData(),
                         QFile::encodeName(target).constData())
                != 0)
                throw ESkinPackageError(QCoreApplication::translate("SkinPackage", "无法写入“%1”。").arg(target));
        }
    }

    const QString descriptorPath = descriptorName.isEmpty() ? QString()
                                                            : packageFolder + QLatin1Char('/') + descriptorName;
    if (!descriptorPath.isEmpty()) {
        TDexelOptions options(optionsPath);
        options.skinPath = descriptorPath;
        if (!options.Save())
            throw ESkinPackageError(
                QCoreApplication::translate("SkinPackage", "皮肤已安装，但无法写入“%1”。").arg(options.IniPath));
    }
    return descriptorPath;
}
