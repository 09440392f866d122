// The protractor put onto a corner drawn on the desktop by key V, with the
// whole program on a private X display with a compositor.
#include "ProgramDesktop.h"
#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"
#include "support/EdgeImages.h"
#include "support/LoupeRim.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const QSize kScreen(1280, 800);
// The shipped skin's centre with the base at X=200, Y=150.
const QPointF kCentre(400, 350);
// The corner's tip lies off the centre, between pixels.
const QPointF kVertex = kCentre + QPointF(9.3, -6.6);
constexpr double kSideA = 48.2;
constexpr double kSideB = 161.7;

// A filled corner, lighter than the dark, slightly textured desktop.
QImage CornerPicture()
{
    using namespace EdgeImages;
    TCanvas canvas(kScreen, 70);
    canvas.AddTexture(6, 11);
    canvas.Draw(Wedge(kVertex, kSideA, kSideB), 60);
    return canvas.Image(2.0, 5);
}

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

class ProtractorOnACorner : public TProgramDesktop<> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(kScreen));
        QString error;
        ASSERT_TRUE(session.setRootImage(CornerPicture(), &error)) << error.toStdString();
        // The arms start well off the sides, each nearer its own.
        FreshStores(programFolder,
                    QStringLiteral("X=200\nY=150\nAngleA=%1\nAngleB=%2\nLengthA=260\nLengthB=240\n")
                        .arg(kSideA - 14)
                        .arg(kSideB + 9)
                        .toUtf8());
    }
};

TEST_F(ProtractorOnACorner, VPutsTheCentreOnTheTipAndTheArmsOnTheSides)
{
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    // A click on the base (left of the centre, away from both arms) gives
    // the protractor the keyboard.
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, (kCentre + QPointF(-120, 0)).toPoint(), {"click", "1"}, &error))
        << error.toStdString();
    const int rimBefore = RimPixels(session.grabScreen());
    const QString start = MeasurementTitle(session);
    ASSERT_TRUE(session.runTool("xdotool", {"key", "v"}, &error)) << error.toStdString();
    // The fit shows as a new measurement in the title, the loupe shows the
    // corner for a moment and goes.
    EXPECT_NE(WaitForTitleOtherThan(session, start), start);
    const QImage during = WaitForScreen(session, [&](const QImage& s) { return RimPixels(s) > rimBefore + 600; });
    EXPECT_GT(RimPixels(during), rimBefore + 600);
    const QImage after = WaitForScreen(session, [&](const QImage& s) { return RimPixels(s) < rimBefore + 50; });
    EXPECT_LT(RimPixels(after), rimBefore + 50);

    const QString options = OptionsAfterTerminate(program, programFolder);
    const auto angles = StoredArmAngles(options);
    ASSERT_TRUE(angles) << options.toStdString();
    EXPECT_NEAR(angles->first, kSideA, 0.05) << options.toStdString();
    EXPECT_NEAR(angles->second, kSideB, 0.05) << options.toStdString();
    // The centre on the tip's pixel: (409.3, 343.4) rounds to (409, 343).
    EXPECT_TRUE(options.contains("X=209")) << options.toStdString();
    EXPECT_TRUE(options.contains("Y=143")) << options.toStdString();
    EXPECT_TRUE(options.contains("LengthA=260")) << options.toStdString();
    EXPECT_TRUE(options.contains("LengthB=240")) << options.toStdString();
}

} // namespace
