#pragma once

#include <QString>

#include <functional>

// A save that fails keeps the file as it was, but the change is lost when
// the program ends: the user is told, once per kind of failure (file and
// reason), until a save of that file succeeds again. Whoever shows messages
// installs the handler; without one the text goes to the error stream.
using TSaveFailureHandler = std::function<void(const QString& text)>;

// Installs handler (an empty one restores the error stream) and returns the previous one.
TSaveFailureHandler InstallSaveFailureHandler(TSaveFailureHandler handler);

// Called by every save of a settings file; tells the handler unless this
// file already failed for this reason since it last saved well.
void ReportSaveFailure(const QString& path, const QString& reason);
void NoteSaveSucceeded(const QString& path);

// The text the user sees, naming the file and the reason.
QString SaveFailureText(const QString& path, const QString& reason);
