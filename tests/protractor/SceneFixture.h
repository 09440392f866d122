/*
 * A small skin is drawn and described on disk, and fixtures are provided for scene tests.
 * SceneTest builds options, units, skin and a scene in a scratch folder, then places the
 * protractor and builds the layers. update renders one frame over the whole desktop.
 * freshPresentation renders the same state in a brand-new scene, so a test can compare it with
 * what the long-lived scene presents. TOnDemandTwin renders copies in a scene that keeps no
 * presentation.
 */
#pragma once

#include "protractor/ProtractorFrame.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"
#include "settings/IniFile.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A small skin drawn in the test: a 100 x 100 base with its centre at
// (50, 50), two 40 x 20 slides with their centre 10 px in, a text box on the
// base and one control on arm A.
inline void WriteTestSkin(const QString& folder, const QPoint& baseCenter = QPoint(50, 50))
{
    QDir().mkpath(folder);
    // The left 100 px hold the base; the slides, control and hover squares sit side by side to the
    // right of it.
    QImage image(200, 100, QImage::Format_ARGB32);
    // Zero makes every pixel fully transparent, so only the filled rectangles appear.
    image.fill(0);
    QPainter p(&image);
    // Alpha 160 makes the base translucent, while the slides and controls are opaque.
    p.fillRect(QRect(0, 0, 100, 100), QColor(200, 30, 30, 160));
    p.fillRect(QRect(100, 0, 40, 20), QColor(30, 200, 30, 255));
    p.fillRect(QRect(140, 0, 40, 20), QColor(30, 30, 200, 255));
    p.fillRect(QRect(180, 0, 10, 10), QColor(250, 250, 0, 255));
    p.fillRect(QRect(190, 0, 10, 10), QColor(0, 250, 250, 255));
    p.end();
    // A failed ASSERT inside a void helper returns only from this helper; the calling test carries
    // on.
    ASSERT_TRUE(image.save(folder + "/skin.png"));

    IniFile ini;
    ini.WriteString(QString::fromUtf8("一般"), QString::fromUtf8("名称"), QString::fromUtf8("测试"));
    ini.WriteString("Main", "FontFace", "DejaVu Sans");
    ini.WriteString("Main", "FontSize", "12");
    ini.WriteString("Horizontal", "Image", "skin.png");
    ini.WriteString("Horizontal", "BaseRect", "0, 0, 100, 100");
    ini.WriteString("Horizontal", "SlideRect", "100, 0, 40, 20");
    ini.WriteString("Horizontal", "SlideBRect", "140, 0, 40, 20");
    // Ten pixels in from the slide's left edge at x 100, and halfway down its 20 px height.
    ini.WriteString("Horizontal", "SlideCenter", "110, 10");
    ini.WriteString("Horizontal", "BaseCenter", QString("%1, %2").arg(baseCenter.x()).arg(baseCenter.y()));
    ini.WriteString("Horizontal", "CurveEdge", "12");
    ini.WriteString("Horizontal", "SizeRect", "20, 70, 60, 16");
    ini.WriteString("Horizontal", "OutARect", "70, 45, 10, 10, 1");
    // These keys point at the yellow square at x 180 and the cyan one at x 190 drawn above.
    ini.WriteString("HorizontalControls", "OutARect", "180, 0, 10, 10");
    ini.WriteString("HorizontalControlsOver", "OutARect", "190, 0, 10, 10");
    ASSERT_TRUE(ini.SaveAs(folder + "/skin.ini"));
}

// A second scene, over copies of the state and the skin, that keeps no
// presentation: what a window that renders only the damage sees.
struct TOnDemandTwin {
    TScene Scene;
    TProtractorState State;
    TDexelSkin Skin;
    TOnDemandTwin(QSize desktop, const TProtractorState& state, const QString& skinPath, TDexelOptions& options)
        : Scene(desktop, TScene::TPresentation::OnDemand)
        , State(state)
        , Skin(skinPath)
    {
        // Cleared on the copy only, so the state passed in keeps its own flag.
        State.HasLayers = false;
        Scene.RebuildLayers(Skin, options, State);
    }
};

class SceneTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TDexelOptions> options;
    std::unique_ptr<TMeasurements> units;
    std::unique_ptr<TDexelSkin> skin;
    std::unique_ptr<TScene> scene;
    TProtractorState state;
    QSize desktop{800, 600};

    void SetUp() override
    {
        WriteTestSkin(dir.filePath("skin"));
        options = std::make_unique<TDexelOptions>(dir.filePath("Gyrolan.ini"));
        units = std::make_unique<TMeasurements>(dir.path(), dir.filePath("no-user-store.ini"));
        skin = std::make_unique<TDexelSkin>(dir.filePath("skin/skin.ini"));
        scene = std::make_unique<TScene>(desktop);
        state.Options = options.get();
        state.BaseX = 300;
        // 300 and 200 plus the skin's default base centre of (50, 50).
        state.BaseY = 200; // centre at (350, 250)
        state.MaxArmLength = 1000;
        // Runs after the state is placed, so the layers match that position.
        scene->RebuildLayers(*skin, *options, state);
    }

    TSceneUpdate update(bool active = true)
    {
        return UpdateFrame(*scene, state, *options, *units, *skin, active, QRect(QPoint(0, 0), desktop));
    }

    // What a scene built from scratch for the same state presents.
    QImage freshPresentation()
    {
        // Works on a copy, so this fixture's state and scene are not disturbed.
        TProtractorState copy = state;
        copy.HasLayers = false;
        TScene fresh(desktop);
        TDexelSkin freshSkin(skin->DescriptorPath);
        fresh.RebuildLayers(freshSkin, *options, copy);
        // Passes the main scene's current look, so both scenes draw as either active or inactive.
        UpdateFrame(fresh, copy, *options, *units, freshSkin, !scene->DrawnInactive(), QRect(QPoint(0, 0), desktop));
        return fresh.Presented();
    }
};
