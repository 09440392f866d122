/*
 * Checks how TDexelSkin reads a skin descriptor and its picture. Covered are every key with its
 * default, rectangle and point lists, control placements and their pictures, colour keys and
 * lists, version warnings, and the rules for bad descriptors and bad images. DexelSkinTest writes
 * a GBK descriptor, usually with a 100 x 50 picture, into a temporary folder; each test builds a
 * skin from it with the recording message service. Rectangles are written as left, top, width,
 * height and read back as left, top, right, bottom, cut to the picture's size.
 */
#include "skins/DexelSkin.h"
#include "skins/SkinError.h"
#include "skins/SkinMessages.h"

#include "SkinFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace skin_fixtures;

namespace {

// Names the picture under [Horizontal]. Tests append more lines, which then fall in the same
// section.
const QString kPngSkinHeader = QStringLiteral("[Horizontal]\r\nImage=skin.png\r\n");

// Each test gets its own temporary folder, so files written by one test never reach another.
class DexelSkinTest : public SkinTest {
protected:
    // Writes a 100 x 50 PNG and a descriptor with the given text into a skin folder.
    QString skinWith(const QString& descriptor, const QString& imageName = "skin.png", const char* format = "PNG")
    {
        // The picture is written before the descriptor. Its 100 x 50 size is what rectangles and
        // centres are cut against in most tests.
        WriteImage(dir.filePath(imageName), 100, 50, format);
        return descriptorOnly(descriptor);
    }
    // Writes only the descriptor, for tests that need the picture absent or that prepare their
    // own.
    QString descriptorOnly(const QString& descriptor)
    {
        const QString path = dir.filePath("skin.ini");
        WriteGbkFile(path, descriptor);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(DexelSkinTest, ReadsEveryKeyOfAFullDescriptor)
{
    // Sets every key at once. The rectangles here fit inside 100 x 50, so only the step from width
    // and height to right and bottom changes them.
    const QString path = skinWith(QStringLiteral(
        "[一般]\r\n名称=测试皮肤\r\n作者=张三\r\n描述=一个测试\r\n联系=a@b.c\r\n网站=http://"
        "x.y\r\n版本=3\r\nGyrolanVersion=4\r\n"
        "[Main]\r\nTransColor=00ff00\r\nBleedColor=101010\r\nButtonBleedColor=202020\r\n"
        "SlideAColors=ff0000 00ff00\r\nSlideBColors=0000ff\r\nFontFace=Noto Sans\r\nFontSize=15\r\n"
        "FontBold=1\r\nFontItalic=1\r\nFontColor=112233\r\nFontColorBack=445566\r\n"
        "[Horizontal]\r\nImage=skin.png\r\nBaseRect=0, 0, 60, 40\r\nBaseEdge=3\r\nSlideRect=60, 0, 40, 10\r\n"
        "SlideBRect=60, 10, 40, 10\r\nSlideEdge=2\r\nCurveEdge=9\r\nBarRect=1, 2, 3, 4\r\nBaseCenter=30, 20\r\n"
        "SlideCenter=65, 5\r\nSizeRect=5, 5, 20, 10\r\nCloseRect=50, 0, 10, 10\r\nMoveDownRect=40, 30, 10, 10, 2\r\n"
        "[HorizontalControls]\r\nCloseRect=0, 40, 10, 10\r\n"
        "[HorizontalControlsOver]\r\nCloseRect=10, 40, 10, 10\r\n"
        "[HorizontalControlsDown]\r\nCloseRect=20, 40, 10, 10\r\n"));
    TDexelSkin skin(path, &messages);

    // The descriptor path is kept as it was given.
    EXPECT_EQ(skin.DescriptorPath, path);
    EXPECT_EQ(skin.SkinName, QStringLiteral("测试皮肤"));
    EXPECT_EQ(skin.Author, QStringLiteral("张三"));
    EXPECT_EQ(skin.Description, QStringLiteral("一个测试"));
    EXPECT_EQ(skin.Contact, "a@b.c");
    EXPECT_EQ(skin.WebSite, "http://x.y");
    EXPECT_EQ(skin.Version, 3);
    EXPECT_EQ(skin.GyrolanVersion, 4);
    // Colours are read as six hex digits with the first pair in the low byte. So 112233 gives
    // 0x332211, while symmetric values such as 00ff00 look unchanged.
    EXPECT_EQ(skin.GetTransColor(), 0x00ff00u);
    EXPECT_EQ(skin.GetBleedColor(), 0x101010u);
    EXPECT_EQ(skin.GetButtonBleedColor(), 0x202020u);
    EXPECT_EQ(skin.SlideAColors, (QStringList{"ff0000", "00ff00"}));
    EXPECT_EQ(skin.SlideBColors, (QStringList{"0000ff"}));
    EXPECT_EQ(skin.FontFace, "Noto Sans");
    EXPECT_EQ(skin.FontSize, 15);
    EXPECT_TRUE(skin.FontBold);
    EXPECT_TRUE(skin.FontItalic);
    EXPECT_EQ(skin.GetFontColor(), 0x332211u);
    EXPECT_EQ(skin.GetFontColorBack(), 0x665544u);
    // The image name is joined to the descriptor's folder.
    EXPECT_EQ(skin.ImagePath, dir.path() + "/skin.png");
    EXPECT_TRUE(skin.ImageIsPng);
    EXPECT_EQ(skin.ImageWidth, 100);
    EXPECT_EQ(skin.ImageHeight, 50);
    EXPECT_EQ(skin.BaseRect, (TSkinRect{0, 0, 60, 40}));
    EXPECT_EQ(skin.BaseEdge, 3);
    // SlideRect=60, 0, 40, 10 gives right 60 + 40 = 100 and bottom 0 + 10 = 10.
    EXPECT_EQ(skin.SlideRect, (TSkinRect{60, 0, 100, 10}));
    EXPECT_EQ(skin.SlideBRect, (TSkinRect{60, 10, 100, 20}));
    EXPECT_EQ(skin.SlideEdge, 2);
    EXPECT_EQ(skin.CurveEdge, 9);
    EXPECT_EQ(skin.BarRect, (TSkinRect{1, 2, 4, 6}));
    EXPECT_EQ(skin.BaseCenter, (TSkinPoint{30, 20}));
    EXPECT_EQ(skin.SlideCenter, (TSkinPoint{65, 5}));
    // Index 0 is the placement rectangle, read from [Horizontal]. With no fifth item, the size box
    // sits on the base.
    EXPECT_EQ(skin.SizeRect.GetRect(0), (TSkinRect{5, 5, 25, 15}));
    EXPECT_TRUE(skin.SizeRect.OnBase);

    TRectPlus& close = skin.Control(TSkinControl::CloseRect);
    EXPECT_TRUE(close.OnBase);
    // The placement comes from [Horizontal]. The normal, hover and pressed pictures come from the
    // three Controls sections in that order.
    EXPECT_EQ(close.GetRect(TRectPlus::Placement), (TSkinRect{50, 0, 60, 10}));
    EXPECT_EQ(close.GetRect(TRectPlus::Normal), (TSkinRect{0, 40, 10, 50}));
    EXPECT_EQ(close.GetRect(TRectPlus::Hover), (TSkinRect{10, 40, 20, 50}));
    EXPECT_EQ(close.GetRect(TRectPlus::Pressed), (TSkinRect{20, 40, 30, 50}));
    // The fifth item, 2, places MoveDownRect on slide B.
    EXPECT_TRUE(skin.Control(TSkinControl::MoveDownRect).OnSlideB);
    // A control whose key is absent reports that it is not present.
    EXPECT_FALSE(skin.Control(TSkinControl::MenuRect).IsPresent());

    // A fully valid skin raises no message and no quit request.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(quit.requests, 0);
    EXPECT_FALSE(skin.ImageFailed);
}

TEST_F(DexelSkinTest, MissingKeysTakeTheirDefaults)
{
    // Only the image key is given, so every other value takes its default.
    TDexelSkin skin(skinWith(kPngSkinHeader), &messages);
    EXPECT_EQ(skin.SkinName, QStringLiteral("未命名"));
    EXPECT_EQ(skin.Author, QStringLiteral("未知"));
    EXPECT_EQ(skin.Description, "");
    EXPECT_EQ(skin.Contact, "");
    EXPECT_EQ(skin.WebSite, "");
    EXPECT_EQ(skin.Version, 1);
    EXPECT_EQ(skin.GyrolanVersion, 4);
    // Defaults are kept as text, and the getters turn them into values.
    EXPECT_EQ(skin.TransColor, "ff00ff");
    EXPECT_EQ(skin.BleedColor, "7f7f7f");
    EXPECT_EQ(skin.ButtonBleedColor, "7f7f7f");
    EXPECT_EQ(skin.GetTransColor(), 0xff00ffu);
    EXPECT_EQ(skin.GetBleedColor(), 0x7f7f7fu);
    const QStringList defaultColors{"ff0000", "00ff00", "0000ff", "000000", "ffffff"};
    EXPECT_EQ(skin.SlideAColors, defaultColors);
    EXPECT_EQ(skin.SlideBColors, defaultColors);
    EXPECT_EQ(skin.SlideAColorIndex, 0);
    EXPECT_EQ(skin.SlideBColorIndex, 0);
    EXPECT_EQ(skin.FontFace, "Arial");
    EXPECT_EQ(skin.FontSize, 12);
    EXPECT_FALSE(skin.FontBold);
    EXPECT_FALSE(skin.FontItalic);
    EXPECT_EQ(skin.GetFontColor(), 0x000000u);
    EXPECT_EQ(skin.GetFontColorBack(), 0x7f7f7fu);
    // Absent rectangles cover the whole 100 x 50 picture, except the bar, which is empty.
    EXPECT_EQ(skin.BaseRect, (TSkinRect{0, 0, 100, 50}));
    EXPECT_EQ(skin.SlideRect, (TSkinRect{0, 0, 100, 50}));
    EXPECT_EQ(skin.SlideBRect, (TSkinRect{0, 0, 100, 50}));
    EXPECT_EQ(skin.BarRect, (TSkinRect{}));
    EXPECT_EQ(skin.BaseEdge, 0);
    EXPECT_EQ(skin.SlideEdge, 0);
    // CurveEdge defaults to 12 and the other edges to 0.
    EXPECT_EQ(skin.CurveEdge, 12);
    EXPECT_EQ(skin.BaseCenter, (TSkinPoint{}));
    EXPECT_EQ(skin.SlideCenter, (TSkinPoint{}));
    EXPECT_FALSE(skin.SizeRect.IsPresent());
    // Controls default to absent but attached to the base.
    for (int i = 0; i < kSkinControlCount; ++i) {
        EXPECT_FALSE(skin.Controls[std::size_t(i)].IsPresent()) << i;
        EXPECT_TRUE(skin.Controls[std::size_t(i)].OnBase) << i;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(DexelSkinTest, ControlsAreReadInTableOrder)
{
    // The order of this list must match TSkinControl, because SkinControlKey(i) is checked against
    // it below.
    const QStringList keys{"CloseRect",       "ColorSlideARect", "ColorSlideBRect", "MenuRect",       "FlipARect",
                           "FlipMinusARect",  "AngleARect",      "AngleMinusARect", "LeftARect",      "RightARect",
                           "InARect",         "OutARect",        "FlipBRect",       "FlipMinusBRect", "AngleBRect",
                           "AngleMinusBRect", "LeftBRect",       "RightBRect",      "InBRect",        "OutBRect",
                           "MoveLeftRect",    "MoveUpRect",      "MoveRightRect",   "MoveDownRect"};
    QString text = kPngSkinHeader;
    // Control i gets left edge i + 1, so any mix-up between a key and its index shows up as a
    // wrong number.
    for (int i = 0; i < keys.size(); ++i)
        text += keys[i] + QStringLiteral("=%1, 0, 1, 1\r\n").arg(i + 1);
    // Key names match whatever their case.
    text += "[horizontalcontrols]\r\nmoveupRECT=7, 7, 2, 2\r\n";
    TDexelSkin skin(skinWith(text), &messages);
    // The list must cover every control, so a control added to the enum without a key here makes
    // the test fail.
    ASSERT_EQ(keys.size(), kSkinControlCount);
    for (int i = 0; i < kSkinControlCount; ++i) {
        EXPECT_EQ(SkinControlKey(TSkinControl(i)), keys[i]);
        EXPECT_EQ(skin.Controls[std::size_t(i)].GetRect(0).Left, i + 1) << keys[i].toStdString();
    }
    // The lower-case section and key still set the normal picture: 7, 7, 2, 2 gives a right and
    // bottom of 9.
    EXPECT_EQ(skin.Control(TSkinControl::MoveUpRect).GetRect(TRectPlus::Normal), (TSkinRect{7, 7, 9, 9}));
}

// Descriptor lines under [Horizontal] and what they must give on a 100 x 50 image.
struct LayoutCase {
    const char* name;
    const char* lines;
    // Runs on the skin built from the case's lines and holds that case's expectations.
    std::function<void(TDexelSkin&)> check;
};

// Mixes the fixture's folder and recorders with a parameter, so each case writes its own skin.
class DexelSkinLayout : public DexelSkinTest, public ::testing::WithParamInterface<LayoutCase> { };

TEST_P(DexelSkinLayout, ReadsTheLayout)
{
    TDexelSkin skin(skinWith(kPngSkinHeader + QString::fromUtf8(GetParam().lines)), &messages);
    GetParam().check(skin);
    EXPECT_TRUE(messages.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DexelSkinLayout,
    ::testing::Values(LayoutCase{"BaseRectCutToImage", "BaseRect=10, 20, 30, 40",
                                 [](TDexelSkin& s) {
                                     // A width of 30 from 10 gives right 40. A height of 40 from
                                     // 20 gives 60, which is cut to the picture's 50.
                                     EXPECT_EQ(s.BaseRect, (TSkinRect{10, 20, 40, 50}));
                                 }},
                      LayoutCase{"BaseRectBlanks", "BaseRect=10 20 30 40",
                                 [](TDexelSkin& s) {
                                     // Blanks separate items just as commas do.
                                     EXPECT_EQ(s.BaseRect, (TSkinRect{10, 20, 40, 50}));
                                 }},
                      LayoutCase{"BaseRectTwoItems", "BaseRect=10, 20",
                                 [](TDexelSkin& s) {
                                     // Missing width and height count as 0, so right equals left
                                     // and bottom equals top.
                                     EXPECT_EQ(s.BaseRect, (TSkinRect{10, 20, 10, 20}));
                                 }},
                      LayoutCase{"BaseRectBadFirstItem", "BaseRect=ten, 20, 30, 40",
                                 [](TDexelSkin& s) {
                                     // The unreadable first item and the width both come out as 0.
                                     // Top 20 and height 40 still give a bottom of 50 after
                                     // cutting.
                                     EXPECT_EQ(s.BaseRect, (TSkinRect{0, 20, 0, 50}));
                                 }},
                      LayoutCase{"BaseRectNegative", "BaseRect=-5, 0, 10, 10",
                                 [](TDexelSkin& s) {
                                     // A negative left edge is kept, not cut: -5 plus 10 gives
                                     // right 5.
                                     EXPECT_EQ(s.BaseRect, (TSkinRect{-5, 0, 5, 10}));
                                 }},
                      LayoutCase{"BaseRectEmptyValue",
                                 "BaseRect=", [](TDexelSkin& s) { EXPECT_EQ(s.BaseRect, (TSkinRect{})); }},
                      LayoutCase{"SlideBFollowsSlideRect", "SlideRect=60, 0, 40, 10",
                                 [](TDexelSkin& s) {
                                     // SlideBRect was left out, so it takes the same rectangle as
                                     // SlideRect.
                                     EXPECT_EQ(s.SlideRect, (TSkinRect{60, 0, 100, 10}));
                                     EXPECT_EQ(s.SlideBRect, s.SlideRect);
                                 }},
                      LayoutCase{"ControlOnArmA", "FlipARect=12, 30, 20, 20, 1",
                                 [](TDexelSkin& s) {
                                     const TRectPlus& c = s.Control(TSkinControl::FlipARect);
                                     // A fifth item of 1 attaches the control to slide A and
                                     // clears the base flag.
                                     EXPECT_TRUE(c.OnSlideA);
                                     EXPECT_FALSE(c.OnBase);
                                     EXPECT_EQ(c.Attachment(), TAttachment::SlideA);
                                 }},
                      LayoutCase{"ControlFifthItemThree", "FlipARect=12, 30, 20, 20, 3",
                                 [](TDexelSkin& s) { EXPECT_TRUE(s.Control(TSkinControl::FlipARect).OnBase); }},
                      LayoutCase{"ZeroPlacementWithPictures",
                                 "InBRect=0, 0, 0, 0, 2\r\n[HorizontalControls]\r\nInBRect=1, 2, 3, 4\r\n"
                                 "[HorizontalControlsOver]\r\nInBRect=1, 2, 3, 4",
                                 [](TDexelSkin& s) { EXPECT_FALSE(s.Control(TSkinControl::InBRect).IsPresent()); }},
                      LayoutCase{"BaseCenterOneItem", "BaseCenter=30",
                                 [](TDexelSkin& s) {
                                     // A missing second item is 0.
                                     EXPECT_EQ(s.BaseCenter, (TSkinPoint{30, 0}));
                                 }},
                      LayoutCase{"CentersCutToImage", "BaseCenter=300, 20\r\nSlideCenter=5, 500",
                                 [](TDexelSkin& s) {
                                     // Centres are cut to the picture too: x 300 becomes 100 and y
                                     // 500 becomes 50.
                                     EXPECT_EQ(s.BaseCenter, (TSkinPoint{100, 20}));
                                     EXPECT_EQ(s.SlideCenter, (TSkinPoint{5, 50}));
                                 }},
                      LayoutCase{"NumbersBeyond32Bits",
                                 "BaseEdge=4294967296\r\nCurveEdge=99999999999\r\nBaseRect=0, 0, 99999999999, 10",
                                 [](TDexelSkin& s) {
                                     // A value beyond 32 bits counts as unreadable. The edges fall
                                     // back to their defaults of 0 and 12, and the width in the
                                     // list becomes 0, so right is 0.
                                     EXPECT_EQ(s.BaseEdge, 0);
                                     EXPECT_EQ(s.CurveEdge, 12);
                                     EXPECT_EQ(s.BaseRect, (TSkinRect{0, 0, 0, 10}));
                                 }},
                      LayoutCase{"HexIntegers", "CurveEdge=$10\r\nSlideEdge=0x20",
                                 [](TDexelSkin& s) {
                                     // $10 and 0x20 both read as hexadecimal, giving 16 and 32.
                                     EXPECT_EQ(s.CurveEdge, 16);
                                     EXPECT_EQ(s.SlideEdge, 32);
                                 }},
                      LayoutCase{"UnreadableIntegerKeys", "CurveEdge=wide\r\nBaseEdge=",
                                 [](TDexelSkin& s) {
                                     // Unreadable or empty integers take the key's default.
                                     EXPECT_EQ(s.CurveEdge, 12);
                                     EXPECT_EQ(s.BaseEdge, 0);
                                 }},
                      LayoutCase{"SizeRectPlacement", "SizeRect=5, 5, 20, 10, 1",
                                 [](TDexelSkin& s) {
                                     // SizeRect takes a fifth item just as the controls do.
                                     EXPECT_EQ(s.SizeRect.GetRect(0), (TSkinRect{5, 5, 25, 15}));
                                     EXPECT_TRUE(s.SizeRect.OnSlideA);
                                 }}),
    CaseName());

// [Main] lines and the colours they must give.
struct ColorKeyCase {
    const char* name;
    const char* lines;
    // Expected values as the getters return them, with the first hex pair in the low byte.
    TColor trans, bleed, buttonBleed, font, fontBack;
};

// Mixes the fixture with a parameter so each colour case builds its own skin.
class DexelSkinColours : public DexelSkinTest, public ::testing::WithParamInterface<ColorKeyCase> { };

TEST_P(DexelSkinColours, UnreadableColoursTakeTheirKeysDefault)
{
    const ColorKeyCase& p = GetParam();
    // [Main] comes first and the picture header after it, so the case's lines stay in [Main].
    TDexelSkin skin(skinWith(QStringLiteral("[Main]\r\n") + QString::fromUtf8(p.lines) + "\r\n" + kPngSkinHeader), &messages);
    EXPECT_EQ(skin.GetTransColor(), p.trans);
    EXPECT_EQ(skin.GetBleedColor(), p.bleed);
    EXPECT_EQ(skin.GetButtonBleedColor(), p.buttonBleed);
    EXPECT_EQ(skin.GetFontColor(), p.font);
    EXPECT_EQ(skin.GetFontColorBack(), p.fontBack);
}

// A leading # makes a colour unreadable, so that key falls back to its default. ButtonBleedColor
// falls back to the bleed colour as it was read, which is itself the bleed default when BleedColor
// is unreadable.
INSTANTIATE_TEST_SUITE_P(
    Cases, DexelSkinColours,
    ::testing::Values(
        ColorKeyCase{"ButtonBleedFollowsBleed", "BleedColor=000000", 0xff00ff, 0x000000, 0x000000, 0x000000, 0x7f7f7f},
        ColorKeyCase{"CaseDoesNotMatter", "TransColor=AbCdEf\r\nFontColor=abcdef", 0xefcdab, 0x7f7f7f, 0x7f7f7f,
                     0xefcdab, 0x7f7f7f},
        ColorKeyCase{"NumberSign", "TransColor=#ff0000\r\nFontColor=#123456\r\nFontColorBack=#000000", 0xff00ff,
                     0x7f7f7f, 0x7f7f7f, 0x000000, 0x7f7f7f},
        ColorKeyCase{"EmptyValues", "TransColor=\r\nBleedColor=\r\nFontColorBack=", 0xff00ff, 0x7f7f7f, 0x7f7f7f,
                     0x000000, 0x7f7f7f},
        ColorKeyCase{"BadButtonBleedUsesBleed", "BleedColor=00ff00\r\nButtonBleedColor=green", 0xff00ff, 0x00ff00,
                     0x00ff00, 0, 0x7f7f7f},
        ColorKeyCase{"BadBleedInheritedByButton", "BleedColor=grey", 0xff00ff, 0x7f7f7f, 0x7f7f7f, 0, 0x7f7f7f}),
    CaseName());

TEST_F(DexelSkinTest, ColourIndexesOutsideTheListStartAgainAtTheFirstColour)
{
    TDexelSkin skin(skinWith(kPngSkinHeader), &messages);
    // Indexes past the end, negative ones and the smallest int all give the first colour, 0x0000ff
    // from ff0000, and reset the index to 0. With five default colours, 4 is the last valid index.
    for (const qint32 index : {7, 5, -1, -2147483647 - 1}) {
        skin.SlideAColorIndex = index;
        EXPECT_EQ(skin.GetSlideAColor(), 0x0000ffu) << index;
        EXPECT_EQ(skin.SlideAColorIndex, 0) << index;
        skin.SlideBColorIndex = index;
        EXPECT_EQ(skin.GetSlideBColor(), 0x0000ffu) << index;
        EXPECT_EQ(skin.SlideBColorIndex, 0) << index;
    }
    skin.SlideAColorIndex = 4;
    EXPECT_EQ(skin.GetSlideAColor(), 0xffffffu);
    EXPECT_EQ(skin.SlideAColorIndex, 4);
}

TEST_F(DexelSkinTest, NextColourStepsAndWraps)
{
    TDexelSkin skin(skinWith(QStringLiteral("[Main]\r\nSlideAColors=ff0000, 00ff00, 0000ff\r\nSlideBColors=111111\r\n")
                             + kPngSkinHeader), &messages);
    // Reads ff0000, 00ff00 and 0000ff in order under the low-byte rule, then wraps back to the
    // first.
    const TColor expected[] = {0x0000ff, 0x00ff00, 0xff0000, 0x0000ff};
    for (const TColor color : expected) {
        EXPECT_EQ(skin.GetSlideAColor(), color);
        skin.NextSlideAColor();
    }
    // A one-colour list steps back to index 0.
    skin.NextSlideBColor();
    EXPECT_EQ(skin.SlideBColorIndex, 0);
    EXPECT_EQ(skin.GetSlideBColor(), 0x111111u);

    // A negative index steps to 0 rather than to -3.
    skin.SlideAColorIndex = -4;
    skin.NextSlideAColor();
    EXPECT_EQ(skin.SlideAColorIndex, 0);
    skin.SlideAColorIndex = 2147483647;
    skin.NextSlideAColor(); // no overflow into a negative index
    EXPECT_EQ(skin.SlideAColorIndex, 0);
}

TEST_F(DexelSkinTest, ColourListsWithoutAReadableColourAreTheDefaultList)
{
    // An empty value, and a list of only unreadable entries, both give the five default colours.
    TDexelSkin skin(
        skinWith(QStringLiteral("[Main]\r\nSlideAColors=\r\nSlideBColors=#ff0000, red\r\n") + kPngSkinHeader), &messages);
    const QStringList defaultColors{"ff0000", "00ff00", "0000ff", "000000", "ffffff"};
    EXPECT_EQ(skin.SlideAColors, defaultColors);
    EXPECT_EQ(skin.SlideBColors, defaultColors);
    EXPECT_EQ(skin.GetSlideAColor(), 0x0000ffu);
    skin.SlideBColorIndex = 1;
    EXPECT_EQ(skin.GetSlideBColor(), 0x00ff00u);
}

TEST_F(DexelSkinTest, UnreadableEntriesAreLeftOutOfAColourList)
{
    // Entries are split at commas or blanks. The #-prefixed, empty and non-hex entries are
    // dropped, and the rest keep their case as written.
    TDexelSkin skin(
        skinWith(QStringLiteral("[Main]\r\nSlideAColors=#ff0000, 00FF00,, zz 0000ff\r\n") + kPngSkinHeader), &messages);
    EXPECT_EQ(skin.SlideAColors, (QStringList{"00FF00", "0000ff"}));
    EXPECT_EQ(skin.GetSlideAColor(), 0x00ff00u);
    skin.NextSlideAColor();
    // 0000ff reads back as 0xff0000 under the low-byte rule.
    EXPECT_EQ(skin.GetSlideAColor(), 0xff0000u);
}

TEST_F(DexelSkinTest, AColourListEmptiedAfterLoadingStillGivesAColour)
{
    TDexelSkin skin(skinWith(kPngSkinHeader), &messages);
    // A list cleared after loading still yields the first default colour rather than failing.
    skin.SlideAColors.clear();
    EXPECT_EQ(skin.GetSlideAColor(), 0x0000ffu);
    skin.NextSlideBColor();
    skin.SlideBColors.clear();
    skin.NextSlideBColor();
    // Stepping through an empty list leaves the index at 0.
    EXPECT_EQ(skin.SlideBColorIndex, 0);
}

TEST_F(DexelSkinTest, ANewerSkinWarnsAndStillLoads)
{
    // Version 5 is above 4, the newest the tests treat as current. So one information box appears
    // naming the skin and the version, yet every key still loads.
    TDexelSkin skin(skinWith(QStringLiteral(
        "[一般]\r\n名称=新皮肤\r\nGyrolanVersion=5\r\n[Horizontal]\r\nImage=skin.png\r\nBaseRect=1, 2, 3, 4\r\n")), &messages);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0],
              QStringLiteral("此皮肤 \"新皮肤\" 是制作版本 5 量角器.\r\n\r\n删除此皮肤或获取版本5 量角器从 ")
                  + QString::fromUtf16(kMakerWebHost));
    EXPECT_EQ(messages.severities[0], IMessageService::Severity::Information); // a plain box
    EXPECT_EQ(skin.GyrolanVersion, 5);
    EXPECT_EQ(skin.BaseRect, (TSkinRect{1, 2, 4, 6}));
    EXPECT_EQ(skin.ImageWidth, 100);
    EXPECT_EQ(quit.requests, 0);
}

TEST_F(DexelSkinTest, OlderOrCurrentVersionsDoNotWarn)
{
    // Lower, equal, negative, unreadable and overflowing versions give no warning.
    for (const char* version : {"1", "4", "-7", "abc", "99999999999"}) {
        TDexelSkin skin(skinWith(QStringLiteral("[一般]\r\nGyrolanVersion=%1\r\n").arg(version) + kPngSkinHeader), &messages);
        EXPECT_TRUE(messages.shown.isEmpty()) << version;
    }
}

// Images that must count as unloadable: the unrecoverable message, a quit
// request, and a skin completed against a 0 x 0 image.
struct BadImageCase {
    const char* name;
    std::function<QString(const QString& folder)> prepare; // returns the descriptor text
};

class DexelSkinBadImage : public DexelSkinTest, public ::testing::WithParamInterface<BadImageCase> { };

TEST_P(DexelSkinBadImage, LeavesTheSkinWithoutAnImageAndTheProgramRunning)
{
    // Each case prepares its own files and returns the [Horizontal] text. descriptorOnly writes no
    // picture of its own.
    const QString descriptor = GetParam().prepare(dir.path());
    TDexelSkin skin(descriptorOnly(QStringLiteral("[一般]\r\n名称=坏皮肤\r\n") + descriptor
                                   + QStringLiteral("\r\nBaseRect=10, 10, 20, 20\r\nCloseRect=1, 1, 5, 5\r\n")), &messages);
    // The skin list reports it when the skin is to become current (and keeps another).
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(quit.requests, 0);
    EXPECT_TRUE(skin.ImageFailed);
    EXPECT_EQ(skin.ImageWidth, 0);
    EXPECT_EQ(skin.ImageHeight, 0);
    // With a 0 x 0 picture, every rectangle is cut to nothing; even the left edge of 10 becomes 0.
    EXPECT_EQ(skin.BaseRect, (TSkinRect{0, 0, 0, 0}));
    EXPECT_EQ(skin.SlideRect, (TSkinRect{0, 0, 0, 0}));
    EXPECT_EQ(skin.Control(TSkinControl::CloseRect).GetRect(0), (TSkinRect{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DexelSkinBadImage,
    ::testing::Values(BadImageCase{"NoImageKey", [](const QString&) { return QStringLiteral("[Horizontal]"); }},
                      BadImageCase{"MissingFile",
                                   [](const QString&) { return QStringLiteral("[Horizontal]\r\nImage=gone.png"); }},
                      BadImageCase{"PngNamedBmp",
                                   [](const QString& folder) {
                                       // PNG content under a .bmp name. The extension decides
                                       // which format is expected, and a mismatch fails.
                                       WriteImage(folder + "/skin.bmp", 10, 10, "PNG");
                                       return QStringLiteral("[Horizontal]\r\nImage=skin.bmp");
                                   }},
                      BadImageCase{"BmpNamedPng",
                                   [](const QString& folder) {
                                       // Bitmap content under a .png name fails the same way.
                                       WriteImage(folder + "/skin.png", 10, 10, "BMP");
                                       return QStringLiteral("[Horizontal]\r\nImage=skin.png");
                                   }},
                      BadImageCase{"OtherExtension",
                                   [](const QString& folder) {
                                       // A .jpg picture is expected to count as unloadable.
                                       WriteImage(folder + "/skin.jpg", 10, 10, "JPG");
                                       return QStringLiteral("[Horizontal]\r\nImage=skin.jpg");
                                   }},
                      BadImageCase{"TruncatedPng",
                                   [](const QString& folder) {
                                       WriteImage(folder + "/whole.png", 64, 64, "PNG");
                                       QFile whole(folder + "/whole.png");
                                       EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
                                       WriteBytes(folder + "/cut.png", whole.readAll().left(40)); // header, no pixels
                                       return QStringLiteral("[Horizontal]\r\nImage=cut.png");
                                   }},
                      BadImageCase{"WiderThanTheRendererLoads",
                                   [](const QString& folder) {
                                       // Decodable by other readers, refused by the renderer's
                                       // loader: the skin must not accept what cannot be drawn.
                                       WriteImage(folder + "/wide.png", 20000, 2, "PNG");
                                       return QStringLiteral("[Horizontal]\r\nImage=wide.png");
                                   }},
                      BadImageCase{"ImageIsAFolder",
                                   [](const QString& folder) {
                                       // A folder that has a picture's name.
                                       QDir(folder).mkdir("pic.png");
                                       return QStringLiteral("[Horizontal]\r\nImage=pic.png");
                                   }}),
    CaseName());

TEST_F(DexelSkinTest, AMissingDescriptorIsASkinWithoutKeys)
{
    const QString path = dir.filePath("absent.ini");
    TDexelSkin skin(path, &messages);
    EXPECT_EQ(skin.SkinName, QStringLiteral("未命名"));
    // With no descriptor there is no image name, so the path is the descriptor's folder with a
    // trailing separator.
    EXPECT_EQ(skin.ImagePath, dir.path() + "/");
    EXPECT_TRUE(skin.ImageFailed);
    // Whoever makes the skin current reports it; loading alone never ends the program.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(quit.requests, 0);
}

TEST_F(DexelSkinTest, BinaryJunkIsReadWithoutHarm)
{
    static const char kJunkLines[] = "\r\n[Horizontal]\r\nBaseRect=\xff\xfe,,\x00,9999999999999\n=\n[\n";
    QByteArray junk;
    // A fixed seed and a linear congruential step give the same 64 KiB of bytes on every run, each
    // byte taken from the state's upper bits.
    quint32 state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        state = state * 1103515245u + 12345u;
        junk.append(char(state >> 16));
        // On every 97th byte, lines that resemble a descriptor are inserted, with high bytes, an
        // oversized number and broken headers.
        if (i % 97 == 0) junk.append(kJunkLines, sizeof kJunkLines - 1);
    }
    WriteImage(dir.filePath("skin.png"), 100, 50, "PNG");
    WriteBytes(dir.filePath("junk.ini"), junk);
    TDexelSkin skin(dir.filePath("junk.ini"), &messages);
    EXPECT_EQ(skin.ImageWidth, 0); // no readable "Image" key
    // The colour lists still hold their defaults, so later colour lookups have something to
    // return.
    EXPECT_FALSE(skin.SlideAColors.isEmpty());
    EXPECT_FALSE(skin.SlideBColors.isEmpty());
    EXPECT_TRUE(skin.ImageFailed);
    EXPECT_EQ(quit.requests, 0);
}

TEST_F(DexelSkinTest, ADescriptorThatIsNoFileIsNoSkin)
{
    QDir(dir.path()).mkdir("folder.ini");
    // Unlike a missing descriptor, one that is not an ordinary file throws ESkinError.
    EXPECT_THROW(TDexelSkin(dir.filePath("folder.ini"), &messages), ESkinError);

    // Reading a pipe would block for ever.
    const QString fifo = dir.filePath("pipe.ini");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_THROW((TDexelSkin{fifo, &messages}), ESkinError);

    // A 2 MiB descriptor is refused like the folder and the pipe.
    QByteArray huge(2 * 1024 * 1024, ' ');
    huge.prepend("[Horizontal]\r\nImage=skin.png\r\n");
    WriteBytes(dir.filePath("huge.ini"), huge);
    EXPECT_THROW(TDexelSkin(dir.filePath("huge.ini"), &messages), ESkinError);

    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(quit.requests, 0);
}

TEST_F(DexelSkinTest, ReadsTheSizeOfAWindowsBitmap)
{
    TDexelSkin skin(skinWith(QStringLiteral("[Horizontal]\r\nImage=skin.bmp\r\n"), "skin.bmp", "BMP"), &messages);
    // A .bmp picture is read as a bitmap, and its size is taken from it.
    EXPECT_FALSE(skin.ImageIsPng);
    EXPECT_EQ(skin.ImageWidth, 100);
    EXPECT_EQ(skin.ImageHeight, 50);
    EXPECT_EQ(skin.BaseRect, (TSkinRect{0, 0, 100, 50}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(DexelSkinTest, AnUpperCasePngExtensionIsStillAPng)
{
    // The extension check ignores case.
    TDexelSkin skin(skinWith(QStringLiteral("[Horizontal]\r\nImage=SKIN.PNG\r\n"), "SKIN.PNG"), &messages);
    EXPECT_TRUE(skin.ImageIsPng);
    EXPECT_EQ(skin.ImageWidth, 100);
}

TEST_F(DexelSkinTest, ImageNamesWithBackslashesAreFoundInSubfolders)
{
    // Backslashes in the image name become folder separators.
    TDexelSkin skin(skinWith(QStringLiteral("[Horizontal]\r\nImage=art\\skin.png\r\n"), "art/skin.png"), &messages);
    EXPECT_EQ(skin.ImagePath, dir.path() + "/art/skin.png");
    EXPECT_EQ(skin.ImageWidth, 100);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(DexelSkinTest, SectionAndKeyNamesIgnoreCase)
{
    // Section and key names match whatever their case.
    TDexelSkin skin(
        skinWith(QStringLiteral("[MAIN]\r\nfontsize=20\r\n[horizontal]\r\nIMAGE=skin.png\r\nbaserect=1, 1, 1, 1\r\n")), &messages);
    EXPECT_EQ(skin.FontSize, 20);
    EXPECT_EQ(skin.BaseRect, (TSkinRect{1, 1, 2, 2}));
}

} // namespace
