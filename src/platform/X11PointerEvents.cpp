/*
 * Turns XInput 2 pointer events from the server into Qt-style records. ReadPointerEvent keeps only
 * button and motion events of the extension with the given opcode, converting their fixed-point
 * positions, modifier state and held-button mask through the helpers here. DropOvertakenMotions
 * then thins a read batch so only the last of consecutive motions is delivered.
 */
#include "platform/X11PointerEvents.h"

#include <xcb/xinput.h>

#include <algorithm>

namespace {

double FromFixed(xcb_input_fp1616_t value)
{
    // Values are 16.16 fixed point: 98304 / 65536 gives 1.5 pixels.
    return value / 65536.0;
}

} // namespace

Qt::MouseButton QtButton(std::uint32_t detail)
{
    // Wheel buttons 4 to 7 and any unlisted number fall to NoButton.
    switch (detail) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    case 8: return Qt::BackButton;
    case 9: return Qt::ForwardButton;
    default: return Qt::NoButton;
    }
}

bool IsWheelButton(std::uint32_t detail)
{
    return detail >= 4 && detail <= 7;
}

Qt::KeyboardModifiers QtModifiers(std::uint32_t state)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ShiftModifier, state & XCB_MOD_MASK_SHIFT);
    modifiers.setFlag(Qt::ControlModifier, state & XCB_MOD_MASK_CONTROL);
    modifiers.setFlag(Qt::AltModifier, state & XCB_MOD_MASK_1);
    modifiers.setFlag(Qt::MetaModifier, state & XCB_MOD_MASK_4);
    return modifiers;
}

std::optional<TX11PointerEvent> ReadPointerEvent(const xcb_generic_event_t& event, std::uint8_t opcode)
{
    // Masking the top bit also accepts events another client sent on.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return std::nullopt;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode) return std::nullopt;
    TX11PointerEvent result;
    switch (generic.event_type) {
    case XCB_INPUT_BUTTON_PRESS: result.kind = TX11PointerEvent::TKind::Press; break;
    case XCB_INPUT_BUTTON_RELEASE: result.kind = TX11PointerEvent::TKind::Release; break;
    case XCB_INPUT_MOTION: result.kind = TX11PointerEvent::TKind::Motion; break;
    default: return std::nullopt;
    }
    // Presses, releases and motions share one layout.
    const auto& pointer = reinterpret_cast<const xcb_input_button_press_event_t&>(event);
    result.detail = pointer.detail;
    result.at = {FromFixed(pointer.event_x), FromFixed(pointer.event_y)};
    result.root = {FromFixed(pointer.root_x), FromFixed(pointer.root_y)};
    result.modifiers = QtModifiers(pointer.mods.effective);
    result.time = pointer.time;
    result.device = pointer.deviceid;
    // The mask of held buttons follows the fixed part, bit n for button n.
    const std::uint32_t* words = xcb_input_button_press_button_mask(&pointer);
    // Count is 0 or 1, so only the first word is read, covering buttons 1 to 31. Wheel bits map to
    // NoButton and add nothing.
    const int count = std::min<int>(pointer.buttons_len, 1);
    for (std::uint32_t button = 1; count > 0 && button < 32; ++button)
        if (words[0] & (1u << button)) result.held |= QtButton(button);
    return result;
}

void DropOvertakenMotions(std::vector<TX11PointerEvent>& events)
{
    std::vector<TX11PointerEvent> kept;
    kept.reserve(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Motion, Motion, Press, Motion keeps the second motion, the press and the last motion.
        const bool overtaken = events[i].kind == TX11PointerEvent::TKind::Motion && i + 1 < events.size()
            && events[i + 1].kind == TX11PointerEvent::TKind::Motion;
        if (!overtaken) kept.push_back(events[i]);
    }
    events.swap(kept);
}
