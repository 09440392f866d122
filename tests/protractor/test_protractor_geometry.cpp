/*
 * Checks the free angle helpers case by case: NormalizeAngle folds any float into [0, 360),
 * ClampUnit limits to [-1, 1], AngleOfOffset turns a screen offset into radians, SnapToSticky
 * pulls an angle onto a nearby multiple of 15, and RoundHalfEven sends ties to the even neighbour.
 */
#include "protractor/ProtractorGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

TEST(NormalizeAngle, BringsAnyFloatIntoRangeAtOnce)
{
    const struct {
        float in, out;
    } cases[] = {
        {0.0f, 0.0f},
        {10.0f, 10.0f},
        {360.0f, 0.0f},
        {370.0f, 10.0f},
        {-10.0f, 350.0f},
        {-360.0f, 0.0f},
        {720.5f, 0.5f},
        {-0.000001f, 0.0f},
        {359.99f, 359.99f},
        {1e30f, std::fmod(1e30f, 360.0f)},
        {-1e30f, float(360.0 + std::fmod(double(-1e30f), 360.0))},
        {std::numeric_limits<float>::infinity(), 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::max(), std::fmod(std::numeric_limits<float>::max(), 360.0f)},
    };
    // Non-finite input, NaN included, gives 0. -0.000001 must also give 0: 360 plus it rounds to
    // 360 in float, which the upper bound checked below forbids.
    for (const auto& c : cases) {
        const float r = NormalizeAngle(c.in);
        EXPECT_FLOAT_EQ(r, c.out) << c.in;
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 360.0f);
    }
}

TEST(ClampUnit, LimitsToPlusMinusOne)
{
    EXPECT_EQ(ClampUnit(-3.0f), -1.0f);
    EXPECT_EQ(ClampUnit(1.0000001f), 1.0f);
    EXPECT_EQ(ClampUnit(0.25f), 0.25f);
}

TEST(AngleOfOffset, QuadrantsAndAxes)
{
    const float pi = std::numbers::pi_v<float>;
    // Results are not folded into one turn. (5, -5) gives -π/4 but (-5, -5) gives 5π/4. With no
    // horizontal offset, any point not below the centre, the centre itself included, gives 3π/2.
    EXPECT_FLOAT_EQ(AngleOfOffset(0, 0), 3 * pi / 2); // the centre itself
    EXPECT_FLOAT_EQ(AngleOfOffset(0, 5), pi / 2); // straight below
    EXPECT_FLOAT_EQ(AngleOfOffset(0, -5), 3 * pi / 2); // straight above
    EXPECT_FLOAT_EQ(AngleOfOffset(-5, 0), pi); // straight left
    EXPECT_FLOAT_EQ(AngleOfOffset(5, 0), 0.0f); // straight right
    EXPECT_FLOAT_EQ(AngleOfOffset(5, 5), pi / 4);
    EXPECT_FLOAT_EQ(AngleOfOffset(5, -5), -pi / 4);
    EXPECT_FLOAT_EQ(AngleOfOffset(-5, -5), 5 * pi / 4);
    EXPECT_FLOAT_EQ(AngleOfOffset(-5, 5), 3 * pi / 4);
}

TEST(SnapToSticky, WithinThreeDegreesExclusive)
{
    const struct {
        float in, out;
    } cases[] = {
        {46.9f, 45.0f}, {48.0f, 48.0f},  {358.5f, 360.0f}, {1.0f, 0.0f},   {-1.0f, 360.0f},  {3.0f, 3.0f},
        {12.0f, 12.0f}, {12.01f, 15.0f}, {17.99f, 15.0f},  {18.0f, 18.0f}, {400.0f, 400.0f}, {375.0f, 15.0f},
    };
    // A snap needs the folded angle to lie strictly within 3 degrees of a multiple of 15, so 12.01
    // and 17.99 go to 15 while 12 and 18 stay. Snapped results lie in [0, 360]: -1 gives 360 and
    // 375 gives 15. An unsnapped input comes back unchanged, so 400 stays 400.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SnapToSticky(c.in), c.out) << c.in;
}

TEST(RoundHalfEven, TiesGoToEven)
{
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(3.5), 4.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundHalfEven(1.4999), 1.0);
}
