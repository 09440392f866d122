#pragma once

// Pointer moves and presses the way a hand makes them: apart in time.
// A press that arrives while the look of a control the pointer just left is
// still being drawn only finishes that look and starts no drag, so a move
// and a press sent back to back by a tool would race the program's redraw.

#include "XSession.h"

#include <QPoint>
#include <QStringList>
#include <QThread>

namespace Pointer {

// Long enough for a busy program to draw a changed hover look.
constexpr unsigned long kSettleMs = 250;

inline bool MoveTo(const TXSession& session, QPoint at, QString* error)
{
    const bool moved =
        session.runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())}, error).has_value();
    QThread::msleep(kSettleMs);
    return moved;
}

// Moves there, lets the program settle, then runs the xdotool button
// commands (e.g. {"mousedown", "1"} or {"click", "1"}).
inline bool PressAt(const TXSession& session, QPoint at, const QStringList& buttons, QString* error)
{
    return MoveTo(session, at, error) && session.runTool("xdotool", buttons, error).has_value();
}

// Presses the left button at `from`, moves in steps to `to`, a hand's pace
// apart, and releases there.
inline bool Drag(const TXSession& session, QPoint from, QPoint to, int steps, QString* error)
{
    if (!PressAt(session, from, {"mousedown", "1"}, error)) return false;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        session.runTool("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y())}, error);
        QThread::msleep(30);
    }
    return session.runTool("xdotool", {"mouseup", "1"}, error).has_value();
}

// Away from the protractor, so that no control starts in its hover look.
inline bool Park(const TXSession& session, QSize screen, QString* error)
{
    return session
        .runTool("xdotool", {"mousemove", QString::number(screen.width() - 2), QString::number(screen.height() - 2)},
                 error)
        .has_value();
}

} // namespace Pointer
