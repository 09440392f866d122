#include "app/TitlePacer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

struct TitlePacerTest : ::testing::Test {
    QStringList shown;
    TTitlePacer pacer{[this](const QString& title) { shown << title; }, 200ms};

    void runEventsFor(std::chrono::milliseconds time)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < time.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(2ms);
        }
    }
};

TEST_F(TitlePacerTest, OutsideADragEveryTitleShowsAtOnce)
{
    for (const char* title : {"Gyrolan 30 度", "Gyrolan 31 度", "Gyrolan 32 度"})
        pacer.Show(QString::fromUtf8(title), false);
    EXPECT_EQ(shown, QStringList({QString::fromUtf8("Gyrolan 30 度"), QString::fromUtf8("Gyrolan 31 度"),
                                  QString::fromUtf8("Gyrolan 32 度")}));
}

// The steps of a drag: the first at once, then the latest once an interval
// has passed, and nothing after the last unless it differs.
TEST_F(TitlePacerTest, ADragShowsItsTitleOncePerIntervalAndTheLastAlways)
{
    pacer.Show("a", true);
    pacer.Show("b", true);
    pacer.Show("c", true);
    EXPECT_EQ(shown, QStringList({"a"}));
    EXPECT_TRUE(pacer.Holding());
    runEventsFor(300ms);
    EXPECT_EQ(shown, QStringList({"a", "c"}));
    EXPECT_FALSE(pacer.Holding());
    runEventsFor(250ms);
    EXPECT_EQ(shown, QStringList({"a", "c"}));
    // An interval after the last, a step shows at once again.
    pacer.Show("d", true);
    EXPECT_EQ(shown, QStringList({"a", "c", "d"}));
}

// The drag ends with a change shown at once: what it held is dropped, not
// shown over the newer title later.
TEST_F(TitlePacerTest, AChangeAfterTheDragReplacesWhatItHeld)
{
    pacer.Show("a", true);
    pacer.Show("b", true);
    pacer.Show("end", false);
    runEventsFor(300ms);
    EXPECT_EQ(shown, QStringList({"a", "end"}));
    pacer.Show("x", true);
    pacer.Show("y", true);
    pacer.Flush();
    EXPECT_EQ(shown, QStringList({"a", "end", "x", "y"}));
}

} // namespace
