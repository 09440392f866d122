#include "settings/SaveFailures.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include <cstdio>

namespace {

TSaveFailureHandler& currentHandler()
{
    static TSaveFailureHandler handler;
    return handler;
}

// The reasons already told, per file.
QHash<QString, QSet<QString>>& toldReasons()
{
    static QHash<QString, QSet<QString>> told;
    return told;
}

} // namespace

TSaveFailureHandler InstallSaveFailureHandler(TSaveFailureHandler handler)
{
    TSaveFailureHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

QString SaveFailureText(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("Settings", "无法保存“%1”：%2\n\n刚才的更改只保留到程序结束。")
        .arg(QDir::toNativeSeparators(path), reason.isEmpty() ? QStringLiteral("?") : reason);
}

void ReportSaveFailure(const QString& path, const QString& reason)
{
    QSet<QString>& told = toldReasons()[path];
    if (told.contains(reason)) return;
    told.insert(reason);
    const QString text = SaveFailureText(path, reason);
    if (currentHandler()) {
        currentHandler()(text);
    } else {
        std::fprintf(stderr, "Gyrolan: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

void NoteSaveSucceeded(const QString& path)
{
    toldReasons().remove(path);
}
