/*
 * Reads and writes the program's settings through QSettings. The class's members open a store by
 * organisation and application name and hand it to the free functions, which take any QSettings,
 * so another store can be passed in. Text values go through TextValue, which turns a missing or
 * list-typed value into an empty string. A write is synced at once and reports whether the store
 * took it.
 */
#include "platform/QtKelvaroRegistry.h"

#include <QSettings>

namespace {

const QString kOrganisation = QStringLiteral("Kelvaro");

// A missing key gives an invalid QVariant and so an empty string; any other type is converted with
// toString().
QString TextValue(const QSettings& key, const QString& name)
{
    const QVariant value = key.value(name);
    // A list (a value with commas in an INI store) is not a text we can use.
    if (!value.isValid() || value.userType() == QMetaType::QStringList) return {};
    return value.toString();
}

} // namespace

namespace kelvaro {

TWebLinkValues ReadWebLinkValues(const QSettings& programKey)
{
    TWebLinkValues values;
    // Version is left at its default when the key is absent; appid and aid are read either way and
    // come out empty when absent.
    if (programKey.contains(QStringLiteral("Version")))
        values.Version = TextValue(programKey, QStringLiteral("Version"));
    values.AppId = TextValue(programKey, QStringLiteral("appid"));
    values.Aid = TextValue(programKey, QStringLiteral("aid"));
    return values;
}

QString ReadMagnifierPath(const QSettings& magnifierKey)
{
    return TextValue(magnifierKey, QStringLiteral("InstalPath"));
}

bool WriteInstallPath(QSettings& programKey, const QString& programPath)
{
    // A read-only store fails at once, without attempting the write.
    if (!programKey.isWritable()) return false;
    programKey.setValue(QStringLiteral("InstalPath"), programPath);
    // sync() writes now, so status() reports on this write rather than on a later flush.
    programKey.sync();
    return programKey.status() == QSettings::NoError;
}

bool RecordInstallPath(const QString& programPath)
{
    QSettings key(kOrganisation, QStringLiteral("Gyrolan"));
    return WriteInstallPath(key, programPath);
}

} // namespace kelvaro

TWebLinkValues TQtKelvaroRegistry::WebLinkValues() const
{
    // A fresh QSettings is opened for each call; nothing is kept between calls.
    const QSettings key(kOrganisation, QStringLiteral("Gyrolan"));
    return kelvaro::ReadWebLinkValues(key);
}

QString TQtKelvaroRegistry::MagnifierPath() const
{
    const QSettings key(kOrganisation, QStringLiteral("Magnifier"));
    return kelvaro::ReadMagnifierPath(key);
}
