/*
 * Checks how raw XInput 2 pointer events are read into TX11PointerEvent, and the helpers around
 * that. Wire builds an event laid out as the connection delivers it. ReadPointerEvent turns it
 * into kind, position, held buttons and modifiers, while QtButton, IsWheelButton and QtModifiers
 * map X numbers to Qt values. DropOvertakenMotions thins a queued batch. TSecondClick decides from
 * press times and places whether a press completes a double click.
 */
#include "platform/SecondClick.h"
#include "platform/X11PointerEvents.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <gtest/gtest.h>
#include <xcb/xinput.h>

#include <cstring>
#include <vector>

namespace {

// Any opcode works so long as the events and the reader agree; one more than it plays another
// extension below.
constexpr std::uint8_t kOpcode = 131;

// An XInput 2 pointer event as the connection hands it over: the fixed part,
// then the mask of held buttons.
struct TWireEvent {
    // Value-initialised, so every field Wire does not set reads as zero.
    xcb_input_button_press_event_t fixed{};
    // The one 32-bit word of button mask that buttons_len = 1 announces, lying right after the
    // fixed part as on the wire.
    std::uint32_t held = 0;

    // The reader receives only the generic header and reaches the rest through it, so the mask
    // must follow the fixed part in memory.
    const xcb_generic_event_t& Generic() const { return reinterpret_cast<const xcb_generic_event_t&>(fixed); }
};

TWireEvent Wire(std::uint16_t type, std::uint32_t detail, double x, double y, std::uint32_t held,
                std::uint32_t modifierBits = 0)
{
    TWireEvent event;
    event.fixed.response_type = XCB_GE_GENERIC;
    event.fixed.extension = kOpcode;
    event.fixed.event_type = type;
    event.fixed.deviceid = 2;
    event.fixed.time = 4000;
    event.fixed.detail = detail;
    // Positions are 16.16 fixed point: 10.5 becomes 688128.
    event.fixed.event_x = xcb_input_fp1616_t(x * 65536);
    event.fixed.event_y = xcb_input_fp1616_t(y * 65536);
    // Root is offset by 100 and 50 from the window position so a test can tell which was read:
    // 10.5 gives 110.5.
    event.fixed.root_x = xcb_input_fp1616_t((x + 100) * 65536);
    event.fixed.root_y = xcb_input_fp1616_t((y + 50) * 65536);
    event.fixed.buttons_len = 1;
    event.fixed.mods.effective = modifierBits;
    event.held = held;
    return event;
}

using TKind = TX11PointerEvent::TKind;

} // namespace

TEST(X11PointerEvents, ReadsWhereWhichButtonWhatIsHeldAndTheModifiers)
{
    // Button 1 and 3 held (bits 1 and 3), Shift and Ctrl and Mod1.
    const TWireEvent wire = Wire(XCB_INPUT_MOTION, 0, 10.5, 20.25, 0b1010, 1 | 4 | 8);
    const std::optional<TX11PointerEvent> event = ReadPointerEvent(wire.Generic(), kOpcode);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, TKind::Motion);
    EXPECT_EQ(event->at, QPointF(10.5, 20.25));
    EXPECT_EQ(event->root, QPointF(110.5, 70.25));
    // Mask bit n is button n, so 0b1010 sets buttons 1 and 3.
    EXPECT_EQ(event->held, Qt::LeftButton | Qt::RightButton);
    // In the X modifier mask 1 is Shift, 4 Control and 8 Mod1, which reads as Alt.
    EXPECT_EQ(event->modifiers, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(event->time, 4000u);
    EXPECT_EQ(event->device, 2);

    const std::optional<TX11PointerEvent> press =
        ReadPointerEvent(Wire(XCB_INPUT_BUTTON_PRESS, 3, 1, 2, 0).Generic(), kOpcode);
    ASSERT_TRUE(press.has_value());
    EXPECT_EQ(press->kind, TKind::Press);
    EXPECT_EQ(QtButton(press->detail), Qt::RightButton);
    const std::optional<TX11PointerEvent> release =
        ReadPointerEvent(Wire(XCB_INPUT_BUTTON_RELEASE, 1, 1, 2, 0b10).Generic(), kOpcode);
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->kind, TKind::Release);
}

TEST(X11PointerEvents, AnythingElseIsNotAPointerEvent)
{
    // Another extension's, another XInput event, a core event.
    EXPECT_FALSE(ReadPointerEvent(Wire(XCB_INPUT_MOTION, 0, 1, 1, 0).Generic(), kOpcode + 1).has_value());
    // Right extension but an enter event, which is neither motion nor button.
    EXPECT_FALSE(ReadPointerEvent(Wire(XCB_INPUT_ENTER, 0, 1, 1, 0).Generic(), kOpcode).has_value());
    xcb_generic_event_t core{};
    core.response_type = XCB_BUTTON_PRESS;
    EXPECT_FALSE(ReadPointerEvent(core, kOpcode).has_value());
}

TEST(X11PointerEvents, ButtonsAndModifiersInQtsTerms)
{
    const struct {
        std::uint32_t detail;
        Qt::MouseButton button;
        bool wheel;
    } buttons[] = {{1, Qt::LeftButton, false},   {2, Qt::MiddleButton, false}, {3, Qt::RightButton, false},
                   {4, Qt::NoButton, true},      {7, Qt::NoButton, true},      {8, Qt::BackButton, false},
                   {9, Qt::ForwardButton, false}, {12, Qt::NoButton, false}};
    // Details 4 to 7 are the wheel and give no Qt button; 12 lies past the mapped buttons.
    for (const auto& row : buttons) {
        EXPECT_EQ(QtButton(row.detail), row.button) << row.detail;
        EXPECT_EQ(IsWheelButton(row.detail), row.wheel) << row.detail;
    }
    EXPECT_EQ(QtModifiers(0), Qt::NoModifier);
    // Caps Lock and Num Lock (Mod2) are no modifiers of a drag.
    EXPECT_EQ(QtModifiers(2 | 16), Qt::NoModifier);
    // Mod4 (64) reads as Meta.
    EXPECT_EQ(QtModifiers(64), Qt::MetaModifier);
}

TEST(X11PointerEvents, OnlyTheLastOfMotionsInARowIsKept)
{
    const auto motion = [](double x) {
        TX11PointerEvent event;
        event.kind = TKind::Motion;
        event.at = {x, 0};
        return event;
    };
    const auto button = [](TKind kind, double x) {
        TX11PointerEvent event;
        event.kind = kind;
        event.detail = 1;
        event.at = {x, 0};
        return event;
    };
    std::vector<TX11PointerEvent> events = {motion(1), motion(2),  button(TKind::Press, 2), motion(3),
                                            motion(4), motion(5),  button(TKind::Release, 5), motion(6)};
    // Presses and releases stay, and of each run of motions only the last. So 1 and 2 leave 2, 3
    // to 5 leave 5, and 6 remains: five events.
    DropOvertakenMotions(events);
    ASSERT_EQ(events.size(), 5u);
    const std::vector<double> kept = {2, 2, 5, 5, 6};
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(events[i].at.x(), kept[i]) << i;
    EXPECT_EQ(events[1].kind, TKind::Press);
    EXPECT_EQ(events[3].kind, TKind::Release);
}

TEST(SecondClick, ASecondPressCompletesADoubleClickOnlyAsQtWouldCountIt)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    // Limits come from Qt's style hints, so the rows agree with whatever the platform sets.
    const auto interval = std::uint32_t(hints->mouseDoubleClickInterval());
    const int near = hints->mouseDoubleClickDistance();
    const struct {
        const char* what;
        Qt::MouseButton second;
        QPointF secondAt;
        std::uint32_t after;
        bool movedAwayBetween;
        bool isSecond;
    } rows[] = {
        {"quick, same button and place", Qt::LeftButton, {100, 100}, 50, false, true},
        {"just near enough", Qt::LeftButton, {100.0 + near, 100.0 - near}, 50, false, true},
        {"too far", Qt::LeftButton, {100.0 + near + 1, 100}, 50, false, false},
        {"too late", Qt::LeftButton, {100, 100}, interval, false, false},
        {"another button", Qt::RightButton, {100, 100}, 50, false, false},
        // A drag that came back where it started is no first click.
        {"moved away and back", Qt::LeftButton, {100, 100}, 50, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TSecondClick clicks;
        // Near the wrap of the server's 32-bit clock.
        const std::uint32_t start = 0xffffffffu - 20;
        EXPECT_FALSE(clicks.Press(Qt::LeftButton, {100, 100}, start));
        // A one-pixel move stays within the distance and keeps the first press.
        clicks.Moved({100, 101});
        // Going past the distance ends the first click, even though the second press lands back on
        // it.
        if (row.movedAwayBetween) clicks.Moved({100, 100.0 + near + 1});
        // With start 21 below the wrap, after 50 gives a time of 29, yet this must count as 50 ms.
        // A gap equal to the interval already fails.
        EXPECT_EQ(clicks.Press(row.second, row.secondAt, start + row.after), row.isSecond);
    }

    // A third quick press starts a new pair.
    TSecondClick clicks;
    EXPECT_FALSE(clicks.Press(Qt::LeftButton, {0, 0}, 10));
    EXPECT_TRUE(clicks.Press(Qt::LeftButton, {0, 0}, 20));
    // The third press does not pair with the second, because that pair was used up.
    EXPECT_FALSE(clicks.Press(Qt::LeftButton, {0, 0}, 30));
    EXPECT_TRUE(clicks.Press(Qt::LeftButton, {0, 0}, 40));
}
