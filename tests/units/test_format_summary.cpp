/*
 * Tests that a unit's display format survives a round trip through its five-field summary text and
 * that malformed summaries are refused. It then checks how grid numbers are written and parsed,
 * how a stored factor falls back to 1, and how the next free custom unit number is found.
 */
#include "units/FormatSummary.h"
#include "settings/FloatText.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(FormatSummaryText, BuildsTheFiveFields)
{
    struct Case {
        TUnitFormatFields f;
        const char* text;
    };
    // Read against their texts, the fields run: decimals, pi, denominator, padding, and a flag
    // written as - when set. For example, {3, true, 16, 2, true} gives "3dp, PI/16, 2pad, -",
    // while a denominator of zero or less writes "dec" whatever the pi flag says.
    const Case cases[] = {
        {{2, false, 0, 0, false}, "2dp, dec, 0pad, +"},
        {{3, true, 16, 2, true}, "3dp, PI/16, 2pad, -"},
        {{0, false, 8, 9, false}, "0dp, 1/8, 9pad, +"},
        {{5, true, 0, 1, true}, "5dp, dec, 1pad, -"}, // pi without a fraction is no fraction
        {{1, false, -4, 0, false}, "1dp, dec, 0pad, +"}, // negative denominators mean none
        {{9, false, 99999, 0, false}, "9dp, 1/99999, 0pad, +"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSummary(c.f), QString::fromUtf8(c.text));
}

TEST(FormatSummaryText, ReadsBackWhatItWrites)
{
    // Every row here has pi set only alongside a positive denominator. A row like {5, true, 0,
    // ...} writes "dec", which loses the pi flag, so it could not read back equal.
    const TUnitFormatFields cases[] = {
        {2, false, 0, 0, false},    {3, true, 16, 2, true},   {0, false, 8, 9, false},
        {9, false, 99999, 0, true}, {12, true, 7, 15, false}, // more than one digit survives too
    };
    for (const TUnitFormatFields& f : cases) {
        const auto back = ParseFormatSummary(FormatSummary(f));
        ASSERT_TRUE(back.has_value()) << FormatSummary(f).toStdString();
        EXPECT_EQ(*back, f);
    }
}

TEST(FormatSummaryText, RefusesMalformedText)
{
    // Each text breaks one rule: too few fields, a non-digit count, a numerator other than 1 or
    // PI, a missing denominator, an unknown sign, a trailing space, or a number too large for its
    // field.
    const char* bad[] = {"",
                         "2dp",
                         "2dp, dec, 0pad",
                         "xdp, dec, 0pad, +",
                         "2dp, 2/8, 0pad, +",
                         "2dp, PI/, 0pad, +",
                         "2dp, dec, 0pad, *",
                         "2dp, dec, 0pad, + ",
                         "99999999999dp, dec, 0pad, +",
                         "2dp, 1/99999999999, 0pad, +"};
    for (const char* text : bad)
        EXPECT_FALSE(ParseFormatSummary(QString::fromUtf8(text))) << text;
}

TEST(GridNumbers, TextAndParsing)
{
    EXPECT_EQ(FloatText(1), QStringLiteral("1"));
    EXPECT_EQ(FloatText(0.9L), QStringLiteral("0.9"));
    EXPECT_EQ(FloatText(3.14159265358979L), QStringLiteral("3.14159265358979"));
    EXPECT_EQ(FloatText(6400), QStringLiteral("6400"));
    EXPECT_EQ(FloatText(1e20L), QStringLiteral("1e+20"));

    struct Case {
        const char* text;
        bool ok;
        long double value;
    };
    // A comma is accepted as the decimal point, and a bare leading or trailing dot is allowed.
    // Infinities, NaN, overflowing exponents, hex, doubled dots and a full-width digit are all
    // refused.
    const Case cases[] = {
        {"1", true, 1},        {"1.", true, 1},     {".5", true, 0.5L}, {"2,5", true, 2.5L},
        {"-3", true, -3},      {"1e3", true, 1000}, {"", false, 0},     {"-", false, 0},
        {"1e", false, 0},      {"a", false, 0},     {"inf", false, 0},  {"nan", false, 0},
        {"1e99999", false, 0}, {"0x10", false, 0},  {"1..2", false, 0}, {"１", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = ParseGridNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        // The value is compared only when both sides expect one, so a wrong success is reported
        // once, by the check above.
        if (v && c.ok) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
    // Empty, zero or unparsable factor text all fall back to a factor of 1.
    EXPECT_EQ(ConfirmedFactor(QString()), 1);
    EXPECT_EQ(ConfirmedFactor(QStringLiteral("0")), 1);
    EXPECT_EQ(ConfirmedFactor(QStringLiteral("junk")), 1);
    EXPECT_EQ(ConfirmedFactor(QStringLiteral("2.5")), 2.5L);
}

TEST(GridNumbers, NextCustomUnitNumber)
{
    struct Case {
        QStringList names;
        qint64 n;
    };
    // A name counts only when it is the prefix followed directly by digits, and the answer is one
    // past the largest such number. Leading zeros still count ("007" gives 8), while spaces,
    // signs, trailing letters or a bare prefix are ignored, and an oversized suffix is treated as
    // absent.
    const Case cases[] = {
        {{}, 1},
        {{QStringLiteral("Deg"), QStringLiteral("Rad")}, 1},
        {{QStringLiteral("自定义0"), QStringLiteral("自定义6"), QStringLiteral("自定义3")}, 7},
        {{QStringLiteral("自定义"), QStringLiteral("自定义x"), QStringLiteral("自定义5x"), QStringLiteral(" 自定义4"),
          QStringLiteral("自定义+4"), QStringLiteral("自定义 4")},
         1},
        {{QStringLiteral("自定义007")}, 8},
        {{QStringLiteral("自定义99999999999999999999999")}, 1}, // too large to count on
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCustomUnitNumber(c.names), c.n) << c.names.join(u',').toStdString();
}
