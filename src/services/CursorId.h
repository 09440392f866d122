#pragma once

// The protractor's cursors, numbered as their files are listed in the cursor
// table; every window and the mouse logic name a cursor by these ids. Arrow
// is the system's own cursor, not one of the sixteen.
namespace CursorId {
enum : int {
    Arrow = 0,
    Hand = 1,
    Grab,
    Pointer,
    Down,
    HandExtend,
    GrabExtend,
    HandRotate,
    GrabRotate,
    HandMove,
    GrabMove,
    HandRelative,
    GrabRelative,
    PointerPlus,
    DownPlus,
    HandLink,
    GrabLink,
};
inline constexpr int First = Hand;
inline constexpr int Last = GrabLink;
} // namespace CursorId
