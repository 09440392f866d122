// The arms fitted to a corner drawn on the desktop, with the whole program
// on a private X display with a compositor.
#include "ProgramDesktop.h"
#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"
#include "support/EdgeImages.h"
#include "support/LoupeRim.h"
#include "FakePortal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

const QSize kScreen(1280, 800);
// The shipped skin's centre with the base at X=200, Y=150.
const QPointF kCentre(400, 350);
// The corner's sides; the arms start 2 degrees off them.
constexpr double kSideA = 23.4;
constexpr double kSideB = 131.7;

// A drawn corner: two light antialiased lines from the tip over a dark,
// slightly textured desktop.
QImage CornerPicture()
{
    using namespace EdgeImages;
    TCanvas canvas(kScreen, 70);
    canvas.AddTexture(6, 11);
    canvas.Draw(Stroke(kCentre, kSideA, 330, 2), 120);
    canvas.Draw(Stroke(kCentre, kSideB, 330, 2), 120);
    return canvas.Image(2.0, 5);
}

class ArmsOnACorner : public TProgramDesktop<> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(kScreen));
        QString error;
        ASSERT_TRUE(session.setRootImage(CornerPicture(), &error)) << error.toStdString();
        FreshStores(programFolder,
                    QStringLiteral("X=200\nY=150\nAngleA=%1\nAngleB=%2\nLengthA=260\nLengthB=260\n")
                        .arg(kSideA - 2)
                        .arg(kSideB + 2)
                        .toUtf8());
    }

    void run(const QStringList& tool)
    {
        QString error;
        ASSERT_TRUE(session.runTool("xdotool", tool, &error)) << error.toStdString();
    }

    void startProgram()
    {
        ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
        ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    }
};

TEST_F(ArmsOnACorner, EAndAltETurnTheArmsOntoTheCornersSides)
{
    startProgram();

    // A click on the base (left of the centre, away from both arms) gives
    // the protractor the keyboard.
    const QPoint base = (kCentre + QPointF(-120, 0)).toPoint();
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, base, {"click", "1"}, &error)) << error.toStdString();
    // Each fit shows as a new measurement in the title.
    const QString start = MeasurementTitle(session);
    run({"key", "e"});
    const QString afterA = WaitForTitleOtherThan(session, start);
    EXPECT_NE(afterA, start);
    run({"key", "alt+e"});
    EXPECT_NE(WaitForTitleOtherThan(session, afterA), afterA);

    const QString options = OptionsAfterTerminate(program, programFolder);
    const auto angles = StoredArmAngles(options);
    ASSERT_TRUE(angles) << options.toStdString();
    EXPECT_NEAR(angles->first, kSideA, 0.05) << options.toStdString();
    EXPECT_NEAR(angles->second, kSideB, 0.05) << options.toStdString();
    // The centre stayed put.
    EXPECT_TRUE(options.contains("X=200")) << options.toStdString();
    EXPECT_TRUE(options.contains("Y=150")) << options.toStdString();
}

// The screen once it satisfies done (polled for a few seconds), or the last one grabbed.
QImage WaitForScreen(TXSession& session, const std::function<bool(const QImage&)>& done)
{
    QElapsedTimer timer;
    timer.start();
    QImage screen = session.grabScreen();
    while (timer.elapsed() < 8000 && !done(screen)) {
        QThread::msleep(50);
        screen = session.grabScreen();
    }
    return screen;
}

TEST_F(ArmsOnACorner, TheLoupeShowsDuringADragAndIsGoneAfter)
{
    startProgram();
    const QImage before = session.grabScreen();
    const int rimBefore = RimPixels(before);
    // Grip arm A's slide a little beyond its length and turn it a few degrees.
    const auto along = [](double length, double degrees) {
        const double t = degrees * M_PI / 180;
        return (kCentre + QPointF(length * std::cos(t), length * std::sin(t))).toPoint();
    };
    const QPoint grip = along(286, kSideA - 2);
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, grip, {"mousedown", "1"}, &error)) << error.toStdString();
    for (int step = 1; step <= 6; ++step) {
        const QPoint p = along(286, kSideA - 2 + step * 0.5);
        run({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(40);
    }
    // A rim 160 px across is some 900 pixels more than the screen holds
    // otherwise; on a busy machine the rim can reach the screen a frame
    // before the picture inside it, so wait for the light line too.
    const auto lookInside = [&](const QImage& screen) {
        return LoupeLook(screen, NewRimBounds(before, screen).adjusted(12, 12, -12, -12));
    };
    const QImage during = WaitForScreen(session, [&](const QImage& screen) {
        return RimPixels(screen) > rimBefore + 600 && lookInside(screen).Light > 500;
    });
    run({"mouseup", "1"});
    const QImage after = WaitForScreen(session,
                                       [&](const QImage& screen) { return RimPixels(screen) < rimBefore + 50; });
    if (qEnvironmentVariableIsSet("GYROLAN_LOUPE_SHOT")) during.save(qEnvironmentVariable("GYROLAN_LOUPE_SHOT"));

    EXPECT_GT(RimPixels(during), rimBefore + 600);
    EXPECT_LT(RimPixels(after), rimBefore + 50);

    // Inside the rim the loupe shows the desktop beneath the arm's end (the
    // corner's light line), not the arm's own orange slide lying over it.
    const QRect disc = NewRimBounds(before, during).adjusted(12, 12, -12, -12);
    ASSERT_GT(disc.width(), 100);
    const TLoupeLook look = lookInside(during);
    EXPECT_GT(look.Light, 500);
    EXPECT_LT(look.Slide, 50);
}

TEST_F(ArmsOnACorner, AfterALongBaseDragTheLoupeShowsTheDesktopBeneathTheCentre)
{
    // The base dragged 600 px, far beyond what the loupe reads around the
    // protractor at the start, until the centre lies on a light upright line
    // drawn there: what the loupe shows at the end was read ahead of the
    // protractor while it was still away. It shows the light line across the
    // dark desktop, and nothing of the protractor's light, translucent base.
    const QPointF end = kCentre + QPointF(600, 0);
    EdgeImages::TCanvas canvas(kScreen, 70);
    canvas.AddTexture(6, 11);
    canvas.Draw(EdgeImages::Stroke(end - QPointF(0, 250), 90, 500, 2), 120);
    QString error;
    ASSERT_TRUE(session.setRootImage(canvas.Image(2.0, 5), &error)) << error.toStdString();
    startProgram();
    const int rimBefore = RimPixels(session.grabScreen());
    const QPoint grip = (kCentre + QPointF(-120, 0)).toPoint();
    ASSERT_TRUE(Pointer::PressAt(session, grip, {"mousedown", "1"}, &error)) << error.toStdString();
    for (int step = 1; step <= 15; ++step) {
        run({"mousemove", QString::number(grip.x() + 40 * step), QString::number(grip.y())});
        QThread::msleep(40);
    }
    // Once the last step has reached the screen, the screen stands still.
    QImage last;
    const QImage during = WaitForScreen(session, [&](const QImage& screen) {
        const bool still = screen == last && RimPixels(screen) > rimBefore + 600;
        last = screen;
        return still;
    });
    run({"mouseup", "1"});
    const QImage after = WaitForScreen(session,
                                       [&](const QImage& screen) { return RimPixels(screen) < rimBefore + 50; });
    ASSERT_GT(RimPixels(during), rimBefore + 600);
    ASSERT_LT(RimPixels(after), rimBefore + 50);

    const QRect disc = NewRimBounds(after, during).adjusted(12, 12, -12, -12);
    ASSERT_GT(disc.width(), 100);
    ASSERT_LT(disc.width(), 160);
    int dark = 0, light = 0, all = 0;
    for (int y = disc.top(); y <= disc.bottom(); ++y)
        for (int x = disc.left(); x <= disc.right(); ++x) {
            const QRgb c = during.pixel(x, y);
            const int lo = std::min({qRed(c), qGreen(c), qBlue(c)}), hi = std::max({qRed(c), qGreen(c), qBlue(c)});
            ++all;
            dark += hi < 110;
            light += lo > 140 && hi - lo < 25;
        }
    EXPECT_GT(light, 600) << light;
    EXPECT_GT(dark, all / 2) << dark << " of " << all;
}

} // namespace

namespace {

TEST_F(ArmsOnACorner, TheLoupeShowsWhileAHeldKeyRepeatsAndIsGoneAfter)
{
    startProgram();
    // A click on the base gives the protractor the keyboard.
    const QPoint base = (kCentre + QPointF(-120, 0)).toPoint();
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, base, {"click", "1"}, &error)) << error.toStdString();
    const int before = RimPixels(session.grabScreen());
    // Held, the arrow key repeats: the base moves one pixel at a time.
    run({"keydown", "Right"});
    const QImage during = WaitForScreen(session,
                                        [&](const QImage& screen) { return RimPixels(screen) > before + 600; });
    run({"keyup", "Right"});
    EXPECT_GT(RimPixels(during), before + 600);
    const QImage after = WaitForScreen(session, [&](const QImage& screen) { return RimPixels(screen) < before + 50; });
    EXPECT_LT(RimPixels(after), before + 50);
}

} // namespace

namespace {

// The same desktop read through the desktop portal (a stand-in on a private
// bus that takes its picture from the X server, as a compositor's portal
// takes it from its outputs): GNOME's and Plasma's way.
class ArmsOnACornerThroughThePortal : public ArmsOnACorner {
protected:
    TPrivateBus bus;
    TFakePortal portal;
    QMutex pictureMutex;
    QImage lastPicture;

    void startProgramWithThePortal()
    {
        QString error;
        ASSERT_TRUE(bus.start(&error)) << error.toStdString();
        portal.Picture = [this] {
            QImage picture = session.grabScreen();
            const QMutexLocker lock(&pictureMutex);
            lastPicture = picture;
            return picture;
        };
        ASSERT_TRUE(portal.start(bus.address()));
        QProcessEnvironment env = ProgramEnvironment(session, dir);
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("GYROLAN_SCREEN_SOURCE", "portal");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QDir(programFolder).filePath("Gyrolan"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    }
};

TEST_F(ArmsOnACornerThroughThePortal, ETurnsArmAOntoItsSideFromThePortalsPictureWithoutTheProtractorInIt)
{
    startProgramWithThePortal();
    const QPoint base = (kCentre + QPointF(-120, 0)).toPoint();
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, base, {"click", "1"}, &error)) << error.toStdString();
    const QString start = MeasurementTitle(session);
    run({"key", "e"});
    EXPECT_NE(WaitForTitleOtherThan(session, start), start);
    EXPECT_GE(int(portal.Requests), 1);
    {
        // Where arm A lay when the picture was taken, the desktop shows.
        const QMutexLocker lock(&pictureMutex);
        ASSERT_FALSE(lastPicture.isNull());
        const double t = (kSideA - 2) * M_PI / 180;
        const QPoint onArm = (kCentre + QPointF(150 * std::cos(t), 150 * std::sin(t))).toPoint();
        const QColor seen = lastPicture.pixelColor(onArm);
        const QColor desktop = CornerPicture().pixelColor(onArm);
        EXPECT_LE(std::abs(seen.red() - desktop.red()) + std::abs(seen.green() - desktop.green())
                      + std::abs(seen.blue() - desktop.blue()),
                  12)
            << "the protractor's arm is in the portal's picture";
    }
    const QString options = OptionsAfterTerminate(program, programFolder);
    const auto angles = StoredArmAngles(options);
    ASSERT_TRUE(angles) << options.toStdString();
    EXPECT_NEAR(angles->first, kSideA, 0.05) << options.toStdString();
}

TEST_F(ArmsOnACornerThroughThePortal, TheLoupeStaysOffThroughThePortalAndSaysWhyOnceTheDragIsOver)
{
    startProgramWithThePortal();
    const auto along = [](double length, double degrees) {
        const double t = degrees * M_PI / 180;
        return (kCentre + QPointF(length * std::cos(t), length * std::sin(t))).toPoint();
    };
    const auto shownBoxes = [&](int ms) {
        QString error;
        QStringList boxes;
        QElapsedTimer timer;
        timer.start();
        do {
            const auto out = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan$"}, &error,
                                             3000);
            boxes = out ? QString::fromUtf8(out->trimmed()).split('\n', Qt::SkipEmptyParts) : QStringList();
            if (!boxes.isEmpty()) break;
            QThread::msleep(100);
        } while (timer.elapsed() < ms);
        return boxes;
    };
    QString error;
    for (int drag = 0; drag < 2; ++drag) {
        const int rimBefore = RimPixels(session.grabScreen());
        ASSERT_TRUE(Pointer::PressAt(session, along(286, kSideA - 2 + drag * 3), {"mousedown", "1"}, &error))
            << error.toStdString();
        for (int step = 1; step <= 6; ++step) {
            const QPoint p = along(286, kSideA - 2 + drag * 3 + step * 0.5);
            run({"mousemove", QString::number(p.x()), QString::number(p.y())});
            QThread::msleep(40);
        }
        EXPECT_LT(RimPixels(session.grabScreen()), rimBefore + 50) << "a loupe shows, drag " << drag;
        run({"mouseup", "1"});
        const QStringList boxes = shownBoxes(drag == 0 ? 5000 : 1500);
        if (drag == 0) {
            ASSERT_EQ(boxes.size(), 1) << "no word on why the loupe is off";
            for (int i = 0; i < 20 && !shownBoxes(0).isEmpty(); ++i) {
                session.runTool("xdotool", {"key", "--window", boxes.first(), "Return"}, &error);
                QThread::msleep(200);
            }
            ASSERT_TRUE(shownBoxes(0).isEmpty()) << "the box stays";
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << "said again";
        }
    }
    EXPECT_EQ(int(portal.Requests), 0) << "screenshots taken for the loupe";
}

TEST_F(ArmsOnACornerThroughThePortal, TheWordOnTheLoupeWaitsWhileADragPassesWhereItStarted)
{
    startProgramWithThePortal();
    const auto along = [](double degrees) {
        const double t = degrees * M_PI / 180;
        return (kCentre + QPointF(286 * std::cos(t), 286 * std::sin(t))).toPoint();
    };
    const auto boxes = [&] {
        QString error;
        const auto out = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan$"}, &error, 3000);
        return out ? QString::fromUtf8(out->trimmed()).split('\n', Qt::SkipEmptyParts) : QStringList();
    };
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, along(kSideA - 2), {"mousedown", "1"}, &error)) << error.toStdString();
    // Out, back over the point where the drag started, and out again: a
    // box there would take the pointer from the drag.
    for (const double off : {0.5, 1.0, 1.5, 2.0, 1.0, 0.0, 1.0, 2.0, 3.0}) {
        const QPoint p = along(kSideA - 2 + off);
        run({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(60);
    }
    QThread::msleep(500);
    EXPECT_TRUE(boxes().isEmpty()) << "a box in the middle of the drag";
    run({"mouseup", "1"});
    QElapsedTimer timer;
    timer.start();
    while (boxes().isEmpty() && timer.elapsed() < 5000)
        QThread::msleep(100);
    EXPECT_EQ(boxes().size(), 1) << "no word on why the loupe is off once the drag was over";
}

} // namespace
