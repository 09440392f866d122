#include "platform/DesktopGeometry.h"

#include "platform/Presenter.h"
#include "platform/X11Monitors.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

// Reading the layout takes round trips to the server, and every frame asks
// for it (the window follows the desktop): it is read once and again after
// Qt learned of a change of the screens. The server reports every change as
// RandR events, which Qt turns into these signals; without RandR the layout
// cannot change while the server runs.
struct TLayoutCache {
    std::mutex lock;
    const QGuiApplication* app = nullptr;
    bool valid = false;
    std::optional<TX11Layout> layout;
};

TLayoutCache& LayoutCache()
{
    static TLayoutCache cache;
    return cache;
}

void ForgetLayout()
{
    TLayoutCache& cache = LayoutCache();
    const std::lock_guard<std::mutex> locked(cache.lock);
    cache.valid = false;
}

// Called with the cache locked, in the application's thread.
void WatchScreens(QGuiApplication* app)
{
    const auto watch = [app](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, app, ForgetLayout);
        QObject::connect(screen, &QScreen::virtualGeometryChanged, app, ForgetLayout);
    };
    QObject::connect(app, &QGuiApplication::screenAdded, app, [watch](QScreen* screen) {
        ForgetLayout();
        watch(screen);
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, ForgetLayout);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, ForgetLayout);
    QObject::connect(app, &QObject::destroyed, [] {
        TLayoutCache& cache = LayoutCache();
        const std::lock_guard<std::mutex> locked(cache.lock);
        cache.app = nullptr;
        cache.valid = false;
    });
    for (QScreen* screen : app->screens())
        watch(screen);
}

// What the X server says of the layout, when Qt runs on X11.
std::optional<TX11Layout> CurrentX11Layout()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return std::nullopt;
    TLayoutCache& cache = LayoutCache();
    const std::lock_guard<std::mutex> locked(cache.lock);
    if (cache.app != qGuiApp) {
        cache.app = qGuiApp;
        cache.valid = false;
        WatchScreens(qGuiApp);
    }
    if (!cache.valid) {
        int screen = 0;
        const QByteArray display = qgetenv("DISPLAY");
        char* host = nullptr;
        int number = 0;
        if (!display.isEmpty() && xcb_parse_display(display.constData(), &host, &number, &screen)) std::free(host);
        cache.layout = ReadX11Layout(x11->connection(), screen);
        cache.valid = true;
    }
    return cache.layout;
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
    if (const auto layout = CurrentX11Layout(); layout && !layout->monitors.empty()) return layout->monitors;
    std::vector<QRect> monitors;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return monitors;
    monitors.push_back(primary->geometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) monitors.push_back(screen->geometry());
    return monitors;
}

QRect PrimaryMonitorRect(const IPresenter& presenter)
{
    const std::vector<QRect> monitors = presenter.MonitorRects();
    return monitors.empty() ? presenter.DesktopRect() : monitors.front();
}
