#include "app/StartUp.h"

#include "platform/MessageService.h"
#include "skins/SkinPackage.h"

#include <QDir>

#include <exception>

QString PackageErrorText(const QString& packagePath, const QString& reason)
{
    return QStringLiteral("无法安装皮肤包“%1”：\n%2").arg(QDir::toNativeSeparators(packagePath), reason);
}

int InstallSkinPackages(const QStringList& packages, const QString& programFolder)
{
    int installed = 0;
    for (const QString& package : packages) {
        try {
            InstallSkinPackage(package, programFolder);
            ++installed;
        } catch (const std::exception& e) {
            ShowMessage(PackageErrorText(package, QString::fromUtf8(e.what())), IMessageService::Severity::Error);
        }
    }
    return installed;
}
