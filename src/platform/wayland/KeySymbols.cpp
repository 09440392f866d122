/*
 * Maps XKB key symbols to Qt key codes, trying the cases in order: the F1 to F35 range by offset,
 * then the table of keys without a character, then the number pad, then printable Latin-1. The
 * keypad flag is cleared first and set only when the number-pad digits or the number-pad table
 * matched. ModifierOfKeysym reports Shift, Control and Alt only, with the Meta keys counted as
 * Alt.
 */
#include "platform/wayland/KeySymbols.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <utility>

namespace {

// Keys without a character of their own.
constexpr std::array<std::pair<std::uint32_t, int>, 34> kFunctionKeys = {{
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_Pause, Qt::Key_Pause},
    {XKB_KEY_Print, Qt::Key_Print},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_Page_Up, Qt::Key_PageUp},
    {XKB_KEY_Page_Down, Qt::Key_PageDown},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_Meta_L, Qt::Key_Meta},
    {XKB_KEY_Meta_R, Qt::Key_Meta},
    {XKB_KEY_Super_L, Qt::Key_Super_L},
    {XKB_KEY_Super_R, Qt::Key_Super_R},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock},
    {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock},
    {XKB_KEY_Menu, Qt::Key_Menu},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
    {XKB_KEY_Help, Qt::Key_Help},
    {XKB_KEY_Clear, Qt::Key_Clear},
}};

// The number pad's keys that have a main-keyboard twin.
constexpr std::array<std::pair<std::uint32_t, int>, 21> kKeypadKeys = {{
    {XKB_KEY_KP_Enter, Qt::Key_Enter},     {XKB_KEY_KP_Add, Qt::Key_Plus},
    {XKB_KEY_KP_Subtract, Qt::Key_Minus},  {XKB_KEY_KP_Multiply, Qt::Key_Asterisk},
    {XKB_KEY_KP_Divide, Qt::Key_Slash},    {XKB_KEY_KP_Decimal, Qt::Key_Period},
    {XKB_KEY_KP_Separator, Qt::Key_Comma}, {XKB_KEY_KP_Equal, Qt::Key_Equal},
    {XKB_KEY_KP_Space, Qt::Key_Space},     {XKB_KEY_KP_Tab, Qt::Key_Tab},
    {XKB_KEY_KP_Home, Qt::Key_Home},       {XKB_KEY_KP_End, Qt::Key_End},
    {XKB_KEY_KP_Left, Qt::Key_Left},       {XKB_KEY_KP_Up, Qt::Key_Up},
    {XKB_KEY_KP_Right, Qt::Key_Right},     {XKB_KEY_KP_Down, Qt::Key_Down},
    {XKB_KEY_KP_Page_Up, Qt::Key_PageUp},  {XKB_KEY_KP_Page_Down, Qt::Key_PageDown},
    {XKB_KEY_KP_Insert, Qt::Key_Insert},   {XKB_KEY_KP_Delete, Qt::Key_Delete},
    {XKB_KEY_KP_Begin, Qt::Key_Clear},
}};

// A linear scan that returns 0, which callers take as not found.
template <typename Table> int Find(const Table& table, std::uint32_t keysym)
{
    for (const auto& [sym, key] : table)
        if (sym == keysym) return key;
    return 0;
}

} // namespace

int QtKeyOfKeysym(std::uint32_t keysym, bool* keypad)
{
    if (keypad) *keypad = false;
    // The F keys run consecutively in both XKB and Qt, so XKB_KEY_F5 becomes Qt::Key_F1 + 4.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35) return Qt::Key_F1 + int(keysym - XKB_KEY_F1);
    if (const int key = Find(kFunctionKeys, keysym)) return key;
    int key = 0;
    // Number-pad digits map to the main row's digits, so KP_7 gives Qt::Key_7 with keypad set.
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        key = Qt::Key_0 + int(keysym - XKB_KEY_KP_0);
    else
        key = Find(kKeypadKeys, keysym);
    if (key) {
        if (keypad) *keypad = true;
        return key;
    }
    // Latin-1 key symbols are their character's code; Qt names letters by
    // their capitals (and a few more of Latin-1 likewise).
    if (keysym >= 0x20 && keysym <= 0x7e) return keysym >= 'a' && keysym <= 'z' ? int(keysym - 'a' + 'A') : int(keysym);
    if (keysym >= 0xa0 && keysym <= 0xff) {
        // Latin-1 lower-case letters from 0xe0 lie 0x20 above their capitals, so 0xe9 becomes
        // 0xc9, while 0xf7 keeps its code.
        if (keysym >= 0xe0 && keysym <= 0xfe && keysym != 0xf7) return int(keysym - 0x20);
        return int(keysym);
    }
    // Anything else, such as a Unicode key symbol beyond Latin-1, gives 0.
    return 0;
}

Qt::KeyboardModifier ModifierOfKeysym(std::uint32_t keysym)
{
    switch (keysym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return Qt::ShiftModifier;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return Qt::ControlModifier;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    // Both the Alt and the Meta keys give AltModifier, and the Super keys give none.
    case XKB_KEY_Meta_R: return Qt::AltModifier;
    default: return Qt::NoModifier;
    }
}
