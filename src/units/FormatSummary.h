#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The five format fields of a unit, as the custom units grid carries them in
// one text ("2dp, dec, 0pad, +").
struct TUnitFormatFields {
    int DecimalNum = 2;
    bool NumeratorIsPI = false;
    int Denominator = 0;
    int Padding = 0;
    bool NegativeAngles = false;

    bool operator==(const TUnitFormatFields&) const = default;
};

// d "dp, ", then "dec, " (n <= 0) or "PI/n, " / "1/n, ", then q "pad, ", then
// "-" or "+". 3 decimals, pi/16, padding 2, negative: "3dp, PI/16, 2pad, -".
QString FormatSummary(int decimals, bool numeratorIsPi, int denominator, int padding, bool negative);
QString FormatSummary(const TUnitFormatFields& fields);

// Reads a summary back. The whole text must have the shape FormatSummary
// writes; anything else (typed by hand, cut short, numbers that do not fit
// an int) gives nothing, so a malformed summary is never committed. Numbers
// of any length read back, so the round trip also holds for more than nine
// decimals or padding digits.
std::optional<TUnitFormatFields> ParseFormatSummary(const QString& text);

// A factor as typed into the grid: a finite floating-point number, "." or
// "," as the decimal point, surrounding blanks ignored. Empty text, "inf",
// "nan", hex floats, overflowing exponents and junk give nothing.
std::optional<long double> ParseGridNumber(const QString& text);

// The factor a confirmed cell stores: unparsable or empty text counts as 0,
// and 0 is stored as 1, so no unit ever divides by zero.
long double ConfirmedFactor(const QString& text);

// The number n for a new unit's name "自定义" + n: one more than the largest
// k among the names that are exactly "自定义" followed by decimal digits, and
// at least 1. Numbers too large to count on are ignored.
qint64 NextCustomUnitNumber(const QStringList& names);
