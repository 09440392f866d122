// Which keys reach the window, whatever the compositor does with the
// keyboard focus: only from a left click on the drawn pixels until the
// pointer leaves them.

#include "platform/wayland/KeyboardGate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes what reaches the window: "+" focus, "-" focus gone, a key's text.
class TRecorder final : public TWaylandKeyboardListener {
public:
    std::string seen;
    void KeyboardFocusChanged(bool focused) override { seen += focused ? "+" : "-"; }
    void Key(const TWaylandKey& key) override
    {
        if (key.pressed) seen += key.text.toStdString();
    }
};

// Plays events: 'e'/'l' the compositor's keyboard enter/leave, 'c' a click
// on our pixels, 'p' the pointer leaving them, a digit a key typed.
std::string Play(const std::string& events)
{
    TRecorder window;
    TKeyboardGate gate;
    gate.SetListener(&window);
    for (const char event : events) {
        switch (event) {
        case 'e': gate.KeyboardFocusChanged(true); break;
        case 'l': gate.KeyboardFocusChanged(false); break;
        case 'c': gate.Open(); break;
        case 'p': gate.Close(); break;
        default: {
            TWaylandKey key;
            key.text = QString(QChar::fromLatin1(event));
            gate.Key(key);
            TWaylandKey release = key;
            release.pressed = false;
            gate.Key(release);
        }
        }
    }
    return window.seen;
}

TEST(KeyboardGate, KeysReachTheWindowOnlyFromAClickUntilThePointerLeaves)
{
    const struct {
        const char* events;
        const char* seen;
    } cases[] = {
        // Keyboard on demand: the compositor gives the focus after the click
        // and takes it back when told.
        {"ce12pl", "+12-"},
        // An older layer shell where the compositor gives the keyboard on a
        // click but keeps it after the pointer has gone.
        {"ec12p34", "+12-"},
        {"ec1p2c3", "+1-+3"},
        // The keyboard given with no click on the pixels at all.
        {"e12", ""},
        // A click, but the compositor never gives the keyboard.
        {"c12p", ""},
        // The compositor takes it back first; a later return is the window's
        // again only while the pointer still stays.
        {"ce1l2e3p4", "+1-+3-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Play(c.events), c.seen) << c.events;
}

} // namespace
