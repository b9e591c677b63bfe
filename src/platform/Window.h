#pragma once
// The program's one window on SDL. Sizes and positions are client-area dots.
// Under SDL_VIDEODRIVER=dummy the window exists without a display.

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

enum class WindowMode {
    Windowed,
    FullscreenDesktop, // borderless over the whole monitor at its own size
    FullscreenAtSize,  // a display mode of the given size (falls back to the desktop size)
};

// The system's default window position.
inline constexpr int kDefaultPosition = -0x10000;

struct DesktopInfo {
    int width = 0;
    int height = 0;
};

// The connection to the display can be lost under a running game (the session
// ends, the X server dies). From then on no window, renderer or display call
// can succeed, and the close-down at exit would wait on the dead connection
// for ever, so the game ends at once with kDisplayLostExitCode: the reporter
// (the game's, may be null) records the loss first, and no exit handler runs.
// Nothing saved is lost or torn: saves are written when they change, each as a
// whole-file replacement, and never from inside a window or display call.
inline constexpr int kDisplayLostExitCode = 1;
using DisplayLostReporter = void (*)(const char* displayName);  // "" when unknown
void SetDisplayLostReporter(DisplayLostReporter reporter);

// The size of the monitor showing window (the primary one when window is
// null or not open). False when the video system cannot tell.
class Window;
bool QueryDesktop(const Window* window, DesktopInfo& out);

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens a hidden, non-resizable window with that client size. False (with
    // the reason in error) when the video system or the window fails; a second
    // call on an open window fails.
    bool Create(const std::wstring& title, int clientWidth, int clientHeight, int x = kDefaultPosition,
                int y = kDefaultPosition, std::string* error = nullptr);
    void Destroy();
    bool IsOpen() const;

    const std::wstring& Title() const;

    // Windowed: sets the client size; fullscreen: width and height choose the
    // display mode for FullscreenAtSize. False when the switch failed (the
    // window stays as it was). A fullscreen request that the window system
    // does not carry out (no window manager) leaves the window windowed at
    // its old size: Mode() and ClientSize() tell what the window really is.
    bool SetMode(WindowMode mode, int width, int height);
    WindowMode Mode() const;

    void Show();
    void Hide();
    // Brings the window to the front and gives it the input focus.
    void Raise();
    void Minimize();
    bool IsMinimized() const;

    void ClientSize(int& width, int& height) const;
    void Position(int& x, int& y) const;
    void SetPosition(int x, int y);
    // The window's identifier in the event stream.
    uint32_t Id() const;

    // Mouse positions in messages are given in back-buffer dots; the render
    // device tells the window how its back buffer maps onto the client area.
    void SetClientMapping(float scaleX, float scaleY, float offsetX, float offsetY);
    void ClientToBackBuffer(int clientX, int clientY, int& x, int& y) const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
