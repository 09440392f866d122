#pragma once

#include "platform/X11Monitors.h"

#include <QObject>
#include <QRect>

#include <optional>
#include <vector>

// The virtual desktop and its monitors in device pixels, as the X server
// (or, off X11, Qt) knows them. Reading the X server's layout takes round
// trips, and every frame asks for it (the window follows the desktop): it
// is read once and again after Qt learned of a change of the screens. The
// server reports every change as RandR events, which Qt turns into the
// signals watched here; without RandR the layout cannot change while the
// server runs. For the application's thread, while the application exists.
class TDesktopLayout final : public QObject {
    Q_OBJECT

public:
    TDesktopLayout();

    // The whole virtual desktop (all monitors of the X screen), origin at
    // the top-left of the root window. Empty without a screen.
    QRect DesktopRect() const;
    // The monitors in the same coordinates, the primary one first; never
    // empty while there is a screen (the whole desktop counts as one then).
    std::vector<QRect> MonitorRects() const;

private:
    const std::optional<TX11Layout>& X11Layout() const;
    void Forget() { m_valid = false; }

    mutable bool m_valid = false;
    mutable std::optional<TX11Layout> m_layout;
};
