/*
 * Writes a reduced fraction, optionally with π, for display. FractionText divides n and d by their
 * Gcd and then builds the numerator and denominator texts.
 */
#include "units/FractionText.h"

#include <limits>

qint64 Gcd(qint64 a, qint64 b)
{
    while (b != 0) {
        const qint64 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

QString FractionText(qint64 n, qint64 d, bool withPi)
{
    if (n == 0) return QStringLiteral("0");
    if (d <= 0) return QString::number(n);
    if (n < 0) {
        // -n cannot overflow for any n above the smallest qint64.
        if (n == std::numeric_limits<qint64>::min()) return QString::number(n);
        // Recursing on -n writes the sign once and keeps the reduction on positive values.
        return QLatin1Char('-') + FractionText(-n, d, withPi);
    }

    // Both are positive here, so g is at least 1. For example, 6/8 gives g = 2 and "3/4".
    const qint64 g = Gcd(n, d);
    const qint64 num = n / g;
    const qint64 den = d / g;
    const QString pi = withPi ? QStringLiteral("\u03C0") : QString();

    QString numerator;
    if (num == 1)
        numerator = withPi ? pi : QStringLiteral("1");
    else
        numerator = QString::number(num) + pi;
    if (den == 1) return numerator;
    return numerator + QLatin1Char('/') + QString::number(den);
}
