#pragma once

#include <QString>

// Whether an X display can be opened, asked before the application object
// exists (Qt aborts the process when it cannot connect). On failure, reason
// says why in one line.
bool XDisplayAvailable(QString* reason);
