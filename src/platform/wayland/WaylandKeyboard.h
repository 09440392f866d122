#pragma once

#include "platform/wayland/KeyboardListener.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

struct wl_keyboard;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// The seat's keyboard: the compositor's keymap through xkbcommon, the keys
// and modifiers turned into Qt's terms, and the repeat of a held key, which
// on Wayland is the client's to make (at the compositor's rate and delay).
class TWaylandKeyboard : public QObject {
    Q_OBJECT

public:
    TWaylandKeyboard(wl_seat* seat, QObject* parent = nullptr);
    ~TWaylandKeyboard() override;

    void SetListener(TWaylandKeyboardListener* listener) { m_listener = listener; }

    // As the compositor last said: keys per second (0: no repeat) and the
    // delay before the first repeat.
    int RepeatRate() const { return m_repeatRate; }
    int RepeatDelay() const { return m_repeatDelay; }
    Qt::KeyboardModifiers Modifiers() const { return m_modifiers; }

private:
    friend struct TWaylandKeyboardEvents;

    void SetKeymap(int fd, std::uint32_t size);
    void KeyEvent(std::uint32_t code, bool pressed);
    void SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
    void FocusChanged(bool focused);
    TWaylandKey Describe(std::uint32_t code, bool pressed) const;
    void Repeat();

    wl_keyboard* m_keyboard = nullptr;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    TWaylandKeyboardListener* m_listener = nullptr;
    Qt::KeyboardModifiers m_modifiers;
    int m_repeatRate = 25;
    int m_repeatDelay = 600;
    std::uint32_t m_repeatCode = 0; // the held key that repeats (xkb code)
    QTimer m_repeatTimer;
};
