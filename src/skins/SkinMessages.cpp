#include "skins/SkinMessages.h"

QString SkinVersionWarningText(const QString& skinName, int gyrolanVersion)
{
    const QString version = QString::number(gyrolanVersion);
    return QStringLiteral("此皮肤 \"") + skinName + QStringLiteral("\" 是制作版本 ") + version
        + QStringLiteral(" 量角器.\r\n\r\n") + QStringLiteral("删除此皮肤或获取版本") + version
        + QStringLiteral(" 量角器从 ") + QString::fromUtf16(kMakerWebHost);
}

QString SkinUnrecoverableText(const QString& skinName)
{
    return QStringLiteral("皮肤有一个不可恢复的问题 \"") + skinName + QStringLiteral("\".\r\n\r\n")
        + QStringLiteral("请删除此皮肤修复这个错误.");
}

QString SkinProblemText()
{
    return QStringLiteral("There is a problem with one of the skins.");
}
