#pragma once

#include <QImage>
#include <QPoint>

// The protractor's window blends its premultiplied pixels p (alpha a) over
// the desktop d: the screen shows c = p + d (1 - a). Where the window is
// translucent the desktop beneath follows back, d = (c - p) / (1 - a), to
// within the screen's rounding times 1 / (1 - a); where it is nearly opaque
// too little of the desktop is left to recover and the screen's pixel stays.
//
// screen: opaque RGB32 pixels of the screen whose top-left pixel sits at
// screenOrigin; own: the window's premultiplied ARGB32 pixels at ownOrigin
// (same coordinates). Changes screen in place where the two overlap and
// gives the number of pixels left as the screen showed them.
int RecoverDesktopBeneath(QImage& screen, QPoint screenOrigin, const QImage& own, QPoint ownOrigin);

// Above this alpha a pixel is left as the screen shows it.
inline constexpr int kMostRecoverableAlpha = 224;
