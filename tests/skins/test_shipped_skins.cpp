// The skins that ship in data/ (drawn by tools/skingen): each descriptor
// reads as a usable skin.

#include "skins/DexelSkin.h"
#include "support/ServiceFakes.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// GYROLAN_SOURCE_DIR is a string-literal macro joined to "/data" at compile time, so the
// descriptors are read from the source tree.
const QString kDataDir = QStringLiteral(GYROLAN_SOURCE_DIR "/data");

// Each test builds its own TDexelSkin, passing messages for anything it would show; quit counts
// quit requests, which must stay at zero.
class ShippedSkin : public ::testing::TestWithParam<const char*> {
protected:
    TRecordedMessages messages;
    TRecordedQuits quit;
};

// QRect::contains with a rectangle is true when inner lies wholly within outer, its edges
// included.
bool inside(const QRect& inner, const QRect& outer)
{
    return outer.contains(inner);
}

} // namespace

TEST_P(ShippedSkin, LoadsCleanly)
{
    // The parameter is a descriptor path relative to data/.
    TDexelSkin skin(kDataDir + u'/' + QString::fromLatin1(GetParam()), &messages);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'\n').toStdString();
    EXPECT_EQ(quit.requests, 0);
    EXPECT_FALSE(skin.ImageFailed);
    EXPECT_GT(skin.ImageWidth, 0);
    EXPECT_NE(skin.SkinName, QStringLiteral("未命名"));
    EXPECT_NE(skin.Author, QStringLiteral("未知"));
    EXPECT_FALSE(skin.Description.isEmpty());
    EXPECT_EQ(skin.GyrolanVersion, 4);
    // Each arm needs at least two colours, and the two slides' rectangles must differ.
    EXPECT_GE(skin.SlideAColors.size(), 2);
    EXPECT_GE(skin.SlideBColors.size(), 2);
    EXPECT_NE(skin.SlideRect, skin.SlideBRect);
    // The size control must be present and attached to the base.
    EXPECT_TRUE(skin.SizeRect.IsPresent());
    EXPECT_TRUE(skin.SizeRect.OnBase);
}

TEST_P(ShippedSkin, ControlsHaveThreeDistinctPicturesAndSitOnWhatTheyMoveWith)
{
    TDexelSkin skin(kDataDir + u'/' + QString::fromLatin1(GetParam()), &messages);
    QImage image(skin.ImagePath);
    ASSERT_FALSE(image.isNull());
    // After conversion every pixel carries an alpha byte, which both branches of drawn rely on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyColour = qRgb(255, 0, 255);
    const auto drawn = [&](QPoint p) {
        const QRgb c = image.pixel(p);
        // A PNG pixel counts as drawn when it is not fully transparent. A BMP pixel has its alpha
        // forced to 0xff and counts unless it is the key colour: 0x00ff00ff becomes 0xffff00ff,
        // equals keyColour, and so is not drawn.
        return skin.ImageIsPng ? qAlpha(c) > 0 : (c | 0xff000000u) != keyColour;
    };

    const QRect base = skin.BaseRect.ToQRect();
    // The slide's pivot, measured from the slide rectangle's own top-left corner.
    const QPoint pivot(skin.SlideCenter.X - skin.SlideRect.Left, skin.SlideCenter.Y - skin.SlideRect.Top);
    const QPoint centre(skin.BaseCenter.X, skin.BaseCenter.Y);
    ASSERT_TRUE(base.contains(centre));
    EXPECT_TRUE(drawn(centre)) << "the centre mark lies on the centre pixel";
    // An arm at length 0 and angle 0: its slide's pivot on the centre.
    const QRect slideAtZero(centre - pivot, skin.SlideRect.ToQRect().size());

    int present = 0;
    for (int i = 0; i < kSkinControlCount; ++i) {
        TRectPlus& control = skin.Controls[std::size_t(i)];
        const std::string key = SkinControlKey(TSkinControl(i)).toStdString();
        if (!control.IsPresent()) continue;
        ++present;
        const QRect place = control.GetRect(TRectPlus::Placement).ToQRect();
        const QRect normal = control.GetRect(TRectPlus::Normal).ToQRect();
        const QRect hover = control.GetRect(TRectPlus::Hover).ToQRect();
        const QRect pressed = control.GetRect(TRectPlus::Pressed).ToQRect();
        // Each of the three pictures must be non-empty, lie inside the image and have the
        // placement's size.
        for (const QRect& r : {normal, hover, pressed}) {
            EXPECT_FALSE(r.isEmpty()) << key;
            EXPECT_TRUE(inside(r, image.rect())) << key;
            EXPECT_EQ(r.size(), place.size()) << key;
        }
        // Comparing copies compares pixels, so two pictures at different places with the same
        // drawing still fail.
        EXPECT_NE(image.copy(normal), image.copy(hover)) << key;
        EXPECT_NE(image.copy(normal), image.copy(pressed)) << key;
        EXPECT_NE(image.copy(hover), image.copy(pressed)) << key;

        const QPoint middle = place.center();
        if (control.OnBase) {
            EXPECT_TRUE(inside(place, base)) << key;
            EXPECT_TRUE(drawn(middle)) << key << " sits on the base's body";
        } else {
            // The placement is in base coordinates. Shifting its middle by slideAtZero's offset
            // gives the matching point in the slide's own picture, which must be drawn. For
            // example, with slideAtZero at (40, 35) and middle at (45, 38), the point checked is
            // the slide's top-left plus (5, 3).
            EXPECT_TRUE(inside(place, slideAtZero)) << key << " sits on its arm's slide";
            const QRect slide = control.OnSlideA ? skin.SlideRect.ToQRect() : skin.SlideBRect.ToQRect();
            EXPECT_TRUE(drawn(slide.topLeft() + (middle - slideAtZero.topLeft()))) << key;
        }
        // Keys containing "ARect" or "BRect" must sit on that arm's slide. ColorSlideARect and
        // ColorSlideBRect contain those letters but are excluded, so they must not.
        const bool armAControl = key.find("ARect") != std::string::npos && key != "ColorSlideARect";
        const bool armBControl = key.find("BRect") != std::string::npos && key != "ColorSlideBRect";
        EXPECT_EQ(control.OnSlideA, armAControl) << key;
        EXPECT_EQ(control.OnSlideB, armBControl) << key;
    }
    // The default skin must supply every control; any other skin must supply at least eight.
    if (QString::fromLatin1(GetParam()).startsWith(u"default/"))
        EXPECT_EQ(present, kSkinControlCount);
    else
        EXPECT_GE(present, 8);
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedSkin, ::testing::Values("default/default.ini", "skins/ring/ring.ini"));

// The 2x pictures are the same drawing: made half as large again, they come
// close to the image itself.
TEST_P(ShippedSkin, Has2xPicturesOfTheSameDrawing)
{
    TDexelSkin skin(kDataDir + u'/' + QString::fromLatin1(GetParam()), &messages);
    ASSERT_FALSE(skin.Image2xPath.isEmpty());
    EXPECT_EQ(skin.Image2xIsPng, skin.ImageIsPng);
    const QImage once = QImage(skin.ImagePath).convertToFormat(QImage::Format_ARGB32);
    const QImage twice = QImage(skin.Image2xPath).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(twice.size(), once.size() * 2);
    // Smooth halving brings the 2x picture to the 1x size so the two can be compared pixel by
    // pixel.
    const QImage halved = twice.scaled(once.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < once.height(); ++y)
        for (int x = 0; x < once.width(); ++x) {
            const QRgb a = once.pixel(x, y);
            const QRgb b = halved.pixel(x, y);
            // Each pixel adds the summed absolute difference of its four channels. The mean
            // therefore ranges from 0 to 1020, and under 8 means the drawings nearly match.
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                + std::abs(qAlpha(a) - qAlpha(b));
        }
    const double mean = difference / (double(once.width()) * once.height());
    EXPECT_LT(mean, 8.0) << mean;
}
