/*
 * Starts sway on the wlroots headless back end with two outputs, with or without XWayland, and
 * wraps grim and swaymsg so tests can take a picture of one output and send sway commands. start
 * checks the programs, writes a config and an Xwayland wrapper into a temporary folder, drops to
 * an unprivileged user when run as root, and launches sway. It then waits for the Wayland and IPC
 * sockets, for both backgrounds to show in grim's pictures and, with XWayland, for a child started
 * through swaymsg to report DISPLAY. These waits share one 15 s deadline. run, screenshot and
 * command all go through clientEnvironment, so they reach this sway only after start has found its
 * socket.
 */
#include "SwaySession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// When the test runs as root, sway runs under this user and group through setpriv.
constexpr uid_t kUnprivileged = 65534; // "nobody" on Debian

// Two outputs side by side, the second starting at x 1920 with scale 2, each with a solid
// background; start puts the xwayland line in front of this text.
const char* const kConfig = R"(output HEADLESS-1 resolution 1920x1080 position 0 0 scale 1 bg #336699 solid_color
output HEADLESS-2 resolution 1920x1080 position 1920 0 scale 2 bg #663399 solid_color
default_border none
focus_follows_mouse no
)";

QString Missing(const QString& program, const QString& package)
{
    return QStringLiteral("%1 not found on PATH; install the Debian package %2").arg(program, package);
}
} // namespace

TSwaySession::~TSwaySession()
{
    // Asks sway to quit, and kills it if it is still running after three seconds.
    if (m_sway.state() != QProcess::NotRunning) {
        m_sway.terminate();
        if (!m_sway.waitForFinished(3000)) {
            m_sway.kill();
            m_sway.waitForFinished(3000);
        }
    }
}

bool TSwaySession::start(QString* error, TXWayland xwayland)
{
    // Xwayland is required only when it is asked for; grim and swaymsg are always required, since
    // screenshot and command use them.
    if (xwayland == TXWayland::On && QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty()) {
        *error = Missing(QStringLiteral("Xwayland"), QStringLiteral("xwayland"));
        return false;
    }
    for (const auto& [program, package] :
         {std::pair{"sway", "sway"}, std::pair{"grim", "grim"}, std::pair{"swaymsg", "sway"}}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *error = Missing(QString::fromLatin1(program), QString::fromLatin1(package));
            return false;
        }
    }
    // Running as root makes setpriv a requirement as well, because sway is started through it.
    const bool root = geteuid() == 0;
    if (root && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        *error = Missing(QStringLiteral("setpriv"), QStringLiteral("util-linux"));
        return false;
    }
    if (!m_dir.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    const QString base = m_dir.path();
    m_runtimeDir = base + QStringLiteral("/runtime");
    const QString home = base + QStringLiteral("/home");
    const QString config = base + QStringLiteral("/sway.conf");
    // XWayland as sway starts it asks X clients for credentials that ours
    // do not have: a wrapper lets every local client in.
    const QString xwaylandWrapper = base + QStringLiteral("/xwayland");
    QFile wrapper(xwaylandWrapper);
    // The wrapper passes sway's arguments on and adds -ac, which turns off X access control.
    if (!wrapper.open(QIODevice::WriteOnly) || wrapper.write("#!/bin/sh\nexec Xwayland -ac \"$@\"\n") < 0) {
        *error = QStringLiteral("cannot prepare %1").arg(base);
        return false;
    }
    wrapper.close();
    chmod(QFile::encodeName(xwaylandWrapper).constData(), 0755);
    // Example: with TXWayland::Off the config starts "xwayland disable\n" followed by kConfig.
    const QByteArray configText = QByteArray(xwayland == TXWayland::On ? "xwayland enable\n" : "xwayland disable\n")
        + kConfig;
    QFile file(config);
    if (!QDir().mkpath(m_runtimeDir) || !QDir().mkpath(home) || !file.open(QIODevice::WriteOnly)
        || file.write(configText) < 0) {
        *error = QStringLiteral("cannot prepare %1").arg(base);
        return false;
    }
    file.close();
    // With 0711, the unprivileged sway can pass through the folder to the config, which is
    // readable at 0644, while the folder's listing stays closed to it.
    chmod(QFile::encodeName(base).constData(), 0711);
    chmod(QFile::encodeName(config).constData(), 0644);
    chmod(QFile::encodeName(m_runtimeDir).constData(), 0700);
    // As root, the runtime and home folders go to kUnprivileged, since sway runs as that user and
    // makes its sockets there.
    if (root) {
        for (const QString& dir : {m_runtimeDir, home})
            if (chown(QFile::encodeName(dir).constData(), kUnprivileged, kUnprivileged) != 0) {
                *error = QStringLiteral("cannot hand %1 to the unprivileged user").arg(dir);
                return false;
            }
    }

    // Built from empty, so of the caller's variables only PATH reaches sway.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    // wlroots settings: the headless back end, no input devices, software rendering with pixman,
    // two outputs (named HEADLESS-1 and HEADLESS-2 in the config), and the wrapper as the XWayland
    // program.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_HEADLESS_OUTPUTS"), QStringLiteral("2"));
    env.insert(QStringLiteral("WLR_XWAYLAND"), xwaylandWrapper);
    m_sway.setProcessEnvironment(env);
    m_sway.setStandardOutputFile(base + QStringLiteral("/sway.log"));
    // Both streams go into one log, and standard error appends so it does not cut off what
    // standard output wrote.
    m_sway.setStandardErrorFile(base + QStringLiteral("/sway.log"), QIODevice::Append);
    const QStringList swayArgs{QStringLiteral("-c"), config};
    // setpriv sets real and effective user and group to kUnprivileged and drops supplementary
    // groups before running sway with the same arguments.
    if (root)
        m_sway.start(QStringLiteral("setpriv"),
                     QStringList{QStringLiteral("--reuid=%1").arg(kUnprivileged),
                                 QStringLiteral("--regid=%1").arg(kUnprivileged), QStringLiteral("--clear-groups"),
                                 QStringLiteral("sway")}
                         + swayArgs);
    else
        m_sway.start(QStringLiteral("sway"), swayArgs);
    if (!m_sway.waitForStarted(5000)) {
        *error = QStringLiteral("sway did not start: %1").arg(m_sway.errorString());
        return false;
    }
    // The Wayland socket and the IPC socket appear once sway is ready.
    const QRegularExpression socketName(QStringLiteral("^wayland-\\d+$"));
    // This deadline also bounds waitForBackgrounds and findXDisplay below.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const QDir runtime(m_runtimeDir);
        // Sockets show only with QDir::System, and if several names match wayland-N, the last one
        // listed wins.
        const QStringList names = runtime.entryList(QDir::System | QDir::Files);
        for (const QString& name : names)
            if (socketName.match(name).hasMatch()) m_socketName = name;
        // Both sockets must exist; && then skips findXDisplay when XWayland is off, and a failed
        // background wait skips it too.
        if (!m_socketName.isEmpty() && !runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System).isEmpty())
            return waitForBackgrounds(deadline, error) && (xwayland == TXWayland::Off || findXDisplay(deadline, error));
        // waitForFinished(50) also serves as the pause between polls: while sway is running it
        // returns false after 50 ms.
        if (m_sway.state() == QProcess::NotRunning || m_sway.waitForFinished(50)) {
            *error = QStringLiteral("sway stopped at once (status %1): %2").arg(m_sway.exitCode()).arg(logTail());
            return false;
        }
    }
    *error = QStringLiteral("sway made no socket within 15 s: %1").arg(logTail());
    return false;
}

// The backgrounds come from a helper of sway's that starts after it; tests
// compare against them, so they must be up before the first picture.
bool TSwaySession::waitForBackgrounds(const QDeadlineTimer& deadline, QString* error) const
{
    // Both outputs have to show their colour at pixel (5, 5) within one pass.
    const std::pair<const char*, QRgb> backgrounds[] = {{"HEADLESS-1", kFirstBackground},
                                                        {"HEADLESS-2", kSecondBackground}};
    QString last;
    while (!deadline.hasExpired()) {
        bool all = true;
        for (const auto& [output, colour] : backgrounds) {
            const auto shot = screenshot(QString::fromLatin1(output), &last);
            // Pictures come back in Format_RGB32, whose pixels read with alpha 0xff, so the colour
            // is compared with that alpha set; a failed shot leaves all false and its message in
            // last.
            all = all && shot && shot->pixel(5, 5) == (colour | 0xff000000u);
        }
        if (all) return true;
        QThread::msleep(100);
    }
    *error = QStringLiteral("sway showed no backgrounds within 15 s: %1 %2").arg(last, logTail());
    return false;
}

// sway picks XWayland's display number itself and gives it to what it
// starts: one of its children tells.
bool TSwaySession::findXDisplay(const QDeadlineTimer& deadline, QString* error)
{
    const QString file = m_runtimeDir + QStringLiteral("/x-display");
    // swaymsg exec makes sway run the line as its own child, so $DISPLAY is expanded in sway's
    // environment, where XWayland's display is set, not here.
    if (!command(QStringLiteral("exec echo $DISPLAY > %1").arg(file), error)) return false;
    while (!deadline.hasExpired()) {
        QFile answer(file);
        if (answer.open(QIODevice::ReadOnly)) {
            const QString display = QString::fromLocal8Bit(answer.readAll()).trimmed();
            // The file may be missing, empty or half written, so it is read again every 50 ms
            // until it holds a display starting with ':'.
            if (display.startsWith(QLatin1Char(':'))) {
                m_xDisplay = display;
                return true;
            }
        }
        QThread::msleep(50);
    }
    *error = QStringLiteral("sway named no XWayland display within 15 s: %1").arg(logTail());
    return false;
}

QString TSwaySession::logTail() const
{
    QFile log(m_dir.path() + QStringLiteral("/sway.log"));
    if (!log.open(QIODevice::ReadOnly)) return QString();
    const QByteArray all = log.readAll();
    // Only the last 600 bytes; empty while there is no log.
    return QString::fromLocal8Bit(all.right(600)).trimmed();
}

QByteArray TSwaySession::socketPath() const
{
    // Before start has found a socket, the name is empty and the path ends at the runtime folder
    // followed by '/'.
    return QFile::encodeName(m_runtimeDir + QLatin1Char('/') + m_socketName);
}

QProcessEnvironment TSwaySession::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An outer DISPLAY never reaches clients; it is set again only once findXDisplay has found
    // XWayland's.
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socketName);
    if (!m_xDisplay.isEmpty()) env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    // The IPC socket is looked up on every call and given as SWAYSOCK, which swaymsg uses to reach
    // this sway.
    const QStringList ipc = QDir(m_runtimeDir).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (!ipc.isEmpty()) env.insert(QStringLiteral("SWAYSOCK"), m_runtimeDir + QLatin1Char('/') + ipc.first());
    return env;
}

std::optional<QByteArray> TSwaySession::run(const QString& program, const QStringList& arguments, QString* error) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    process.start(program, arguments);
    // Times out after ten seconds, and a crash or a non-zero exit code also counts as failure; the
    // kill afterwards ends a process that outlasted the wait.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3 %4")
                     .arg(program, arguments.join(QLatin1Char(' ')), process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

std::optional<QImage> TSwaySession::screenshot(const QString& output, QString* error, TCursor cursor) const
{
    // One file per output name, overwritten on each call.
    const QString path = m_dir.path() + QStringLiteral("/shot-%1.png").arg(output);
    QStringList arguments{QStringLiteral("-o"), output, path};
    // -c makes grim draw the cursor into the picture.
    if (cursor == TCursor::Shown) arguments.prepend(QStringLiteral("-c"));
    if (!run(QStringLiteral("grim"), arguments, error)) return std::nullopt;
    QImage image(path);
    if (image.isNull()) {
        *error = QStringLiteral("grim wrote no readable picture to %1").arg(path);
        return std::nullopt;
    }
    // The conversion gives every picture the same format, whatever format grim wrote to the PNG.
    return image.convertToFormat(QImage::Format_RGB32);
}

bool TSwaySession::command(const QString& text, QString* error) const
{
    // Only success is reported; swaymsg's output is discarded.
    return run(QStringLiteral("swaymsg"), {text}, error).has_value();
}
