#include "platform/UnixSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
bool g_terminationRequested = false;

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

} // namespace

void QuitApplicationOnTerminationSignals()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) { }
        g_terminationRequested = true;
        // Before the main loop runs (a box of the start is open) quitting
        // does nothing: the box is closed so the start can reach its end,
        // which then ends the program.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
        QCoreApplication::quit();
    });
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

bool TerminationRequested()
{
    return g_terminationRequested;
}
