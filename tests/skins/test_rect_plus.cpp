/*
 * Checks TRectPlus, which holds a control's placement and its normal, hover and pressed pictures
 * as rectangles parsed from "x, y, width, height" text. An optional fifth number on the placement
 * chooses what the control is attached to. LoadLook stores a look, and only for look 0 does it
 * reset and set the three attachment flags. GetRect returns a look; when a picture is empty it
 * fills it on the spot from another look, so the order of GetRect calls decides the result. Look
 * indexes outside the range are clamped on both calls.
 */
#include "skins/RectPlus.h"

#include <gtest/gtest.h>

namespace {

// Width and height in the text become right and bottom: "12, 30, 20, 20" gives {12, 30, 32, 50}.
const TSkinRect kPlace{12, 30, 32, 50};
const TSkinRect kNormal{0, 60, 20, 80};
const TSkinRect kHover{20, 60, 40, 80};
const TSkinRect kPressed{40, 60, 60, 80};
const TSkinRect kEmpty{};

// Loads the placement first, then the pictures. An absent picture is loaded as "0, 0, 0, 0", which
// leaves it equal to kEmpty. The placement's fifth number 1 puts the control on slide A.
TRectPlus controlWith(bool normal, bool hover, bool pressed)
{
    TRectPlus c;
    c.LoadLook(TRectPlus::Placement, "12, 30, 20, 20, 1", 200, 100);
    c.LoadLook(TRectPlus::Pressed, pressed ? "40, 60, 20, 20" : "0, 0, 0, 0", 200, 100);
    c.LoadLook(TRectPlus::Hover, hover ? "20, 60, 20, 20" : "0, 0, 0, 0", 200, 100);
    c.LoadLook(TRectPlus::Normal, normal ? "0, 60, 20, 20" : "0, 0, 0, 0", 200, 100);
    return c;
}

TEST(TRectPlus, StartsEmptyWithNoAttachment)
{
    TRectPlus c;
    // Every look from 0 up to LookCount starts as an empty rectangle.
    for (int look = 0; look < TRectPlus::LookCount; ++look)
        EXPECT_EQ(c.GetRect(look), kEmpty);
    EXPECT_FALSE(c.OnBase);
    EXPECT_FALSE(c.OnSlideA);
    EXPECT_FALSE(c.OnSlideB);
    EXPECT_FALSE(c.IsPresent());
}

struct AttachCase {
    const char* placement;
    bool onBase, onSlideA, onSlideB;
};

class TRectPlusAttachment : public ::testing::TestWithParam<AttachCase> { };

TEST_P(TRectPlusAttachment, ExactlyOneFlagFollowsTheLastPlacement)
{
    TRectPlus c;
    // A previous placement must not leave its flag behind.
    c.LoadLook(0, "1, 1, 1, 1, 2", 100, 100);
    // This load sets OnSlideA, so each parameter below must clear it again unless it also says 1.
    c.LoadLook(0, "1, 1, 1, 1, 1", 100, 100);
    c.LoadLook(0, GetParam().placement, 100, 100);
    EXPECT_EQ(c.OnBase, GetParam().onBase);
    EXPECT_EQ(c.OnSlideA, GetParam().onSlideA);
    EXPECT_EQ(c.OnSlideB, GetParam().onSlideB);
}

// Only 1 and 2 pick a slide; 3, 0 and a missing fifth number all attach the control to the base.
INSTANTIATE_TEST_SUITE_P(Cases, TRectPlusAttachment,
                         ::testing::Values(AttachCase{"12, 30, 20, 20, 1", false, true, false},
                                           AttachCase{"12, 30, 20, 20, 2", false, false, true},
                                           AttachCase{"12, 30, 20, 20, 3", true, false, false},
                                           AttachCase{"12, 30, 20, 20, 0", true, false, false},
                                           AttachCase{"12, 30, 20, 20", true, false, false}));

TEST(TRectPlus, PicturesDoNotTouchTheAttachment)
{
    TRectPlus c;
    c.LoadLook(TRectPlus::Placement, "12, 30, 20, 20, 2", 100, 100);
    // A fifth number on a picture look leaves the flags alone, so OnSlideB from the placement
    // survives.
    c.LoadLook(TRectPlus::Normal, "1, 2, 3, 4, 1", 100, 100);
    c.LoadLook(TRectPlus::Hover, "1, 2, 3, 4", 100, 100);
    EXPECT_TRUE(c.OnSlideB);
    EXPECT_FALSE(c.OnSlideA);
}

TEST(TRectPlus, LooksOutsideTheRangeAreClamped)
{
    TRectPlus c;
    // Look 7 is past the end and lands on Normal, the highest look, and GetRect(99) reads the same
    // entry back; {1, 2, 3, 4} is stored as {1, 2, 4, 6}.
    c.LoadLook(7, "1, 2, 3, 4", 100, 100);
    EXPECT_EQ(c.GetRect(TRectPlus::Normal), (TSkinRect{1, 2, 4, 6}));
    EXPECT_EQ(c.GetRect(99), (TSkinRect{1, 2, 4, 6}));
    // Only a look of exactly 0 sets the flags, even though -1 lands on the placement.
    c.LoadLook(-1, "5, 6, 7, 8, 1", 100, 100);
    // -3 is clamped to the placement, which now holds {5, 6, 12, 14}.
    EXPECT_EQ(c.GetRect(-3), (TSkinRect{5, 6, 12, 14}));
    EXPECT_FALSE(c.OnSlideA);
    EXPECT_FALSE(c.OnBase);
}

TEST(TRectPlus, AllPicturesAreKept)
{
    TRectPlus c = controlWith(true, true, true);
    EXPECT_EQ(c.GetRect(TRectPlus::Placement), kPlace);
    EXPECT_EQ(c.GetRect(TRectPlus::Normal), kNormal);
    EXPECT_EQ(c.GetRect(TRectPlus::Pressed), kPressed);
    EXPECT_EQ(c.GetRect(TRectPlus::Hover), kHover);
}

// The renderer asks placement, normal, pressed, hover; that order decides what
// a missing picture becomes.
struct FallbackCase {
    bool normal, hover, pressed;
    TSkinRect expectNormal, expectPressed, expectHover;
};

class TRectPlusFallback : public ::testing::TestWithParam<FallbackCase> { };

TEST_P(TRectPlusFallback, InTheRenderersOrder)
{
    const FallbackCase& p = GetParam();
    TRectPlus c = controlWith(p.normal, p.hover, p.pressed);
    EXPECT_EQ(c.GetRect(TRectPlus::Placement), kPlace);
    EXPECT_EQ(c.GetRect(TRectPlus::Normal), p.expectNormal);
    EXPECT_EQ(c.GetRect(TRectPlus::Pressed), p.expectPressed);
    EXPECT_EQ(c.GetRect(TRectPlus::Hover), p.expectHover);
}

// With the order used above, normal falls back to the placement, pressed to hover and hover to
// normal. In the first case pressed is asked before hover has copied normal, so it stays empty. In
// the third case hover was loaded, so pressed takes kHover.
INSTANTIATE_TEST_SUITE_P(Cases, TRectPlusFallback,
                         ::testing::Values(FallbackCase{true, false, false, kNormal, kEmpty, kNormal},
                                           FallbackCase{false, false, false, kPlace, kEmpty, kPlace},
                                           FallbackCase{true, true, false, kNormal, kHover, kHover},
                                           FallbackCase{false, true, false, kPlace, kHover, kHover},
                                           FallbackCase{false, false, true, kPlace, kPressed, kPlace}));

TEST(TRectPlus, AFilledInPictureStaysWhateverItsFallbackBecomes)
{
    TRectPlus c = controlWith(false, false, false);
    EXPECT_EQ(c.GetRect(TRectPlus::Normal), kPlace);
    // Normal copied kPlace when it was read, so replacing the placement does not change it, and
    // hover then copies that normal.
    c.LoadLook(TRectPlus::Placement, "1, 1, 1, 1", 100, 100);
    EXPECT_EQ(c.GetRect(TRectPlus::Normal), kPlace);
    EXPECT_EQ(c.GetRect(TRectPlus::Hover), kPlace);
}

TEST(TRectPlus, APictureThatCopiedNothingLooksAgainNextTime)
{
    TRectPlus c = controlWith(false, false, false);
    EXPECT_EQ(c.GetRect(TRectPlus::Hover), kEmpty); // normal still empty then
    EXPECT_EQ(c.GetRect(TRectPlus::Normal), kPlace);
    // Reading normal copied the placement, so hover, still empty, tries again and now finds it.
    EXPECT_EQ(c.GetRect(TRectPlus::Hover), kPlace);
}

TEST(TRectPlus, AnAllZeroPlacementHasNoFallback)
{
    TRectPlus c;
    // Only a picture is loaded. The placement stays all zero, so nothing falls back to it and the
    // control counts as absent.
    c.LoadLook(TRectPlus::Normal, "1, 2, 3, 4", 100, 100);
    EXPECT_EQ(c.GetRect(TRectPlus::Placement), kEmpty);
    EXPECT_FALSE(c.IsPresent());
}

} // namespace
