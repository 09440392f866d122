#pragma once

#include "services/KeyState.h"

#include <QGuiApplication>

// The modifier keys as the window system reports them right now (not as
// the last input event had them), so Ctrl pressed during a drag counts at once.
class TQtKeyState final : public IKeyState {
public:
    bool CtrlDown() const override
    {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    }
};
