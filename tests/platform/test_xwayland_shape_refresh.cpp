#include "platform/XWaylandShapeRefresh.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WithoutOnePixel, LeavesOutTheFirstPixelOfTheFirstRectangle)
{
    struct TCase {
        std::vector<QRect> In;
        std::vector<QRect> Out;
    };
    const TCase cases[] = {
        {{}, {}},
        {{QRect(5, 2, 10, 1), QRect(0, 3, 4, 1)}, {QRect(6, 2, 9, 1), QRect(0, 3, 4, 1)}},
        {{QRect(5, 2, 1, 3)}, {QRect(5, 3, 1, 2)}},
        {{QRect(5, 2, 1, 1), QRect(7, 2, 2, 1)}, {QRect(7, 2, 2, 1)}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WithoutOnePixel(c.In), c.Out);
}

class XWaylandShapeRefresh : public ::testing::Test {
protected:
    std::vector<std::string> calls;
    TXWaylandShapeRefresh refresh{[this](bool trimmed) { calls.push_back(trimmed ? "trimmed" : "exact"); },
                                  [this] { calls.push_back("redraw"); }};

    void waitFor(size_t count, int ms = 1500)
    {
        QElapsedTimer clock;
        clock.start();
        while (calls.size() < count && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

// The compositor applies a shape only with a redraw after a change it can
// see, so the redraw must follow a form other than the server's, and a
// second change must be left waiting for the compositor's own redraws.
TEST_F(XWaylandShapeRefresh, ABurstOfFramesEndsInAVisibleChangeARedrawAndAChangeLeftWaiting)
{
    for (int i = 0; i < 5; ++i)
        refresh.Drawn();
    waitFor(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"trimmed", "redraw", "exact"}));

    calls.clear();
    refresh.Drawn(); // the server holds the exact shape again
    waitFor(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"trimmed", "redraw", "exact"}));
}

TEST_F(XWaylandShapeRefresh, AHeldButtonPutsItOffUntilTheWindowIsDrawnAgain)
{
    refresh.Drawn();
    refresh.Hold();
    waitFor(1, 400);
    EXPECT_TRUE(calls.empty());
    refresh.ExactShapeSent();
    waitFor(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"trimmed", "redraw", "exact"}));
}

} // namespace
