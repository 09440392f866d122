#pragma once

// What the desktop sessions of the tests share: a bus with nothing to start
// on demand, and how a session's processes are ended.

#include <QByteArray>
#include <QProcess>

// The configuration of a bus of `type` ("session" or "system") that starts
// nothing on demand and lets everyone talk and own any name.
inline QByteArray BareBusConfig(const char* type)
{
    return QByteArray("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>")
        + type
        + "</type><listen>unix:tmpdir=/tmp</listen>\n<policy context=\"default\"><allow send_destination=\"*\" "
          "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n</busconfig>\n";
}

// Asks `process` to end, and makes it after five seconds.
inline void StopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
