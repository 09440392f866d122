#pragma once

// A private GNOME Shell for tests, as a GNOME session runs it but headless:
// one virtual monitor of kSize, its own XWayland, its own session bus on
// which the desktop portal (xdg-desktop-portal with its GNOME back end) is
// started on demand as in a real session, and a bare system bus of its own
// so that the shell finds no login manager to talk to.
//
// How it is started (by hand the same way):
//   dbus-daemon --config-file=BARE-SYSTEM.conf --print-address   # the system bus
//   XDG_RUNTIME_DIR=DIR/runtime (0700) HOME=DIR/home XDG_CURRENT_DESKTOP=GNOME
//   XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=NAME
//   dbus-daemon --session --print-address     # services started on demand see
//                                             # this environment
//   DBUS_SESSION_BUS_ADDRESS=... DBUS_SYSTEM_BUS_ADDRESS=...
//   gnome-shell --headless --wayland --virtual-monitor 1280x800 --wayland-display NAME
// It names its XWayland display in its log ("Using public X11 display :M");
// X clients need the cookie it leaves in DIR/runtime/.mutter-Xwaylandauth.*.
// It has no layer shell: the program shows as an X window through that
// XWayland and reads the screen through the portal. Headless, the shell
// takes no input: tests talk to the program over the bus.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class TGnomeShellSession {
public:
    static constexpr QSize kSize{1280, 800};

    TGnomeShellSession() = default;
    ~TGnomeShellSession();
    TGnomeShellSession(const TGnomeShellSession&) = delete;
    TGnomeShellSession& operator=(const TGnomeShellSession&) = delete;

    // False, with what is missing, where GNOME Shell or the portal is not installed.
    static bool Installed(QString* why);
    bool start(QString* error);

    // For a program in this session: its buses, its XWayland.
    QProcessEnvironment clientEnvironment() const;
    QString xDisplay() const { return m_xDisplay; }
    QString xAuthority() const { return m_xAuthority; }
    QString busAddress() const { return m_busAddress; }
    // What the user answered once when the desktop asked whether programs
    // may take screenshots, kept where the portal keeps it.
    bool allowScreenshots(QString* error);
    bool running() const { return m_shell.state() == QProcess::Running; }
    QString logTail() const;

private:
    QTemporaryDir m_dir;
    QString m_runtimeDir;
    QString m_socketName;
    QString m_xDisplay;
    QString m_xAuthority;
    QString m_busAddress;
    QProcess m_systemBus;
    QProcess m_sessionBus;
    QProcess m_shell;
};
