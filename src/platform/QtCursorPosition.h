#pragma once

#include "services/CursorPosition.h"

#include <QCursor>

// The system cursor. Qt reports screen positions; the window covering the
// virtual desktop may not start at the screen origin, so the desktop
// bitmap's top-left corner (in screen positions) is taken off on reading and
// added back on setting.
class TQtCursorPosition final : public ICursorPosition {
public:
    explicit TQtCursorPosition(QPoint desktopOrigin = QPoint(0, 0))
        : m_origin(desktopOrigin)
    { }

    // The desktop may be rearranged while the program runs.
    void SetDesktopOrigin(QPoint desktopOrigin) { m_origin = desktopOrigin; }

    QPoint Pos() const override { return QCursor::pos() - m_origin; }
    void SetPos(QPoint at) override { QCursor::setPos(at + m_origin); }

private:
    QPoint m_origin;
};
