#include "platform/DesktopGeometry.h"

#include "platform/DesktopLayout.h"
#include "platform/Presenter.h"

#include <QGuiApplication>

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
    return TDesktopLayout().DesktopRect();
}

std::vector<QRect> MonitorRects()
{
    return TDesktopLayout().MonitorRects();
}

QRect PrimaryMonitorRect(const IPresenter& presenter)
{
    const std::vector<QRect> monitors = presenter.MonitorRects();
    return monitors.empty() ? presenter.DesktopRect() : monitors.front();
}
