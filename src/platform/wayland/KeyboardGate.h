#pragma once

#include "platform/wayland/KeyboardListener.h"

// Lets the keys through to the window only from a left click on its pixels
// until the pointer leaves them, whatever the compositor does with the
// keyboard focus. Older layer shells (below version 4, as kwin 5.27 offers)
// have no keyboard "on demand", yet some of them give a layer surface the
// keyboard on a click all the same and keep it there after the pointer
// has gone: digits typed into another window would start an entry.
class TKeyboardGate final : public TWaylandKeyboardListener {
public:
    void SetListener(TWaylandKeyboardListener* listener);

    // A left press on the drawn pixels: keys are the window's from now on.
    void Open();
    // The pointer left the surfaces: no more keys, held ones included.
    void Close();

    void KeyboardFocusChanged(bool focused) override;
    void Key(const TWaylandKey& key) override;

private:
    bool Passes() const { return m_open && m_focused; }
    void Tell(bool before);

    TWaylandKeyboardListener* m_listener = nullptr;
    bool m_open = false;
    bool m_focused = false; // as the compositor says
};
