// When the user is told that the window manager will not keep the
// protractor borderless in its place and on top.

#include "platform/WindowManagerCheck.h"

#include <gtest/gtest.h>

TEST(WindowManagerCheck, TellsWhatFallsShortOnlyWhereAManagerRuns)
{
    const QPoint placed(0, 0);
    const struct {
        bool runs;
        bool knowsAbove;
        bool onTopWanted;
        QPoint shown;
        const char* says; // a part of the message, or null for none
        std::optional<QPoint> workArea = std::nullopt;
    } cases[] = {
        {false, false, true, QPoint(64, 64), nullptr}, // no manager: the server puts it where asked
        {true, true, true, placed, nullptr},
        {true, false, false, placed, nullptr}, // the user does not want it on top
        {true, false, true, placed, "总在最上面"},
        {true, true, true, QPoint(64, 64), "加了边框"},
        {true, true, false, QPoint(0, 30), "加了边框"},
        {true, false, true, QPoint(64, 64), "也不能"},
        // GNOME Shell keeps it below its top bar, unframed: nothing to tell.
        {true, true, true, QPoint(0, 32), nullptr, QPoint(0, 32)},
        {true, true, true, QPoint(0, 30), "加了边框", QPoint(0, 32)}, // elsewhere than the panels leave room
        {true, true, true, QPoint(8, 40), "加了边框", QPoint(0, 0)},
    };
    for (const auto& c : cases) {
        TWindowManagerFacts facts;
        facts.ManagerRuns = c.runs;
        facts.KnowsAbove = c.knowsAbove;
        facts.StayOnTopWanted = c.onTopWanted;
        facts.PlacedAt = placed;
        facts.ShownAt = c.shown;
        facts.WorkAreaAt = c.workArea;
        const auto said = WindowManagerShortfall(facts);
        if (!c.says) {
            EXPECT_FALSE(said) << said->toStdString();
        } else {
            ASSERT_TRUE(said) << c.says;
            EXPECT_TRUE(said->contains(QString::fromUtf8(c.says))) << said->toStdString();
            // A framed window also keeps the clicks beside the protractor
            // and may not get its keys (weston): the user is told that too.
            if (c.shown != placed && c.shown != c.workArea) {
                EXPECT_TRUE(said->contains(QString::fromUtf8("点击和给它的按键"))) << said->toStdString();
            }
        }
    }
}
