// The protractor window as a whole, fed the events the window system sends.

#include "app/FrmMain.h"
#include "platform/X11Presenter.h"
#include "settings/DexelOptions.h"
#include "settings/ProgramPaths.h"
#include "support/ServiceFakes.h"
#include "units/Measurements.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

bool CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) return false;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

class MainWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TRecordedMessages boxes;
    TDeferredMessages messages{boxes};
    std::unique_ptr<TfrmMain> window;

    void SetUp() override
    {
        // No session bus for the window to publish on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus").toLocal8Bit());
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_SOURCE_DIR "/data"), dir.filePath("program")));
        window = std::make_unique<TfrmMain>(paths(), std::make_unique<TX11Presenter>(), messages);
        ASSERT_TRUE(window->HasSkin());
        window->show();
        idle();
    }

    // The program folder's own layout, with the user's folders in the test's.
    TProgramPaths paths() const
    {
        return TProgramPaths::PortableIn(dir.filePath("program"),
                                         TBaseFolders::From(dir.filePath("config"), dir.filePath("data"), dir.path()));
    }

    void idle()
    {
        QCoreApplication::processEvents();
        window->IdleUpdate();
    }

    std::optional<QPoint> pointOn(TSkinControl control)
    {
        TRotLayer* layer = window->Scene().ControlLayers(control).Normal;
        if (!layer) return std::nullopt;
        const QRect bounds = layer->GetTransformedBounds();
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                if (layer->HitTest(x, y) && bounds.adjusted(3, 3, -3, -3).contains(x, y)) return QPoint(x, y);
        return std::nullopt;
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, window->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }
};

} // namespace

// The pointer can come back onto the window without moving inside it (it
// left over a transparent pixel and returned onto a control): the entry
// counts as a move, so the control's look is current and the next press
// presses it instead of starting a drag.
TEST_F(MainWindow, APressRightAfterEnteringOntoAControlPressesIt)
{
    const auto p = pointOn(TSkinControl::MenuRect);
    ASSERT_TRUE(p);
    TControlLayers layers = window->Scene().ControlLayers(TSkinControl::MenuRect);
    mouse(QEvent::MouseMove, *p, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, *p, Qt::LeftButton);
    EXPECT_TRUE(layers.Pressed->Visible());
    mouse(QEvent::MouseButtonRelease, *p, Qt::NoButton);
    window->Menu().close();
    idle();

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    QEnterEvent enter(*p, *p, window->mapToGlobal(*p));
    QApplication::sendEvent(window.get(), &enter);
    mouse(QEvent::MouseButtonPress, *p, Qt::LeftButton);
    EXPECT_FALSE(window->State().Dragging);
    EXPECT_EQ(window->Mouse().DragMode, TDragMode::Control);
    EXPECT_TRUE(layers.Pressed->Visible());
    mouse(QEvent::MouseButtonRelease, *p, Qt::NoButton);
    window->Menu().close();
}

// A key or a release handled just before the quit, with no redraw between
// them, still reaches the options file.
TEST_F(MainWindow, AChangeNotYetDrawnIsSavedOnClose)
{
    const int x = window->State().BaseX;
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &right);
    ASSERT_EQ(window->State().BaseX, x + 1);
    window->SaveOnClose();
    EXPECT_EQ(TDexelOptions(QDir(dir.filePath("program")).filePath("Gyrolan.ini")).X, x + 1);
}

TEST_F(MainWindow, AQuitDuringADragSavesTheAngleTheArmShows)
{
    window->Options().StickyAngle = true;
    TProtractorState& state = window->State();
    state.Dragging = true;
    state.DraggedArm = TArm::A;
    state.AngleA = 31.25f;
    window->SaveOnClose();
    EXPECT_EQ(TDexelOptions(QDir(dir.filePath("program")).filePath("Gyrolan.ini")).AngleA, 30.0f);
}

// Two copies share the options and unit files. The second copy leaves them
// to the first, so a unit chosen in the first copy after the second started
// survives the second copy's end, whichever ends last.
TEST_F(MainWindow, ASecondCopyNeverOverwritesTheFirstCopysChoices)
{
    const QString folder = dir.filePath("program");
    auto second = std::make_unique<TfrmMain>(paths(), std::make_unique<TX11Presenter>(), messages);
    ASSERT_TRUE(second->HasSkin());
    second->State().BaseX = 999;
    second->State().SceneDirty = true;
    second->Options().StickyAngle = !window->Options().StickyAngle;
    second->Options().Save();

    window->Units().SelectUnit(2);
    window->State().BaseX = 321;
    window->State().SceneDirty = true;
    idle();
    window->SaveOnClose();
    second->IdleUpdate();
    second->SaveOnClose();
    second.reset();

    EXPECT_EQ(TMeasurements(folder, dir.filePath("no-user-copy.ini")).SelectedUnit(), 2);
    const TDexelOptions options(QDir(folder).filePath("Gyrolan.ini"));
    EXPECT_EQ(options.X, 321);
    EXPECT_EQ(options.StickyAngle, window->Options().StickyAngle);

    // Once the first copy is gone, the next copy to start is the first again.
    window.reset();
    TfrmMain third(paths(), std::make_unique<TX11Presenter>(), messages);
    third.Units().SelectUnit(3);
    third.SaveOnClose();
    EXPECT_EQ(TMeasurements(folder, dir.filePath("no-user-copy.ini")).SelectedUnit(), 3);
}
