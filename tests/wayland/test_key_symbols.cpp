/*
 * Checks two mappings. QtKeyOfKeysym turns an xkb keysym into Qt's key code, treats letters of
 * either case the same and gives keypad keys the main key's code with the keypad flag set.
 * ModifierOfKeysym names the Qt modifier of a modifier keysym.
 */
#include "platform/wayland/KeySymbols.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

namespace {

// `keypad` is what QtKeyOfKeysym must report through its out-parameter; a qtKey of 0 means no Qt
// code.
struct TKeyCase {
    std::uint32_t keysym;
    int qtKey;
    bool keypad;
};

// The keys the protractor's commands and typed entries use, as Qt names
// them on X11.
const TKeyCase kKeys[] = {
    {XKB_KEY_a, Qt::Key_A, false},
    {XKB_KEY_A, Qt::Key_A, false},
    {XKB_KEY_q, Qt::Key_Q, false},
    {XKB_KEY_5, Qt::Key_5, false},
    {XKB_KEY_less, Qt::Key_Less, false},
    {XKB_KEY_greater, Qt::Key_Greater, false},
    {XKB_KEY_plus, Qt::Key_Plus, false},
    {XKB_KEY_minus, Qt::Key_Minus, false},
    {XKB_KEY_asterisk, Qt::Key_Asterisk, false},
    {XKB_KEY_slash, Qt::Key_Slash, false},
    {XKB_KEY_period, Qt::Key_Period, false},
    {XKB_KEY_space, Qt::Key_Space, false},
    {XKB_KEY_eacute, Qt::Key_Eacute, false},
    {XKB_KEY_ssharp, Qt::Key_ssharp, false},
    {XKB_KEY_Return, Qt::Key_Return, false},
    {XKB_KEY_Escape, Qt::Key_Escape, false},
    {XKB_KEY_BackSpace, Qt::Key_Backspace, false},
    {XKB_KEY_Delete, Qt::Key_Delete, false},
    {XKB_KEY_Left, Qt::Key_Left, false},
    {XKB_KEY_Up, Qt::Key_Up, false},
    {XKB_KEY_Right, Qt::Key_Right, false},
    {XKB_KEY_Down, Qt::Key_Down, false},
    {XKB_KEY_F1, Qt::Key_F1, false},
    {XKB_KEY_F12, Qt::Key_F12, false},
    {XKB_KEY_Shift_L, Qt::Key_Shift, false},
    {XKB_KEY_Control_R, Qt::Key_Control, false},
    {XKB_KEY_Alt_L, Qt::Key_Alt, false},
    {XKB_KEY_KP_Enter, Qt::Key_Enter, true},
    {XKB_KEY_KP_0, Qt::Key_0, true},
    {XKB_KEY_KP_9, Qt::Key_9, true},
    {XKB_KEY_KP_Add, Qt::Key_Plus, true},
    {XKB_KEY_KP_Subtract, Qt::Key_Minus, true},
    {XKB_KEY_KP_Multiply, Qt::Key_Asterisk, true},
    {XKB_KEY_KP_Divide, Qt::Key_Slash, true},
    {XKB_KEY_KP_Decimal, Qt::Key_Period, true},
    {XKB_KEY_KP_Left, Qt::Key_Left, true},
    // Nothing Qt has a code for.
    {XKB_KEY_NoSymbol, 0, false},
    {XKB_KEY_Hangul, 0, false},
};

TEST(KeySymbols, GiveQtsKeyCodes)
{
    for (const TKeyCase& c : kKeys) {
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag untouched.
        bool keypad = !c.keypad;
        EXPECT_EQ(QtKeyOfKeysym(c.keysym, &keypad), c.qtKey) << std::hex << c.keysym;
        EXPECT_EQ(keypad, c.keypad) << std::hex << c.keysym;
    }
}

// Left and right variants must give the same modifier, and ordinary keys must give NoModifier.
TEST(KeySymbols, NameTheModifierAKeyIs)
{
    const std::pair<std::uint32_t, Qt::KeyboardModifier> cases[] = {
        {XKB_KEY_Shift_L, Qt::ShiftModifier},
        {XKB_KEY_Shift_R, Qt::ShiftModifier},
        {XKB_KEY_Control_L, Qt::ControlModifier},
        {XKB_KEY_Alt_R, Qt::AltModifier},
        {XKB_KEY_a, Qt::NoModifier},
        {XKB_KEY_Return, Qt::NoModifier},
    };
    for (const auto& [keysym, modifier] : cases)
        EXPECT_EQ(ModifierOfKeysym(keysym), modifier) << std::hex << keysym;
}

} // namespace
