/*
 * Tells the user about failed settings saves, once per file and reason until that file saves
 * again. Report records the reason under the path before passing the text to the handler or the
 * error stream, and NoteSucceeded forgets the path. The free functions do the same when no tracker
 * is given, printing every failure each time.
 */
#include "settings/SaveFailures.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

void printFailure(const QString& text)
{
    std::fprintf(stderr, "Gyrolan: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

TSaveFailures::TSaveFailures(TSaveFailureHandler handler)
    : m_handler(std::move(handler))
{ }

QString SaveFailureText(const QString& path, const QString& reason)
{
    // An empty reason shows as "?", so the message never ends without one.
    return QCoreApplication::translate("Settings", "无法保存“%1”：%2\n\n刚才的更改只保留到程序结束。")
        .arg(QDir::toNativeSeparators(path), reason.isEmpty() ? QStringLiteral("?") : reason);
}

void TSaveFailures::Report(const QString& path, const QString& reason)
{
    QSet<QString>& told = m_told[path];
    if (told.contains(reason)) return;
    told.insert(reason);
    const QString text = SaveFailureText(path, reason);
    if (m_handler)
        m_handler(text);
    else
        printFailure(text);
}

void TSaveFailures::NoteSucceeded(const QString& path)
{
    m_told.remove(path);
}

void ReportSaveFailure(TSaveFailures* failures, const QString& path, const QString& reason)
{
    if (failures)
        failures->Report(path, reason);
    else
        printFailure(SaveFailureText(path, reason));
}

void NoteSaveSucceeded(TSaveFailures* failures, const QString& path)
{
    if (failures) failures->NoteSucceeded(path);
}
