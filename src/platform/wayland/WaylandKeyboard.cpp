/*
 * Turns a seat's wl_keyboard events into TWaylandKey values for a listener. The static callbacks
 * in TWaylandKeyboardEvents cast `data` back to the instance and forward each event. The keymap is
 * compiled with xkbcommon into m_keymap and m_state, and modifier events update that state and the
 * Qt modifier flags. Each key is then described by its Qt key, text and modifiers and passed on.
 * Key repeat is made locally: a press of a repeating key arms m_repeatTimer with the delay, and
 * Repeat then fires it at the rate. Keys that arrive before a usable keymap are dropped.
 */
#include "platform/wayland/WaylandKeyboard.h"

#include "platform/wayland/KeySymbols.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

struct TWaylandKeyboardEvents {
    static TWaylandKeyboard* self(void* data) { return static_cast<TWaylandKeyboard*>(data); }

    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
    {
        // The descriptor is closed whatever the format; SetKeymap only maps it for the time of the
        // call.
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) self(data)->SetKeymap(fd, size);
        close(fd);
    }
    static void enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { self(data)->FocusChanged(true); }
    static void leave(void* data, wl_keyboard*, uint32_t, wl_surface*) { self(data)->FocusChanged(false); }
    static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
    {
        self(data)->KeyEvent(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    static void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                          uint32_t group)
    {
        self(data)->SetModifiers(depressed, latched, locked, group);
    }
    static void repeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay)
    {
        auto* keyboard = self(data);
        // Negative values become 0, and a rate of 0 turns repeat off in both KeyEvent and Repeat.
        keyboard->m_repeatRate = std::max(0, rate);
        keyboard->m_repeatDelay = std::max(0, delay);
    }
};

namespace {
// The order must follow the members of wl_keyboard_listener: keymap, enter, leave, key, modifiers,
// repeat_info.
const wl_keyboard_listener kKeyboardListener = {
    &TWaylandKeyboardEvents::keymap, &TWaylandKeyboardEvents::enter,     &TWaylandKeyboardEvents::leave,
    &TWaylandKeyboardEvents::key,    &TWaylandKeyboardEvents::modifiers, &TWaylandKeyboardEvents::repeatInfo,
};

// Evdev key codes are XKB's less 8.
constexpr std::uint32_t kXkbOffset = 8;
} // namespace

TWaylandKeyboard::TWaylandKeyboard(wl_seat* seat, QObject* parent)
    : QObject(parent)
    , m_keyboard(wl_seat_get_keyboard(seat))
    , m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    // `this` is the data the callbacks cast back, so the destructor lets go of the wl_keyboard
    // before the object goes.
    wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
    m_repeatTimer.callOnTimeout(this, &TWaylandKeyboard::Repeat);
}

TWaylandKeyboard::~TWaylandKeyboard()
{
    // The release request exists only from that version on; older compositors get a local destroy
    // of the proxy.
    if (wl_keyboard_get_version(m_keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(m_keyboard);
    else
        wl_keyboard_destroy(m_keyboard);
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

void TWaylandKeyboard::SetKeymap(int fd, std::uint32_t size)
{
    if (!m_context || size == 0) return;
    // Read-only private mapping: the keymap is only read.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED) return;
    // The text ends with a NUL inside `size`; read no further than that.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(m_context, static_cast<const char*>(text),
                                                    strnlen(static_cast<const char*>(text), size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap) return; // the last good keymap stays
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    // The old pair is let go only once the new keymap and state both exist.
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;
}

void TWaylandKeyboard::SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                                    std::uint32_t group)
{
    if (!m_state) return;
    // The group goes in as the locked layout, with depressed and latched layouts 0.
    xkb_state_update_mask(m_state, depressed, latched, locked, 0, 0, group);
    Qt::KeyboardModifiers modifiers;
    // Effective modifiers combine the depressed, latched and locked ones.
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(m_state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    modifiers.setFlag(Qt::ShiftModifier, active(XKB_MOD_NAME_SHIFT));
    modifiers.setFlag(Qt::ControlModifier, active(XKB_MOD_NAME_CTRL));
    modifiers.setFlag(Qt::AltModifier, active(XKB_MOD_NAME_ALT));
    modifiers.setFlag(Qt::MetaModifier, active(XKB_MOD_NAME_LOGO));
    m_modifiers = modifiers;
}

void TWaylandKeyboard::FocusChanged(bool focused)
{
    // Any focus change ends a repeat, so a key held while focus leaves does not go on repeating.
    m_repeatTimer.stop();
    m_repeatCode = 0;
    if (m_listener) m_listener->KeyboardFocusChanged(focused);
}

TWaylandKey TWaylandKeyboard::Describe(std::uint32_t code, bool pressed) const
{
    TWaylandKey key;
    key.pressed = pressed;
    key.modifiers = m_modifiers;
    // xkbcommon gives NoSymbol when a key yields no symbol or several.
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_state, code);
    bool keypad = false;
    key.qtKey = QtKeyOfKeysym(sym, &keypad);
    if (keypad) key.modifiers |= Qt::KeypadModifier;
    if (pressed) {
        char text[64] = {};
        // Text only on presses; a return above 0 means the key produced characters.
        if (xkb_state_key_get_utf8(m_state, code, text, sizeof text) > 0) key.text = QString::fromUtf8(text);
    } else {
        // The compositor tells the new modifiers after the key: a released
        // modifier key no longer counts as held.
        key.modifiers &= ~Qt::KeyboardModifiers(ModifierOfKeysym(sym));
    }
    return key;
}

void TWaylandKeyboard::KeyEvent(std::uint32_t evdevCode, bool pressed)
{
    if (!m_state) return;
    // For example, evdev code 30 becomes XKB code 38.
    const std::uint32_t code = evdevCode + kXkbOffset;
    // A new press of a repeating key replaces the held one, and only the release of that same key
    // stops the repeat.
    if (pressed && m_repeatRate > 0 && xkb_keymap_key_repeats(m_keymap, code)) {
        m_repeatCode = code;
        m_repeatTimer.start(m_repeatDelay);
    } else if (!pressed && code == m_repeatCode) {
        m_repeatTimer.stop();
        m_repeatCode = 0;
    }
    // The press itself is passed on as well, not marked as a repeat.
    if (m_listener) m_listener->Key(Describe(code, pressed));
}

void TWaylandKeyboard::Repeat()
{
    // Stops the timer when it fires with nothing left to repeat, no keymap or a rate of 0.
    if (!m_repeatCode || !m_state || m_repeatRate <= 0) {
        m_repeatTimer.stop();
        return;
    }
    // The first timeout waited for the delay, and each later one waits 1000 / rate ms: rate 25
    // gives 40 ms, and rates above 1000 give 1 ms.
    m_repeatTimer.start(std::max(1, 1000 / m_repeatRate));
    // Described anew each time, so a modifier pressed while the key is held changes what repeats.
    TWaylandKey key = Describe(m_repeatCode, true);
    key.autoRepeat = true;
    if (m_listener) m_listener->Key(key);
}
