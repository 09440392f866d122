#pragma once

// A private mutter (GNOME's compositor without the shell around it) for
// tests, nested in a private Xvfb so that xdotool on the Xvfb display can
// drive its pointer and keys; headless mutter offers no way in.
//
// How it is started (by hand the same way):
//   Xvfb :N -screen 0 1280x800x24 -nolisten tcp
//   dbus-daemon --config-file=BARE.conf --print-address   # mutter needs a bus
//   DISPLAY=:N XDG_RUNTIME_DIR=DIR/runtime (0700) HOME=DIR
//   MUTTER_DEBUG_DUMMY_MODE_SPECS=1280x800 DBUS_SESSION_BUS_ADDRESS=...
//   mutter --nested --wayland --wayland-display NAME
// Its window fills the Xvfb screen at 0,0, so Xvfb's coordinates are
// mutter's. It names its XWayland display in its log ("Using public X11
// display :M"); X clients need the cookie it leaves in
// DIR/runtime/.mutter-Xwaylandauth.* as XAUTHORITY. It has no layer shell:
// the program shows as an X window through that XWayland.

#include "XSession.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TMutterSession {
public:
    static constexpr QSize kSize{1280, 800};

    TMutterSession() = default;
    ~TMutterSession();
    TMutterSession(const TMutterSession&) = delete;
    TMutterSession& operator=(const TMutterSession&) = delete;

    // False, with what is missing, where mutter is not installed.
    static bool Installed(QString* why);
    bool start(QString* error);

    QByteArray socketPath() const;
    // For a program on this desktop: its socket, its XWayland.
    QProcessEnvironment clientEnvironment() const;
    // xdotool on the Xvfb mutter is nested in: the pointer and keys.
    QString drive(const QStringList& arguments) const;
    // xdotool on mutter's XWayland: the program's X windows.
    QString look(const QStringList& arguments) const;
    bool running() const { return m_mutter.state() == QProcess::Running; }
    // mutter's session bus: nothing on it reads the screen.
    QString busAddress() const { return m_busAddress; }
    QString logTail() const;

private:
    QString xdotool(const QProcessEnvironment& env, const QStringList& arguments) const;

    TXSession m_host;
    QTemporaryDir m_dir;
    QString m_runtimeDir;
    QString m_socketName;
    QString m_xDisplay;
    QString m_xAuthority;
    QString m_busAddress;
    QProcess m_bus;
    QProcess m_mutter;
};
