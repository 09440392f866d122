#pragma once

#include "platform/NativeDesktop.h"
#include "services/KeyState.h"

// The modifier keys as the window system reports them right now (not as
// the last input event had them), so Ctrl pressed during a drag counts at
// once. On a native desktop that is the compositor, not the X server.
class TQtKeyState final : public IKeyState {
public:
    bool CtrlDown() const override { return HeldKeyboardModifiers().testFlag(Qt::ControlModifier); }
};
