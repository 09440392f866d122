#include "platform/DesktopGeometry.h"

#include "platform/NativeDesktop.h"
#include "platform/X11Monitors.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <optional>

namespace {

// What the X server says of the layout, when Qt runs on X11.
std::optional<TX11Layout> CurrentX11Layout()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return std::nullopt;
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    char* host = nullptr;
    int number = 0;
    if (!display.isEmpty() && xcb_parse_display(display.constData(), &host, &number, &screen)) std::free(host);
    return ReadX11Layout(x11->connection(), screen);
}

} // namespace

void DisableHighDpiScaling()
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // These two scale on top of the screen factor even with the above off.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    // Whole factors only, should anything still ask for one.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

QRect VirtualDesktopRect()
{
    if (const INativeDesktop* native = CurrentNativeDesktop()) return native->DesktopRect();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // With scaling off, Qt's device-independent geometry is device pixels;
    // the root window holds monitors that Qt may not know of.
    QRect desktop = screen->virtualGeometry();
    if (const auto layout = CurrentX11Layout()) desktop |= layout->desktop;
    return desktop;
}

std::vector<QRect> MonitorRects()
{
    if (const INativeDesktop* native = CurrentNativeDesktop()) {
        std::vector<QRect> monitors = native->MonitorRects();
        if (!monitors.empty()) return monitors;
    }
    if (const auto layout = CurrentX11Layout(); layout && !layout->monitors.empty()) return layout->monitors;
    std::vector<QRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return monitors;
    monitors.push_back(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) monitors.push_back(screen->geometry());
    return monitors;
}

QRect PrimaryMonitorRect()
{
    const std::vector<QRect> monitors = MonitorRects();
    return monitors.empty() ? VirtualDesktopRect() : monitors.front();
}
