#pragma once

// A private kwin_wayland for tests, as KDE Plasma's compositor runs it but
// with no Plasma around it: one virtual output of kSize, software
// rendering, its own XWayland, and its fake input offered to every client
// (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1) so that tests can drive the seat.
//
// How it is started (by hand the same way):
//   cp /usr/bin/kwin_wayland DIR/kwin_wayland   # a plain copy: the packaged
//       # binary carries a file capability (cap_sys_resource) that
//       # containers refuse with "Operation not permitted"
//   XDG_RUNTIME_DIR=DIR/runtime (0700) QT_QPA_PLATFORM=offscreen
//   KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
//   DIR/kwin_wayland --virtual --width 1280 --height 800 --xwayland
//       --socket NAME --no-lockscreen --no-global-shortcuts --no-kactivities
//       DIR/tell-display
// where tell-display is a script writing "$DISPLAY $XAUTHORITY" to a file:
// kwin starts the trailing program (a path, no arguments) once its XWayland
// is up, which is how the test learns the X display kwin chose. It offers the layer shell at
// version 3 and no copy of the screen (no wlr screencopy).

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

class TKwinSession {
public:
    static constexpr QSize kSize{1280, 800};

    TKwinSession() = default;
    ~TKwinSession();
    TKwinSession(const TKwinSession&) = delete;
    TKwinSession& operator=(const TKwinSession&) = delete;

    // False with a message naming what is missing or what went wrong.
    bool start(QString* error);
    // False, with nothing to say, where kwin_wayland is not installed.
    static bool Installed(QString* why);

    QString xDisplay() const { return m_xDisplay; }
    QByteArray socketPath() const;
    // For a program on this desktop: its socket, its XWayland.
    QProcessEnvironment clientEnvironment() const;
    bool running() const { return m_kwin.state() == QProcess::Running; }
    QString logTail() const;

private:
    QTemporaryDir m_dir;
    QString m_runtimeDir;
    QString m_socketName;
    QString m_xDisplay;
    QString m_xAuthority;
    QProcess m_kwin;
};
