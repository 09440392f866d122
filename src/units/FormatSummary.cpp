/*
 * Converts between a unit's five format fields and the one-line summary the custom units grid
 * shows, reads factors typed into the grid, and picks the next free custom unit number.
 * FormatSummary writes the text and ParseFormatSummary accepts only that exact shape, so the two
 * round-trip.
 */
#include "units/FormatSummary.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

QString FormatSummary(int decimals, bool numeratorIsPi, int denominator, int padding, bool negative)
{
    QString s = QString::number(decimals) + QStringLiteral("dp, ");
    // A denominator of 0 or below writes "dec" and drops numeratorIsPi, so "2dp, dec, 0pad, +"
    // reads back with NumeratorIsPI false whatever was passed.
    if (denominator <= 0)
        s += QStringLiteral("dec, ");
    else
        s += (numeratorIsPi ? QStringLiteral("PI") : QStringLiteral("1")) + u'/' + QString::number(denominator)
            + QStringLiteral(", ");
    s += QString::number(padding) + QStringLiteral("pad, ");
    s += negative ? u'-' : u'+';
    return s;
}

QString FormatSummary(const TUnitFormatFields& f)
{
    return FormatSummary(f.DecimalNum, f.NumeratorIsPI, f.Denominator, f.Padding, f.NegativeAngles);
}

std::optional<TUnitFormatFields> ParseFormatSummary(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^(-?[0-9]+)dp, (?:dec|(1|PI)/([0-9]+)), (-?[0-9]+)pad, ([+-])$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch()) return std::nullopt;

    bool ok = false;
    TUnitFormatFields f;
    // The pattern allows digit runs of any length, so toInt can still fail on a value beyond int,
    // and the whole summary is then rejected.
    f.DecimalNum = m.captured(1).toInt(&ok);
    if (!ok) return std::nullopt;
    // Group 2 is captured only in the fraction branch; for "dec", Denominator stays 0 and
    // NumeratorIsPI stays false.
    if (m.hasCaptured(2)) {
        f.NumeratorIsPI = m.captured(2) == QStringLiteral("PI");
        f.Denominator = m.captured(3).toInt(&ok);
        if (!ok) return std::nullopt;
    }
    f.Padding = m.captured(4).toInt(&ok);
    if (!ok) return std::nullopt;
    f.NegativeAngles = m.captured(5) == QStringLiteral("-");
    return f;
}

std::optional<long double> ParseGridNumber(const QString& text)
{
    QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty() || text.trimmed().size() != t.size()) return std::nullopt;
    // The comma becomes a point, so "1,5" reads as 1.5.
    t.replace(',', '.');
    for (char c : t) {
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return std::nullopt; // no "inf", "nan", hex floats or junk
    }
    char* end = nullptr;
    const long double v = std::strtold(t.constData(), &end);
    // The end must reach the terminator, so "1e" stops at 'e' and is rejected; an exponent that
    // overflows gives a non-finite value and is rejected too.
    if (end == t.constData() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

long double ConfirmedFactor(const QString& text)
{
    const long double v = ParseGridNumber(text).value_or(0.0L);
    return v == 0 ? 1.0L : v;
}

qint64 NextCustomUnitNumber(const QStringList& names)
{
    static const QRegularExpression numbered(QStringLiteral("^自定义([0-9]+)$"));
    qint64 n = 1;
    for (const QString& name : names) {
        const QRegularExpressionMatch m = numbered.match(name);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const qint64 k = m.captured(1).toLongLong(&ok);
        // A k at the qint64 maximum would overflow k + 1, and toLongLong fails on longer runs. For
        // example, names "自定义3" and "自定义10" give 11.
        if (!ok || k == std::numeric_limits<qint64>::max()) continue;
        n = std::max(n, k + 1);
    }
    return n;
}
