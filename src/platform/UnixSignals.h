#pragma once

#include <QObject>

// SIGTERM, SIGINT and SIGHUP end the program the way closing its window
// does (options saved), instead of killing it mid-flight. The signal handler
// only writes to a pipe; the event loop does the rest.
void QuitApplicationOnTerminationSignals();
