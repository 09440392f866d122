#pragma once

// A protractor controller over a scratch program folder, with fakes for the
// window, the keys, the pointer, the clock and the repeat timer, and a frame
// output that records what would reach the screen.

#include "ProtractorFakes.h"
#include "SceneFixture.h"
#include "protractor/ProtractorController.h"
#include "services/KeyState.h"
#include "settings/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class FakeKeys : public IKeyState {
public:
    bool ctrl = false;
    bool CtrlDown() const override { return ctrl; }
};

class FakeFrameOutput : public IFrameOutput {
public:
    QList<QRegion> presented;
    QStringList titles;
    void Present(const QRegion& damage) override { presented << damage; }
    void ShowTitle(const QString& title) override { titles << title; }
};

// Writes a program folder that holds the unit catalogue and a default skin.
inline void WriteProgramFolder(const QString& folder)
{
    QFile::copy(QStringLiteral(GYROLAN_SOURCE_DIR "/data/angles.ini"), folder + QStringLiteral("/angles.ini"));
    QFile::setPermissions(folder + QStringLiteral("/angles.ini"), QFile::ReadOwner | QFile::WriteOwner);
    const QString descriptor = TSkinList::DefaultSkinPathOf(folder);
    const QString skinFolder = QFileInfo(descriptor).path();
    WriteTestSkin(skinFolder);
    IniFile(skinFolder + QStringLiteral("/skin.ini")).SaveAs(descriptor);
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteProgramFolder(dir.path());
    }

    TProgramPaths Paths() const { return TProgramPaths::PortableIn(dir.path(), TBaseFolders::FromEnvironment()); }

    // A controller as the window makes it; savesToFile false is a later copy.
    std::unique_ptr<TProtractorController> MakeController(bool savesToFile = true)
    {
        const TProtractorController::TStart start{desktop, desktop.size(), savesToFile, firstPlace};
        return std::make_unique<TProtractorController>(
            Paths(), TProtractorServices{window, keys, cursor, clock, timer, messages}, start);
    }

    // The event loop comes to rest.
    TFrameScheduler::TTurn Rest(TProtractorController& controller)
    {
        return controller.AtRest(output, true, window.primaryScreen);
    }

    QTemporaryDir dir;
    QRect desktop{0, 0, 1000, 800};
    QPoint firstPlace{200, 150};
    FakeProtractorWindow window;
    FakeKeys keys;
    FakeCursor cursor;
    FakeClock clock;
    FakeTimer timer;
    FakeFrameOutput output;
    TRecordedMessages messages;
};
