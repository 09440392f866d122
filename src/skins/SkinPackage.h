#pragma once

#include "skins/SkinPackagePaths.h"
#include "zip/ZipErrors.h"

#include <QString>

// Installs one skin package (a zip archive, usually "*.gyrolanskin"): every
// member is unpacked directly into <programFolder>/skins/<package name>/
// (folders inside the archive are flattened), and when the package holds a
// descriptor (a member ending in ".ini"; of several, the one the skin list
// takes, TSkinList::ChooseDescriptor) it becomes the current skin
// ("skinPath") in <programFolder>/Gyrolan.ini. A package whose skin cannot
// be loaded (its descriptor unreadable, its image missing, damaged, outside
// the package or larger than a skin needs) is refused before anything is
// moved into place.
//
// The whole package is checked and unpacked in memory before anything is
// written, so a damaged, hostile or unsupported package leaves the disk and
// the options file untouched. The files are first written into a staging
// folder beside the package's folder, so a full disk or any other write
// failure leaves no half-installed folder (and a reinstall's old files as
// they were); installing the same package again overwrites its files. An
// archive with no members installs nothing and is not an error.
//
// Raises EZipFileError (EZipFileCRCError for damaged content) or
// ESkinPackageError with a message for the user; both are
// std::runtime_error whose what() is the message in UTF-8.
//
// Returns the full path of the descriptor made current, or the empty text
// when the package held none.
QString InstallSkinPackage(const QString& packagePath, const QString& programFolder);
// The same into skinsFolder/<package name>/, with the current skin set in
// the options file at optionsPath (an installed program keeps both in the
// user's folders).
QString InstallSkinPackage(const QString& packagePath, const QString& skinsFolder, const QString& optionsPath);
