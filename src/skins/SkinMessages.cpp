/*
 * Builds the texts shown to the user for skin problems. The first two go through Qt translation
 * under the "SkinMessages" context and fill their placeholders; the third is fixed.
 */
#include "skins/SkinMessages.h"

#include <QCoreApplication>

QString SkinVersionWarningText(const QString& skinName, int gyrolanVersion)
{
    // One argument list: a skin's name holding "%2" stays as it is.
    return QCoreApplication::translate("SkinMessages",
                                       "此皮肤 \"%1\" 是制作版本 %2 量角器.\r\n\r\n删除此皮肤或获取版本%2 量角器从 %3")
        .arg(skinName, QString::number(gyrolanVersion), QString::fromUtf16(kMakerWebHost));
}

QString SkinUnrecoverableText(const QString& skinName)
{
    return QCoreApplication::translate("SkinMessages", "皮肤有一个不可恢复的问题 \"%1\".\r\n\r\n请删除此皮肤修复这个错误.")
        .arg(skinName);
}

QString SkinProblemText()
{
    // Not passed through translate, so it reads the same in every language.
    return QStringLiteral("There is a problem with one of the skins.");
}
