/*
 * Runs mutter nested inside a private Xvfb (m_host), with a bare session bus of its own, and
 * offers two xdotool views of it. start brings up the host first, then dbus-daemon, whose printed
 * address goes into mutter's environment, then mutter. It then waits until the log names an
 * XWayland display, a cookie file and the Wayland socket exist, and that XWayland answers an X
 * query. drive runs xdotool against the host display for pointer and keys, and look runs it
 * through clientEnvironment against mutter's XWayland.
 */
#include "MutterSession.h"
#include "SessionProcesses.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

TMutterSession::~TMutterSession()
{
    // mutter stops before the bus it uses; m_host, declared first, is destroyed after everything
    // else.
    StopProcess(m_mutter);
    StopProcess(m_bus);
}

bool TMutterSession::Installed(QString* why)
{
    for (const char* program : {"mutter", "Xwayland", "Xvfb", "xdotool", "dbus-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (Debian packages mutter, xwayland, xvfb, xdotool, dbus)")
                       .arg(QString::fromLatin1(program));
            return false;
        }
    return true;
}

bool TMutterSession::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    // mutter's environment below starts from the host's, so the host has to be running first.
    if (!m_host.start(kSize, TXSession::TCompositor::None, error)) return false;
    const QString base = m_dir.path();
    m_runtimeDir = base + QStringLiteral("/runtime");
    QFile config(base + QStringLiteral("/bus.conf"));
    // The bus is of session type and starts nothing on demand.
    if (!QDir().mkpath(m_runtimeDir) || !config.open(QIODevice::WriteOnly)
        || config.write(BareBusConfig("session")) < 0) {
        *error = QStringLiteral("cannot prepare %1").arg(base);
        return false;
    }
    config.close();
    chmod(QFile::encodeName(m_runtimeDir).constData(), 0700);
    // --print-address=1 makes the daemon write its address to standard output, which is read just
    // below.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                 QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000)) {
        *error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    // Waits in steps of up to five seconds until a whole line is buffered; if five seconds pass
    // with no data, the loop ends and the address read may be empty.
    while (!m_bus.canReadLine() && m_bus.waitForReadyRead(5000)) { }
    m_busAddress = QString::fromUtf8(m_bus.readLine().trimmed());

    m_socketName = QStringLiteral("gyrolan-mutter-%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment env = m_host.environment();
    // An inherited WAYLAND_DISPLAY is dropped, so mutter is nested only through the host's X
    // display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("HOME"), base);
    // Sizes mutter's nested output from kSize, e.g. "1280x800".
    env.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MODE_SPECS"),
               QStringLiteral("%1x%2").arg(kSize.width()).arg(kSize.height()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    m_mutter.setProcessEnvironment(env);
    m_mutter.setProcessChannelMode(QProcess::MergedChannels);
    m_mutter.setStandardOutputFile(base + QStringLiteral("/mutter.log"));
    m_mutter.start(
        QStringLiteral("mutter"),
        {QStringLiteral("--nested"), QStringLiteral("--wayland"), QStringLiteral("--wayland-display"), m_socketName});
    if (!m_mutter.waitForStarted(5000)) {
        *error = QStringLiteral("mutter did not start: %1").arg(m_mutter.errorString());
        return false;
    }
    // Matches a line such as "Using public X11 display :1" and captures ":1".
    const QRegularExpression named(QStringLiteral("Using public X11 display (:\\d+)"));
    QDeadlineTimer deadline(30000);
    // Every 100 ms the whole log is reread and the runtime folder listed; the display name, at
    // least one cookie and the socket must all be present, and the first cookie listed is used.
    while (!deadline.hasExpired()) {
        QFile log(base + QStringLiteral("/mutter.log"));
        if (log.open(QIODevice::ReadOnly)) {
            const auto match = named.match(QString::fromLocal8Bit(log.readAll()));
            const QStringList cookies =
                QDir(m_runtimeDir).entryList({QStringLiteral(".mutter-Xwaylandauth*")}, QDir::Files | QDir::Hidden);
            if (match.hasMatch() && !cookies.isEmpty() && QFile::exists(socketPath())) {
                // These are set before the probe below because look reaches XWayland through
                // clientEnvironment, which reads them; the probe shares the same 30 s deadline.
                m_xDisplay = match.captured(1);
                m_xAuthority = m_runtimeDir + QLatin1Char('/') + cookies.first();
                // XWayland starts on the first X client: wait until it answers.
                while (!deadline.hasExpired() && look({QStringLiteral("getdisplaygeometry")}).isEmpty())
                    QThread::msleep(200);
                return !deadline.hasExpired();
            }
        }
        // If mutter exits, the wait ends at once with its log tail.
        if (m_mutter.state() == QProcess::NotRunning) {
            *error = QStringLiteral("mutter stopped (status %1): %2").arg(m_mutter.exitCode()).arg(logTail());
            return false;
        }
        QThread::msleep(100);
    }
    *error = QStringLiteral("mutter named no XWayland display within 30 s: %1").arg(logTail());
    return false;
}

QByteArray TMutterSession::socketPath() const
{
    return QFile::encodeName(m_runtimeDir + QLatin1Char('/') + m_socketName);
}

QProcessEnvironment TMutterSession::clientEnvironment() const
{
    // Starts from the host's environment rather than this process's, then points Wayland and X at
    // mutter's socket and XWayland.
    QProcessEnvironment env = m_host.environment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socketName);
    env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    env.insert(QStringLiteral("XAUTHORITY"), m_xAuthority);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    return env;
}

QString TMutterSession::xdotool(const QProcessEnvironment& env, const QStringList& arguments) const
{
    // Neither a failed start nor the exit code is checked: a failing or slow xdotool yields
    // whatever it printed, often nothing, which is the empty answer start's readiness probe waits
    // past.
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput().trimmed());
}

QString TMutterSession::drive(const QStringList& arguments) const
{
    // The host environment aims xdotool at Xvfb, where the nested mutter window lies.
    return xdotool(m_host.environment(), arguments);
}

QString TMutterSession::look(const QStringList& arguments) const
{
    return xdotool(clientEnvironment(), arguments);
}

QString TMutterSession::logTail() const
{
    QFile log(m_dir.path() + QStringLiteral("/mutter.log"));
    if (!log.open(QIODevice::ReadOnly)) return QString();
    // Only the last 800 bytes; empty while there is no log.
    return QString::fromLocal8Bit(log.readAll().right(800)).trimmed();
}
