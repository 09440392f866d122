#include "platform/DesktopGeometry.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>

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
    if (!screen)
        return {};
    // With scaling off, Qt's device-independent geometry is device pixels.
    return screen->virtualGeometry();
}
