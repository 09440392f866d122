#pragma once

#include <QRect>

#include <vector>

class IPresenter;

// On a native desktop the protractor measures in the compositor's logical
// pixels and draws each output at its own scale; Qt's high-DPI scaling of the
// X11 side would be a second scale on top, so the process turns it off there
// (an X11 desktop's scale is ApplyDesktopScale's). Must be called before the
// application object exists; later calls have no effect on that application.
void DisableHighDpiScaling();

// TDesktopLayout's rectangles read afresh, for a single look; the presenter
// keeps a layout that follows the screens, and its DesktopRect() is the
// one the window goes by (a native desktop's layout in logical units).
QRect VirtualDesktopRect();
std::vector<QRect> MonitorRects();

// The monitor that "centre on screen" and first placements go by.
QRect PrimaryMonitorRect(const IPresenter& presenter);
