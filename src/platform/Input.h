#pragma once
// The event pump: SDL's events become window messages of the kinds the
// framework's window procedure reacts to. Key codes are virtual-key values
// (the numbers the game's key handling uses); typed text arrives as one
// Char message per character.

#include <cstdint>

namespace plat {

// Virtual-key values.
namespace vk {
inline constexpr int LeftButton = 0x01;
inline constexpr int RightButton = 0x02;
inline constexpr int Cancel = 0x03;
inline constexpr int MiddleButton = 0x04;
inline constexpr int ExtraButton1 = 0x05;
inline constexpr int ExtraButton2 = 0x06;
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Clear = 0x0C;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Alt = 0x12;
inline constexpr int Pause = 0x13;
inline constexpr int CapsLock = 0x14;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int PageUp = 0x21;
inline constexpr int PageDown = 0x22;
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int PrintScreen = 0x2C;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Digit0 = 0x30; // '0'..'9' are 0x30..0x39
inline constexpr int LetterA = 0x41; // 'A'..'Z' are 0x41..0x5A
inline constexpr int LeftSystem = 0x5B;
inline constexpr int RightSystem = 0x5C;
inline constexpr int Applications = 0x5D;
inline constexpr int Numpad0 = 0x60; // ..0x69
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70; // F1..F24 are 0x70..0x87
inline constexpr int NumLock = 0x90;
inline constexpr int ScrollLock = 0x91;
inline constexpr int LeftShift = 0xA0;
inline constexpr int RightShift = 0xA1;
inline constexpr int LeftControl = 0xA2;
inline constexpr int RightControl = 0xA3;
inline constexpr int LeftAlt = 0xA4;
inline constexpr int RightAlt = 0xA5;
inline constexpr int Semicolon = 0xBA;
inline constexpr int Plus = 0xBB;
inline constexpr int Comma = 0xBC;
inline constexpr int Minus = 0xBD;
inline constexpr int Period = 0xBE;
inline constexpr int Slash = 0xBF;
inline constexpr int Grave = 0xC0;
inline constexpr int LeftBracket = 0xDB;
inline constexpr int Backslash = 0xDC;
inline constexpr int RightBracket = 0xDD;
inline constexpr int Quote = 0xDE;
inline constexpr int Count = 256;
} // namespace vk

// Button flags of mouse messages.
enum MouseButtonFlag : unsigned {
    MouseLeft = 0x0001,
    MouseRight = 0x0002,
    ShiftHeld = 0x0004,
    ControlHeld = 0x0008,
    MouseMiddle = 0x0010,
    MouseExtra1 = 0x0020,
    MouseExtra2 = 0x0040,
};

// One notch of the mouse wheel.
inline constexpr int kWheelDelta = 120;

enum class MessageType {
    None,
    Created,      // the window was opened
    Activate,     // the application became active (input focus)
    Deactivate,   // the application lost the input focus
    Size,         // width/height: new client size; sizeKind says why
    Move,         // x/y: new client position on the desktop
    Paint,        // the window's contents must be drawn again
    MouseMove,
    LeftButtonDown,
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MiddleButtonDown,
    MiddleButtonUp,
    ExtraButtonDown, // key: vk::ExtraButton1 or vk::ExtraButton2
    ExtraButtonUp,
    MouseWheel,   // wheelDelta in kWheelDelta units, positive away from the user
    MouseLeave,   // the pointer left the client area
    KeyDown,      // key, alt; system when Alt is held or the key is F10
    KeyUp,
    Char,         // character: one typed character
    SystemChar,   // character typed with Alt held (Alt+Enter gives '\r')
    Close,        // the user asked to close the window
    Quit,         // the quit message; ends the message loop
    DeviceReset,  // the renderer lost its device (the devices are marked lost)
};

// A mouse button going down or up, or the wheel; a move is not one.
bool IsMouseButtonOrWheelMessage(MessageType type);
// Any sign that the mouse is in use over the window: a move, a button or the
// wheel (the pointer leaving the window is not one).
bool IsMouseActivityMessage(MessageType type);

enum class SizeKind { Restored, Minimized, Maximized };

struct WindowMessage {
    MessageType type = MessageType::None;
    uint32_t windowId = 0;
    int x = 0;             // mouse position in back-buffer dots, or window position
    int y = 0;
    int width = 0;         // Size
    int height = 0;
    SizeKind sizeKind = SizeKind::Restored;
    unsigned buttons = 0;  // MouseButtonFlag bits held during a mouse message
    int wheelDelta = 0;
    bool doubleClick = false; // a button-down that completes a double click
    int key = 0;           // virtual key
    bool alt = false;      // Alt held
    bool system = false;   // a system key message (Alt held, or F10)
    bool repeat = false;   // auto-repeat of a held key
    wchar_t character = 0;
    int quitCode = 0;
};

// Takes the next message without waiting; false when none waits.
bool PollMessage(WindowMessage& out);
// True when a message waits (nothing is removed).
bool HasPendingMessage();
// Queues the quit message.
void PostQuitMessage(int code);
// The mouse buttons (MouseButtonFlag bits) whose press PollMessage handed
// out since the previous call, then forgets them. A frame that reads only
// which buttons are held would miss a press and release that both arrive
// between two frames (a quick click, a touchpad tap); the frame's button step
// takes these presses once per frame so such a click is still seen.
unsigned TakeButtonPresses();
// Queues a synthetic message (the headless harness's mouse and keys); it is
// returned by PollMessage after the ones already queued.
void PostMessage(const WindowMessage& message);

// Asks the keyboard directly whether a key is held now (for the shift,
// control and alt keys and their left/right variants; other keys too).
bool IsKeyDownNow(int virtualKey);
// The current pointer position over the window, in back-buffer dots.
bool CursorPosition(int& x, int& y);

// Maps an SDL key symbol (SDL_Keycode value) to a virtual key; 0 when there
// is no match.
int VirtualKeyFromSdlKeycode(int32_t sdlKeycode);

} // namespace plat
