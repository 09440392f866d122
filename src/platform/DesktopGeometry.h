#pragma once

#include <QRect>

// The protractor measures in device pixels of the virtual desktop. Qt's
// high-DPI scaling would hand us logical pixels on a scaled screen, so the
// process turns it off. Must be called before the application object exists;
// later calls have no effect on that application.
void DisableHighDpiScaling();

// The whole virtual desktop in device pixels (all monitors of the X screen),
// origin at the top-left of the root window. Empty without a screen.
QRect VirtualDesktopRect();
