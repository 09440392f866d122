/*
 * Runs a headless GNOME Shell session for tests. It starts a private system bus and session bus
 * from dbus-daemon, then gnome-shell on a virtual monitor, all under a temporary folder that
 * serves as HOME and XDG_RUNTIME_DIR. start must succeed first: it records the bus address, the
 * Wayland socket name, the X display and the X authority file that clientEnvironment hands to
 * clients, and allowScreenshots talks to the session bus it started. Readiness is judged from the
 * shell log, the Xwayland auth file and the screenshot service on the bus, after which the
 * overview is closed. The destructor stops the shell before the buses.
 */
#include "GnomeShellSession.h"
#include "SessionProcesses.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <sys/stat.h>

namespace {

// dbus-daemon runs in the foreground and prints its address as the first line on stdout. An empty
// result means it did not start or printed no line within the waits, which callers treat as
// failure.
QString StartBus(QProcess& bus, const QStringList& arguments, const QProcessEnvironment& env)
{
    bus.setProcessEnvironment(env);
    bus.start(QStringLiteral("dbus-daemon"),
              arguments
                  + QStringList{QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(5000)) return {};
    // Each wait allows up to 5 s for more output, until a whole line is available.
    while (!bus.canReadLine() && bus.waitForReadyRead(5000)) { }
    return QString::fromUtf8(bus.readLine().trimmed());
}

} // namespace

// The shell stops first, while the buses it talks to are still running.
TGnomeShellSession::~TGnomeShellSession()
{
    StopProcess(m_shell);
    // The portal's services go with the bus that started them.
    StopProcess(m_sessionBus);
    StopProcess(m_systemBus);
}

// Checks the four programs on PATH and the two portal services at fixed paths, and reports the
// first one absent through why, which must not be null.
bool TGnomeShellSession::Installed(QString* why)
{
    const char* const needed[] = {"gnome-shell", "Xwayland", "dbus-daemon", "xdotool"};
    for (const char* program : needed)
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (Debian packages gnome-shell, xdg-desktop-portal-gnome, "
                                  "xwayland, dbus, xdotool)")
                       .arg(QString::fromLatin1(program));
            return false;
        }
    for (const char* service : {"/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-gnome"})
        if (!QFile::exists(QString::fromLatin1(service))) {
            *why = QStringLiteral("%1 is not installed (Debian package xdg-desktop-portal-gnome)")
                       .arg(QString::fromLatin1(service));
            return false;
        }
    return true;
}

bool TGnomeShellSession::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    const QString base = m_dir.path();
    m_runtimeDir = base + QStringLiteral("/runtime");
    const QString home = base + QStringLiteral("/home");
    QFile systemConfig(base + QStringLiteral("/system-bus.conf"));
    // The system bus reads its minimal configuration from a file through --config-file, so
    // BareBusConfig is written out first.
    if (!QDir().mkpath(m_runtimeDir) || !QDir().mkpath(home) || !systemConfig.open(QIODevice::WriteOnly)
        || systemConfig.write(BareBusConfig("system")) < 0) {
        *error = QStringLiteral("cannot prepare %1").arg(base);
        return false;
    }
    systemConfig.close();
    // The runtime folder is limited to its owner, as the XDG base directory rules expect of
    // XDG_RUNTIME_DIR.
    chmod(QFile::encodeName(m_runtimeDir).constData(), 0700);
    // The process id in the socket name gives each test process its own Wayland socket.
    m_socketName = QStringLiteral("gyrolan-gnome-%1").arg(QCoreApplication::applicationPid());

    // The environment is built from scratch, not copied from the caller's, so the session sees
    // none of the host desktop's variables; only PATH is inherited, defaulting to /usr/bin:/bin.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    const QString systemBus = StartBus(m_systemBus, {QStringLiteral("--config-file=") + systemConfig.fileName()}, env);
    // What the bus starts on demand (the portal, its GNOME back end) finds
    // the shell's Wayland display in the bus's own environment.
    QProcessEnvironment busEnv = env;
    busEnv.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socketName);
    m_busAddress = StartBus(m_sessionBus, {QStringLiteral("--session")}, busEnv);
    if (systemBus.isEmpty() || m_busAddress.isEmpty()) {
        *error = QStringLiteral("dbus-daemon did not start");
        return false;
    }

    // Only the shell gets both bus addresses; the buses were started without them.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBus);
    m_shell.setProcessEnvironment(env);
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    // The log file is read both to find the X display and, through logTail, for error messages.
    m_shell.setStandardOutputFile(base + QStringLiteral("/gnome-shell.log"));
    m_shell.start(QStringLiteral("gnome-shell"),
                  {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--virtual-monitor"),
                   QStringLiteral("%1x%2").arg(kSize.width()).arg(kSize.height()), QStringLiteral("--wayland-display"),
                   m_socketName});
    if (!m_shell.waitForStarted(5000)) {
        *error = QStringLiteral("gnome-shell did not start: %1").arg(m_shell.errorString());
        return false;
    }

    // The connection name is unique to this object and is dropped by disconnectFromBus at the end.
    const QString busName = QStringLiteral("gnome-shell-session-%1").arg(quintptr(this));
    QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, busName);
    // The shell names its Xwayland display in the log. The display is taken only once an auth file
    // also exists in the runtime folder, and both are then kept for clientEnvironment.
    const QRegularExpression named(QStringLiteral("Using public X11 display (:\\d+)"));
    bool ready = false;
    QDeadlineTimer deadline(60000);
    // Polls every 200 ms for up to 60 s, stopping early if the shell exits.
    while (!deadline.hasExpired() && !ready) {
        QFile log(base + QStringLiteral("/gnome-shell.log"));
        if (m_xDisplay.isEmpty() && log.open(QIODevice::ReadOnly)) {
            const auto match = named.match(QString::fromLocal8Bit(log.readAll()));
            const QStringList cookies =
                QDir(m_runtimeDir).entryList({QStringLiteral(".mutter-Xwaylandauth*")}, QDir::Files | QDir::Hidden);
            if (match.hasMatch() && !cookies.isEmpty()) {
                m_xDisplay = match.captured(1);
                m_xAuthority = m_runtimeDir + QLatin1Char('/') + cookies.first();
            }
        }
        // The shell is up once its screenshot service is on the bus.
        ready = !m_xDisplay.isEmpty() && bus.isConnected()
            && bus.interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell.Screenshot")).value();
        if (m_shell.state() == QProcess::NotRunning) break;
        if (!ready) QThread::msleep(200);
    }
    // A GNOME session opens on the overview, the windows shown small:
    // leave it for the desktop, as the user's first click would.
    if (ready) {
        // Reads OverviewActive through the standard Properties interface when set is invalid, and
        // sets it otherwise; each call blocks for up to 5 s.
        const auto overview = [&](const QVariant& set) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                QStringLiteral("org.freedesktop.DBus.Properties"),
                set.isValid() ? QStringLiteral("Set") : QStringLiteral("Get"));
            message << QStringLiteral("org.gnome.Shell") << QStringLiteral("OverviewActive");
            if (set.isValid()) message << QVariant::fromValue(QDBusVariant(set));
            return bus.call(message, QDBus::Block, 5000);
        };
        // A failed call counts as not active.
        const auto active = [&] {
            const QDBusMessage reply = overview({});
            return reply.type() == QDBusMessage::ReplyMessage
                && qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool();
        };
        // It shows the overview at the end of its start: wait for that first.
        QDeadlineTimer shown(20000);
        while (!shown.hasExpired() && !active())
            QThread::msleep(100);
        overview(false);
        // ready is cleared so the result now depends on the overview closing, within what is left
        // of the 60 s deadline.
        ready = false;
        while (!deadline.hasExpired() && !ready) {
            ready = !active();
            if (!ready) QThread::msleep(100);
        }
        if (!ready) *error = QStringLiteral("gnome-shell stayed on its overview");
        // Its animation out takes a moment more.
        QThread::msleep(500);
    }
    QDBusConnection::disconnectFromBus(busName);
    // An overview failure has already set error and is returned as it is; other failures get a
    // message with the log tail, telling whether the shell exited.
    if (!ready && !error->isEmpty()) return false;
    if (!ready) {
        *error = m_shell.state() == QProcess::NotRunning
            ? QStringLiteral("gnome-shell stopped (status %1): %2").arg(m_shell.exitCode()).arg(logTail())
            : QStringLiteral("gnome-shell was not ready within 60 s: %1").arg(logTail());
        return false;
    }
    return true;
}

// Grants the screenshot permission in the portal's permission store on the session bus. The
// connection lives in a block so it is gone before disconnectFromBus drops the name.
bool TGnomeShellSession::allowScreenshots(QString* error)
{
    const QString busName = QStringLiteral("gnome-shell-permissions-%1").arg(quintptr(this));
    QDBusMessage reply;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, busName);
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
            QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("SetPermission"));
        // A program outside a sandbox is known to this portal by no name.
        set << QStringLiteral("screenshot") << true << QStringLiteral("screenshot") << QString()
            << QStringList{QStringLiteral("yes")};
        // The 20 s timeout leaves room for the bus to start the store's service on demand.
        reply = bus.call(set, QDBus::Block, 20000);
    }
    QDBusConnection::disconnectFromBus(busName);
    // A reply of any kind other than a method reply is a failure, and its error text is passed
    // back.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = reply.errorMessage();
        return false;
    }
    return true;
}

// Starts from the caller's environment and overrides the display, bus and session variables, so a
// client joins this session instead of the host's; the values are only filled after a successful
// start.
QProcessEnvironment TGnomeShellSession::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socketName);
    env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    env.insert(QStringLiteral("XAUTHORITY"), m_xAuthority);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    return env;
}

// Gives the last 800 bytes of the shell log for error messages, or an empty string if the log
// cannot be opened.
QString TGnomeShellSession::logTail() const
{
    QFile log(m_dir.path() + QStringLiteral("/gnome-shell.log"));
    if (!log.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(log.readAll().right(800)).trimmed();
}
