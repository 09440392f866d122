/*
 * Installs command-line skin packages one at a time, showing an error for each that fails and
 * counting the ones that succeed. It also sweeps leftover save temporaries from the folders of the
 * options and unit files, and turns the package and server results into the exit code of a start
 * without a window. Both InstallSkinPackages overloads go through installEach and differ only in
 * the install call they pass.
 */
#include "app/StartUp.h"

#include "services/MessageService.h"
#include "settings/AtomicFile.h"
#include "skins/SkinPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

QString PackageErrorText(const QString& packagePath, const QString& reason)
{
    return QCoreApplication::translate("StartUp", "无法安装皮肤包“%1”：\n%2")
        .arg(QDir::toNativeSeparators(packagePath), reason);
}

namespace {

// Each package's std::exception is caught on its own, so a failure shows its reason and the loop
// moves on. The count rises only when install returns normally.
template <class Install> int installEach(const QStringList& packages, IMessageService& messages, Install install)
{
    int installed = 0;
    for (const QString& package : packages) {
        try {
            install(package);
            ++installed;
        } catch (const std::exception& e) {
            messages.ShowMessage(PackageErrorText(package, QString::fromUtf8(e.what())),
                                 IMessageService::Severity::Error);
        }
    }
    return installed;
}

} // namespace

int InstallSkinPackages(const QStringList& packages, const QString& programFolder, IMessageService& messages)
{
    return installEach(packages, messages, [&](const QString& package) { InstallSkinPackage(package, programFolder); });
}

int InstallSkinPackages(const QStringList& packages, const TProgramPaths& paths, IMessageService& messages)
{
    // A package sets the current skin in the options file, whose folder an
    // installed program may not have made yet.
    if (!packages.isEmpty()) paths.PrepareSettingsFolder();
    return installEach(packages, messages, [&](const QString& package) {
        InstallSkinPackage(package, paths.PackageSkinsFolder(), paths.OptionsFile());
    });
}

void RemoveStaleSaveTemporaries(const TProgramPaths& paths)
{
    QStringList folders;
    // The three files may lie in one folder. Each folder is collected once, so it is swept once.
    for (const QString& file : {paths.OptionsFile(), paths.ShippedUnitsFile(), paths.UserUnitsFile()}) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!folders.contains(folder)) folders << folder;
    }
    for (const QString& folder : folders)
        removeStaleTemporaries(folder);
}

int HeadlessExitCode(int packagesAsked, int packagesInstalled, int serverCode)
{
    // A nonzero server code wins. For example, 3 packages asked, 2 installed and server 0 gives 1,
    // while server 5 gives 5 whatever the packages did.
    if (serverCode != 0) return serverCode;
    return packagesInstalled < packagesAsked ? 1 : 0;
}
