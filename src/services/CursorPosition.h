#pragma once

#include <QPoint>

// The mouse cursor's position, read and set. Positions are desktop-bitmap
// pixels (the frame of BaseX, BaseY and the centre), so the motion logic can
// mix them with the protractor's own positions. Tests replace the real cursor.
class ICursorPosition {
public:
    virtual ~ICursorPosition() = default;
    virtual QPoint Pos() const = 0;
    virtual void SetPos(QPoint at) = 0;
};
