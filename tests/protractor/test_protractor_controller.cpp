/*
 * Tests the assembled TProtractorController built by the fixture's MakeController. Commands and
 * keys change the state and only mark a frame as coming. Rest, which returns a
 * TFrameScheduler::TTurn, then draws, presents and announces that frame once. Other tests cover
 * first-start placement, which copies save options, running with no skin, a save that fails, and
 * switching skins.
 */
#include "ControllerFixture.h"

#include "settings/DexelOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <Qt>

TEST_F(ControllerTest, ABurstOfCommandsIsDrawnAndAnnouncedInOneFrame)
{
    auto controller = MakeController();
    ASSERT_TRUE(controller->HasSkin());
    int frames = 0;
    controller->AddFrameListener([&] { ++frames; });
    // The first Rest settles the starting frame; the counters are then cleared so only the burst
    // below is counted.
    Rest(*controller);
    ASSERT_FALSE(controller->FrameComing());
    frames = 0;
    output.presented.clear();
    output.titles.clear();

    // Two changes before a Rest become one frame showing the last of them.
    controller->Commands().SetArmAngle(TArm::B, 30);
    controller->Commands().SetArmAngle(TArm::B, 45);
    EXPECT_TRUE(controller->FrameComing());
    EXPECT_EQ(frames, 0); // nothing is announced before the frame

    const TFrameScheduler::TTurn turn = Rest(*controller);
    EXPECT_TRUE(turn.Updated);
    EXPECT_EQ(frames, 1);
    ASSERT_EQ(output.presented.size(), 1);
    EXPECT_FALSE(output.presented.first().isEmpty());
    ASSERT_EQ(output.titles.size(), 1);
    // The window title carries the measurement text of the frame just drawn.
    EXPECT_TRUE(output.titles.first().contains(controller->State().MeasurementText));

    // At rest with nothing changed: no frame, nothing announced.
    Rest(*controller);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(output.presented.size(), 1);
}

TEST_F(ControllerTest, KeysMoveTheProtractorAndTheNextRestDrawsIt)
{
    auto controller = MakeController();
    Rest(*controller);
    const int x = controller->State().BaseX;
    output.presented.clear();

    controller->Keyboard().FormKeyDown(Qt::Key_Right, TShiftState{});
    // The key moves the base at once; drawing waits for the next Rest.
    EXPECT_EQ(controller->State().BaseX, x + 1);
    Rest(*controller);
    EXPECT_EQ(output.presented.size(), 1);
}

TEST_F(ControllerTest, AFirstStartPlacesTheProtractorAndRemembersIt)
{
    // The place the fixture gives a first start; the controller saves it and clears FirstTime.
    firstPlace = QPoint(260, 190);
    auto controller = MakeController();
    EXPECT_FALSE(controller->Options().FirstTime);

    const TDexelOptions saved(Paths().OptionsFile());
    EXPECT_FALSE(saved.FirstTime);
    EXPECT_EQ(saved.X, 260);
    EXPECT_EQ(saved.Y, 190);

    // The next start keeps where the user left it.
    firstPlace = QPoint(10, 10);
    auto next = MakeController();
    EXPECT_EQ(next->Options().X, 260);
}

TEST_F(ControllerTest, OnlyTheFirstCopySavesAChangeNotYetDrawn)
{
    struct Case {
        bool savesToFile;
        bool kept;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        // Each case starts without an options file, so one case's save cannot satisfy the other.
        QFile::remove(Paths().OptionsFile());
        auto controller = MakeController(c.savesToFile);
        Rest(*controller);
        const int x = controller->State().BaseX;
        controller->Keyboard().FormKeyDown(Qt::Key_Right, TShiftState{});
        controller->SaveAll();

        const TDexelOptions saved(Paths().OptionsFile());
        // Only a controller that saves to the file keeps the move that SaveAll wrote before it was
        // drawn.
        EXPECT_EQ(saved.X == x + 1, c.kept) << c.savesToFile;
    }
}

TEST_F(ControllerTest, WithoutAnySkinNothingIsDrawnOrAnnounced)
{
    // Removing the default skin leaves the controller with no skin at all.
    QFile::remove(TSkinList::DefaultSkinPathOf(dir.path()));
    auto controller = MakeController();
    int frames = 0;
    controller->AddFrameListener([&] { ++frames; });
    EXPECT_FALSE(controller->HasSkin());
    EXPECT_FALSE(messages.shown.isEmpty()); // the user hears why
    EXPECT_FALSE(controller->FrameComing());

    controller->Commands().SetArmAngle(TArm::B, 30);
    const TFrameScheduler::TTurn turn = Rest(*controller);
    // Without a skin the change marks nothing to present and no frame is announced.
    EXPECT_FALSE(turn.Present);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(output.presented.isEmpty());
}

TEST_F(ControllerTest, ASaveThatFailsIsToldOnceAsAWarning)
{
    auto controller = MakeController();
    messages.shown.clear();
    messages.severities.clear();
    // A folder stands where the options file should be written.
    ASSERT_TRUE(QFile::remove(Paths().OptionsFile()));
    // A folder at the file's path makes every save fail; two saves still give only one message.
    ASSERT_TRUE(QDir().mkpath(Paths().OptionsFile()));

    controller->SaveAll();
    controller->SaveAll();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QDir::toNativeSeparators(Paths().OptionsFile())))
        << messages.shown[0].toStdString();
    EXPECT_EQ(messages.severities[0], IMessageService::Severity::Warning);
}

TEST_F(ControllerTest, ASkinChosenByACommandIsWhatTheNextFrameDraws)
{
    // A second skin beside the default one, its base blue instead of red.
    const QString descriptor = TSkinList::DescriptorPathIn(TSkinList::SkinsFolderOf(dir.path()),
                                                           QStringLiteral("Blue"), QStringLiteral("skin.ini"));
    const QString folder = QFileInfo(descriptor).path();
    WriteTestSkin(folder);
    QImage image(folder + QStringLiteral("/skin.png"));
    // Paints the top-left 100 by 100 pixels of the new skin blue, so the base pixel at (50, 50)
    // tells the skins apart.
    QPainter(&image).fillRect(QRect(0, 0, 100, 100), QColor(30, 30, 200, 255));
    ASSERT_TRUE(image.save(folder + QStringLiteral("/skin.png")));
    const auto redOfBase = [](TProtractorController& c) { return RedOf(c.Scene().BaseLayer()->Bitmap().Pixel(50, 50)); };

    auto controller = MakeController();
    ASSERT_EQ(controller->Skins().SkinPaths.size(), 2);
    Rest(*controller);
    // The default skin's base is red at that pixel.
    EXPECT_GT(redOfBase(*controller), 150);
    output.presented.clear();

    controller->Commands().SelectSkin(1);
    EXPECT_EQ(window.rebuilds, 1); // the window hears of it too
    Rest(*controller);
    EXPECT_EQ(output.presented.size(), 1);
    // After SelectSkin(1) and one Rest, the frame draws the blue skin.
    EXPECT_LT(redOfBase(*controller), 60);
}
