#pragma once

// Starting the program on a test's display and waiting for what its window
// title says: the title carries the measurement, so it is the observable
// sign that a start, a key or a drag has taken effect.

#include "ProgramFolder.h"
#include "ScreenWaits.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

// Starts the program of programFolder with the test's private environment;
// its errors go to the test's output.
inline bool StartProgram(QProcess& program, const TXSession& session, const QTemporaryDir& dir,
                         const QString& programFolder, const QStringList& arguments = {})
{
    program.setProcessEnvironment(ProgramEnvironment(session, dir));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QDir(programFolder).filePath("Gyrolan"), arguments);
    return program.waitForStarted(5000);
}

// Ends a program a test left running.
inline void StopProgram(QProcess& program)
{
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// The protractor's title once it shows a measurement ("Gyrolan …"), or empty.
inline QString MeasurementTitle(const TXSession& session)
{
    QString error;
    const auto out = session.runTool("xdotool", {"search", "--name", "^Gyrolan ", "getwindowname", "%@"}, &error, 3000);
    return out ? QString::fromUtf8(out->trimmed()) : QString();
}

// The title once the first measurement is shown (within 20 s, while the
// program runs) and the screen shows the first frame, or empty.
inline QString WaitForMeasurementTitle(const TXSession& session, const QProcess& program)
{
    QString title;
    if (!WaitUntil([&] { return program.state() != QProcess::Running || !(title = MeasurementTitle(session)).isEmpty(); },
                   20000, 200)
        || title.isEmpty())
        return {};
    // The pixels are with the server once the title is; a compositor shows
    // them at its next repaint.
    SettledScreen(session, [&](const QImage& screen) {
        return session.rootImage().isNull() || ScreensDiffer(screen, session.rootImage());
    });
    return title;
}

// The title once it reads `expected` (within a few seconds), or the last one seen.
inline QString WaitForTitle(const TXSession& session, const QString& expected)
{
    QElapsedTimer timer;
    timer.start();
    QString title;
    while (timer.elapsed() < 5000) {
        title = MeasurementTitle(session);
        if (title == expected) break;
        QThread::msleep(100);
    }
    return title;
}

// The title once it is no longer `old` (within a few seconds), or `old`.
inline QString WaitForTitleOtherThan(const TXSession& session, const QString& old)
{
    QElapsedTimer timer;
    timer.start();
    QString seen = old;
    while (timer.elapsed() < 5000 && (seen = MeasurementTitle(session)) == old)
        QThread::msleep(100);
    return seen;
}
