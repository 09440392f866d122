#pragma once

#include <QPointF>
#include <Qt>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

// The pointer events of the XInput 2 protocol as the protractor window's own
// connection reads them, in Qt's terms.
struct TX11PointerEvent {
    enum class TKind { Press, Release, Motion };
    TKind kind = TKind::Motion;
    std::uint32_t detail = 0; // the X button of a press or release
    QPointF at; // in the event window's pixels
    QPointF root; // on the screen, in pixels
    Qt::MouseButtons held; // as they were just before the event
    Qt::KeyboardModifiers modifiers;
    std::uint32_t time = 0;
    std::uint16_t device = 0;
};

// Null for anything but a button or motion event of the extension with
// `opcode` (the major opcode the server gave XInput).
std::optional<TX11PointerEvent> ReadPointerEvent(const xcb_generic_event_t& event, std::uint8_t opcode);

Qt::MouseButton QtButton(std::uint32_t detail);
// Buttons 4 to 7 turn a wheel: up, down, left, right.
bool IsWheelButton(std::uint32_t detail);
// Modifier bits as the server reports them, for the usual keymaps (Mod1 is
// Alt, Mod4 the logo key).
Qt::KeyboardModifiers QtModifiers(std::uint32_t state);

// Of motions in a row only the last is worth drawing: a motion followed by
// another without a button event in between goes.
void DropOvertakenMotions(std::vector<TX11PointerEvent>& events);
