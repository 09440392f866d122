#include "app/Usage.h"

#include "automation/AutomationObjects.h"
#include "automation/ClientLifetime.h"
#include "automation/ServerSwitches.h"

#include <QDir>

#ifndef GYROLAN_VERSION
#define GYROLAN_VERSION "4.0"
#endif

QString VersionText()
{
    return QStringLiteral("Gyrolan " GYROLAN_VERSION "\n");
}

QString UsageText(const TProgramPaths& paths)
{
    const QString layout = paths.IsInstalled() ? QStringLiteral("installed") : QStringLiteral("portable");
    return QStringLiteral(
               "Usage: gyrolan [/m] [--wayland | --x11] [PACKAGE.gyrolanskin ...] [/REGSERVER | /UNREGSERVER]\n"
               "\n"
               "A desktop protractor: two arms about a centre over the whole desktop.\n"
               "\n"
               "  /m                  start hidden in the tray\n"
               "  --wayland           show the protractor natively on the Wayland compositor\n"
               "                      (it needs the layer shell), or fail; the default on a\n"
               "                      Wayland session whose compositor has the layer shell\n"
               "  --x11               show it as an X11 window (through XWayland on Wayland)\n"
               "  PACKAGE.gyrolanskin install the skin package (a zip archive) before the\n"
               "                      window opens; its skin becomes the current one\n"
               "  /REGSERVER          write the D-Bus activation file and exit\n"
               "  /UNREGSERVER        remove the D-Bus activation file and exit\n"
               "  /AUTOMATION         started by the bus for a client: shows the splash as any\n"
               "                      start does, and ends by itself once no client that\n"
               "                      called it is left and no call came for %9 s\n"
               "  --help              print this text and exit\n"
               "  --version           print the version and exit\n"
               "\n"
               "Files (%1 layout):\n"
               "  options             %2\n"
               "  units               %3\n"
               "                      %4\n"
               "  skins               %5\n"
               "  installed packages  %6\n"
               "  activation file     %7\n"
               "\n"
               "Scripting: the session bus name %8, object /KelvaroGyrolan.\n")
        .arg(layout, QDir::toNativeSeparators(paths.OptionsFile()),
             QDir::toNativeSeparators(paths.IsInstalled() ? paths.UserUnitsFile() : paths.ShippedUnitsFile()),
             paths.IsInstalled()
                 ? QStringLiteral("(the shipped %1 until the units are first changed)")
                       .arg(QDir::toNativeSeparators(paths.ShippedUnitsFile()))
                 : QStringLiteral("(%1 instead when it exists)").arg(QDir::toNativeSeparators(paths.UserUnitsFile())),
             QDir::toNativeSeparators(paths.SkinFolders().join(QStringLiteral(", "))),
             QDir::toNativeSeparators(paths.PackageSkinsFolder()),
             QDir::toNativeSeparators(ServiceFilePath(DefaultServiceFolder())), QLatin1String(GyrolanBus::ServiceName))
        .arg(TClientLifetime::DefaultGraceMs / 1000);
}
