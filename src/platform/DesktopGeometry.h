#pragma once

#include <QRect>

#include <vector>

class IPresenter;

// The protractor measures in device pixels of the virtual desktop. Qt's
// high-DPI scaling would hand us logical pixels on a scaled screen, so the
// process turns it off. Must be called before the application object exists;
// later calls have no effect on that application.
void DisableHighDpiScaling();

// The whole virtual desktop in device pixels (all monitors of the X screen),
// origin at the top-left of the root window, as the X server or Qt knows
// it. Empty without a screen. The presenter's DesktopRect() is the one the
// window goes by (a native desktop's layout in logical units).
QRect VirtualDesktopRect();

// The monitors in the same coordinates, the primary one first; never empty
// while there is a screen (the whole desktop counts as one monitor then).
std::vector<QRect> MonitorRects();

// The monitor that "centre on screen" and first placements go by.
QRect PrimaryMonitorRect(const IPresenter& presenter);
