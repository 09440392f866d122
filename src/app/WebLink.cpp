/*
 * Builds the query address of the link page from the registry values. Version is parsed as a
 * fixed-point decimal and split into a whole part and a tenths part, and WithVersion supplies the
 * program's version when the stored one is missing or does not parse.
 */
#include "app/WebLink.h"

#include <QUrl>

#ifndef GYROLAN_VERSION
#define GYROLAN_VERSION "4.0"
#endif

#include <charconv>
#include <cmath>

namespace {

// A decimal number written the way installers write versions ("4", "4.1",
// "-3.25"), in extended precision so that 4.1 has minor version 1 exactly
// after rounding to 15 digits.
bool ParseVersion(const QString& text, long double& out)
{
    QByteArray bytes = text.trimmed().toUtf8();
    // from_chars takes no leading plus sign, so it is stripped here; "+4.1" then reads as 4.1.
    if (bytes.startsWith('+')) bytes.remove(0, 1);
    if (bytes.isEmpty()) return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    long double value = 0;
    // Fixed format rejects exponents. Because end must reach last, trailing text such as "4.1a" is
    // refused.
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (error != std::errc() || end != last || !std::isfinite(value)) return false;
    // The whole part must fit an integer.
    if (std::fabs(value) >= 1e15L) return false;
    out = value;
    return true;
}

QString Encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString WebLinkAddress(const QString& site, const TWebLinkValues& values, const QString& action)
{
    if (!values.Version) return {};
    long double version = 0;
    if (!ParseVersion(*values.Version, version)) return {};
    const long double whole = std::trunc(version);
    // The fraction is scaled by ten. "4.1" gives whole 4 and minor close to 1, which prints as 1
    // at 15 significant digits. "-3.25" gives whole -3 and minor -2.5.
    const double minor = double((version - whole) * 10);
    QString address = site + kWebLinkPage + QStringLiteral("?app=") + Encoded(values.AppId) + QStringLiteral("&ver=")
        + QString::number((long long)whole) + QStringLiteral("&minorver=")
        + QString::number(minor == 0 ? 0.0 : minor, 'g', 15);
    if (!action.isEmpty()) address += QStringLiteral("&action=") + Encoded(action);
    if (!values.Aid.isEmpty()) address += QStringLiteral("&aid=") + Encoded(values.Aid);
    return address;
}

QString ProgramVersion()
{
    return QStringLiteral(GYROLAN_VERSION);
}

TWebLinkValues WithVersion(TWebLinkValues values, const QString& programVersion)
{
    long double version = 0;
    // A Version that parses is kept exactly as written; only a missing or unparsable one is
    // replaced.
    if (!values.Version || !ParseVersion(*values.Version, version)) values.Version = programVersion;
    return values;
}
