#include "settings/FloatText.h"

#include <cmath>
#include <cstdio>

QString FloatText(long double value)
{
    if (!std::isfinite(value)) return QStringLiteral("0");
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.15Lg", value);
    QString s = QString::fromLatin1(buf);
    // snprintf follows the C locale here (Qt never changes LC_NUMERIC for us),
    // but be safe against a process that did.
    s.replace(u',', u'.');
    return s;
}
