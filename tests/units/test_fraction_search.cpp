#include "units/FractionSearch.h"

#include "RisingFractionSearch.h"
#include "units/UnitFormat.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

UnitRecord unitOf(long double pixelNum, long double unitNum, int decimals, int padding, int denominator, bool withPi)
{
    UnitRecord u;
    u.Name = QStringLiteral("u");
    u.PixelNum = pixelNum;
    u.UnitNum = unitNum;
    u.DecimalNum = decimals;
    u.Padding = padding;
    u.Denominator = denominator;
    u.NumeratorIsPI = withPi;
    return u;
}

QString textOf(long double degrees, const UnitRecord& unit)
{
    return UnitFormat{unit.DecimalNum, unit.Padding}.Format(UnitValueFromDegrees(degrees, unit));
}

struct Factors {
    long double pixelNum;
    long double unitNum;
};

// Degrees, radians, gradians, turns, tenths of mils, half degrees, an odd
// calibration, opposite signs, and an unusable unit that falls back to
// degrees. None has more than 800 units to the turn, which keeps the rising
// search affordable.
const Factors kFactors[] = {
    {1, 1}, {180, Pi}, {9, 10}, {360, 1}, {360, 640}, {1, 2}, {7.3L, 2.1L}, {-1, 1}, {0, 5},
};

TEST(FractionSearchTest, AgreesWithTheRisingSearchOnARandomSample)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> pickFactors(0, std::size(kFactors) - 1);
    std::uniform_int_distribution<int> pickDecimals(0, 5);
    std::uniform_int_distribution<int> pickPadding(0, 3);
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<double> anyAngle(0, 360);
    std::uniform_real_distribution<double> jitter(-1, 1);

    int matches = 0;
    for (int trial = 0; trial < 2500; ++trial) {
        const Factors f = kFactors[pickFactors(random)];
        const bool withPi = coin(random) != 0;
        UnitRecord unit = unitOf(f.pixelNum, f.unitNum, pickDecimals(random), pickPadding(random), 1, withPi);
        // Keep the rising search affordable: at most ~500 candidates.
        const long double perTurn = std::fabs(UnitValueFromDegrees(360, unit)) / (withPi ? Pi : 1.0L);
        const int maxDenominator = std::max(1, static_cast<int>(500 / std::max(perTurn, 1.0L)));
        unit.Denominator = std::uniform_int_distribution<int>(1, std::max(1, maxDenominator))(random);

        long double degrees = anyAngle(random);
        if (coin(random) != 0) {
            // Near a candidate, within a few display steps, to hit matches and edges.
            const qint64 bound = std::max<qint64>(1, static_cast<qint64>(perTurn * unit.Denominator));
            const qint64 n = std::uniform_int_distribution<qint64>(0, bound)(random);
            const long double step = std::pow(10.0L, -unit.DecimalNum);
            const long double value = FractionCandidate(n, unit.Denominator, withPi) + jitter(random) * step;
            degrees = DegreesFromUnitValue(value, unit);
            if (coin(random) != 0) degrees = static_cast<float>(degrees);
        }
        const QString text = textOf(degrees, unit);
        const auto expected = RisingFractionNumerator(text, unit);
        const auto found = FindFractionNumerator(text, unit);
        ASSERT_EQ(found, expected) << "text " << text.toStdString() << " D " << unit.Denominator << " pi " << withPi
                                   << " decimals " << unit.DecimalNum << " factors " << static_cast<double>(f.pixelNum)
                                   << "/" << static_cast<double>(f.unitNum);
        matches += expected.has_value();
    }
    // The sample must really exercise matches, not only misses.
    EXPECT_GT(matches, 400);
}

TEST(FractionSearchTest, AgreesOnEveryTextOfSmallDenominators)
{
    // Exhaustive over the display steps of a turn for a few units.
    for (const Factors f : {Factors{360, 1}, Factors{180, Pi}}) {
        for (const bool withPi : {false, true}) {
            for (const int d : {1, 3, 4, 7, 12}) {
                for (const int decimals : {0, 1, 2}) {
                    const UnitRecord unit = unitOf(f.pixelNum, f.unitNum, decimals, 0, d, withPi);
                    const long double step = std::pow(10.0L, -decimals) / 2;
                    const long double top = UnitValueFromDegrees(360, unit);
                    for (long double v = 0; v <= top + 1; v += step) {
                        const QString text = UnitFormat{decimals, 0}.Format(v);
                        ASSERT_EQ(FindFractionNumerator(text, unit), RisingFractionNumerator(text, unit))
                            << text.toStdString() << " D " << d << " pi " << withPi;
                    }
                }
            }
        }
    }
}

TEST(FractionSearchTest, StopsBeforeAFullTurn)
{
    // Radians with π/4: 2π is a full turn, so "6.28" has no fraction although
    // 8π/4 writes as 6.28.
    const UnitRecord radians = unitOf(180, Pi, 2, 0, 4, true);
    EXPECT_EQ(FindFractionNumerator(QStringLiteral("6.28"), radians), std::nullopt);
    EXPECT_EQ(FindFractionNumerator(QStringLiteral("5.5"), radians), std::optional<qint64>(7));
    // Turns: 1 is a full turn.
    const UnitRecord turns = unitOf(360, 1, 2, 0, 4, false);
    EXPECT_EQ(FindFractionNumerator(QStringLiteral("1"), turns), std::nullopt);
    EXPECT_EQ(FindFractionNumerator(QStringLiteral("0.75"), turns), std::optional<qint64>(3));
}

TEST(FractionSearchTest, NoDenominatorMeansNoFraction)
{
    for (const int d : {0, -1, std::numeric_limits<int>::min()})
        EXPECT_EQ(FindFractionNumerator(QStringLiteral("0"), unitOf(1, 1, 2, 0, d, false)), std::nullopt);
}

// For denominators too large for the rising search, check what makes the
// answer the smallest match: it matches, the numerator before it does not,
// and it lies below a full turn.
struct LargeCase {
    Factors factors;
    int denominator;
    bool withPi;
    int decimals;
    double degrees;
};

class LargeDenominatorTest : public ::testing::TestWithParam<LargeCase> { };

TEST_P(LargeDenominatorTest, FindsTheFirstMatch)
{
    const LargeCase& c = GetParam();
    const UnitRecord unit = unitOf(c.factors.pixelNum, c.factors.unitNum, c.decimals, 0, c.denominator, c.withPi);
    const UnitFormat format{c.decimals, 0};
    const QString text = textOf(c.degrees, unit);
    const auto n = FindFractionNumerator(text, unit);
    ASSERT_TRUE(n.has_value()) << text.toStdString();
    EXPECT_EQ(format.Format(FractionCandidate(*n, c.denominator, c.withPi)), text);
    if (*n > 0) {
        EXPECT_LT(CompareDecimalTexts(format.Format(FractionCandidate(*n - 1, c.denominator, c.withPi)), text), 0);
    }
    EXPECT_FALSE(CandidateReachesFullTurn(FractionCandidate(*n, c.denominator, c.withPi), unit));
}

INSTANTIATE_TEST_SUITE_P(
    Large, LargeDenominatorTest,
    ::testing::Values(LargeCase{{360, 1}, 99999, false, 2, 90}, LargeCase{{360, 1}, 2147483647, false, 2, 90},
                      LargeCase{{360, 1}, 2147483647, false, 6, 123.456}, LargeCase{{180, Pi}, 2147483647, true, 2, 45},
                      LargeCase{{180, Pi}, 2147483647, true, 4, 359.9}, LargeCase{{1, 1}, 2147483647, false, 2, 0.001},
                      LargeCase{{1, 1}, 2147483647, false, 0, 359.6}, LargeCase{{360, 6400}, 99999, true, 1, 200}));

TEST(FractionSearchTest, LargeDenominatorsGiveTheFirstMatchOnARandomSample)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> pickFactors(0, std::size(kFactors) - 1);
    std::uniform_int_distribution<int> pickDecimals(0, 8);
    std::uniform_int_distribution<int> pickDenominator(100000, std::numeric_limits<int>::max());
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<double> anyAngle(0, 360);
    int found = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const Factors f = kFactors[pickFactors(random)];
        const bool withPi = coin(random) != 0;
        const UnitRecord unit = unitOf(f.pixelNum, f.unitNum, pickDecimals(random), 0, pickDenominator(random), withPi);
        const UnitFormat format{unit.DecimalNum, 0};
        const QString text = textOf(anyAngle(random), unit);
        const auto n = FindFractionNumerator(text, unit);
        if (!n) continue;
        ++found;
        ASSERT_EQ(format.Format(FractionCandidate(*n, unit.Denominator, withPi)), text);
        if (*n > 0) {
            ASSERT_LT(CompareDecimalTexts(format.Format(FractionCandidate(*n - 1, unit.Denominator, withPi)), text), 0);
        }
        ASSERT_FALSE(CandidateReachesFullTurn(FractionCandidate(*n, unit.Denominator, withPi), unit));
    }
    EXPECT_GT(found, 1000);
}

TEST(FractionSearchTest, LargeDenominatorStillStopsAtAFullTurn)
{
    // "360" in degrees would first match at n = 359.5 * D, which is a full
    // turn only from 360 * D on: so it matches, below the turn.
    const UnitRecord degrees = unitOf(1, 1, 0, 0, 2147483647, false);
    const auto n = FindFractionNumerator(QStringLiteral("360"), degrees);
    ASSERT_TRUE(n.has_value());
    EXPECT_LT(FractionCandidate(*n, 2147483647, false), 360.0L);
    // "361" lies wholly beyond the turn.
    EXPECT_EQ(FindFractionNumerator(QStringLiteral("361"), degrees), std::nullopt);
}

TEST(FractionSearchTest, HugeUnitsAndNegativeTextsFindNothingQuickly)
{
    // 1e30 units per degree: the candidates far outrun what numerators reach.
    const UnitRecord huge = unitOf(1, 1e30L, 2, 0, 2147483647, false);
    EXPECT_EQ(FindFractionNumerator(textOf(200, huge), huge), std::nullopt);
    const UnitRecord negative = unitOf(-1, 1, 2, 0, 4, false);
    EXPECT_EQ(FindFractionNumerator(QStringLiteral("-90"), negative), std::nullopt);
    EXPECT_EQ(FindFractionNumerator(QStringLiteral("0"), negative), std::optional<qint64>(0));
}

} // namespace
