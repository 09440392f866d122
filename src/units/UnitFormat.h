#pragma once

#include <QString>

#include <string>

// The display pattern of a unit and the decimal picture formatting that
// writes a value with it.
//
// The stored DecimalNum and Padding are kept as they are, but a display
// takes at most MaxDisplayDecimals decimals and MaxDisplayPadding integer
// digits, so a damaged store cannot make a gigantic pattern or text. With 18
// significant digits judged, more decimals than that never change a sensible
// measurement anyway.
constexpr int MaxDisplayDecimals = 50;
constexpr int MaxDisplayPadding = 50;

// A value as a unit's format rounds it: the digits it shows, where the
// point goes, and the sign. The text and the number are both read off it,
// so a reading is formatted once and never parsed back.
struct TRoundedDecimal {
    bool Negative = false; // never for a value that rounds to zero
    std::string Integer; // zero-padded to the format's minimum digits
    std::string Fraction; // without trailing zeros

    // [-]Integer[.Fraction]
    QString Text() const;
    // The number the text writes, in extended precision.
    long double Value() const;
};

struct UnitFormat {
    int DecimalNum = 2;
    int Padding = 0;

    // Decimals and integer digits actually used (clamped, padding 0 acting as 1).
    int Decimals() const;
    int MinIntegerDigits() const;

    // "0" x max(Padding, 1), ".", "#" x DecimalNum: 0.## for Padding 0 and
    // 2 decimals, "000." for Padding 3 and no decimals.
    QString Pattern() const;

    // v rounded to the decimals, halves away from zero judged on v's decimal
    // expansion to 18 significant digits; the integer part zero-padded to
    // the minimum digits; trailing zeros dropped, and the "." with them when
    // no decimals remain. A value that rounds to zero carries no minus sign;
    // a non-finite v is written as 0.
    QString Format(long double v) const;
    // The same rounding, as digits and sign.
    TRoundedDecimal Round(long double v) const;
};

// Orders two texts of the form [-]digits[.digits] by the numbers they
// write: negative, zero or positive like a three-way comparison.
int CompareDecimalTexts(const QString& a, const QString& b);

// The number a formatted text writes, in extended precision.
long double DecimalTextValue(const QString& text);
