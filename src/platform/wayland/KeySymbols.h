#pragma once

#include <Qt>

#include <cstdint>

// The Qt key code of an XKB key symbol, as Qt gives it on X11, so that the
// keyboard commands see the same keys on both paths: letters as their
// capitals, other printable Latin-1 as their code, the number pad's digits
// and operators as the main keys' (with `keypad` set). 0 for a symbol Qt
// has no key for.
int QtKeyOfKeysym(std::uint32_t keysym, bool* keypad = nullptr);

// Which of Shift, Alt and Ctrl `keysym` is itself (none: NoModifier).
Qt::KeyboardModifier ModifierOfKeysym(std::uint32_t keysym);
