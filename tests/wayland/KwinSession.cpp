/*
 * Starts a private kwin_wayland with a virtual output and its own XWayland inside a temporary
 * folder, and gives test clients an environment that points at it. start copies the binary, writes
 * a one-line shell script that kwin runs once XWayland is up, then polls the file that script
 * writes to learn the X display and authority. xDisplay and clientEnvironment carry a usable
 * display only after start has returned true. start's error messages and logTail read the same log
 * file, and the destructor stops kwin whatever state start left it in.
 */
#include "KwinSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

TKwinSession::~TKwinSession()
{
    // kwin is asked to quit and given five seconds, then killed with three more seconds to go, so
    // a hung compositor cannot keep the test process from ending.
    if (m_kwin.state() != QProcess::NotRunning) {
        m_kwin.terminate();
        if (!m_kwin.waitForFinished(5000)) {
            m_kwin.kill();
            m_kwin.waitForFinished(3000);
        }
    }
}

bool TKwinSession::Installed(QString* why)
{
    // Only the first missing program of the three is reported, and its name is written into why,
    // which must not be null.
    for (const char* program : {"kwin_wayland", "Xwayland", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (Debian packages kwin-wayland, xwayland, xdotool)")
                       .arg(QString::fromLatin1(program));
            return false;
        }
    return true;
}

bool TKwinSession::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder");
        return false;
    }
    const QString base = m_dir.path();
    m_runtimeDir = base + QStringLiteral("/runtime");
    // This copy is what gets run, not the installed binary; QFile::copy fails if the target
    // exists, which a fresh temporary folder rules out.
    const QString binary = base + QStringLiteral("/kwin_wayland");
    const QString tell = base + QStringLiteral("/tell-display");
    // The script writes here and the polling loop below reads this file back.
    const QString answer = m_runtimeDir + QStringLiteral("/x-display");
    QFile script(tell);
    if (!QDir().mkpath(m_runtimeDir) || !QDir().mkpath(base + QStringLiteral("/home"))
        || !QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), binary)
        || !script.open(QIODevice::WriteOnly)
        || script.write(QStringLiteral("#!/bin/sh\necho \"$DISPLAY $XAUTHORITY\" > %1\n").arg(answer).toLocal8Bit()) < 0) {
        *error = QStringLiteral("cannot prepare %1").arg(base);
        return false;
    }
    script.close();
    // Without the execute bit kwin could not run the script it is handed as its trailing argument.
    chmod(QFile::encodeName(tell).constData(), 0755);
    chmod(QFile::encodeName(m_runtimeDir).constData(), 0700);

    m_socketName = QStringLiteral("gyrolan-kwin-%1").arg(QCoreApplication::applicationPid());
    // The environment is built from empty, so of the caller's variables only PATH reaches kwin,
    // and no DISPLAY or WAYLAND_DISPLAY from an outer desktop.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    env.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    m_kwin.setProcessEnvironment(env);
    m_kwin.setProcessChannelMode(QProcess::MergedChannels);
    m_kwin.setStandardOutputFile(base + QStringLiteral("/kwin.log"));
    m_kwin.start(binary, {QStringLiteral("--virtual"), QStringLiteral("--width"), QString::number(kSize.width()),
                          QStringLiteral("--height"), QString::number(kSize.height()), QStringLiteral("--xwayland"),
                          QStringLiteral("--socket"), m_socketName, QStringLiteral("--no-lockscreen"),
                          QStringLiteral("--no-global-shortcuts"), QStringLiteral("--no-kactivities"), tell});
    if (!m_kwin.waitForStarted(5000)) {
        *error = QStringLiteral("kwin_wayland did not start: %1").arg(m_kwin.errorString());
        return false;
    }
    // Polls every 100 ms for up to 30 s, and a read with no word starting with ':' is simply
    // retried. For example, ":1 \n" splits into ":1" and "\n", giving display ":1" and an
    // authority trimmed to empty.
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        QFile file(answer);
        if (file.open(QIODevice::ReadOnly)) {
            const QStringList words = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!words.isEmpty() && words.first().startsWith(QLatin1Char(':'))) {
                m_xDisplay = words.first().trimmed();
                if (words.size() > 1) m_xAuthority = words.at(1).trimmed();
                return true;
            }
        }
        // If kwin has exited, the wait ends at once with the tail of its log instead of running
        // out the deadline.
        if (m_kwin.state() == QProcess::NotRunning) {
            *error = QStringLiteral("kwin_wayland stopped (status %1): %2").arg(m_kwin.exitCode()).arg(logTail());
            return false;
        }
        QThread::msleep(100);
    }
    *error = QStringLiteral("kwin_wayland named no XWayland display within 30 s: %1").arg(logTail());
    return false;
}

QByteArray TKwinSession::socketPath() const
{
    // Builds the path from the runtime folder and socket name without checking that the socket
    // exists.
    return QFile::encodeName(m_runtimeDir + QLatin1Char('/') + m_socketName);
}

QProcessEnvironment TKwinSession::clientEnvironment() const
{
    // Clients keep this process's PATH and the rest, with only the session's variables overridden.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socketName);
    env.insert(QStringLiteral("DISPLAY"), m_xDisplay);
    // An empty authority removes any inherited XAUTHORITY, so the client does not bring an outer
    // desktop's cookie to this XWayland.
    if (m_xAuthority.isEmpty())
        env.remove(QStringLiteral("XAUTHORITY"));
    else
        env.insert(QStringLiteral("XAUTHORITY"), m_xAuthority);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    return env;
}

QString TKwinSession::logTail() const
{
    QFile log(m_dir.path() + QStringLiteral("/kwin.log"));
    if (!log.open(QIODevice::ReadOnly)) return QString();
    // Keeps only the last 800 bytes, enough for an error message, and gives an empty string while
    // no log exists yet.
    return QString::fromLocal8Bit(log.readAll().right(800)).trimmed();
}
