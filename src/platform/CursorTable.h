#pragma once

#include "platform/AnimatedCursor.h"
#include "services/CursorId.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QWidget;

// The sixteen cursors of the protractor, shared by all its windows. Each id
// is loaded from the program folder once; one whose file is missing or
// broken stays empty, and showing it gives the system's default cursor.
class TCursorTable {
public:
    // The file of an id relative to the program folder, e.g. "img/hand.ani";
    // empty outside 1..16.
    static QString FileName(int id);

    // Loads every id from programDir; returns how many loaded. Each failure
    // is one line in errors (when given), naming the file.
    int Load(const QString& programDir, QStringList* errors = nullptr);

    // Null for an id that did not load or is out of range.
    TAnimatedCursor* Cursor(int id) const;

    // Puts id on widget, taking off whatever id it showed before; an empty id
    // unsets the widget's cursor.
    void Show(QWidget* widget, int id);
    // The same as the application-wide override cursor; an empty id removes
    // the override so the system's cursor shows.
    void ShowScreenWide(int id);

private:
    std::array<std::unique_ptr<TAnimatedCursor>, CursorId::Last + 1> cursors_;
};
