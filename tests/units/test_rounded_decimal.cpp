/*
 * Checks that the TRoundedDecimal from UnitFormat::Round agrees with UnitFormat::Format. Its Text
 * must equal the formatted string, and its Value must equal what DecimalTextValue reads from that
 * string, down to NaN and the sign of zero. Fixed cases cover signed zeros, halves, padding, tiny
 * and huge magnitudes, many decimals and infinity; a seeded generator then tries 20000 random
 * combinations.
 */
#include "units/UnitFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The rounding's text is what Format writes, and its value what that text
// reads as: the reading never goes through the text, yet must not differ.
void expectAsTheText(long double v, UnitFormat format)
{
    const TRoundedDecimal rounded = format.Round(v);
    const QString text = format.Format(v);
    ASSERT_EQ(rounded.Text(), text) << double(v);
    const long double value = rounded.Value();
    const long double read = DecimalTextValue(text);
    // NaN never equals itself, so two NaNs count as agreeing; the separate signbit check catches 0
    // against -0, which compare equal.
    ASSERT_TRUE(value == read || (std::isnan(value) && std::isnan(read)))
        << text.toStdString() << ": " << double(value) << " vs " << double(read);
    ASSERT_EQ(std::signbit(value), std::signbit(read)) << text.toStdString();
}

} // namespace

TEST(RoundedDecimal, TextAndValueAgreeWithTheFormattedText)
{
    struct Case {
        long double value;
        int decimals;
        int padding;
    };
    const Case cases[] = {
        {0.0L, 2, 0},          {-0.0L, 2, 0},        {-0.004L, 2, 0},      {45.0L, 2, 0},
        {45.125L, 2, 0},       {-45.125L, 2, 3},     {0.1745329L, 4, 0},   {359.99999L, 3, 0},
        {7.5L, 0, 5},          {1e-30L, 40, 0},      {1.25e-20L, 30, 2},   {123456789.123456789L, 12, 0},
        {9.999999999999999e18L, 2, 0}, {1e25L, 2, 30}, {3.0L, 50, 50},     {INFINITY, 2, 0},
    };
    for (const Case& c : cases)
        expectAsTheText(c.value, UnitFormat{c.decimals, c.padding});
}

TEST(RoundedDecimal, AgreesOverRandomReadings)
{
    // A fixed seed makes every run try the same values.
    std::mt19937_64 random(27);
    std::uniform_real_distribution<double> angle(-720.0, 720.0);
    std::uniform_int_distribution<int> decimals(0, 20);
    std::uniform_int_distribution<int> padding(0, 12);
    std::uniform_int_distribution<int> scale(-8, 12);
    for (int i = 0; i < 20000; ++i) {
        // Scaling by 10^-8 to 10^12 spreads readings from near zero up to about 7.2 × 10^14 in
        // magnitude.
        const long double v = static_cast<long double>(angle(random)) * std::pow(10.0L, scale(random));
        expectAsTheText(v, UnitFormat{decimals(random), padding(random)});
    }
}
