/*
 * Runs a real TProtractorController over fake window, keys, cursor, clock, timer and frame output,
 * and publishes it on the private bus through TProtractorAutomation. The fixture first withdraws
 * its own application object, so the name and paths are free for the new one. A hook on the
 * dispatcher's aboutToBlock calls AtRest each time the loop is about to sleep, so frames are drawn
 * only at rest, as in the window. The tests count frames and PropertiesChanged announcements per
 * angle write, check the desktop Activate path, and check that closing gives up the name and saves
 * before OnQuit, once.
 */
#include "AutomationFixture.h"
#include "protractor/ControllerFixture.h"

#include "automation/ProtractorAutomation.h"
#include "automation/DesktopActivation.h"

#include <QAbstractEventDispatcher>
#include <QDBusConnectionInterface>
#include <QTimer>

namespace {

// Runs the event loop as the program does, letting it come to rest (and so
// draw) between events, until pred holds or five seconds pass.
bool RestUntil(const std::function<bool()>& pred)
{
    // The 10 ms timer keeps waking the loop, so WaitForMoreEvents returns and pred is checked
    // again even when nothing else happens.
    QTimer wake;
    wake.start(10);
    QDeadlineTimer deadline(5000);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The automation objects wired to a real controller over fake window and
// services, published on the private bus in place of the plain objects; each
// rest of the event loop runs the controller's frame as the window does.
class ProtractorAutomationTest : public AutomationBusTest {
protected:
    void SetUp() override
    {
        AutomationBusTest::SetUp();
        // A failed base SetUp leaves no bus to build on, so the rest is skipped.
        if (HasFatalFailure()) return;
        // The fixture's own objects give the name and the paths up.
        m_app->Withdraw();
        // The whole tree under the application path is freed, so Publish can register the new
        // objects there.
        QDBusConnection(m_serverName)
            .unregisterObject(QString::fromLatin1(GyrolanBus::ApplicationPath), QDBusConnection::UnregisterTree);
        m_app.reset();

        WriteProgramFolder(m_dir->path());
        // The program folder is written into the test's temporary directory and used as a portable
        // install, so options are saved there.
        const TProgramPaths paths = TProgramPaths::PortableIn(m_dir->path(), TBaseFolders::FromEnvironment());
        const QRect desktop(0, 0, 1000, 800);
        // The controller starts on a 1000 by 800 desktop with its centre at (200, 150).
        controller = std::make_unique<TProtractorController>(
            paths, TProtractorServices{window, keys, cursor, clock, timer, m_host->messages},
            TProtractorController::TStart{desktop, desktop.size(), true, QPoint(200, 150)});
        // The activation callback only counts calls, which TheLauncherShowsTheProtractor checks.
        automation = std::make_unique<TProtractorAutomation>(*controller, m_host->messages, [this] { ++activations; });
        automation->Publish(QDBusConnection(m_serverName));
        rest = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                [this] { controller->AtRest(output, true, window.primaryScreen); });
        // The controller must be ready before the loop is allowed to run its first frame.
        ASSERT_TRUE(controller->ReadyToDraw());
        // Settled: the first frame drawn.
        ASSERT_TRUE(RestUntil([this] { return !controller->FrameComing(); }));
    }

    void TearDown() override
    {
        // The rest hook is disconnected first, so AtRest cannot run on a controller being
        // destroyed.
        QObject::disconnect(rest);
        QDBusConnection server(m_serverName);
        // Name and objects are released before the automation and controller they point at are
        // destroyed.
        server.unregisterService(QString::fromLatin1(GyrolanBus::ServiceName));
        server.unregisterObject(QString::fromLatin1(GyrolanBus::ApplicationPath), QDBusConnection::UnregisterTree);
        server.unregisterObject(QString::fromLatin1(TDesktopActivation::Path));
        automation.reset();
        controller.reset();
        AutomationBusTest::TearDown();
    }

    FakeProtractorWindow window;
    FakeKeys keys;
    FakeCursor cursor;
    FakeClock clock;
    FakeTimer timer;
    FakeFrameOutput output;
    std::unique_ptr<TProtractorController> controller;
    std::unique_ptr<TProtractorAutomation> automation;
    QMetaObject::Connection rest;
    int activations = 0;
};

} // namespace

TEST_F(ProtractorAutomationTest, EachAngleWriteBringsOneFrameAndOneAnnouncementWithItsText)
{
    TPropertiesRecorder recorder;
    ListenToPropertyChanges(recorder);

    for (const double angle : {77.0, 12.5, 200.0}) {
        recorder.changes.clear();
        const int updates = recorder.updates;
        const qsizetype frames = output.presented.size();
        ASSERT_EQ(App(QStringLiteral("SetAngleB"), {angle}).type(), QDBusMessage::ReplyMessage);
        // The wait is for exactly one more announcement after each write.
        ASSERT_TRUE(RestUntil([&] { return recorder.updates == updates + 1; })) << angle;
        ASSERT_EQ(recorder.changes.size(), 1) << angle;
        // One announcement carries both AngleB and DisplayText, rather than one signal per
        // property.
        EXPECT_EQ(recorder.changesAtLastUpdate, 1) << angle;
        const QVariantMap changed = recorder.changes.first();
        EXPECT_EQ(changed.value(QStringLiteral("AngleB")).toDouble(), angle);
        EXPECT_FALSE(controller->State().MeasurementText.isEmpty());
        EXPECT_EQ(changed.value(QStringLiteral("DisplayText")).toString(), controller->State().MeasurementText);
        // Each write brings one presented frame, no more.
        EXPECT_EQ(output.presented.size(), frames + 1) << angle;
    }
}

TEST_F(ProtractorAutomationTest, TheLauncherShowsTheProtractor)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(GyrolanBus::ServiceName), QString::fromLatin1(TDesktopActivation::Path),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
    // Activate takes one dictionary of platform data; an empty one is enough.
    call.setArguments({QVariantMap()});
    ASSERT_EQ(QDBusConnection(m_clientName).call(call, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(RestUntil([this] { return activations == 1; }));
}

TEST_F(ProtractorAutomationTest, AClosingCopyGivesUpTheNameSavesThenSaysOnQuitOnce)
{
    // A key press changes BaseX, and the test reads the new value so it can look for it in the
    // options file.
    controller->Keyboard().FormKeyDown(Qt::Key_Right, TShiftState{});
    const int x = controller->State().BaseX;
    // What holds at the moment OnQuit goes out.
    int quits = 0;
    bool nameHeld = true;
    int savedX = -1;
    QObject::connect(&automation->Application(), &TKelvaroGyrolan::OnQuit, [&] {
        ++quits;
        nameHeld = QDBusConnection(m_clientName)
                       .interface()
                       ->isServiceRegistered(QString::fromLatin1(GyrolanBus::ServiceName))
                       .value();
        savedX = TDexelOptions(controller->Paths().OptionsFile()).X;
    });

    // Closing twice must still send OnQuit only once.
    automation->SaveOnClose();
    automation->SaveOnClose();
    EXPECT_EQ(quits, 1);
    // When OnQuit goes out the name is already given up, and the options file already holds the
    // new X.
    EXPECT_FALSE(nameHeld);
    EXPECT_EQ(savedX, x);
}
