/*
 * Pins down, table by table, how skin values are read from text: splitting into items, hex
 * colours, 32-bit integers, rectangles and points measured against an image's size, and the
 * attachment code in a fifth item. Most suites are parameterised: each case struct pairs an input
 * text with the expected result, and one TEST_P runs every row of its Values list through the
 * function under test. Rectangle and point cases all use a 100 x 50 image, so clamping shows up as
 * 100 or 50 in the expected values.
 */
#include "skins/SkinValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The 32-bit limits that the integer cases accept and that a rectangle's right edge saturates to.
constexpr qint32 kMin32 = std::numeric_limits<qint32>::min();
constexpr qint32 kMax32 = std::numeric_limits<qint32>::max();

struct SplitCase {
    const char* text;
    QStringList items;
};

class SplitSkinItemsTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitSkinItemsTest, SplitsAtCommasBlanksOrBoth)
{
    EXPECT_EQ(SplitSkinItems(QString::fromUtf8(GetParam().text)), GetParam().items);
}

// Commas and runs of blanks or tabs both separate items. An empty item before, between or after
// commas is kept, while blanks alone yield no items. Double quotes group an item that holds
// blanks, a doubled quote inside stands for one quote, and an unclosed quote keeps the rest of the
// text.
INSTANTIATE_TEST_SUITE_P(Cases, SplitSkinItemsTest,
                         ::testing::Values(SplitCase{"10, 20, 30, 40", {"10", "20", "30", "40"}},
                                           SplitCase{"10 20 30 40", {"10", "20", "30", "40"}},
                                           SplitCase{"10,20,30,40", {"10", "20", "30", "40"}},
                                           SplitCase{"10 ,  20\t30", {"10", "20", "30"}}, SplitCase{"  10  ", {"10"}},
                                           SplitCase{"10,,20", {"10", "", "20"}},
                                           SplitCase{"10, , 20", {"10", "", "20"}}, SplitCase{",10", {"", "10"}},
                                           SplitCase{"10,", {"10", ""}}, SplitCase{"", {}}, SplitCase{"   ", {}},
                                           SplitCase{"\"a b\",c", {"a b", "c"}},
                                           SplitCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}},
                                           SplitCase{"\"open", {"open"}}));

struct ColorCase {
    const char* text;
    std::optional<TColor> color;
};

class HexToColorTest : public ::testing::TestWithParam<ColorCase> { };

TEST_P(HexToColorTest, ReadsRedGreenBlueIntoWindowsLayout)
{
    EXPECT_EQ(HexToColor(QString::fromUtf8(GetParam().text)), GetParam().color);
}

// The first hex pair is red and lands in the lowest byte, so "123456" becomes 0x563412. Short text
// fills from red, so "abc" gives red 0xab and green 0x0c. Only the first six characters count and
// case does not matter; a prefix, a blank or a non-hex character gives no colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexToColorTest,
    ::testing::Values(ColorCase{"ff00ff", 0xff00ffu}, ColorCase{"ff0000", 0x0000ffu}, ColorCase{"00ff00", 0x00ff00u},
                      ColorCase{"0000ff", 0xff0000u}, ColorCase{"FF8000", 0x0080ffu}, ColorCase{"ff8000", 0x0080ffu},
                      ColorCase{"123456", 0x563412u}, ColorCase{"12345678", 0x563412u}, // only six characters count
                      ColorCase{"ff", 0x0000ffu}, ColorCase{"abc", 0x000cabu}, ColorCase{"000000", 0x000000u},
                      ColorCase{"", std::nullopt}, ColorCase{"#ff0000", std::nullopt},
                      ColorCase{"gg0000", std::nullopt}, ColorCase{"ff 000", std::nullopt},
                      ColorCase{"0x1234", std::nullopt}, ColorCase{"红绿蓝", std::nullopt}));

TEST(ParseColorList, KeepsOnlyReadableColoursInOrder)
{
    EXPECT_EQ(ParseColorList("ff0000, 00ff00 0000ff,000000"), (QStringList{"ff0000", "00ff00", "0000ff", "000000"}));
    // Unreadable entries, the '#' form and the empty item between two commas are dropped, and the
    // kept entries keep their spelling.
    EXPECT_EQ(ParseColorList("#ff0000, 00ff00, zz,, FFFFFF"), (QStringList{"00ff00", "FFFFFF"}));
    EXPECT_TRUE(ParseColorList("").isEmpty());
    EXPECT_TRUE(ParseColorList("#123456").isEmpty());
}

struct IntegerCase {
    const char* text;
    std::optional<qint32> value;
};

class ParseSkinIntegerTest : public ::testing::TestWithParam<IntegerCase> { };

TEST_P(ParseSkinIntegerTest, ReadsOnly32BitIntegers)
{
    EXPECT_EQ(ParseSkinInteger(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Both "$" and "0x" mark hex. Hex that fits 32 bits is taken as its bit pattern, so "$FFFFFFFF" is
// -1. Decimal outside the signed range, wider hex, fractions and empty text give no value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSkinIntegerTest,
    ::testing::Values(IntegerCase{"12", 12}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7}, IntegerCase{"$ff", 255},
                      IntegerCase{"0x10", 16}, IntegerCase{"2147483647", kMax32}, IntegerCase{"-2147483648", kMin32},
                      IntegerCase{"2147483648", std::nullopt}, IntegerCase{"-2147483649", std::nullopt},
                      IntegerCase{"99999999999999999999999", std::nullopt}, IntegerCase{"$FFFFFFFF", -1},
                      IntegerCase{"$100000000", std::nullopt}, IntegerCase{"abc", std::nullopt},
                      IntegerCase{"1.5", std::nullopt}, IntegerCase{"", std::nullopt}));

struct RectCase {
    const char* text;
    TSkinRect rect; // against a 100 x 50 image
};

class ParseSkinRectTest : public ::testing::TestWithParam<RectCase> { };

TEST_P(ParseSkinRectTest, FollowsTheRectangleRule)
{
    EXPECT_EQ(ParseSkinRect(QString::fromUtf8(GetParam().text), 100, 50), GetParam().rect);
}

// The items are left, top, width and height. Right is left plus width and bottom is top plus
// height, and every coordinate is capped at the image's width or height but not raised from below.
// "10, 20, 30, 40" gives right 40 and bottom 20 + 40 = 60, cut to 50. An unreadable or empty item
// counts as 0, and an unreadable left or top also drops its width or height, so that edge equals
// the origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSkinRectTest,
    ::testing::Values(RectCase{"10, 20, 30, 40", {10, 20, 40, 50}}, // 60 cut to the height
                      RectCase{"10 20 30 40", {10, 20, 40, 50}}, RectCase{"10, 20", {10, 20, 10, 20}},
                      RectCase{"x, 20, 30, 40", {0, 20, 0, 50}}, // right follows the broken x
                      RectCase{"10, y, 30, 40", {10, 0, 40, 0}}, RectCase{"10, 20, w, 5", {10, 20, 10, 25}},
                      RectCase{"-5, 0, 10, 10", {-5, 0, 5, 10}}, RectCase{"200, 80, 5, 5", {100, 50, 100, 50}},
                      RectCase{"150, 20", {100, 20, 100, 20}}, RectCase{"10,,30,40", {10, 0, 40, 0}},
                      RectCase{"", {0, 0, 0, 0}}, RectCase{"0, 0, 0, 0", {0, 0, 0, 0}},
                      RectCase{"10, 20, 99999999999, 5", {10, 20, 10, 25}}, // beyond 32 bits is no number
                      RectCase{"2147483647, 0, 2147483647, 10", {100, 0, 100, 10}},
                      RectCase{"-2147483648, 0, -2147483648, 10", {kMin32, 0, kMin32, 10}})); // saturates

TEST(ParseSkinRect, UsesOnlyTheFirstFourItems)
{
    // 1 + 3 = 4 and 2 + 4 = 6; the fifth item plays no part in the rectangle.
    EXPECT_EQ(ParseSkinRect(QStringList{"1", "2", "3", "4", "1"}, 100, 50), (TSkinRect{1, 2, 4, 6}));
}

TEST(TSkinRect, ConvertsToQRectWithExclusiveEdges)
{
    // Right and bottom are exclusive, so the width is 40 - 10 = 30. Equal or inverted edges give
    // an empty QRect.
    EXPECT_EQ((TSkinRect{10, 20, 40, 50}).ToQRect(), QRect(10, 20, 30, 30));
    EXPECT_TRUE((TSkinRect{10, 20, 10, 20}).ToQRect().isEmpty());
    EXPECT_TRUE((TSkinRect{-5, 0, -10, 10}).ToQRect().isEmpty());
}

struct PointCase {
    const char* text;
    TSkinPoint point; // against a 100 x 50 image
};

class ParseSkinPointTest : public ::testing::TestWithParam<PointCase> { };

TEST_P(ParseSkinPointTest, ClampsToTheImageAndDefaultsToZero)
{
    EXPECT_EQ(ParseSkinPoint(QString::fromUtf8(GetParam().text), 100, 50), GetParam().point);
}

// Points are clamped only from above, to 100 and 50. A missing or unreadable coordinate, including
// one beyond 32 bits, is 0.
INSTANTIATE_TEST_SUITE_P(Cases, ParseSkinPointTest,
                         ::testing::Values(PointCase{"30, 40", {30, 40}}, PointCase{"30 40", {30, 40}},
                                           PointCase{"30", {30, 0}}, PointCase{"300, 400", {100, 50}},
                                           PointCase{"a, 7", {0, 7}}, PointCase{"-3, -4", {-3, -4}},
                                           PointCase{"", {0, 0}}, PointCase{"4294967296, 5", {0, 5}}));

struct AttachmentCase {
    const char* text;
    TAttachment attachment;
};

class ParseAttachmentTest : public ::testing::TestWithParam<AttachmentCase> { };

TEST_P(ParseAttachmentTest, ReadsTheFifthItem)
{
    EXPECT_EQ(ParseAttachment(SplitSkinItems(QString::fromUtf8(GetParam().text))), GetParam().attachment);
}

// A fifth item of 1 means SlideA and 2 means SlideB. Any other number, text, or no fifth item at
// all means Base.
INSTANTIATE_TEST_SUITE_P(Cases, ParseAttachmentTest,
                         ::testing::Values(AttachmentCase{"12, 30, 20, 20, 1", TAttachment::SlideA},
                                           AttachmentCase{"12, 30, 20, 20, 2", TAttachment::SlideB},
                                           AttachmentCase{"12, 30, 20, 20, 0", TAttachment::Base},
                                           AttachmentCase{"12, 30, 20, 20, 3", TAttachment::Base},
                                           AttachmentCase{"12, 30, 20, 20, arm", TAttachment::Base},
                                           AttachmentCase{"12, 30, 20, 20", TAttachment::Base},
                                           AttachmentCase{"12 30 20 20 2", TAttachment::SlideB},
                                           AttachmentCase{"", TAttachment::Base}));

TEST(WholeImageRectText, NamesTheWholeImage)
{
    EXPECT_EQ(WholeImageRectText(100, 50), QStringLiteral("0, 0, 100, 50"));
    EXPECT_EQ(ParseSkinRect(WholeImageRectText(100, 50), 100, 50), (TSkinRect{0, 0, 100, 50}));
}

} // namespace
