/*
 * Checks when TDexelSkin takes a 2x image named by the descriptor's Image2x key. Each
 * parameterized case writes a 100 x 50 PNG skin image, possibly a 2x file, and a GBK-encoded
 * descriptor, then loads it. The 1x image must load unchanged, and Image2xPath is set only in
 * cases marked used. A 2x image that is turned down must not add a message or a quit request. The
 * two fixed tests cover paths that climb out of the skin's folder and a 1x image that fails to
 * load.
 */
#include "skins/DexelSkin.h"

#include "SkinFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace skin_fixtures;

namespace {

// The 1x image is 100 x 50 in every case; what the descriptor and the
// folder say of the 2x one varies.
struct Image2xCase {
    const char* name;
    const char* descriptorLine; // appended to "[Horizontal]"; empty for none
    const char* file; // the 2x file written, or nullptr
    int width = 0;
    int height = 0;
    const char* format = "PNG";
    // A case left at the defaults writes no 2x file, or expects the one it writes to be turned
    // down.
    bool used = false;
};

class SkinImage2x : public SkinTest, public ::testing::WithParamInterface<Image2xCase> { };

TEST_P(SkinImage2x, IsUsedOnlyWhenItIsExactlyTwiceTheImage)
{
    const Image2xCase& c = GetParam();
    QTemporaryDir dir;
    WriteImage(dir.filePath("skin.png"), 100, 50, "PNG");
    // Cases with no file name something absent, or the folder itself.
    if (c.file) WriteImage(dir.filePath(c.file), c.width, c.height, c.format);
    const QString path = dir.filePath("skin.ini");
    WriteGbkFile(path,
                 QStringLiteral("[Horizontal]\r\nImage=skin.png\r\n") + QString::fromUtf8(c.descriptorLine)
                     + QStringLiteral("\r\n"));

    TDexelSkin skin(path, &messages);
    EXPECT_FALSE(skin.ImageFailed);
    EXPECT_EQ(skin.ImageWidth, 100);
    // The base rectangle covers the whole 1x image whatever happens to the 2x one.
    EXPECT_EQ(skin.BaseRect, (TSkinRect{0, 0, 100, 50}));
    if (c.used) {
        EXPECT_EQ(skin.Image2xPath, dir.filePath(c.file));
    } else {
        EXPECT_TRUE(skin.Image2xPath.isEmpty()) << skin.Image2xPath.toStdString();
    }
    // A 2x image that cannot be used costs the skin nothing and says nothing.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(quit.requests, 0);
}

// Only exactly 200 x 100 is used. A BMP file named .bmp is taken beside the PNG, but BMP content
// under a .png name is not. Backslashes in the value reach a file in a subfolder.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinImage2x,
    ::testing::Values(Image2xCase{"NoKey", "", nullptr}, Image2xCase{"EmptyKey", "Image2x=", "skin@2x.png", 200, 100},
                      Image2xCase{"TwicePng", "Image2x=skin@2x.png", "skin@2x.png", 200, 100, "PNG", true},
                      Image2xCase{"TwiceBmp", "Image2x=skin@2x.bmp", "skin@2x.bmp", 200, 100, "BMP", true},
                      Image2xCase{"KeyNameIgnoresCase", "IMAGE2X=skin@2x.png", "skin@2x.png", 200, 100, "PNG", true},
                      Image2xCase{"Backslashes", "Image2x=art\\skin@2x.png", "art/skin@2x.png", 200, 100, "PNG", true},
                      Image2xCase{"SameSize", "Image2x=skin@2x.png", "skin@2x.png", 100, 50},
                      Image2xCase{"TwiceWidthOnly", "Image2x=skin@2x.png", "skin@2x.png", 200, 50},
                      Image2xCase{"OnePixelShort", "Image2x=skin@2x.png", "skin@2x.png", 199, 100},
                      Image2xCase{"ThreeTimes", "Image2x=skin@2x.png", "skin@2x.png", 300, 150},
                      Image2xCase{"Missing", "Image2x=nothing.png", nullptr},
                      Image2xCase{"NotOfItsKind", "Image2x=skin@2x.png", "skin@2x.png", 200, 100, "BMP"},
                      Image2xCase{"AFolder", "Image2x=.", nullptr}),
    CaseName());

TEST_F(SkinTest, A2xImageOutsideTheSkinsFolderIsNotUsed)
{
    QTemporaryDir dir;
    WriteImage(dir.filePath("skin/skin.png"), 100, 50, "PNG");
    WriteImage(dir.filePath("skin@2x.png"), 200, 100, "PNG");
    // Each line tries a different way up out of skin/: a forward slash, a backslash, and a
    // subfolder followed by two steps back.
    for (const char* line : {"Image2x=../skin@2x.png", "Image2x=..\\skin@2x.png", "Image2x=sub/../../skin@2x.png"}) {
        // The descriptor is rewritten at the same path on each pass, this time without a trailing
        // line break.
        const QString path = dir.filePath("skin/skin.ini");
        WriteGbkFile(path, QStringLiteral("[Horizontal]\r\nImage=skin.png\r\n") + QString::fromLatin1(line));
        TDexelSkin skin(path, &messages);
        EXPECT_FALSE(skin.ImageFailed);
        EXPECT_TRUE(skin.Image2xPath.isEmpty()) << line;
    }
}

TEST_F(SkinTest, A2xImageBesideAnImageThatFailsIsNotUsed)
{
    QTemporaryDir dir;
    WriteImage(dir.filePath("skin@2x.png"), 200, 100, "PNG");
    const QString path = dir.filePath("skin.ini");
    // The 2x file exists and is exactly twice 100 x 50, so only the missing 1x image decides.
    WriteGbkFile(path, QStringLiteral("[Horizontal]\r\nImage=gone.png\r\nImage2x=skin@2x.png\r\n"));
    TDexelSkin skin(path, &messages);
    EXPECT_TRUE(skin.ImageFailed);
    EXPECT_TRUE(skin.Image2xPath.isEmpty());
}

} // namespace
