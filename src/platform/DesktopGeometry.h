#pragma once

#include <QRect>

#include <vector>

// The protractor measures in device pixels of the virtual desktop. Qt's
// high-DPI scaling would hand us logical pixels on a scaled screen, so the
// process turns it off. Must be called before the application object exists;
// later calls have no effect on that application.
void DisableHighDpiScaling();

// The whole virtual desktop in device pixels (all monitors of the X screen),
// origin at the top-left of the root window. Empty without a screen. On a
// native desktop (see NativeDesktop.h): its layout in logical units.
QRect VirtualDesktopRect();

// The monitors in the same coordinates, the primary one first; never empty
// while there is a screen (the whole desktop counts as one monitor then).
std::vector<QRect> MonitorRects();

// The monitor that "centre on screen" and first placements go by.
QRect PrimaryMonitorRect();
