/*
 * Tests UnitFormat's picture, its formatting of long doubles, and two helpers on decimal text.
 * Pattern writes max(padding, 1) zeros, a separator and one hash per decimal, treating negative
 * fields as zero and capping huge ones at MaxDisplayPadding and MaxDisplayDecimals. Format rounds
 * halves away from zero, judged on an 18-significant-digit expansion. It pads the integer part and
 * drops trailing zeros and a bare separator, and it never writes -0 or text for non-finite values.
 * CompareDecimalTexts orders texts by the number written, and DecimalTextValue must read text
 * exactly as std::from_chars reads it after trimming.
 */
#include "units/UnitFormat.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct PatternCase {
    int padding;
    int decimals;
    const char* pattern;
};

class PatternTest : public ::testing::TestWithParam<PatternCase> { };

TEST_P(PatternTest, BuildsZerosSeparatorAndHashes)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ((UnitFormat{c.decimals, c.padding}).Pattern(), QString::fromLatin1(c.pattern));
}

// Padding 0 and 1 both give a single leading zero, and negative padding or decimals count as zero.
INSTANTIATE_TEST_SUITE_P(Patterns, PatternTest,
                         ::testing::Values(PatternCase{0, 2, "0.##"}, PatternCase{3, 0, "000."},
                                           PatternCase{1, 4, "0.####"}, PatternCase{-4, -1, "0."},
                                           PatternCase{2, 1, "00.#"}));

// With both fields at int max, the pattern is exactly MaxDisplayPadding zeros, the separator and
// MaxDisplayDecimals hashes.
TEST(PatternTest, HugeFieldsAreCappedSoThePatternStaysSmall)
{
    const QString pattern = (UnitFormat{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}).Pattern();
    EXPECT_EQ(pattern,
              QString(MaxDisplayPadding, QLatin1Char('0')) + QLatin1Char('.')
                  + QString(MaxDisplayDecimals, QLatin1Char('#')));
}

struct FormatCase {
    long double value;
    int padding;
    int decimals;
    const char* text;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> { };

TEST_P(FormatTest, WritesTheRoundedValue)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ((UnitFormat{c.decimals, c.padding}).Format(c.value), QString::fromLatin1(c.text))
        << "value " << static_cast<double>(c.value) << " padding " << c.padding << " decimals " << c.decimals;
}

// 179.996 to two decimals rounds to 180.00 and loses its trailing zeros. 0.125 is exact in binary,
// so it is a true half and goes up to 0.13. 12345 is longer than its padding and is never cut.
// -0.001 rounds to zero and prints as 0.
INSTANTIATE_TEST_SUITE_P(Pictures, FormatTest,
                         ::testing::Values(
                             // The picture 0.##.
                             FormatCase{45, 0, 2, "45"}, FormatCase{45.5L, 0, 2, "45.5"},
                             FormatCase{0.254L, 0, 2, "0.25"}, FormatCase{179.996L, 0, 2, "180"},
                             FormatCase{0, 0, 2, "0"}, FormatCase{0.125L, 0, 2, "0.13"}, FormatCase{9.999L, 0, 2, "10"},
                             FormatCase{1234567.891L, 0, 2, "1234567.89"}, FormatCase{0.0049L, 0, 2, "0"},
                             FormatCase{1e-30L, 0, 2, "0"}, FormatCase{1e20L, 0, 2, "100000000000000000000"},
                             // Padding and no decimals: the separator never appears.
                             FormatCase{7.5L, 3, 0, "008"}, FormatCase{45, 3, 0, "045"}, FormatCase{89.5L, 0, 0, "90"},
                             FormatCase{2.5L, 0, 0, "3"}, FormatCase{0.4L, 0, 0, "0"}, FormatCase{12345, 2, 0, "12345"},
                             FormatCase{7.25L, 3, 1, "007.3"}, FormatCase{0.5L, 0, 1, "0.5"},
                             FormatCase{3.5L, 0, -3, "4"},
                             // Negative values: halves away from zero, and no "-0".
                             FormatCase{-7.5L, 3, 0, "-008"}, FormatCase{-0.254L, 0, 2, "-0.25"},
                             FormatCase{-0.001L, 0, 2, "0"}, FormatCase{-0.0L, 0, 2, "0"},
                             // Non-finite values have no text of their own.
                             FormatCase{std::numeric_limits<long double>::infinity(), 0, 2, "0"},
                             FormatCase{std::numeric_limits<long double>::quiet_NaN(), 0, 2, "0"}));

TEST(FormatTest, HalvesAreJudgedOnEighteenSignificantDigits)
{
    // Just below 0.125 by far less than the 18th digit: the expansion reads
    // 0.125000000000000000, a half, so it goes up.
    EXPECT_EQ((UnitFormat{2, 0}).Format(std::nextafter(0.125L, 0.0L)), QStringLiteral("0.13"));
    // The double nearest 1.005 is 1.00499999999999989..., which is below the half.
    EXPECT_EQ((UnitFormat{2, 0}).Format(static_cast<long double>(1.005)), QStringLiteral("1"));
    // The long double nearest 1.005 lies so close to it that its 18-digit expansion reads as
    // exactly the half, so it rounds up.
    EXPECT_EQ((UnitFormat{2, 0}).Format(1.005L), QStringLiteral("1.01"));
    // Digits beyond the 18th are never shown, however many decimals are asked.
    EXPECT_EQ((UnitFormat{30, 0}).Format(static_cast<long double>(0.1)), QStringLiteral("0.100000000000000006"));
}

// Padding of a billion is capped, so the text is MaxDisplayPadding characters with the 5 last.
// Decimals of int max still show only 0.25 because trailing zeros are dropped.
TEST(FormatTest, HugeFieldsAreCapped)
{
    const QString padded = (UnitFormat{2, 1'000'000'000}).Format(5);
    EXPECT_EQ(padded, QString(MaxDisplayPadding - 1, QLatin1Char('0')) + QLatin1Char('5'));
    EXPECT_EQ((UnitFormat{std::numeric_limits<int>::max(), 0}).Format(0.25L), QStringLiteral("0.25"));
}

struct CompareCase {
    const char* a;
    const char* b;
    int order;
};

class CompareTest : public ::testing::TestWithParam<CompareCase> { };

// Each pair is checked both ways, so the result must flip sign when the texts swap. Leading zeros,
// trailing zeros and a minus on zero do not change the order.
TEST_P(CompareTest, OrdersByTheNumberWritten)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(CompareDecimalTexts(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order);
    EXPECT_EQ(CompareDecimalTexts(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order);
}

INSTANTIATE_TEST_SUITE_P(Texts, CompareTest,
                         ::testing::Values(CompareCase{"045", "45", 0}, CompareCase{"0.25", "0.3", -1},
                                           CompareCase{"10", "9.99", 1}, CompareCase{"-1", "0", -1},
                                           CompareCase{"-0", "0", 0}, CompareCase{"-2", "-1.5", -1},
                                           CompareCase{"1.5", "1.50", 0}, CompareCase{"100", "99", 1},
                                           CompareCase{"0.05", "0.5", -1}));

// Leading zeros are accepted, and text that reads as no number gives 0.
TEST(DecimalTextValueTest, ReadsPlainDecimalsRegardlessOfLocale)
{
    EXPECT_EQ(DecimalTextValue(QStringLiteral("045")), 45.0L);
    EXPECT_EQ(DecimalTextValue(QStringLiteral("-0.25")), -0.25L);
    EXPECT_EQ(DecimalTextValue(QStringLiteral("x")), 0.0L);
}

// Every text is read to the same value as the C++ library reads it: short
// decimals, ones too long to hold in 64 bits, and ones it reads only in part.
TEST(DecimalTextValueTest, ReadsAsFromCharsDoes)
{
    // A fixed seed makes every run generate the same texts.
    std::mt19937 rng(1213);
    const auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s.push_back(char('0' + std::uniform_int_distribution<int>(0, 9)(rng)));
        return s;
    };
    // Hand-picked texts cover partial reads such as 12abc and 1.2.3, a lone sign or dot, exponent
    // form, a leading plus and surrounding spaces.
    std::vector<std::string> texts = {"0",  "-0",    "-0.000", "5.",  ".5",   "1e3", "12abc", "-",
                                      ".",  "1.2.3", "0.1",    "0.3", "1--2", "+1",  " 7.5 "};
    for (int i = 0; i < 20000; ++i) {
        // The integer part stays at 1 to 12 digits through the modulo, while fraction parts reach
        // 13 or 25 digits, often more than a 64-bit integer holds. Every third text is negative,
        // and every fourth has no fraction.
        std::uniform_int_distribution<int> length(0, i % 2 ? 12 : 24);
        std::string t = i % 3 == 0 ? "-" : "";
        t += digits(1 + length(rng) % 12);
        if (i % 4 != 0) {
            t.push_back('.');
            t += digits(1 + length(rng));
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        // The expected value comes from from_chars on the trimmed text, with a failed parse
        // counting as 0. from_chars stops at the first character it cannot use, so 12abc expects
        // 12, and it rejects a leading plus, so +1 expects 0.
        std::string trimmed = QString::fromStdString(t).trimmed().toStdString();
        long double expected = 0;
        const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), expected);
        if (error != std::errc()) expected = 0;
        const long double value = DecimalTextValue(QString::fromStdString(t));
        ASSERT_EQ(value, expected) << t;
        // signbit tells -0 from 0, so a text such as -0.000 must read as negative zero, as it does
        // through from_chars.
        ASSERT_EQ(std::signbit(value), std::signbit(expected)) << t;
    }
}

} // namespace
