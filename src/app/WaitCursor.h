#pragma once

#include <QCursor>
#include <QGuiApplication>

// The hourglass for slow commands (choosing a unit or a skin). The previous
// cursor comes back when the guard goes out of scope, so a command that
// throws half-way never leaves the user staring at a busy cursor.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }

    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
