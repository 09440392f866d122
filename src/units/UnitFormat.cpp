#include "units/UnitFormat.h"

#include "units/DecimalDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

int UnitFormat::Decimals() const
{
    return std::clamp(DecimalNum, 0, MaxDisplayDecimals);
}

int UnitFormat::MinIntegerDigits() const
{
    return std::clamp(Padding, 1, MaxDisplayPadding);
}

QString UnitFormat::Pattern() const
{
    return QString(MinIntegerDigits(), QLatin1Char('0')) + QLatin1Char('.') + QString(Decimals(), QLatin1Char('#'));
}

namespace {

// Adds one to the last digit; returns false when the carry ran off the front.
bool incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

struct SplitText {
    bool negative = false;
    QStringView integer; // without leading zeros
    QStringView fraction; // without trailing zeros
};

SplitText split(const QString& text)
{
    SplitText s;
    QStringView t(text);
    if (t.startsWith(QLatin1Char('-'))) {
        s.negative = true;
        t = t.mid(1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QStringView integer = dot < 0 ? t : t.left(dot);
    QStringView fraction = dot < 0 ? QStringView() : t.mid(dot + 1);
    while (!integer.isEmpty() && integer.front() == QLatin1Char('0'))
        integer = integer.mid(1);
    while (!fraction.isEmpty() && fraction.back() == QLatin1Char('0'))
        fraction.chop(1);
    s.integer = integer;
    s.fraction = fraction;
    if (integer.isEmpty() && fraction.isEmpty()) s.negative = false; // -0 is 0
    return s;
}

int compareMagnitudes(const SplitText& a, const SplitText& b)
{
    if (a.integer.size() != b.integer.size()) return a.integer.size() < b.integer.size() ? -1 : 1;
    if (const int c = a.integer.compare(b.integer); c != 0) return c < 0 ? -1 : 1;
    // Both fractions lack trailing zeros, so plain string order is numeric order.
    if (const int c = a.fraction.compare(b.fraction); c != 0) return c < 0 ? -1 : 1;
    return 0;
}

// A formatted measurement, [-]digits[.digits] with at most 19 digits, is an
// integer below 2^64 over a power of ten that long double holds exactly
// (5^19 < 2^64), and one division rounds the quotient as from_chars does.
// Its value is read at every step of a drag, where from_chars' path through
// the C library runs with cold caches.
std::optional<long double> plainDecimalValue(QStringView t)
{
    constexpr int kMostDigits = 19;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    std::uint64_t n = 0;
    int digits = 0;
    int decimals = -1;
    for (const QChar c : t) {
        if (c == QLatin1Char('.') && decimals < 0 && digits > 0) {
            decimals = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || ++digits > kMostDigits) return std::nullopt;
        n = n * 10 + std::uint64_t(c.unicode() - u'0');
        if (decimals >= 0) ++decimals;
    }
    if (digits == 0 || decimals == 0) return std::nullopt;
    long double v = static_cast<long double>(n);
    if (decimals > 0) {
        long double scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        v /= scale;
    }
    return negative ? -v : v;
}

} // namespace

QString UnitFormat::Format(long double v) const
{
    return Round(v).Text();
}

TRoundedDecimal UnitFormat::Round(long double v) const
{
    if (!std::isfinite(v)) v = 0;
    const bool negative = std::signbit(v);
    const int dec = Decimals();
    const TDecimalDigits e = SignificantDigits(std::fabs(v));
    const std::string_view digits(e.Digits.data(), e.Digits.size());

    // Digit k of the expansion stands for 10^(Exponent - k); the first "keep"
    // digits lie at or above the last decimal place shown.
    const long keep = long(e.Exponent) + dec + 1;
    std::string kept;
    long top = e.Exponent; // power of ten of kept[0]
    if (keep >= long(digits.size())) {
        kept = digits;
    } else if (keep >= 0) {
        kept = digits.substr(0, std::size_t(keep));
        if (digits[std::size_t(keep)] >= '5' && !incrementDigits(kept)) {
            kept.insert(kept.begin(), '1');
            ++top;
        }
    }

    auto digitAt = [&](long power) -> char {
        const long k = top - power;
        return k >= 0 && k < long(kept.size()) ? kept[std::size_t(k)] : '0';
    };

    std::string integer;
    for (long power = std::max(top, 0L); power >= 0; --power)
        integer.push_back(digitAt(power));
    const std::size_t firstNonZero = integer.find_first_not_of('0');
    integer.erase(0, firstNonZero == std::string::npos ? integer.size() : firstNonZero);

    std::string fraction;
    for (long power = -1; power >= -long(dec); --power)
        fraction.push_back(digitAt(power));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    const bool zero = integer.empty() && fraction.empty();
    const std::size_t minDigits = std::size_t(MinIntegerDigits());
    if (integer.size() < minDigits) integer.insert(0, minDigits - integer.size(), '0');

    TRoundedDecimal rounded;
    rounded.Negative = negative && !zero;
    rounded.Integer = std::move(integer);
    rounded.Fraction = std::move(fraction);
    return rounded;
}

QString TRoundedDecimal::Text() const
{
    std::string text;
    text.reserve(Integer.size() + Fraction.size() + 2);
    if (Negative) text.push_back('-');
    text += Integer;
    if (!Fraction.empty()) {
        text.push_back('.');
        text += Fraction;
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

long double TRoundedDecimal::Value() const
{
    // Up to 19 digits the digits are an integer below 2^64 over a power of
    // ten that long double holds exactly (5^19 < 2^64), and one division
    // rounds the quotient as from_chars does; this runs at every step of a
    // drag, where from_chars' path through the C library runs with cold caches.
    constexpr std::size_t kMostDigits = 19;
    if (Integer.size() + Fraction.size() > kMostDigits) return DecimalTextValue(Text());
    std::uint64_t n = 0;
    for (const char c : Integer)
        n = n * 10 + std::uint64_t(c - '0');
    long double scale = 1;
    for (const char c : Fraction) {
        n = n * 10 + std::uint64_t(c - '0');
        scale *= 10;
    }
    const long double v = static_cast<long double>(n) / scale;
    return Negative ? -v : v;
}

int CompareDecimalTexts(const QString& a, const QString& b)
{
    const SplitText x = split(a);
    const SplitText y = split(b);
    if (x.negative != y.negative) return x.negative ? -1 : 1;
    const int m = compareMagnitudes(x, y);
    return x.negative ? -m : m;
}

long double DecimalTextValue(const QString& text)
{
    if (const auto value = plainDecimalValue(text)) return *value;
    // from_chars ignores the process locale, which Qt sets from the
    // environment: a "," locale must not change how "0.25" reads.
    const QByteArray latin = text.trimmed().toLatin1();
    long double value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (error == std::errc::result_out_of_range) return latin.startsWith('-') ? -HUGE_VALL : HUGE_VALL;
    if (error != std::errc()) return 0;
    return value;
}
