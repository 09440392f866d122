#include "platform/X11PointerInput.h"

#include "platform/StepTrace.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint32_t kPointerEvents = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE
    | XCB_INPUT_XI_EVENT_MASK_MOTION;

bool Select(xcb_connection_t* connection, xcb_window_t window, const TX11Selection& selection)
{
    // The request takes the mask's words right after its header.
    std::vector<std::uint32_t> request(1 + selection.mask.size());
    auto* header = reinterpret_cast<xcb_input_event_mask_t*>(request.data());
    header->deviceid = selection.device;
    header->mask_len = static_cast<std::uint16_t>(selection.mask.size());
    std::copy(selection.mask.begin(), selection.mask.end(), request.begin() + 1);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, window, 1, header));
    const bool selected = error == nullptr;
    std::free(error);
    return selected;
}

// What `connection`'s client asked XInput 2 for on the window, by device.
std::vector<TX11Selection> Selections(xcb_connection_t* connection, xcb_window_t window)
{
    std::vector<TX11Selection> selections;
    xcb_input_xi_get_selected_events_reply_t* reply = xcb_input_xi_get_selected_events_reply(
        connection, xcb_input_xi_get_selected_events(connection, window), nullptr);
    if (!reply) return selections;
    for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply); it.rem; xcb_input_event_mask_next(&it))
        if (it.data->mask_len > 0) {
            const std::uint32_t* words = xcb_input_event_mask_mask(it.data);
            selections.push_back({it.data->deviceid, {words, words + it.data->mask_len}});
        }
    std::free(reply);
    return selections;
}

bool HasXInput2(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present) return false;
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
    const bool present = version && version->major_version >= 2;
    std::free(version);
    return present;
}

} // namespace

std::unique_ptr<TX11PointerInput> TX11PointerInput::ForWindow(QWidget& target, xcb_window_t window,
                                                              xcb_connection_t* qtConnection, double scale)
{
    // Qt's own pointer path, to compare the two side by side.
    if (qEnvironmentVariableIsSet("GYROLAN_QT_POINTER")) return nullptr;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || !HasXInput2(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // The server would give a press to every client that asked for it and
    // the drag to the first of them: Qt's connection gives up the window's
    // presses, releases and motions and keeps its crossings.
    const std::vector<TX11Selection> qtSelections = Selections(qtConnection, window);
    for (TX11Selection selection : qtSelections) {
        if (!(selection.mask[0] & kPointerEvents)) continue;
        selection.mask[0] &= ~kPointerEvents;
        Select(qtConnection, window, selection);
    }
    if (!Select(connection, window, {XCB_INPUT_DEVICE_ALL_MASTER, {kPointerEvents}})) {
        for (const TX11Selection& selection : qtSelections)
            Select(qtConnection, window, selection);
        xcb_disconnect(connection);
        return nullptr;
    }
    const std::uint8_t opcode = xcb_get_extension_data(connection, &xcb_input_id)->major_opcode;
    return std::unique_ptr<TX11PointerInput>(
        new TX11PointerInput(connection, opcode, target, window, qtConnection, qtSelections, scale));
}

TX11PointerInput::TX11PointerInput(xcb_connection_t* connection, std::uint8_t opcode, QWidget& target,
                                   xcb_window_t window, xcb_connection_t* qtConnection,
                                   std::vector<TX11Selection> qtSelections, double scale)
    : m_connection(connection)
    , m_opcode(opcode)
    , m_target(&target)
    , m_window(window)
    , m_qtConnection(qtConnection)
    , m_qtSelections(std::move(qtSelections))
    , m_scale(scale)
    , m_notifier(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TX11PointerInput::Read);
    // Events may have come with the replies above.
    QMetaObject::invokeMethod(this, &TX11PointerInput::Read, Qt::QueuedConnection);
}

TX11PointerInput::~TX11PointerInput()
{
    m_notifier.reset();
    // The window goes with this (a new native window, or the end).
    xcb_disconnect(m_connection);
}

void TX11PointerInput::Read()
{
    std::vector<TX11PointerEvent> events;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if (std::optional<TX11PointerEvent> pointer = ReadPointerEvent(*event, m_opcode)) events.push_back(*pointer);
        std::free(event);
    }
    if (!events.empty()) steptrace::PointerRead();
    if (xcb_connection_has_error(m_connection) && m_notifier->isEnabled()) {
        // The pointer goes back to Qt.
        m_notifier->setEnabled(false);
        for (const TX11Selection& selection : m_qtSelections)
            Select(m_qtConnection, m_window, selection);
        xcb_flush(m_qtConnection);
    }
    DropOvertakenMotions(events);
    // A press may open a dialog whose own event loop reads on, or close the
    // window and this with it.
    const QPointer<TX11PointerInput> self(this);
    for (const TX11PointerEvent& event : events) {
        if (!self || !m_target) return;
        Deliver(event);
    }
    steptrace::PointerHandled();
}

void TX11PointerInput::Deliver(const TX11PointerEvent& event)
{
    // As Qt does: a motion that changes nothing (the pointer set where it
    // was) is no move; a hover look would be redrawn for it, and a press
    // right after would only finish that.
    const bool still = event.kind == TX11PointerEvent::TKind::Motion && event.root == m_lastRoot
        && event.held == m_buttons && event.modifiers == m_modifiers;
    m_lastRoot = event.root;
    if (still) return;
    m_buttons = event.held;
    m_modifiers = event.modifiers;
    ++m_count;
    const Qt::MouseButton button = QtButton(event.detail);
    if (event.kind == TX11PointerEvent::TKind::Press) m_buttons |= button;
    if (event.kind == TX11PointerEvent::TKind::Release) m_buttons &= ~Qt::MouseButtons(button);
    // As through Qt, a window kept behind a dialog gets nothing.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_target) return;
    switch (event.kind) {
    case TX11PointerEvent::TKind::Motion:
        m_secondClick.Moved(event.root);
        SendMouse(QEvent::MouseMove, event, Qt::NoButton);
        break;
    case TX11PointerEvent::TKind::Press:
        if (IsWheelButton(event.detail)) {
            SendWheel(event);
        } else if (button != Qt::NoButton) {
            const bool second = m_secondClick.Press(button, event.root, event.time);
            SendMouse(second ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, event, button);
            if (m_target && QApplication::activePopupWidget()) LetPopupGrab(event);
        }
        break;
    case TX11PointerEvent::TKind::Release:
        if (button != Qt::NoButton) SendMouse(QEvent::MouseButtonRelease, event, button);
        break;
    }
}

QPointF TX11PointerInput::Local(const TX11PointerEvent& event) const
{
    return event.at / m_scale;
}

QPointF TX11PointerInput::Global(QPointF local) const
{
    return local + QPointF(m_target->geometry().topLeft());
}

void TX11PointerInput::SendMouse(QEvent::Type type, const TX11PointerEvent& event, Qt::MouseButton button)
{
    const QPointF local = Local(event);
    QMouseEvent mouse(type, local, Global(local), button, m_buttons, m_modifiers);
    mouse.setTimestamp(event.time);
    QCoreApplication::sendEvent(m_target, &mouse);
}

void TX11PointerInput::SendWheel(const TX11PointerEvent& event)
{
    // Qt's steps: 120 to a notch, up and left positive.
    constexpr int kNotch = 120;
    const QPoint angle = event.detail == 4 ? QPoint(0, kNotch)
        : event.detail == 5                ? QPoint(0, -kNotch)
        : event.detail == 6                ? QPoint(kNotch, 0)
                                           : QPoint(-kNotch, 0);
    const QPointF local = Local(event);
    QWheelEvent wheel(local, Global(local), QPoint(), angle, m_buttons, m_modifiers, Qt::NoScrollPhase, false);
    wheel.setTimestamp(event.time);
    QCoreApplication::sendEvent(m_target, &wheel);
}

void TX11PointerInput::LetPopupGrab(const TX11PointerEvent& event)
{
    // The press gave this connection the pointer until the release, so the
    // menu could not take it: it is given up, and the release goes to the
    // menu as it would through Qt.
    xcb_input_xi_ungrab_device(m_connection, XCB_CURRENT_TIME, event.device);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_buttons = Qt::NoButton;
    m_secondClick.Forget();
    if (QWidget* popup = QApplication::activePopupWidget())
        if (QWindow* window = popup->windowHandle()) window->setMouseGrabEnabled(true);
    // The round trip may have queued events without waking the notifier.
    QMetaObject::invokeMethod(this, &TX11PointerInput::Read, Qt::QueuedConnection);
}
