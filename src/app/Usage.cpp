/*
 * Builds the texts printed for the version and help switches. The help text fills in the layout,
 * the file locations this copy uses, the skin folders, the activation file, the bus name and the
 * idle grace of an automation start.
 */
#include "app/Usage.h"

#include "automation/AutomationObjects.h"
#include "automation/ClientLifetime.h"
#include "automation/ServerSwitches.h"

#include <QDir>

#ifndef GYROLAN_VERSION
// Used when the build does not define the version. Any definition must be a string literal,
// because it is pasted into the literals below.
#define GYROLAN_VERSION "4.0"
#endif

QString VersionText()
{
    // The macro is joined to the neighbouring literals at compile time, so the result is one
    // literal ending in a newline.
    return QStringLiteral("Gyrolan " GYROLAN_VERSION "\n");
}

QString UsageText(const TProgramPaths& paths)
{
    // An installed copy and a portable one keep their files in different places, and the units
    // lines below differ the same way.
    const QString layout = paths.IsInstalled() ? QStringLiteral("installed") : QStringLiteral("portable");
    // The first arg call takes eight values, which fill the lowest markers %1 to %8 in one pass;
    // %9 survives it and the second arg fills it with the grace in whole seconds. A grace of 2500
    // ms would print 2, because integer division drops the fraction. For units, an installed copy
    // names the user file and notes the shipped one until the units are first changed. A portable
    // copy names the shipped file and notes that the user file is used instead when it exists.
    return QStringLiteral(
               "Usage: gyrolan [/m] [--wayland | --x11] [--lang zh_CN|en] [PACKAGE.gyrolanskin ...] "
               "[/REGSERVER | /UNREGSERVER]\n"
               "\n"
               "A desktop protractor: two arms about a centre over the whole desktop.\n"
               "\n"
               "  /m                  start hidden in the tray\n"
               "  --wayland           show the protractor natively on the Wayland compositor\n"
               "                      (it needs the layer shell), or fail; the default on a\n"
               "                      Wayland session whose compositor has the layer shell\n"
               "  --x11               show it as an X11 window (through XWayland on Wayland)\n"
               "  --lang zh_CN|en     the interface's language, whatever the locale says; by\n"
               "                      default English where LANGUAGE, LC_ALL, LC_MESSAGES or\n"
               "                      LANG asks for it, else Chinese\n"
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
               "Desktops (how the protractor shows; what reads the screen for the edge fit and\n"
               "the loupe):\n"
               "  X11                 an X11 window (a compositing manager blends it); the X\n"
               "                      server reads the screen; a window manager that frames\n"
               "                      it or cannot keep it on top is named in a message once\n"
               "  sway, wlroots       natively, on the layer shell; the compositor's copy\n"
               "  KDE Plasma (kwin)   natively, on the layer shell; keys from a click on the\n"
               "                      protractor while the pointer stays on it; the desktop\n"
               "                      portal reads the screen: edge fit, no loupe\n"
               "  GNOME (mutter)      an X11 window through XWayland (no layer shell); the\n"
               "                      desktop portal reads the screen: edge fit, no loupe\n"
               "  weston              an X11 window through XWayland, framed and not kept on\n"
               "                      top (said once); no desktop portal: no edge fit or loupe\n"
               "  Where the native path is not taken on a Wayland session, one line on standard\n"
               "  error says why. GYROLAN_SCREEN_SOURCE=portal|x11|compositor picks the screen\n"
               "  source; the small windows are X11 windows whatever QT_QPA_PLATFORM says.\n"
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
