/*
 * Checks PlanLoupeReading, which splits what the loupe still needs from the desktop into Beneath,
 * one rectangle read under the window, and Around, a region outside the window read ahead of a
 * motion. Each case passes the region already known, the square the loupe needs, the window's
 * rectangle and the desktop, then checks what gets read and what is skipped.
 */
#include "protractor/LoupeReading.h"

#include <gtest/gtest.h>

namespace {

const QRect kDesktop(0, 0, 3840, 2160);
const QRect kWindow(1000, 800, 600, 500);
const int kMargin = kLoupeReadMargin;

QRect Grown(const QRect& rect, int by)
{
    return rect.adjusted(-by, -by, by, by);
}

// A 25 x 25 square centred on focus: it runs from focus - 12 to focus + 12 inclusive.
QRect Need(QPoint focus)
{
    return QRect(focus - QPoint(12, 12), QSize(25, 25));
}

} // namespace

TEST(LoupeReading, TheFirstStepReadsBeneathTheWindowAndAMarginAroundIt)
{
    const TLoupeReading first = PlanLoupeReading({}, Need(kWindow.center()), kWindow, kDesktop);
    EXPECT_EQ(first.Beneath, Grown(kWindow, kMargin));
    EXPECT_TRUE(first.Around.isEmpty());

    // By a corner of the desktop the margin is cut to it.
    const QRect corner(0, 0, 300, 300);
    // The window grown by the margin would start at (-kMargin, -kMargin); clipped to the desktop
    // it starts at 0, so only the right and bottom sides keep their margin, giving 300 + kMargin
    // on each side.
    EXPECT_EQ(PlanLoupeReading({}, Need(QPoint(5, 5)), corner, kDesktop).Beneath,
              QRect(0, 0, 300 + kMargin, 300 + kMargin));
}

TEST(LoupeReading, AMotionReadsAheadOfTheWindowWhileItIsStillAway)
{
    const QRegion known(Grown(kWindow, kMargin));
    struct TCase {
        QPoint Move;
        bool ReadsAhead;
    };
    // A move of up to half the margin along one axis reads nothing; one pixel more, or a diagonal
    // move of almost a full margin, reads ahead.
    const TCase cases[] = {
        {{0, 0}, false},
        {{kMargin / 2, 0}, false},
        {{0, -kMargin / 2}, false},
        {{kMargin / 2 + 1, 0}, true},
        {{-kMargin + 4, kMargin - 4}, true},
    };
    for (const TCase& c : cases) {
        const QRect window = kWindow.translated(c.Move);
        const TLoupeReading step = PlanLoupeReading(known, Need(window.center()), window, kDesktop);
        EXPECT_TRUE(step.Beneath.isEmpty()) << c.Move.x() << "," << c.Move.y();
        EXPECT_EQ(!step.Around.isEmpty(), c.ReadsAhead) << c.Move.x() << "," << c.Move.y();
        // Never a pixel of the window, never one read before; and with it
        // all of the margin around the window is known.
        EXPECT_FALSE(step.Around.intersects(window));
        EXPECT_FALSE(step.Around.intersects(known));
        if (c.ReadsAhead) {
            EXPECT_TRUE((QRegion(Grown(window, kMargin)) - known - step.Around - window).isEmpty());
        }
    }
}

TEST(LoupeReading, WhatTheLoupeNeedsAndNoOneHasReadIsReadBeneath)
{
    // A jump farther than the margin, or an arm pulled out beyond it.
    const QRegion known(Grown(kWindow, kMargin));
    const QRect jumped = kWindow.translated(3 * kMargin, 0);
    const TLoupeReading jump = PlanLoupeReading(known, Need(jumped.center()), jumped, kDesktop);
    EXPECT_EQ(jump.Beneath, Grown(jumped, kMargin));
    EXPECT_TRUE(jump.Around.isEmpty());

    // A need square centred kMargin + 40 pixels left of the window's top-left corner lies outside
    // the known margin, so Beneath covers the bounding rectangle of window and square, grown by
    // the margin.
    const QRect armEnd = Need(kWindow.topLeft() - QPoint(kMargin + 40, 0));
    const TLoupeReading pulled = PlanLoupeReading(known, armEnd, kWindow | armEnd, kDesktop);
    EXPECT_EQ(pulled.Beneath, Grown(kWindow | armEnd, kMargin));
}

TEST(LoupeReading, AllOfTheDesktopKnownReadsNothing)
{
    const QRegion all(kDesktop);
    for (const QRect& window : {kWindow, QRect(0, 0, 400, 400), QRect(3500, 1900, 340, 260)}) {
        const TLoupeReading step = PlanLoupeReading(all, Need(window.center()), window, kDesktop);
        EXPECT_TRUE(step.Beneath.isEmpty());
        EXPECT_TRUE(step.Around.isEmpty());
    }
}
