#pragma once

#include "platform/NativeDesktop.h"
#include "services/KeyState.h"

#include <QGuiApplication>

// The modifier keys as the last input event had them: every pointer motion
// of a drag carries them and a key press reaches the window with the keys
// first, so Ctrl pressed during a drag counts at the next step. Asking the
// X server instead would wait for a round trip at every step of a drag. On
// a native desktop the compositor's own state.
class TQtKeyState final : public IKeyState {
public:
    bool CtrlDown() const override
    {
        const Qt::KeyboardModifiers held = CurrentNativeDesktop() ? HeldKeyboardModifiers()
                                                                  : QGuiApplication::keyboardModifiers();
        return held.testFlag(Qt::ControlModifier);
    }
};
