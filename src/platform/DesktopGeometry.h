#pragma once

#include <QRect>

#include <vector>

class IPresenter;

// The protractor measures in device pixels of the virtual desktop. Qt's
// high-DPI scaling would hand us logical pixels on a scaled screen, so the
// process turns it off. Must be called before the application object exists;
// later calls have no effect on that application.
void DisableHighDpiScaling();

// TDesktopLayout's rectangles read afresh, for a single look; the presenter
// keeps a layout that follows the screens, and its DesktopRect() is the
// one the window goes by (a native desktop's layout in logical units).
QRect VirtualDesktopRect();
std::vector<QRect> MonitorRects();

// The monitor that "centre on screen" and first placements go by.
QRect PrimaryMonitorRect(const IPresenter& presenter);
