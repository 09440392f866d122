/*
 * Tests FormatMeasurement, which turns an angle in degrees and a UnitRecord into display text, a
 * measured value as a float, and a title line. Helpers derive turn and radian units from the
 * degree unit by overriding fields. The table covers folding past 180, rounding and padding,
 * fractions of a turn or of π, large denominators and damaged units. A last check confirms that
 * MeasuredValueOf agrees with the full display.
 */
#include "units/MeasurementText.h"

#include "units/FractionSearch.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// PixelNum and UnitNum both 1 make the unit equal to degrees. The other helpers start from this
// record.
UnitRecord degrees(int decimals = 2, int padding = 0, bool negative = false)
{
    UnitRecord u;
    u.Name = QStringLiteral("度");
    u.PixelNum = 1;
    u.UnitNum = 1;
    u.DecimalNum = decimals;
    u.Padding = padding;
    u.NegativeAngles = negative;
    return u;
}

// PixelNum 360 over UnitNum 1 makes a full turn one unit. With denominator 4, 90 degrees becomes
// 0.25 and shows as 1/4.
UnitRecord turns(int denominator)
{
    UnitRecord u = degrees();
    u.Name = QStringLiteral("圈");
    u.PixelNum = 360;
    u.Denominator = denominator;
    return u;
}

// PixelNum 180 over UnitNum π gives radians. NumeratorIsPI makes matching fractions print as
// multiples of π.
UnitRecord radians(int denominator, bool negative = false)
{
    UnitRecord u = degrees(2, 0, negative);
    u.Name = QStringLiteral("弧度");
    u.PixelNum = 180;
    u.UnitNum = Pi;
    u.NumeratorIsPI = true;
    u.Denominator = denominator;
    return u;
}

struct DisplayCase {
    const char* label;
    UnitRecord unit;
    double angle;
    const char16_t* text;
    // Per the table, this is the value rounded to the unit's decimals but before negative folding:
    // 190 with NegativeAngles shows -170 yet measures 190.
    float measuredValue;
};

// Prints only the label, so a failing parameter is named readably.
void PrintTo(const DisplayCase& c, std::ostream* out)
{
    *out << c.label;
}

class DisplayTest : public ::testing::TestWithParam<DisplayCase> { };

TEST_P(DisplayTest, ShowsTheAngleInTheUnit)
{
    const DisplayCase& c = GetParam();
    const MeasurementDisplay d = FormatMeasurement(c.angle, c.unit);
    EXPECT_EQ(d.Text, QString::fromUtf16(c.text)) << c.label;
    EXPECT_FLOAT_EQ(d.MeasuredValue, c.measuredValue) << c.label;
    // The title line is "Gyrolan ", then the text, a space and the unit's name.
    EXPECT_EQ(d.TitleLine, QStringLiteral("Gyrolan ") + d.Text + QLatin1Char(' ') + c.unit.Name) << c.label;
}

UnitRecord withFields(UnitRecord u, long double pixelNum, long double unitNum)
{
    u.PixelNum = pixelNum;
    u.UnitNum = unitNum;
    return u;
}

UnitRecord withDenominator(UnitRecord u, int denominator)
{
    u.Denominator = denominator;
    return u;
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const long double kInfL = std::numeric_limits<long double>::infinity();

// Traced from the rows: 180.004 folds to -179.996, which rounds to "-180" while measuring 180, and
// 359.999f folds to "-0". Radians at 359.9 show 6.28 rather than 2π, because a full turn never
// takes a fraction. With opposite signs and folding, 270 shows 90 but measures -270.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayTest,
    ::testing::Values(
        DisplayCase{"zero", degrees(), 0, u"0", 0}, DisplayCase{"default arms", degrees(), 10, u"10", 10},
        DisplayCase{"180 is not negative", degrees(2, 0, true), 180, u"180", 180},
        DisplayCase{"190 negative", degrees(2, 0, true), 190, u"-170", 190},
        DisplayCase{"270 negative", degrees(2, 0, true), 270, u"-90", 270},
        DisplayCase{"180.004 negative", degrees(2, 0, true), 180.004, u"-180", 180},
        DisplayCase{"just below a turn", degrees(2, 0, true), static_cast<double>(359.999f), u"-0", 360},
        DisplayCase{"359.996 shows 360", degrees(), 359.996, u"360", 360},
        DisplayCase{"padding with a half", degrees(1, 3), 7.25, u"007.3", 7.3f},
        DisplayCase{"padding 45", degrees(1, 3), 45, u"045", 45},
        DisplayCase{"no decimals", degrees(0), 89.5, u"90", 90},
        DisplayCase{"quarter turn", turns(4), 90, u"1/4", 0.25f}, DisplayCase{"half turn", turns(4), 180, u"1/2", 0.5f},
        DisplayCase{"three quarters", turns(4), 270, u"3/4", 0.75f}, DisplayCase{"no turn", turns(4), 0, u"0", 0},
        DisplayCase{"100 degrees in turns", turns(4), 100, u"0.28", 0.28f},
        DisplayCase{"pi/4", radians(4), 45, u"\u03C0/4", 0.79f},
        DisplayCase{"pi/2", radians(4), 90, u"\u03C0/2", 1.57f}, DisplayCase{"pi", radians(4), 180, u"\u03C0", 3.14f},
        DisplayCase{"3pi/4", radians(4), 135, u"3\u03C0/4", 2.36f},
        DisplayCase{"no 2pi", radians(4), 359.9, u"6.28", 6.28f},
        DisplayCase{"-pi/2", radians(4, true), 270, u"-\u03C0/2", 4.71f},
        // The smallest multiple of 1/D that also writes as 0.25 wins.
        DisplayCase{"large denominator", turns(2147483647), 90, u"526133494/2147483647", 0.25f},
        DisplayCase{"large denominator, another", turns(99999), 120, u"32500/99999", 0.33f},
        // A damaged unit never shows inf or nan.
        DisplayCase{"PixelNum 0", withFields(degrees(), 0, 5), 45, u"45", 45},
        DisplayCase{"UnitNum 0", withFields(degrees(), 5, 0), 45, u"45", 45},
        DisplayCase{"UnitNum inf", withFields(degrees(), 1, kInfL), 45, u"45", 45},
        DisplayCase{"negative denominator", withDenominator(turns(0), -4), 90, u"0.25", 0.25f},
        DisplayCase{"nan angle", degrees(), kNan, u"0", 0}, DisplayCase{"inf angle", degrees(), kInf, u"0", 0},
        // Opposite signs: the negative of a negative value is positive.
        DisplayCase{"opposite signs", withFields(degrees(), -1, 1), 90, u"-90", -90},
        DisplayCase{"opposite signs over 180", withFields(degrees(2, 0, true), -1, 1), 270, u"90", -270}));

TEST(DisplayTest, AHugeUnitSaturatesTheMeasuredValue)
{
    // 90 times 1e300 exceeds float range; the measured value saturates at FLT_MAX while the text
    // still begins with a 9 and contains no "inf".
    const MeasurementDisplay d = FormatMeasurement(90, withFields(degrees(), 1, 1e300L));
    EXPECT_EQ(d.MeasuredValue, FLT_MAX);
    EXPECT_TRUE(d.Text.startsWith(QStringLiteral("9")));
    EXPECT_FALSE(d.Text.contains(QStringLiteral("inf")));
}

TEST(DisplayTest, MeasuredValueOfMatchesTheFullDisplay)
{
    // Compared exactly, across cases that include folding at 190 and a value just short of a turn.
    for (const double angle : {0.0, 12.345, 190.0, 359.999})
        EXPECT_EQ(MeasuredValueOf(angle, radians(4, true)), FormatMeasurement(angle, radians(4, true)).MeasuredValue);
}

} // namespace
