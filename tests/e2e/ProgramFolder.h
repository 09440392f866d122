#pragma once

// A copy of the built program folder per test, fresh stores and a private
// environment for a run, and reading what a run of the program left in it.

#include "XSession.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QString>

#include <optional>
#include <utility>

inline bool CopyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The file's text, empty when it cannot be read.
inline QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The options file once the program ended on a terminate, which it saves
// on; empty when it did not end in time.
inline QString OptionsAfterTerminate(QProcess& program, const QString& programFolder)
{
    program.terminate();
    if (!program.waitForFinished(10000)) return {};
    return ReadFile(QDir(programFolder).filePath("Gyrolan.ini"));
}

// The angles of arms A and B that the options file stores.
inline std::optional<std::pair<double, double>> StoredArmAngles(const QString& options)
{
    auto angle = [&](const char* key) {
        return QRegularExpression(QStringLiteral("(?m)^%1=([-0-9.eE+]+)\\r?$").arg(QLatin1String(key))).match(options);
    };
    const QRegularExpressionMatch a = angle("AngleA");
    const QRegularExpressionMatch b = angle("AngleB");
    if (!a.hasMatch() || !b.hasMatch()) return std::nullopt;
    return std::pair(a.captured(1).toDouble(), b.captured(1).toDouble());
}

// A run of the program changes the stores in its folder; every test starts
// from the shipped ones.
inline void FreshStores(const QString& programFolder, const QByteArray& options = {})
{
    // A first start in every respect but the splash, which would cover the
    // protractor for its first seconds.
    QFile::remove(QDir(programFolder).filePath("Gyrolan.ini"));
    QFile file(QDir(programFolder).filePath("Gyrolan.ini"));
    if (file.open(QIODevice::WriteOnly)) file.write("[Options]\nHideSplash=1\n" + options);
    QFile::remove(QDir(programFolder).filePath("angles.ini"));
    QFile::copy(QStringLiteral(GYROLAN_SOURCE_DIR "/data/angles.ini"), QDir(programFolder).filePath("angles.ini"));
}

// The session's display, and configuration and data folders of the test's
// own, so that no per-user file of the machine takes part or is written.
inline QProcessEnvironment ProgramEnvironment(const TXSession& session, const QTemporaryDir& dir)
{
    QProcessEnvironment env = session.environment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    // The tests read the Chinese interface, whatever the machine's locale.
    env.insert("LANGUAGE", "zh_CN");
    // No session bus: nothing may start one behind the test's back.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
    return env;
}
