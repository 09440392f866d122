// The built program on private X desktops whose Xft.dpi asks for a scale:
// the protractor is drawn that many times larger in device pixels, and it is
// caught and dragged where it is drawn.

#include "ProgramDesktop.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr QRgb kDesktop = 0x2e7d32u;

// The part of the screen that differs from the desktop's colour.
QRect Drawn(const QImage& screen)
{
    QRect drawn;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.pixel(x, y) & 0xffffff) != kDesktop) drawn |= QRect(x, y, 1, 1);
    return drawn;
}

bool Near(const QRect& a, const QRect& b, int slack)
{
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack
        && std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

std::string Text(const QRect& r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

struct TScaleCase {
    int Dpi;
    double Scale;
};

class ProgramAtScale : public TProgramDesktop<::testing::TestWithParam<TScaleCase>> {
protected:
    // The protractor's own units: the desktop is as large in them at every scale.
    static constexpr QSize kUnits{1000, 700};

    QSize screen() const
    {
        return QSize(int(kUnits.width() * GetParam().Scale), int(kUnits.height() * GetParam().Scale));
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(screen()));
        QString error;
        ASSERT_TRUE(session.setRootColour(0xff000000 | kDesktop, &error)) << error.toStdString();
        const QString resources = dir.filePath("resources");
        QFile file(resources);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Xft.dpi:\t%1\n").arg(GetParam().Dpi).toLatin1());
        file.close();
        ASSERT_TRUE(session.runTool("xrdb", {"-nocpp", "-load", resources}, &error)) << error.toStdString();
        FreshStores(programFolder, "Loupe=0\n");
    }

    void startProgram()
    {
        QProcessEnvironment env = ProgramEnvironment(session, dir);
        // As on a desktop: Qt's scaling left to the program.
        env.remove("QT_ENABLE_HIGHDPI_SCALING");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QDir(programFolder).filePath("Gyrolan"));
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    void drag(QPoint from, QPoint to, int steps = 10)
    {
        QString error;
        ASSERT_TRUE(Pointer::Drag(session, from, to, steps, &error)) << error.toStdString();
    }

    QImage settled()
    {
        QImage last = session.grabScreen();
        for (int i = 0; i < 20; ++i) {
            QThread::msleep(250);
            QImage now = session.grabScreen();
            if (now == last) break;
            last = std::move(now);
        }
        return last;
    }
};

TEST_P(ProgramAtScale, DrawsTheProtractorLargerAndCatchesItWhereItIsDrawn)
{
    const double scale = GetParam().Scale;
    const auto device = [scale](QPoint units) { return QPoint(int(units.x() * scale), int(units.y() * scale)); };
    const xcb_window_t below = session.createClickRecorder(QRect(QPoint(0, 0), screen()));
    startProgram();
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));

    // The first start puts the base 200 and 150 units from the corner; the
    // shipped skin's base is 400 units across, arm A reaching to the right.
    const QRect first = Drawn(settled());
    const int slack = int(std::ceil(2 * scale));
    EXPECT_LE(std::abs(first.left() - device({200, 0}).x()), slack) << Text(first);
    EXPECT_LE(std::abs(first.top() - device({0, 150}).y()), slack) << Text(first);
    EXPECT_GE(first.height(), device({0, 400}).y() - slack) << Text(first);
    EXPECT_GE(first.width(), device({400, 0}).x() - slack) << Text(first);

    // A first short drag puts the window in front (a window that is not is
    // drawn fainter, and its first press may only activate it).
    // A plain part of the base, away from its buttons.
    const QPoint grip = device({290, 330});
    const QPoint start = grip + QPoint(10, 0);
    drag(grip, start, 2);
    QThread::msleep(500);
    const QImage before = settled();
    const QRect drawn = Drawn(before);

    // The base is caught where it is drawn, and a drag moves it as far as the
    // pointer went.
    const QPoint by(120, 60);
    drag(start, start + by, 12);
    QImage after;
    QElapsedTimer timer;
    timer.start();
    do {
        after = settled();
        if (Near(Drawn(after), drawn.translated(by), slack)) break;
    } while (timer.elapsed() < 10000);
    EXPECT_TRUE(Near(Drawn(after), drawn.translated(by), slack)) << Text(Drawn(after)) << " for " << Text(drawn);

    // Clicks pass where it was and are caught where it is now.
    QString error;
    const QPoint left = drawn.topLeft() + QPoint(slack + 2, drawn.height() / 2);
    ASSERT_EQ(after.pixel(left) & 0xffffff, kDesktop);
    ASSERT_TRUE(Pointer::PressAt(session, left, {"click", "1"}, &error)) << error.toStdString();
    const auto through = session.waitForButtonPress(below, 3000);
    ASSERT_TRUE(through.has_value());
    EXPECT_EQ(*through, left);
    ASSERT_TRUE(Pointer::PressAt(session, start + by, {"click", "1"}, &error)) << error.toStdString();
    EXPECT_FALSE(session.waitForButtonPress(below, 1500).has_value());
}

INSTANTIATE_TEST_SUITE_P(Dpis, ProgramAtScale,
                         ::testing::Values(TScaleCase{96, 1}, TScaleCase{120, 1.25}, TScaleCase{144, 1.5},
                                           TScaleCase{192, 2}));

} // namespace
