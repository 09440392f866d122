/*
 * Keeps the X server's monitor layout in a cache that is emptied whenever Qt reports a screen
 * added, removed, resized or made primary. DesktopRect and MonitorRects both read through
 * X11Layout, which asks the server again only on the first call after such a change. Off X11 the
 * cache stays empty and both fall back to Qt's own screens.
 */
#include "platform/DesktopLayout.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

TDesktopLayout::TDesktopLayout()
{
    if (!qGuiApp) return;
    // Each screen is watched for both kinds of geometry change: the screens present now, and every
    // screen added later.
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &TDesktopLayout::Forget);
        connect(screen, &QScreen::virtualGeometryChanged, this, &TDesktopLayout::Forget);
    };
    // A new screen empties the cache and is also watched, so its own later changes reach Forget
    // too.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        Forget();
        watch(screen);
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TDesktopLayout::Forget);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &TDesktopLayout::Forget);
    for (QScreen* screen : qGuiApp->screens())
        watch(screen);
}

const std::optional<TX11Layout>& TDesktopLayout::X11Layout() const
{
    if (m_valid) return m_layout;
    m_valid = true;
    // Cleared before reading, so that off X11 the cache holds nothing rather than an older layout.
    m_layout.reset();
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return m_layout;
    int screen = 0;
    const QByteArray display = qgetenv("DISPLAY");
    char* host = nullptr;
    int number = 0;
    // xcb_parse_display allocates host, which is freed here. screen stays 0 when DISPLAY is empty
    // or does not parse; ":0.1" gives screen 1.
    if (!display.isEmpty() && xcb_parse_display(display.constData(), &host, &number, &screen)) std::free(host);
    m_layout = ReadX11Layout(x11->connection(), screen);
    return m_layout;
}

QRect TDesktopLayout::DesktopRect() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    // With scaling off, Qt's device-independent geometry is device pixels;
    // the root window holds monitors that Qt may not know of.
    QRect desktop = screen->virtualGeometry();
    // Union of the two rectangles. Example: Qt knows 0,0 1920x1080 and the root also holds a
    // monitor at 1920,0 of 1280x1024; the result is 0,0 3200x1080.
    if (const auto& layout = X11Layout()) desktop |= layout->desktop;
    return desktop;
}

std::vector<QRect> TDesktopLayout::MonitorRects() const
{
    // The server's monitors are used when it lists any; otherwise Qt's screens, with the primary
    // first.
    if (const auto& layout = X11Layout(); layout && !layout->monitors.empty()) return layout->monitors;
    std::vector<QRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return monitors;
    monitors.push_back(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) monitors.push_back(screen->geometry());
    return monitors;
}
