#pragma once

#include "platform/Presenter.h"
#include "services/KeyState.h"

// The modifier keys as the last input event had them: every pointer motion
// of a drag carries them and a key press reaches the window with the keys
// first, so Ctrl pressed during a drag counts at the next step. Asking the
// X server instead would wait for a round trip at every step of a drag. On
// a native desktop the compositor's own state.
class TQtKeyState final : public IKeyState {
public:
    explicit TQtKeyState(const IPresenter& presenter)
        : m_presenter(presenter)
    { }

    bool CtrlDown() const override { return m_presenter.InputModifiers().testFlag(Qt::ControlModifier); }

private:
    const IPresenter& m_presenter;
};
