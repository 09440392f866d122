#pragma once

#include "settings/ProgramPaths.h"

#include <QString>

// What "gyrolan --help" prints: the switches, the files and where they lie
// for this copy of the program, and the D-Bus name.
QString UsageText(const TProgramPaths& paths);

// What "gyrolan --version" prints.
QString VersionText();
