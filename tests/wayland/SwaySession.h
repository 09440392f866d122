#pragma once

// A private headless Wayland desktop for tests: sway with two outputs side
// by side, HEADLESS-1 (1920x1080 at scale 1) and HEADLESS-2 (1920x1080
// pixels at scale 2, so 960x540 logical), software rendering, no input
// devices and, unless asked for, no XWayland. sway refuses to run as root, so under root it
// runs as the unprivileged user "nobody" with a runtime folder of that
// user's; we connect to its socket by path. Everything started here is
// stopped by the destructor; every wait is bounded.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class TSwaySession {
public:
    // Each output's solid background, as the configuration sets it.
    static constexpr QRgb kFirstBackground = 0x336699;
    static constexpr QRgb kSecondBackground = 0x663399;

    TSwaySession() = default;
    ~TSwaySession();
    TSwaySession(const TSwaySession&) = delete;
    TSwaySession& operator=(const TSwaySession&) = delete;

    enum class TXWayland { Off, On };
    // False with a message naming what is missing or what went wrong. With
    // XWayland on, X clients may connect to xDisplay() without credentials.
    bool start(QString* error, TXWayland xwayland = TXWayland::Off);

    // The X display of XWayland (":1"); empty without it.
    QString xDisplay() const { return m_xDisplay; }

    // Environment for a program that runs on this desktop: Wayland's socket,
    // XWayland's display, sway's IPC socket.
    QProcessEnvironment clientEnvironment() const;

    // The compositor's socket, for wl_display_connect.
    QByteArray socketPath() const;

    enum class TCursor { Hidden, Shown };
    // One output's picture as the compositor shows it (buffer pixels), with
    // the pointer's cursor drawn over it when asked.
    std::optional<QImage> screenshot(const QString& output, QString* error, TCursor cursor = TCursor::Hidden) const;

    // Runs a sway command (`focus output HEADLESS-1`) over its IPC socket.
    bool command(const QString& text, QString* error) const;

private:
    bool findXDisplay(const QDeadlineTimer& deadline, QString* error);
    std::optional<QByteArray> run(const QString& program, const QStringList& arguments, QString* error) const;
    QString logTail() const;
    bool waitForBackgrounds(const QDeadlineTimer& deadline, QString* error) const;

    QTemporaryDir m_dir;
    QString m_runtimeDir;
    QString m_socketName;
    QString m_xDisplay;
    QProcess m_sway;
};
