/*
 * Tests Gcd on fixed pairs, and tests FractionText. FractionText reduces a numerator n over a
 * denominator d by their common factor and writes the result as an integer, a multiple of π, or a
 * slash fraction.
 */
#include "units/FractionText.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

struct GcdCase {
    qint64 a;
    qint64 b;
    qint64 gcd;
};

class GcdTest : public ::testing::TestWithParam<GcdCase> { };

TEST_P(GcdTest, FollowsEuclidByRemainders)
{
    const GcdCase& c = GetParam();
    EXPECT_EQ(Gcd(c.a, c.b), c.gcd);
}

// The pairs include zero on either side (0 and 0 give 0), adjacent large values, and values beyond
// 32 bits: 2^62 and 2^40 give 2^40.
INSTANTIATE_TEST_SUITE_P(Pairs, GcdTest,
                         ::testing::Values(GcdCase{12, 8, 4}, GcdCase{8, 12, 4}, GcdCase{7, 0, 7}, GcdCase{0, 5, 5},
                                           GcdCase{0, 0, 0}, GcdCase{17, 5, 1}, GcdCase{2147483646, 2147483647, 1},
                                           GcdCase{(qint64(1) << 62), qint64(1) << 40, qint64(1) << 40}));

struct FractionCase {
    qint64 n;
    qint64 d;
    bool withPi;
    const char16_t* text;
};

class FractionTextTest : public ::testing::TestWithParam<FractionCase> { };

TEST_P(FractionTextTest, WritesTheReducedFraction)
{
    const FractionCase& c = GetParam();
    EXPECT_EQ(FractionText(c.n, c.d, c.withPi), QString::fromUtf16(c.text));
}

// In these rows, 2/8 with π reduces to π/4, and a numerator of 1 is dropped before π. Zero stays
// "0" with or without π, and a zero or negative denominator prints only the numerator.
INSTANTIATE_TEST_SUITE_P(Table, FractionTextTest,
                         ::testing::Values(FractionCase{0, 4, false, u"0"}, FractionCase{0, 4, true, u"0"},
                                           FractionCase{4, 4, false, u"1"}, FractionCase{4, 4, true, u"\u03C0"},
                                           FractionCase{8, 4, false, u"2"}, FractionCase{8, 4, true, u"2\u03C0"},
                                           FractionCase{1, 4, false, u"1/4"}, FractionCase{2, 8, true, u"\u03C0/4"},
                                           FractionCase{3, 4, false, u"3/4"}, FractionCase{6, 8, true, u"3\u03C0/4"},
                                           FractionCase{9, 12, false, u"3/4"},
                                           FractionCase{1, 2147483647, false, u"1/2147483647"},
                                           // Outside the domain: still a sensible text.
                                           FractionCase{-3, 4, false, u"-3/4"}, FractionCase{5, 0, false, u"5"},
                                           FractionCase{5, -4, true, u"5"}));

// π must be the single code unit U+03C0.
TEST(FractionTextTest, PiIsTheSingleGreekLetter)
{
    const QString text = FractionText(1, 1, true);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text.at(0).unicode(), 0x03C0);
}

} // namespace
