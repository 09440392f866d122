#include "SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

QPointF Polar(const QPointF& c, double length, double degrees)
{
    const double t = degrees * std::numbers::pi / 180;
    return c + QPointF(length * std::cos(t), length * std::sin(t));
}

void ExpectNear(const QPointF& a, const QPointF& b, double tolerance = 1e-3)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

} // namespace

TEST_F(SceneTest, LayersFollowTheArms)
{
    state.AngleA = 0;
    state.AngleB = 90;
    state.LengthA = 200;
    state.LengthB = 120;
    ASSERT_TRUE(update().Presented);
    // Pixel centres: the centre pixel (350, 250) has its middle at (350.5, 250.5).
    const QPointF c(350.5, 250.5);
    EXPECT_EQ(scene->BaseLayer()->Position(), QPointF(300, 200));
    // Each slide's centre pixel (10, 10 inside its piece) sits at the arm's tip.
    ExpectNear(scene->SlideLayer(TArm::A)->Transform(QPointF(10.5, 10.5)), Polar(c, 200, 0));
    ExpectNear(scene->SlideLayer(TArm::B)->Transform(QPointF(10.5, 10.5)), Polar(c, 120, 90));
    // The slide lies along its arm: its far end points away from the centre.
    ExpectNear(scene->SlideLayer(TArm::B)->Transform(QPointF(30.5, 10.5)), Polar(c, 140, 90));
    EXPECT_FLOAT_EQ(scene->SlideLayer(TArm::B)->Angle(), -90.0f);
}

TEST_F(SceneTest, ControlOnArmTurnsAndMovesWithIt)
{
    const TControlLayers& out = scene->ControlLayers(TSkinControl::OutARect);
    ASSERT_NE(out.Normal, nullptr);
    state.AngleA = 90;
    state.LengthA = 0;
    update();
    const QPointF atRest = out.Normal->Transform(QPointF(0.5, 0.5));
    state.LengthA = 50;
    update();
    const QPointF pulled = out.Normal->Transform(QPointF(0.5, 0.5));
    // 50 px further from the centre, along the arm (straight down).
    ExpectNear(pulled - atRest, QPointF(0, 50));
    // Turned by 90 degrees about the centre: the control's first pixel, at
    // (20, -5) from the centre pixel, moves to (5, 20) from it.
    ExpectNear(atRest, QPointF(350.5 + 5, 250.5 + 20));
    EXPECT_FLOAT_EQ(out.Hover->Angle(), out.Normal->Angle());
    EXPECT_FALSE(out.Hover->Visible());
    EXPECT_FALSE(out.Pressed->Visible());
    // No pressed picture: it falls back to the hover one.
    EXPECT_EQ(out.Normal->Bitmap().Pixel(0, 0), 0xFFFAFA00u);
    EXPECT_EQ(out.Hover->Bitmap().Pixel(0, 0), 0xFF00FAFAu);
    EXPECT_EQ(out.Pressed->Bitmap().Pixel(0, 0), 0xFF00FAFAu);
}

// The test skin's control pictures, yellow (normal) and cyan (hovered), as
// the window shows them, a little translucent.
bool Yellow(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 50;
}
bool Cyan(const QColor& c)
{
    return c.red() < 50 && c.green() > 200 && c.blue() > 200;
}

// The control on arm A lies on its slide: it is drawn into the slide's
// picture and turns with it, showing the look its layers show.
TEST_F(SceneTest, AControlOnItsSlideIsDrawnWithItInTheLookItShows)
{
    const TControlLayers& out = scene->ControlLayers(TSkinControl::OutARect);
    ASSERT_NE(out.Normal, nullptr);
    EXPECT_TRUE(out.Normal->DrawnByCarrier());
    EXPECT_TRUE(out.Hover->DrawnByCarrier());
    state.AngleA = 30;
    state.LengthA = 80;
    update();
    const QPointF middle = out.Normal->Transform(QPointF(5, 5));
    const QPoint pixel(int(std::floor(middle.x())), int(std::floor(middle.y())));
    const auto shown = [&] { return scene->Presented().pixelColor(pixel); };
    EXPECT_TRUE(Yellow(shown()));
    EXPECT_TRUE(out.Normal->HitTest(pixel.x(), pixel.y()));

    // Hovered, as the mouse shows it: only the change is presented again.
    out.Normal->SetVisible(false);
    out.Hover->SetVisible(true);
    const QRegion damage = scene->Present(*options, true);
    EXPECT_TRUE(damage.contains(pixel));
    EXPECT_LT(damage.boundingRect().width(), 100);
    EXPECT_TRUE(Cyan(shown()));
    // A step of the arm keeps the look.
    state.AngleA = 31;
    state.SceneDirty = true;
    update();
    const QPointF turned = out.Hover->Transform(QPointF(5, 5));
    EXPECT_TRUE(Cyan(scene->Presented().pixelColor(int(std::floor(turned.x())), int(std::floor(turned.y())))));
}

// A control reaching past its slide's end draws itself.
TEST_F(SceneTest, AControlReachingPastItsSlideDrawsItself)
{
    IniFile ini(dir.filePath("skin/skin.ini"));
    ini.WriteString("Horizontal", "OutARect", "78, 45, 10, 10, 1");
    ASSERT_TRUE(ini.Save());
    skin = std::make_unique<TDexelSkin>(dir.filePath("skin/skin.ini"));
    scene->RebuildLayers(*skin, *options, state);
    const TControlLayers& out = scene->ControlLayers(TSkinControl::OutARect);
    ASSERT_NE(out.Normal, nullptr);
    EXPECT_FALSE(out.Normal->DrawnByCarrier());
    state.AngleA = 30;
    update();
    const QPointF middle = out.Normal->Transform(QPointF(5, 5));
    EXPECT_TRUE(Yellow(scene->Presented().pixelColor(int(std::floor(middle.x())), int(std::floor(middle.y())))));
    EXPECT_EQ(scene->Presented(), freshPresentation());
}

TEST_F(SceneTest, ColourBarsAndArcFollowTheOptions)
{
    state.AngleA = 0;
    state.AngleB = 90;
    state.LengthA = 200;
    update();
    EXPECT_EQ(scene->ColorBarLayer(TArm::A)->Bitmap().Width(), 201);
    EXPECT_EQ(scene->ColorBarLayer(TArm::A)->Bitmap().Height(), 3);
    EXPECT_EQ(scene->ArcLayer()->Bitmap().Width(), 28);
    // The bar is opaque on its middle row only, in arm A's colour (red by default).
    EXPECT_EQ(scene->ColorBarLayer(TArm::A)->Bitmap().Pixel(100, 1), 0xFFFF0000u);
    EXPECT_EQ(AlphaOf(scene->ColorBarLayer(TArm::A)->Bitmap().Pixel(100, 0)), 0);

    options->ColorBars = false;
    options->ThinColorBars = false;
    scene->RebuildLayers(*skin, *options, state);
    update();
    EXPECT_EQ(scene->ColorBarLayer(TArm::A), nullptr);
    EXPECT_TRUE(scene->ArcLayer()->Bitmap().Empty());
}

TEST_F(SceneTest, TextBoxShowsTheMeasurementCentred)
{
    state.AngleA = 0;
    state.AngleB = 45;
    const TSceneUpdate u = update();
    EXPECT_EQ(state.MeasurementText, "45");
    EXPECT_EQ(u.TitleLine, QString::fromUtf8("Gyrolan 45 度"));
    const TBitmap32Ex& box = scene->TextBoxLayer()->Bitmap();
    ASSERT_EQ(box.Width(), 60);
    ASSERT_EQ(box.Height(), 16);
    int left = box.Width(), right = -1;
    for (int y = 0; y < box.Height(); ++y)
        for (int x = 0; x < box.Width(); ++x)
            if (AlphaOf(box.Pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right) / 2.0, 30, 3);
    EXPECT_EQ(scene->TextBoxLayer()->Position(), QPointF(320, 270));

    // While typing the text box keeps what was typed; the value and the
    // title still follow.
    state.Typing = true;
    state.MeasurementText = "12";
    state.AngleB = 60;
    state.SceneDirty = true;
    EXPECT_EQ(update().TitleLine, QString::fromUtf8("Gyrolan 60 度"));
    EXPECT_EQ(state.MeasurementText, "12");
    EXPECT_FLOAT_EQ(state.MeasuredValue, 60.0f);
}

TEST_F(SceneTest, OffScreenProtractorComesBackToTheMiddle)
{
    state.BaseX = 5000;
    state.AngleA = 33;
    const TSceneUpdate u = update();
    EXPECT_FALSE(u.Presented);
    EXPECT_TRUE(state.SceneDirty);
    EXPECT_EQ(state.Centre(), QPointF(400, 300));
    EXPECT_EQ(state.AngleA, 0.0f);
    EXPECT_TRUE(update().Presented);

    // A protractor with a single column left on the desktop stays where it is.
    state.BaseX = -99;
    state.BaseY = 100;
    state.AngleA = state.AngleB = 180;
    EXPECT_TRUE(update().Presented);
    EXPECT_EQ(state.BaseX, -99);
    EXPECT_EQ(scene->LayerBounds(), QRect(0, 100, 1, 100));
}

TEST_F(SceneTest, SkinChangeKeepsTheCentreOnItsPixel)
{
    update();
    const QPointF before = state.Centre();
    WriteTestSkin(dir.filePath("other"), QPoint(40, 60));
    TDexelSkin other(dir.filePath("other/skin.ini"));
    scene->RebuildLayers(other, *options, state);
    EXPECT_EQ(state.Centre(), before);
    EXPECT_EQ(state.BaseX, 310);
    EXPECT_EQ(state.BaseY, 190);
}

TEST_F(SceneTest, OpacityDependsOnActivation)
{
    update(true);
    EXPECT_EQ(scene->OpacityFactor(), 255);
    EXPECT_FALSE(scene->DrawnInactive());
    scene->Present(*options, false);
    EXPECT_EQ(scene->OpacityFactor(), 217);
    EXPECT_TRUE(scene->DrawnInactive());
    // The whole protractor was premultiplied again with the new opacity.
    EXPECT_EQ(scene->Presented(), freshPresentation());
}

TEST_F(SceneTest, UpdatesRecomposeOnlyWhatChangedAndMatchAFullComposition)
{
    state.AngleA = 0;
    state.AngleB = 45;
    update();
    EXPECT_EQ(scene->Presented(), freshPresentation());

    // Turning arm B a little damages arm B's surroundings, not arm A's slide.
    const QRect slideA = scene->SlideLayer(TArm::A)->GetTransformedBounds();
    const QRect slideBBefore = scene->SlideLayer(TArm::B)->GetTransformedBounds();
    state.AngleB = 50;
    state.SceneDirty = true;
    const TSceneUpdate u = update();
    const QRect slideBAfter = scene->SlideLayer(TArm::B)->GetTransformedBounds();
    EXPECT_TRUE(u.Damage.contains(slideBBefore));
    EXPECT_TRUE(u.Damage.contains(slideBAfter));
    EXPECT_FALSE(u.Damage.intersects(slideA));
    EXPECT_LT(u.Damage.boundingRect().width() * u.Damage.boundingRect().height(),
              desktop.width() * desktop.height() / 4);
    EXPECT_EQ(scene->Presented(), freshPresentation());

    // Nothing changed: nothing to do.
    EXPECT_TRUE(update().Damage.isEmpty());

    // Moving the whole protractor: old place cleared, new place drawn.
    state.BaseX -= 120;
    state.BaseY += 33;
    update();
    EXPECT_EQ(scene->Presented(), freshPresentation());
}

TEST_F(SceneTest, ArmTurnsAtAnyAngleMatchAFullComposition)
{
    // Each step recomposes only what the turned layers covered and cover
    // now; angles where the arms lie along a diagonal leave the most of
    // their bounds out, those near an axis the least.
    struct TStep {
        float angleA, angleB, lengthB;
    };
    const TStep steps[] = {{0, 7.5f, 120},       {0, 44.9f, 120},    {0.3f, 45, 121.5f},    {10, 89.99f, 121.5f},
                           {10, 90.5f, 60},      {135, 179, 60},     {136.7f, 226.3f, 150}, {271, 300, 150},
                           {271, 359.9f, 33.3f}, {-45, 3.25f, 33.3f}};
    for (const bool quality : {true, false}) {
        options->Quality = quality;
        scene->RebuildLayers(*skin, *options, state);
        update();
        int n = 0;
        for (const TStep& step : steps) {
            state.AngleA = step.angleA;
            state.AngleB = step.angleB;
            state.LengthB = step.lengthB;
            state.SceneDirty = true;
            update();
            ASSERT_EQ(scene->Presented(), freshPresentation()) << "quality " << quality << ", step " << n;
            ++n;
        }
    }
}

TEST_F(SceneTest, BaseMovesMatchAFullCompositionAtEveryStep)
{
    // A drag of the base: steps that only move it, in a row (a picture of
    // the protractor may be moved instead of composed), partly off the
    // desktop and back, and steps that change something else as well. Both
    // a kept presentation and a window that renders only the damage must
    // show at every step what a scene built from scratch shows.
    struct TStep {
        QPoint move;
        float turnB;
        bool active;
    };
    const TStep steps[] = {
        {{3, 0}, 0, true},   {{3, 0}, 0, true},   {{-7, 5}, 0, true},   {{120, -33}, 0, true}, {{-450, 0}, 0, true},
        {{-5, 2}, 0, true},  {{455, 0}, 0, true}, {{1, 1}, 2.5f, true}, {{2, -1}, 0, true},    {{2, -1}, 0, true},
        {{2, -1}, 0, false}, {{-3, 4}, 0, false}, {{0, 0}, 0, true},    {{0, 1}, 0, true},     {{0, 1}, 0, true},
    };
    const QRect whole(QPoint(0, 0), desktop);
    for (const bool quality : {true, false}) {
        options->Quality = quality;
        state.BaseX = 300;
        state.BaseY = 200;
        state.AngleA = 33.3f;
        state.AngleB = 137;
        state.LengthA = 99.6f;
        state.LengthB = 140.25f;
        scene->RebuildLayers(*skin, *options, state);
        update();

        TOnDemandTwin twin(desktop, state, skin->DescriptorPath, *options);
        TScene& onDemand = twin.Scene;
        TProtractorState& copy = twin.State;
        TDexelSkin& copySkin = twin.Skin;
        UpdateFrame(onDemand, copy, *options, *units, copySkin, true, whole);
        QImage shown(desktop, QImage::Format_ARGB32_Premultiplied);
        onDemand.Render(shown, whole);
        // A window that shows the scene's picture itself where it has one,
        // from a copy of it taken only when its version changes.
        QImage viaPicture = shown;
        QImage copied;
        std::optional<std::uint64_t> copiedVersion;
        int picturesShown = 0;

        int n = 0;
        for (const TStep& step : steps) {
            for (TProtractorState* s : {&state, &copy}) {
                s->BaseX += step.move.x();
                s->BaseY += step.move.y();
                s->AngleB += step.turnB;
                s->SceneDirty = true;
            }
            update(step.active);
            const TSceneUpdate u = UpdateFrame(onDemand, copy, *options, *units, copySkin, step.active, whole);
            for (const QRect& rect : u.Damage)
                onDemand.Render(shown, rect);
            if (const std::optional<TScenePicture> picture = onDemand.Picture()) {
                if (picture->Version != copiedVersion) {
                    copied = picture->Pixels->copy();
                    copiedVersion = picture->Version;
                }
                ASSERT_EQ(copied.size(), picture->Place.size());
                for (const QRect& rect : u.Damage) {
                    for (int y = rect.top(); y <= rect.bottom(); ++y)
                        std::fill_n(reinterpret_cast<QRgb*>(viaPicture.scanLine(y)) + rect.left(), rect.width(), 0u);
                    const QRect inside = rect & picture->Place;
                    for (int y = inside.top(); y <= inside.bottom(); ++y)
                        std::copy_n(reinterpret_cast<const QRgb*>(copied.constScanLine(y - picture->Place.top()))
                                        + (inside.left() - picture->Place.left()),
                                    inside.width(), reinterpret_cast<QRgb*>(viaPicture.scanLine(y)) + inside.left());
                }
                ++picturesShown;
            } else {
                for (const QRect& rect : u.Damage)
                    onDemand.Render(viaPicture, rect);
            }
            const QImage fresh = freshPresentation();
            ASSERT_EQ(scene->Presented(), fresh) << "quality " << quality << ", step " << n;
            ASSERT_EQ(shown, fresh) << "quality " << quality << ", step " << n;
            ASSERT_EQ(viaPicture, fresh) << "quality " << quality << ", step " << n;
            ++n;
        }
        EXPECT_GE(picturesShown, 8) << "quality " << quality;
    }
}

TEST_F(SceneTest, RenderedOnDemandAnyPieceMatchesTheKeptPresentation)
{
    // What a window that keeps no copy asks for: pieces of any size and
    // place, in images that hold only that piece or the whole desktop.
    state.AngleA = 20;
    state.AngleB = 137;
    update();
    TOnDemandTwin twin(desktop, state, skin->DescriptorPath, *options);
    TScene& onDemand = twin.Scene;
    TProtractorState& copy = twin.State;
    TDexelSkin& copySkin = twin.Skin;
    const TSceneUpdate u = UpdateFrame(onDemand, copy, *options, *units, copySkin, true, QRect(QPoint(0, 0), desktop));
    EXPECT_TRUE(onDemand.Presented().isNull());
    EXPECT_TRUE(u.Damage.contains(onDemand.LayerBounds()));

    QImage whole(desktop, QImage::Format_ARGB32_Premultiplied);
    whole.fill(0x12345678u);
    onDemand.Render(whole, QRect(QPoint(0, 0), desktop));
    EXPECT_EQ(whole, scene->Presented());
    for (const QRect& piece :
         {QRect(330, 180, 1, 1), QRect(200, 100, 300, 250), QRect(340, 10, 37, 500), QRect(-50, -20, 900, 130)}) {
        QImage part(piece.size(), QImage::Format_ARGB32_Premultiplied);
        onDemand.Render(part, piece, piece.topLeft());
        const QRect inside = piece & QRect(QPoint(0, 0), desktop);
        EXPECT_EQ(part.copy(inside.translated(-piece.topLeft())), scene->Presented().copy(inside))
            << piece.x() << "," << piece.y() << " " << piece.width() << "x" << piece.height();
    }
}

TEST_F(SceneTest, StateIsMirroredIntoTheOptions)
{
    state.BaseX = 123;
    state.BaseY = 45;
    state.AngleA = 12.5f;
    state.AngleB = 700;
    state.LengthA = 99.6f;
    state.LengthB = 0.4f;
    update();
    EXPECT_EQ(options->X, 123);
    EXPECT_EQ(options->Y, 45);
    EXPECT_EQ(options->AngleA, 12.5f);
    EXPECT_EQ(options->AngleB, 700.0f); // stored, not shown, angles
    EXPECT_EQ(options->MeasurementA, 100.0f);
    EXPECT_EQ(options->MeasurementB, 0.0f);
}
