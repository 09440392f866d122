#pragma once

#include <QString>
#include <Qt>

// A key as the presenter's surfaces receive it, in Qt's terms so that the
// keyboard handling is the same as on X11.
struct TWaylandKey {
    int qtKey = 0; // Qt::Key; 0 for a key Qt has no code for
    QString text; // what the key types, empty for none
    // Held with a press; for a release, what is still held after it.
    Qt::KeyboardModifiers modifiers;
    bool pressed = true;
    bool autoRepeat = false; // a press repeated while the key stays down
};

// What the keyboard does while one of the presenter's surfaces has the
// keyboard focus (from a click on the drawn pixels while the pointer stays
// on them).
class TWaylandKeyboardListener {
public:
    virtual ~TWaylandKeyboardListener() = default;

    virtual void KeyboardFocusChanged(bool focused) = 0;
    virtual void Key(const TWaylandKey& key) = 0;
};
