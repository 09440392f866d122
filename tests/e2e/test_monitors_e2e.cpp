// The built program on an X screen of two monitors side by side joined by
// Xinerama (1024x768 on the left, the primary one, and 1280x800 beside it),
// once with RandR knowing only the first monitor and once without RandR;
// then the same two with the primary monitor right of the other one.

#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QSize kLeft(1024, 768);
const QSize kRight(1280, 800);
const QSize kDesktop(kLeft.width() + kRight.width(), 800);
// The first start puts the base 200 px right of and 150 px below the primary
// monitor's corner; the shipped skin's centre lies 200 px into its base.
const QPoint kFirstCentre(400, 350);

class ProgramOnTwoMonitors : public ::testing::TestWithParam<TXSession::TRandr> {
protected:
    TXSession session;
    QTemporaryDir dir;
    QString programFolder;
    QProcess program;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(session.startMonitors(monitors(), GetParam(), TXSession::TCompositor::Any, &error))
            << error.toStdString();
        ASSERT_TRUE(session.setRootColour(0xff2e7d32, &error)) << error.toStdString();
        programFolder = dir.filePath("program");
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
    }

    void TearDown() override { StopProgram(program); }

    // Where the monitors lie, the primary first.
    virtual std::vector<QRect> monitors() const
    {
        return {QRect(QPoint(0, 0), kLeft), QRect(QPoint(kLeft.width(), 0), kRight)};
    }

    void startProgram(const QByteArray& options = {})
    {
        FreshStores(programFolder, options);
        ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    }

    // The protractor window's id once its title reads `expected`, or empty.
    QString waitForTitle(const QString& expected)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && program.state() == QProcess::Running) {
            QString error;
            const auto id = session.runTool("xdotool", {"search", "--name", "^Gyrolan "}, &error, 3000);
            if (id && !id->trimmed().isEmpty()) {
                const QString window = QString::fromUtf8(id->trimmed().split('\n').first());
                const auto name = session.runTool("xdotool", {"getwindowname", window}, &error, 3000);
                if (name && QString::fromUtf8(name->trimmed()) == expected) return window;
            }
            QThread::msleep(100);
        }
        return {};
    }

    // How many pixels within `radius` of `centre` differ from the desktop's
    // colour, once that count stops changing (the compositor caught up).
    int drawnAround(QPoint centre, int radius)
    {
        int last = -1;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            const QImage screen = session.grabScreen();
            int drawn = 0;
            for (int y = centre.y() - radius; y <= centre.y() + radius; y += 2)
                for (int x = centre.x() - radius; x <= centre.x() + radius; x += 2)
                    if (screen.rect().contains(x, y) && (screen.pixel(x, y) & 0xffffff) != 0x2e7d32u) ++drawn;
            if (drawn == last) return drawn;
            last = drawn;
            QThread::msleep(200);
        }
        return last;
    }
};

TEST_P(ProgramOnTwoMonitors, CoversBothMonitors)
{
    startProgram();
    const QString window = waitForTitle(QString::fromUtf8("Gyrolan 10 度"));
    ASSERT_FALSE(window.isEmpty());
    QString error;
    const auto geometry = session.runTool("xdotool", {"getwindowgeometry", "--shell", window}, &error);
    ASSERT_TRUE(geometry) << error.toStdString();
    const QString text = QString::fromUtf8(*geometry);
    EXPECT_TRUE(text.contains("X=0\n") && text.contains("Y=0\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("WIDTH=%1\n").arg(kDesktop.width()))
                && text.contains(QStringLiteral("HEIGHT=%1\n").arg(kDesktop.height())))
        << text.toStdString();
}

TEST_P(ProgramOnTwoMonitors, ABaseDragCarriesItOntoTheSecondMonitor)
{
    startProgram();
    ASSERT_FALSE(waitForTitle(QString::fromUtf8("Gyrolan 10 度")).isEmpty());
    // Grip the base left of the centre and carry it well onto the right monitor.
    const QPoint grip = kFirstCentre + QPoint(-120, 0);
    const QPoint offset(1300, 50);
    // Shown before it is gripped.
    ASSERT_GT(drawnAround(kFirstCentre, 150), 5000);
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, grip, {"mousedown", "1"}, &error)) << error.toStdString();
    for (int step = 1; step <= 20; ++step) {
        const QPoint p = grip + offset * step / 20;
        session.runTool("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())}, &error);
        QThread::msleep(30);
    }
    session.runTool("xdotool", {"mouseup", "1"}, &error);
    EXPECT_GT(drawnAround(kFirstCentre + offset, 150), 5000);
    EXPECT_LT(drawnAround(kFirstCentre, 150), 100);
    // The measurement stays as it was.
    EXPECT_FALSE(waitForTitle(QString::fromUtf8("Gyrolan 10 度")).isEmpty());
}

TEST_P(ProgramOnTwoMonitors, ComesBackToTheMiddleOfThePrimaryMonitor)
{
    // Saved far beyond the desktop (a monitor it was on is gone).
    startProgram("FirstTime=0\nX=6000\nY=3000\n");
    ASSERT_FALSE(waitForTitle(QString::fromUtf8("Gyrolan 10 度")).isEmpty());
    const QPoint primaryMiddle(kLeft.width() / 2, kLeft.height() / 2);
    const QPoint desktopMiddle(kDesktop.width() / 2, kDesktop.height() / 2);
    EXPECT_GT(drawnAround(primaryMiddle, 150), 5000);
    EXPECT_LT(drawnAround(desktopMiddle, 150), 100);
}

// The primary monitor on the right, the other one at the desktop's origin.
class ProgramRightOfTheOrigin : public ProgramOnTwoMonitors {
protected:
    static constexpr QPoint kPrimaryCorner{1280, 0};

    std::vector<QRect> monitors() const override { return {QRect(kPrimaryCorner, kLeft), QRect(QPoint(0, 0), kRight)}; }
};

TEST_P(ProgramRightOfTheOrigin, TheFirstStartPlacesItOnThePrimaryMonitor)
{
    startProgram();
    ASSERT_FALSE(waitForTitle(QString::fromUtf8("Gyrolan 10 度")).isEmpty());
    EXPECT_GT(drawnAround(kPrimaryCorner + kFirstCentre, 150), 5000);
    EXPECT_LT(drawnAround(kFirstCentre, 150), 100) << "placed by the monitor at the origin";
}

TEST_P(ProgramRightOfTheOrigin, ComesBackToTheMiddleOfThePrimaryMonitor)
{
    startProgram("FirstTime=0\nX=6000\nY=3000\n");
    ASSERT_FALSE(waitForTitle(QString::fromUtf8("Gyrolan 10 度")).isEmpty());
    const QPoint primaryMiddle = kPrimaryCorner + QPoint(kLeft.width() / 2, kLeft.height() / 2);
    const QPoint otherMiddle(kRight.width() / 2, kRight.height() / 2);
    EXPECT_GT(drawnAround(primaryMiddle, 150), 5000);
    EXPECT_LT(drawnAround(otherMiddle, 150), 100);
}

const auto kRandrCases = ::testing::Values(TXSession::TRandr::On, TXSession::TRandr::Off);
std::string RandrCaseName(const ::testing::TestParamInfo<TXSession::TRandr>& run)
{
    return run.param == TXSession::TRandr::On ? "RandrKnowsOne" : "XineramaOnly";
}
INSTANTIATE_TEST_SUITE_P(WithAndWithoutRandr, ProgramOnTwoMonitors, kRandrCases, RandrCaseName);
INSTANTIATE_TEST_SUITE_P(WithAndWithoutRandr, ProgramRightOfTheOrigin, kRandrCases, RandrCaseName);

} // namespace
