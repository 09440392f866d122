/*
 * Passes keys and focus news on only while the gate is open and the compositor reports focus. Tell
 * compares the state before and after each change, so the listener hears only real changes.
 */
#include "platform/wayland/KeyboardGate.h"

void TKeyboardGate::SetListener(TWaylandKeyboardListener* listener)
{
    m_listener = listener;
}

void TKeyboardGate::Tell(bool before)
{
    if (Passes() != before && m_listener) m_listener->KeyboardFocusChanged(Passes());
}

void TKeyboardGate::Open()
{
    const bool before = Passes();
    m_open = true;
    Tell(before);
}

void TKeyboardGate::Close()
{
    const bool before = Passes();
    m_open = false;
    Tell(before);
}

void TKeyboardGate::KeyboardFocusChanged(bool focused)
{
    const bool before = Passes();
    m_focused = focused;
    Tell(before);
}

void TKeyboardGate::Key(const TWaylandKey& key)
{
    if (Passes() && m_listener) m_listener->Key(key);
}
