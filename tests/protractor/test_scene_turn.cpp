#include "SceneFixture.h"

#include "raster/Bitmap32Ex.h"

namespace {

// What a scene built from scratch for the same state draws at `scale`.
QImage FreshRender(TScene& fresh, QSize desktop, double scale)
{
    QImage image(desktop * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(0x12345678u);
    fresh.Render(image, QRect(QPoint(0, 0), desktop * scale), {}, scale);
    return image;
}

TBitmap32Ex LoupePicture()
{
    TBitmap32Ex picture(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            picture.SetPixel(x, y, Color32(unsigned(4 * x), unsigned(6 * y), 90, x < 3 ? 0 : 255));
    return picture;
}

// A drag of one arm: steps that only turn it (after the second, what lies
// still under it is kept composed and only it is drawn over that), that
// pull it out across the other arm and off the desktop, change the opacity,
// show the loupe over it, or turn the other arm between. A kept
// presentation, a window that renders only the damage and a screen of
// scale 2 must show at every step what a scene built from scratch shows.
TEST_F(SceneTest, ADragOfOneArmMatchesAFullCompositionAtEveryStep)
{
    struct TStep {
        float turn; // of the dragged arm
        float pull; // its length
        float turnOther;
        bool active;
        bool loupe;
    };
    const TStep steps[] = {
        {0.5f, 0, 0, true, false},  {-0.5f, 0, 0, true, false}, {0.5f, 0, 0, true, false},   {3.25f, 0, 0, true, false},
        {40, 0, 0, true, false},    {0.25f, 2.5f, 0, true, false}, {1, 0, 0, false, false},  {1, 0, 0, false, false},
        {-90, 0, 0, true, false},   {0.5f, 300, 0, true, false}, {0.5f, 0, 0, true, false},  {10, 0, 0, true, true},
        {0.5f, 0, 0, true, true},   {0.5f, -250, 0, true, true}, {0.5f, 0, 7, true, false},  {0.5f, 0, 0, true, false},
        {135, 0, 0, true, false},   {-0.75f, 0, 0, true, false},
    };
    const QRect whole(QPoint(0, 0), desktop);
    for (const TArm arm : {TArm::A, TArm::B})
        for (const bool quality : {true, false})
            for (const int transparency : {0, 35}) {
                options->Quality = quality;
                options->Transparency = transparency;
                state.AngleA = 20;
                state.AngleB = 75;
                state.LengthA = 80;
                state.LengthB = 120;
                scene->HideLoupe();
                scene->RebuildLayers(*skin, *options, state);
                update();

                TOnDemandTwin twin(desktop, state, skin->DescriptorPath, *options);
                UpdateFrame(twin.Scene, twin.State, *options, *units, twin.Skin, true, whole);
                QImage shown(desktop, QImage::Format_ARGB32_Premultiplied);
                twin.Scene.Render(shown, whole);

                int n = 0;
                for (const TStep& step : steps) {
                    const std::string where = "arm " + std::to_string(int(arm)) + ", quality "
                        + std::to_string(quality) + ", transparency " + std::to_string(transparency) + ", step "
                        + std::to_string(n++);
                    for (TProtractorState* s : {&state, &twin.State}) {
                        (arm == TArm::A ? s->AngleA : s->AngleB) += step.turn;
                        (arm == TArm::A ? s->LengthA : s->LengthB) += step.pull;
                        (arm == TArm::A ? s->AngleB : s->AngleA) += step.turnOther;
                        s->SceneDirty = true;
                    }
                    const QPoint loupePlace = state.SlidePoint(arm).toPoint() + QPoint(20, 5);
                    for (TScene* s : {scene.get(), &twin.Scene}) {
                        if (step.loupe)
                            s->ShowLoupe(LoupePicture(), loupePlace);
                        else
                            s->HideLoupe();
                    }
                    update(step.active);
                    const TSceneUpdate u =
                        UpdateFrame(twin.Scene, twin.State, *options, *units, twin.Skin, step.active, whole);
                    for (const QRect& rect : u.Damage)
                        twin.Scene.Render(shown, rect);

                    TProtractorState copy = state;
                    copy.HasLayers = false;
                    TScene fresh(desktop);
                    TDexelSkin freshSkin(skin->DescriptorPath);
                    fresh.RebuildLayers(freshSkin, *options, copy);
                    if (step.loupe) fresh.ShowLoupe(LoupePicture(), loupePlace);
                    UpdateFrame(fresh, copy, *options, *units, freshSkin, step.active, whole);
                    ASSERT_EQ(scene->Presented(), fresh.Presented()) << where;
                    ASSERT_EQ(shown, fresh.Presented()) << where;
                    // The whole desktop asked for at once, and at twice the
                    // resolution, every few steps (scale 2 gives the layers their
                    // finer pictures: a change the next step must take in).
                    if (n % 4 == 0) {
                        ASSERT_EQ(FreshRender(twin.Scene, desktop, 1), fresh.Presented()) << where;
                        ASSERT_EQ(FreshRender(*scene, desktop, 2), FreshRender(fresh, desktop, 2)) << where;
                    }
                }
            }
}

// A turn with the protractor partly off the desktop, then a drag of the
// base further off and back: the picture a base drag moves must hold the
// protractor also where the desktop does not show it.
TEST_F(SceneTest, ABaseDragAfterATurnOffTheDesktopEdgeMatchesAFullComposition)
{
    state.BaseX = -30;
    state.AngleA = 200;
    state.AngleB = 0;
    state.LengthB = 120;
    update();
    struct TStep {
        float turnB;
        int moveX;
    };
    const TStep steps[] = {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, -5}, {0, -5}, {0, 10}, {0, 10}, {0.5f, 0}};
    int n = 0;
    for (const TStep& step : steps) {
        state.AngleB += step.turnB;
        state.BaseX += step.moveX;
        state.SceneDirty = true;
        update();
        ASSERT_EQ(scene->Presented(), freshPresentation()) << "step " << n;
        ++n;
    }
}

} // namespace
