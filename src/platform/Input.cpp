/*
 * Turns SDL's events into a queue of window messages in the manner of Windows, and answers
 * questions about keys, buttons and the pointer. PollMessage and HasPendingMessage draw on SDL
 * only when the queue is empty; Translate then makes no, one or several messages of each event,
 * and PollMessage hands them out in order. Posted messages join the same queue. The shared
 * PumpState changes at two moments: held buttons when an event is translated, presses when its
 * message is taken out.
 */
#include "platform/Input.h"

#include "platform/SdlPrivate.h"
#include "platform/TextUtf8.h"

#include <deque>

namespace plat {
namespace {

struct PumpState {
    std::deque<WindowMessage> queue;
    unsigned buttons = 0;  // mouse buttons held, as MouseButtonFlag bits
    unsigned presses = 0;  // buttons pressed since TakeButtonPresses last ran
    int lastX = 0;         // last pointer position, back-buffer dots
    int lastY = 0;
    bool closeSeen = false; // SDL follows the last window's close with a quit event
};

// Made on first use, so it does not depend on the order in which static objects are set up.
PumpState& State() {
    static PumpState state;
    return state;
}

// The modifiers as SDL holds them at the time of translation; mouse events carry none of their
// own.
unsigned ModifierFlags() {
    const SDL_Keymod mod = SDL_GetModState();
    unsigned flags = 0;
    if (mod & KMOD_SHIFT) flags |= ShiftHeld;
    if (mod & KMOD_CTRL) flags |= ControlHeld;
    return flags;
}

// SDL gives positions in the window's client area, while messages carry back-buffer dots. For a
// window that is not found the position passes through unchanged.
void MapPointer(uint32_t windowId, int clientX, int clientY, int& x, int& y) {
    if (Window* w = detail::FindWindow(windowId)) {
        w->ClientToBackBuffer(clientX, clientY, x, y);
    } else {
        x = clientX;
        y = clientY;
    }
}

// 0 stands for a button the messages cannot express; Translate drops its events.
unsigned ButtonFlag(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MouseLeft;
    case SDL_BUTTON_RIGHT: return MouseRight;
    case SDL_BUTTON_MIDDLE: return MouseMiddle;
    case SDL_BUTTON_X1: return MouseExtra1;
    case SDL_BUTTON_X2: return MouseExtra2;
    default: return 0;
    }
}

void Push(const WindowMessage& m) { State().queue.push_back(m); }

void TranslateWindowEvent(const SDL_WindowEvent& e) {
    PumpState& s = State();
    // A switch of its own, so that it also runs for SHOWN, which makes no message, and comes
    // before the message of the others is queued.
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: detail::ForgetKeptFrames(); break;
    default: break;
    }
    WindowMessage m;
    m.windowId = e.windowID;
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED: m.type = MessageType::Paint; break;
    case SDL_WINDOWEVENT_MOVED:
        m.type = MessageType::Move;
        m.x = e.data1;
        m.y = e.data2;
        break;
    // SDL also sends RESIZED for changes from outside; that one is left to the default below, so
    // one change is not reported twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        m.type = MessageType::Size;
        m.width = e.data1;
        m.height = e.data2;
        m.sizeKind = SizeKind::Restored;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        m.type = MessageType::Size;
        m.sizeKind = e.event == SDL_WINDOWEVENT_MINIMIZED   ? SizeKind::Minimized
                     : e.event == SDL_WINDOWEVENT_MAXIMIZED ? SizeKind::Maximized
                                                            : SizeKind::Restored;
        // These events bring no size, so the window is asked. If it is not found, the message
        // keeps its default width and height.
        if (Window* w = detail::FindWindow(e.windowID)) w->ClientSize(m.width, m.height);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED: m.type = MessageType::Activate; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: m.type = MessageType::Deactivate; break;
    // The event has no position; the last known one stands in.
    case SDL_WINDOWEVENT_LEAVE:
        m.type = MessageType::MouseLeave;
        m.x = s.lastX;
        m.y = s.lastY;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        m.type = MessageType::Close;
        // Makes Translate swallow the quit event that follows, which would otherwise become a
        // second Close.
        s.closeSeen = true;
        break;
    default: return;
    }
    Push(m);
}

// Character messages for the keys that type a control
// character; SDL's text input only carries printable text.
wchar_t ControlCharacter(int key) {
    switch (key) {
    case vk::Back: return L'\b';
    case vk::Tab: return L'\t';
    case vk::Return: return L'\r';
    case vk::Escape: return 0x1B;
    default: return 0;
    }
}

// A key without a virtual key makes no message. A key-down may queue two: KeyDown first, then the
// character it types, as SystemChar with left Alt or else as Char.
void TranslateKey(const SDL_KeyboardEvent& e) {
    const int key = VirtualKeyFromSdlKeycode(e.keysym.sym);
    if (key == 0) return;
    WindowMessage m;
    m.type = e.type == SDL_KEYDOWN ? MessageType::KeyDown : MessageType::KeyUp;
    m.windowId = e.windowID;
    m.key = key;
    m.alt = (e.keysym.mod & KMOD_ALT) != 0;
    // F1 + 9 is F10, which Windows treats as a system key even without Alt.
    m.system = m.alt || key == vk::F1 + 9;
    m.repeat = e.repeat != 0;
    Push(m);
    if (e.type != SDL_KEYDOWN) return;
    // Right Alt is left out because many layouts use it as AltGr to type characters; those arrive
    // as ordinary text.
    const bool leftAlt = (e.keysym.mod & KMOD_LALT) != 0;
    if (leftAlt) {
        // Alt with a character key makes a system character (Alt+Enter is
        // the fullscreen toggle).
        wchar_t c = ControlCharacter(key);
        // Letters go out in lower case whatever Shift says: adding 32 takes an ASCII capital to
        // its small letter, 65 to 97 for A. Digits keep their code.
        if (c == 0 && ((key >= vk::LetterA && key <= vk::LetterA + 25) || (key >= vk::Digit0 && key <= vk::Digit0 + 9)))
            c = static_cast<wchar_t>(key >= vk::LetterA ? key + 32 : key);
        if (c != 0) {
            WindowMessage sc;
            sc.type = MessageType::SystemChar;
            sc.windowId = e.windowID;
            sc.character = c;
            sc.alt = true;
            sc.key = key;
            Push(sc);
        }
        // With left Alt held no Char may follow; TranslateText drops SDL's text for the same
        // reason.
        return;
    }
    // Printable keys give 0 here and get their Char from SDL's text input instead, so nothing is
    // typed twice. With Ctrl held, these keys make only the KeyDown.
    if (wchar_t c = ControlCharacter(key); c != 0 && !(e.keysym.mod & KMOD_CTRL)) {
        WindowMessage ch;
        ch.type = MessageType::Char;
        ch.windowId = e.windowID;
        ch.character = c;
        ch.key = key;
        ch.repeat = m.repeat;
        Push(ch);
    }
}

// One event can hold several characters; each becomes a Char message of its own, without a key
// code.
void TranslateText(const SDL_TextInputEvent& e) {
    const bool alt = (SDL_GetModState() & KMOD_LALT) != 0;
    if (alt) return; // already sent as a system character by the key-down
    // What cannot be decoded types nothing.
    const std::string_view text(e.text);
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        // The loop has no step of its own: it relies on DecodeUtf8 to move i forward, also when it
        // fails.
        if (!DecodeUtf8(text, i, c)) continue;
        WindowMessage m;
        m.type = MessageType::Char;
        m.windowId = e.windowID;
        // wchar_t has 32 bits on Linux, so one message holds a code point beyond 0xFFFF too.
        m.character = static_cast<wchar_t>(c);
        Push(m);
    }
}

void Translate(const SDL_Event& e) {
    PumpState& s = State();
    switch (e.type) {
    case SDL_QUIT:
        // The window's own Close is already queued. A quit that comes by itself, as when the
        // process is asked to terminate, becomes a Close without a window id.
        if (s.closeSeen) {
            s.closeSeen = false;
            return;
        }
        {
            WindowMessage m;
            m.type = MessageType::Close;
            Push(m);
        }
        return;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); return;
    case SDL_MOUSEMOTION: {
        WindowMessage m;
        m.type = MessageType::MouseMove;
        m.windowId = e.motion.windowID;
        MapPointer(e.motion.windowID, e.motion.x, e.motion.y, m.x, m.y);
        s.lastX = m.x;
        s.lastY = m.y;
        m.buttons = s.buttons | ModifierFlags();
        Push(m);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const unsigned flag = ButtonFlag(e.button.button);
        if (flag == 0) return;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Updated before the message is built, so a button's own bit is set in its down message
        // and clear in its up message. Releasing left while right is held reports right alone.
        if (down)
            s.buttons |= flag;
        else
            s.buttons &= ~flag;
        WindowMessage m;
        m.windowId = e.button.windowID;
        switch (flag) {
        case MouseLeft: m.type = down ? MessageType::LeftButtonDown : MessageType::LeftButtonUp; break;
        case MouseRight: m.type = down ? MessageType::RightButtonDown : MessageType::RightButtonUp; break;
        case MouseMiddle: m.type = down ? MessageType::MiddleButtonDown : MessageType::MiddleButtonUp; break;
        // Both extra buttons share one pair of message types; key tells them apart, and
        // PollMessage reads it again to count the press.
        default:
            m.type = down ? MessageType::ExtraButtonDown : MessageType::ExtraButtonUp;
            m.key = flag == MouseExtra1 ? vk::ExtraButton1 : vk::ExtraButton2;
            break;
        }
        MapPointer(e.button.windowID, e.button.x, e.button.y, m.x, m.y);
        s.lastX = m.x;
        s.lastY = m.y;
        m.buttons = s.buttons | ModifierFlags();
        // SDL counts quick clicks upwards, so only the second is a double click and a third is a
        // plain press.
        m.doubleClick = down && e.button.clicks == 2;
        Push(m);
        return;
    }
    case SDL_MOUSEWHEEL: {
        // A purely sideways scroll makes no message.
        if (e.wheel.y == 0) return;
        WindowMessage m;
        m.type = MessageType::MouseWheel;
        m.windowId = e.wheel.windowID;
        // With flipped ("natural") scrolling SDL reverses the sign, and this turns it back: y of
        // -2 becomes 2 notches, a delta of 2 * kWheelDelta.
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        m.wheelDelta = notches * kWheelDelta;
        m.x = s.lastX;
        m.y = s.lastY;
        m.buttons = s.buttons | ModifierFlags();
        Push(m);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); return;
    case SDL_TEXTINPUT: TranslateText(e.text); return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: {
        // Marked before the message is queued, so whoever handles DeviceReset finds the devices
        // already lost.
        detail::MarkAllDevicesLost();
        WindowMessage m;
        m.type = MessageType::DeviceReset;
        Push(m);
        return;
    }
    default: return;
    }
}

// Empties SDL's queue in one go. Without SDL's events it does nothing, and posted messages still
// get through.
void PumpSdl() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

} // namespace

bool IsMouseButtonOrWheelMessage(MessageType type) {
    switch (type) {
    case MessageType::LeftButtonDown:
    case MessageType::LeftButtonUp:
    case MessageType::RightButtonDown:
    case MessageType::RightButtonUp:
    case MessageType::MiddleButtonDown:
    case MessageType::MiddleButtonUp:
    case MessageType::ExtraButtonDown:
    case MessageType::ExtraButtonUp:
    case MessageType::MouseWheel: return true;
    default: return false;
    }
}

bool IsMouseActivityMessage(MessageType type) {
    return type == MessageType::MouseMove || IsMouseButtonOrWheelMessage(type);
}

// Returns false at once when nothing waits; it does not block. New SDL events are fetched only
// after all queued messages have been taken.
bool PollMessage(WindowMessage& out) {
    PumpState& s = State();
    if (s.queue.empty()) PumpSdl();
    if (s.queue.empty()) return false;
    out = s.queue.front();
    s.queue.pop_front();
    // A synthetic pointer message moves the pointer the pump reports.
    if (out.type >= MessageType::MouseMove && out.type <= MessageType::MouseWheel) {
        // The range test needs MessageType to keep the pointer messages together, from MouseMove
        // to MouseWheel. SDL's own messages pass here too, so the position follows the message
        // being handled, even if later ones are already queued.
        s.lastX = out.x;
        s.lastY = out.y;
    }
    // Counted as the message is taken out, so posted presses count as well, and one still in the
    // queue does not yet.
    switch (out.type) {
    case MessageType::LeftButtonDown: s.presses |= MouseLeft; break;
    case MessageType::RightButtonDown: s.presses |= MouseRight; break;
    case MessageType::MiddleButtonDown: s.presses |= MouseMiddle; break;
    case MessageType::ExtraButtonDown: s.presses |= out.key == vk::ExtraButton2 ? MouseExtra2 : MouseExtra1; break;
    default: break;
    }
    return true;
}

// Reading clears the bits, so each press is reported to one caller only. A click pressed and
// released between two calls still shows, though the button is no longer held.
unsigned TakeButtonPresses() {
    PumpState& s = State();
    const unsigned presses = s.presses;
    s.presses = 0;
    return presses;
}

// Takes nothing out, but may pump SDL and so change the held buttons and the last position.
bool HasPendingMessage() {
    PumpState& s = State();
    if (s.queue.empty()) PumpSdl();
    return !s.queue.empty();
}

// Goes to the end of the queue, so messages already waiting are delivered before it.
void PostQuitMessage(int code) {
    WindowMessage m;
    m.type = MessageType::Quit;
    m.quitCode = code;
    Push(m);
}

void PostMessage(const WindowMessage& message) { Push(message); }

// Reads SDL's key table, which is as recent as the last pump; this does not pump by itself.
bool IsKeyDownNow(int virtualKey) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    auto held = [&](SDL_Scancode sc) { return sc < count && keys[sc] != 0; };
    // Left and right have to be told apart by scancode, because VirtualKeyFromSdlKeycode gives the
    // same key for both sides.
    switch (virtualKey) {
    case vk::Shift: return held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
    case vk::Control: return held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
    case vk::Alt: return held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
    case vk::LeftShift: return held(SDL_SCANCODE_LSHIFT);
    case vk::RightShift: return held(SDL_SCANCODE_RSHIFT);
    case vk::LeftControl: return held(SDL_SCANCODE_LCTRL);
    case vk::RightControl: return held(SDL_SCANCODE_RCTRL);
    case vk::LeftAlt: return held(SDL_SCANCODE_LALT);
    case vk::RightAlt: return held(SDL_SCANCODE_RALT);
    default: break;
    }
    // Goes through the held keys and not from key to scancode, since several can give the same
    // virtual key: Return is down with either Enter. The current layout decides what a scancode
    // means.
    for (int sc = 0; sc < count; ++sc) {
        if (!keys[sc]) continue;
        if (VirtualKeyFromSdlKeycode(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc))) == virtualKey)
            return true;
    }
    return false;
}

// x and y are set in every case. False means that no window of the program has the pointer, and
// they hold the last position known from messages.
bool CursorPosition(int& x, int& y) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        x = State().lastX;
        y = State().lastY;
        return false;
    }
    SDL_Window* focus = SDL_GetMouseFocus();
    if (!focus) {
        x = State().lastX;
        y = State().lastY;
        return false;
    }
    int cx = 0, cy = 0;
    SDL_GetMouseState(&cx, &cy);
    MapPointer(SDL_GetWindowID(focus), cx, cy, x, y);
    return true;
}

// The ranges rest on SDL numbering these keys in unbroken runs: keypad 7 is 6 past keypad 1 and
// gives Numpad0 + 7. F13 to F24 form a run apart from F1 to F12, and keypad 0 follows 9 in SDL, so
// it has its own case below.
int VirtualKeyFromSdlKeycode(int32_t sdlKeycode) {
    const SDL_Keycode k = sdlKeycode;
    if (k >= SDLK_a && k <= SDLK_z) return vk::LetterA + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return vk::Digit0 + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return vk::F1 + (k - SDLK_F1);
    if (k >= SDLK_F13 && k <= SDLK_F24) return vk::F1 + 12 + (k - SDLK_F13);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return vk::Numpad0 + 1 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_BACKSPACE: return vk::Back;
    case SDLK_TAB: return vk::Tab;
    case SDLK_CLEAR: return vk::Clear;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::Return;
    // The side is lost here on purpose of the shared code: key messages report plain Shift,
    // Control or Alt.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::Control;
    case SDLK_LALT:
    case SDLK_RALT: return vk::Alt;
    case SDLK_PAUSE: return vk::Pause;
    case SDLK_CAPSLOCK: return vk::CapsLock;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_SPACE: return vk::Space;
    case SDLK_PAGEUP: return vk::PageUp;
    case SDLK_PAGEDOWN: return vk::PageDown;
    case SDLK_END: return vk::End;
    case SDLK_HOME: return vk::Home;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    case SDLK_PRINTSCREEN: return vk::PrintScreen;
    case SDLK_INSERT: return vk::Insert;
    case SDLK_DELETE: return vk::Delete;
    case SDLK_LGUI: return vk::LeftSystem;
    case SDLK_RGUI: return vk::RightSystem;
    case SDLK_APPLICATION: return vk::Applications;
    case SDLK_KP_0: return vk::Numpad0;
    case SDLK_KP_MULTIPLY: return vk::Multiply;
    case SDLK_KP_PLUS: return vk::Add;
    case SDLK_KP_MINUS: return vk::Subtract;
    case SDLK_KP_PERIOD: return vk::Decimal;
    case SDLK_KP_DIVIDE: return vk::Divide;
    case SDLK_NUMLOCKCLEAR: return vk::NumLock;
    case SDLK_SCROLLLOCK: return vk::ScrollLock;
    case SDLK_SEMICOLON: return vk::Semicolon;
    case SDLK_EQUALS: return vk::Plus;
    case SDLK_COMMA: return vk::Comma;
    case SDLK_MINUS: return vk::Minus;
    case SDLK_PERIOD: return vk::Period;
    case SDLK_SLASH: return vk::Slash;
    case SDLK_BACKQUOTE: return vk::Grave;
    case SDLK_LEFTBRACKET: return vk::LeftBracket;
    case SDLK_BACKSLASH: return vk::Backslash;
    case SDLK_RIGHTBRACKET: return vk::RightBracket;
    case SDLK_QUOTE: return vk::Quote;
    // TranslateKey drops such keys, so they make no key message.
    default: return 0;
    }
}

} // namespace plat
