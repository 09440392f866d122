#pragma once

#include <QString>
#include <QStringList>

// Installs the skin packages named on the command line, in order. A package
// that cannot be installed is reported with its name and the next one is
// tried. Returns how many were installed.
int InstallSkinPackages(const QStringList& packages, const QString& programFolder);

// The text shown when a package cannot be installed.
QString PackageErrorText(const QString& packagePath, const QString& reason);
