#pragma once

#include "settings/ProgramPaths.h"

#include <QString>
#include <QStringList>

class IMessageService;

// Installs the skin packages named on the command line, in order. A package
// that cannot be installed is reported with its name and the next one is
// tried; messages tells why. Returns how many were installed.
int InstallSkinPackages(const QStringList& packages, const QString& programFolder, IMessageService& messages);
// The same into the skins folder and options file that paths names.
int InstallSkinPackages(const QStringList& packages, const TProgramPaths& paths, IMessageService& messages);

// The text shown when a package cannot be installed.
QString PackageErrorText(const QString& packagePath, const QString& reason);

// Removes what saves cut short by a killed program left beside the options
// file and the unit stores.
void RemoveStaleSaveTemporaries(const TProgramPaths& paths);

// What a start without a window ends with: a refused package fails it (the
// packages' script must know), as does a failed server switch (its own code).
int HeadlessExitCode(int packagesAsked, int packagesInstalled, int serverCode);
