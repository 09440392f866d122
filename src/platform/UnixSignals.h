#pragma once

#include <QObject>

// SIGTERM, SIGINT and SIGHUP end the program the way closing its window
// does (options saved), instead of killing it mid-flight. The signal handler
// only writes to a pipe; the event loop does the rest.
void QuitApplicationOnTerminationSignals();

// Whether one of those signals has arrived. A signal that comes before the
// main event loop runs (while a start-up message box is open, say) ends any
// loop running then, but the main loop would start afresh; the start checks
// this and ends as soon as its loop runs.
bool TerminationRequested();
