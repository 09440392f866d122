#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

// A save that fails keeps the file as it was, but the change is lost when
// the program ends: the user is told, once per kind of failure (file and
// reason), until a save of that file succeeds again. The program keeps one
// of these for its settings files and hands it to what saves them; without
// a handler the text goes to the error stream.
using TSaveFailureHandler = std::function<void(const QString& text)>;

class TSaveFailures {
public:
    explicit TSaveFailures(TSaveFailureHandler handler = {});

    // Tells the handler unless this file already failed for this reason
    // since it last saved well.
    void Report(const QString& path, const QString& reason);
    void NoteSucceeded(const QString& path);

private:
    TSaveFailureHandler m_handler;
    QHash<QString, QSet<QString>> m_told; // the reasons already told, per file
};

// Where a save goes wrong with nobody to keep count: straight to the error stream.
void ReportSaveFailure(TSaveFailures* failures, const QString& path, const QString& reason);
void NoteSaveSucceeded(TSaveFailures* failures, const QString& path);

// The text the user sees, naming the file and the reason.
QString SaveFailureText(const QString& path, const QString& reason);
