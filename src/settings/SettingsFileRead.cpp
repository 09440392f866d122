/*
 * Reads a settings file whole while refusing anything that is not a regular file of at most
 * kMaxSettingsFileBytes, with a warning on the error stream for each refusal.
 */
#include "settings/SettingsFileRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

void warnIgnored(const QString& path)
{
    const QString text = QCoreApplication::translate(
        "Settings", "Gyrolan: “%1”不是普通文件或大于 %2 KiB，按不存在处理。")
                             .arg(path)
                             .arg(kMaxSettingsFileBytes / 1024);
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

TSettingsRead ReadSettingsFile(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    const QFileInfo info(path);
    // The size and kind are checked before opening, so a folder or pipe is never opened and no
    // read can block on it.
    if (!info.exists()) return TSettingsRead::Missing;
    if (!info.isFile() || info.size() > kMaxSettingsFileBytes) {
        warnIgnored(path);
        return TSettingsRead::Missing;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return TSettingsRead::Unreadable;
    // Read one byte past the bound, in case the file grew since it was looked at.
    bytes = file.read(kMaxSettingsFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return TSettingsRead::Unreadable;
    }
    // A file that grew past the bound after the size check, for example to 1 MiB plus one byte, is
    // refused like an oversized one.
    if (bytes.size() > kMaxSettingsFileBytes) {
        bytes.clear();
        warnIgnored(path);
        return TSettingsRead::Missing;
    }
    return TSettingsRead::Read;
}
