#include "SceneFixture.h"

#include <QColor>
#include <QFile>

#include <algorithm>

namespace {

// What the test skin's image shows at twice its size in other colours: the
// base blue instead of red, arm A's slide magenta instead of green, the
// control on arm A white instead of yellow.
void Write2xImage(const QString& path)
{
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(0);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 200, 200), QColor(30, 30, 200, 160));
    p.fillRect(QRect(200, 0, 80, 40), QColor(200, 30, 200, 255));
    p.fillRect(QRect(280, 0, 80, 40), QColor(30, 200, 200, 255));
    p.fillRect(QRect(360, 0, 20, 20), QColor(255, 255, 255, 255));
    p.fillRect(QRect(380, 0, 20, 20), QColor(0, 0, 0, 255));
    p.end();
    ASSERT_TRUE(image.save(path));
}

// Red, green and blue of a premultiplied pixel, made straight again.
QColor Straight(QRgb premultiplied)
{
    return QColor::fromRgba(qUnpremultiply(premultiplied));
}

class Scene2xTest : public SceneTest {
protected:
    // The scene drawn for a screen of scale 2, around the protractor.
    QImage RenderTwice()
    {
        update();
        const QRect fine(QPoint(0, 0), desktop * 2);
        QImage shown(fine.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(0);
        scene->Render(shown, fine, {}, 2);
        return shown;
    }
    void Rebuild()
    {
        skin = std::make_unique<TDexelSkin>(dir.filePath("skin/skin.ini"));
        state.HasLayers = false;
        scene = std::make_unique<TScene>(desktop);
        scene->RebuildLayers(*skin, *options, state);
    }
};

TEST_F(Scene2xTest, AtScale2ThePicturesComeFromThe2xImage)
{
    Write2xImage(dir.filePath("skin/skin@2x.png"));
    IniFile ini(dir.filePath("skin/skin.ini"));
    ini.WriteString("Horizontal", "Image2x", "skin@2x.png");
    ASSERT_TRUE(ini.SaveAs(dir.filePath("skin/skin.ini")));
    options->Transparency = 0;
    state.LengthA = 100;
    state.AngleA = state.ShownAngleA = 0;
    Rebuild();
    ASSERT_FALSE(skin->Image2xPath.isEmpty());

    const QImage twice = RenderTwice();
    // Base: top-left corner of the base, away from the text box and arms.
    const QColor base = Straight(twice.pixel(2 * 305, 2 * 205));
    EXPECT_GT(base.blue(), 150);
    EXPECT_LT(base.red(), 60);
    // Arm A's slide lies from 340 + length, its control at 370 + length.
    const QColor slide = Straight(twice.pixel(2 * 443, 2 * 242 + 1));
    EXPECT_GT(slide.red(), 150);
    EXPECT_GT(slide.blue(), 150);
    EXPECT_LT(slide.green(), 60);
    const QColor control = Straight(twice.pixel(2 * 475, 2 * 250));
    EXPECT_GT(std::min({control.red(), control.green(), control.blue()}), 240) << control.name().toStdString();

    // A screen of scale 1 keeps the image.
    update();
    const QColor once = Straight(scene->Presented().pixel(305, 205));
    EXPECT_GT(once.red(), 150);
    EXPECT_LT(once.blue(), 60);
}

TEST_F(Scene2xTest, A2xImageOfTheWrongSizeIsLeftUnused)
{
    QImage wrong(401, 200, QImage::Format_ARGB32);
    wrong.fill(QColor(30, 30, 200));
    ASSERT_TRUE(wrong.save(dir.filePath("skin/skin@2x.png")));
    IniFile ini(dir.filePath("skin/skin.ini"));
    ini.WriteString("Horizontal", "Image2x", "skin@2x.png");
    ASSERT_TRUE(ini.SaveAs(dir.filePath("skin/skin.ini")));
    options->Transparency = 0;
    Rebuild();

    const QColor base = Straight(RenderTwice().pixel(2 * 305, 2 * 205));
    EXPECT_GT(base.red(), 150);
    EXPECT_LT(base.blue(), 60);
}

TEST_F(Scene2xTest, A2xImageThatDoesNotDecodeIsLeftUnused)
{
    // Its header claims the right size; its pixels are cut off.
    Write2xImage(dir.filePath("skin/skin@2x.png"));
    QFile file(dir.filePath("skin/skin@2x.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    IniFile ini(dir.filePath("skin/skin.ini"));
    ini.WriteString("Horizontal", "Image2x", "skin@2x.png");
    ASSERT_TRUE(ini.SaveAs(dir.filePath("skin/skin.ini")));
    options->Transparency = 0;
    Rebuild();

    const QColor base = Straight(RenderTwice().pixel(2 * 305, 2 * 205));
    EXPECT_GT(base.red(), 150);
    EXPECT_LT(base.blue(), 60);
}

TEST_F(Scene2xTest, WithoutA2xImageTheBaseIsEnlargedSmoothly)
{
    // The base's top-left quarter graded, so that neighbouring pixels differ.
    QImage image(dir.filePath("skin/skin.png"));
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixelColor(x, y, QColor(5 * x, 5 * y, 100));
    ASSERT_TRUE(image.save(dir.filePath("skin/skin.png")));
    options->Transparency = 0;
    Rebuild();

    const QImage twice = RenderTwice();
    int wholeSquares = 0;
    int graded = 0;
    for (int y = 205; y < 235; ++y)
        for (int x = 305; x < 335; ++x) {
            const QRgb p = twice.pixel(2 * x, 2 * y);
            graded += p != twice.pixel(2 * x + 1, 2 * y);
            wholeSquares += p == twice.pixel(2 * x + 1, 2 * y) && p == twice.pixel(2 * x, 2 * y + 1)
                && p == twice.pixel(2 * x + 1, 2 * y + 1);
        }
    EXPECT_EQ(wholeSquares, 0);
    EXPECT_GT(graded, 800);
}

// What the scene draws itself (the reading in the text box, the colour bars,
// the arc between the arms) is drawn again at the finer pixels once a screen
// of scale 2 asks, not enlarged from its coarse picture; so are its later
// redraws.
TEST_F(Scene2xTest, AtScale2TheTextBoxBarsAndArcHaveFinePictures)
{
    options->ColorBars = true;
    options->ThinColorBars = true;
    state.AngleA = state.ShownAngleA = 10;
    state.AngleB = state.ShownAngleB = 80;
    Rebuild();
    RenderTwice();

    const auto twiceTheSize = [](const TRotLayer* layer) {
        return layer && !layer->Bitmap().Empty() && layer->FineBitmap().Width() == 2 * layer->Bitmap().Width()
            && layer->FineBitmap().Height() == 2 * layer->Bitmap().Height();
    };
    EXPECT_TRUE(twiceTheSize(scene->TextBoxLayer()));
    EXPECT_TRUE(twiceTheSize(scene->ArcLayer()));
    for (const TArm arm : {TArm::A, TArm::B}) {
        const TRotLayer* bar = scene->ColorBarLayer(arm);
        ASSERT_TRUE(twiceTheSize(bar));
        // A bar is whole pixels of one colour: the fine one is the same, exactly.
        for (int y = 0; y < bar->FineBitmap().Height(); ++y)
            for (int x = 0; x < bar->FineBitmap().Width(); ++x)
                ASSERT_EQ(bar->FineBitmap().Pixel(x, y), bar->Bitmap().Pixel(x / 2, y / 2)) << x << "," << y;
    }
    // The text is drawn at twice its height, not as a copy of the coarse one.
    const TBitmap32Ex& text = scene->TextBoxLayer()->FineBitmap();
    int differing = 0;
    for (int y = 0; y < text.Height(); ++y)
        for (int x = 0; x < text.Width(); ++x)
            differing += text.Pixel(x, y) != scene->TextBoxLayer()->Bitmap().Pixel(x / 2, y / 2);
    EXPECT_GT(differing, 0);

    // A new reading and new angles are drawn finely too.
    const TBitmap32Ex before = text;
    state.MeasurementText = QStringLiteral("123.45");
    state.AngleB = state.ShownAngleB = 140;
    update();
    EXPECT_TRUE(twiceTheSize(scene->TextBoxLayer()));
    EXPECT_FALSE(scene->TextBoxLayer()->FineBitmap().Image() == before.Image());
    EXPECT_TRUE(twiceTheSize(scene->ArcLayer()));
}

} // namespace
