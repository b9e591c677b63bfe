#include "platform/Window.h"

#include "platform/Input.h"
#include "platform/SdlPrivate.h"
#include "platform/TextUtf8.h"

#include <SDL_syswm.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace plat {
namespace {

std::atomic<DisplayLostReporter> g_displayLostReporter{nullptr};

[[noreturn]] void EndOnDisplayLost(const char* displayName) {
    // A second loss seen while the first is being recorded ends without a
    // second record.
    static std::atomic<bool> ending{false};
    if (!ending.exchange(true)) {
        if (const DisplayLostReporter report = g_displayLostReporter.load())
            report(displayName ? displayName : "");
    }
    _exit(kDisplayLostExitCode);
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib calls this once a connection to the X server has failed; it must not
// return. Xlib's own handler (SDL installs none) ends with exit(), whose exit
// handlers close the window through SDL, and SDL then waits for an event on
// the dead connection for ever: the game ends here instead, before any of
// them. Only the display's name is read, which needs no server.
int OnDisplayConnectionLost(Display* display) {
    EndOnDisplayLost(display ? XDisplayString(display) : nullptr);
}
#endif

} // namespace

void SetDisplayLostReporter(DisplayLostReporter reporter) { g_displayLostReporter.store(reporter); }

namespace detail {
namespace {
std::vector<Window*>& Windows() {
    static std::vector<Window*> windows;
    return windows;
}
} // namespace

bool EnsureVideo(std::string* error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    // Process-wide, for every connection (SDL's and its message boxes'); set
    // whatever the driver, it costs nothing where no X connection is open.
    XSetIOErrorHandler(OnDisplayConnectionLost);
#endif
    return true;
}

bool EnsureEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS)) return true;
    return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

Window* FindWindow(uint32_t windowId) {
    for (Window* w : Windows())
        if (w->Id() == windowId) return w;
    return Windows().empty() ? nullptr : Windows().front();
}

void RegisterWindow(Window* window) { Windows().push_back(window); }

void UnregisterWindow(Window* window) {
    auto& list = Windows();
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

} // namespace detail

namespace {

// The client size as the window system itself has it. SDL reports the size
// it asked for: without a window manager a fullscreen request is never
// carried out and the window keeps its old size. False when the window system
// cannot be asked (no X11, the dummy driver).
bool SystemClientSize(SDL_Window* window, int& width, int& height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XSync(info.info.x11.display, False);
        XWindowAttributes a;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 && a.height > 0) {
            width = a.width;
            height = a.height;
            return true;
        }
    }
#else
    (void)window;
    (void)width;
    (void)height;
#endif
    return false;
}

// Waits a short while for the window manager to carry out a fullscreen
// request. True when the window system gives the window the size SDL expects
// (or cannot be asked); false, with the size the window really kept, when it
// does not.
bool FullscreenTookEffect(SDL_Window* window, int& realW, int& realH) {
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0) return true; // applied when it is shown
    constexpr int kWaitMs = 400;
    constexpr int kStepMs = 10;
    for (int waited = 0;; waited += kStepMs) {
        int expectW = 0, expectH = 0;
        SDL_GetWindowSize(window, &expectW, &expectH);
        if (!SystemClientSize(window, realW, realH)) return true;
        if (realW == expectW && realH == expectH) return true;
        if (waited >= kWaitMs) return false;
        SDL_PumpEvents();
        SDL_Delay(kStepMs);
    }
}

} // namespace

bool QueryDesktop(const Window* window, DesktopInfo& out) {
    if (!detail::EnsureVideo(nullptr)) return false;
    int display = 0;
    if (window && window->IsOpen()) {
        display = SDL_GetWindowDisplayIndex(window->impl()->window);
        if (display < 0) display = 0;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
    out.width = mode.w;
    out.height = mode.h;
    return true;
}

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { Destroy(); }

bool Window::Create(const std::wstring& title, int clientWidth, int clientHeight, int x, int y,
                    std::string* error) {
    if (impl_->window) {
        if (error) *error = "the window is already open";
        return false;
    }
    if (clientWidth <= 0 || clientHeight <= 0) {
        if (error) *error = "window size must be positive";
        return false;
    }
    if (!detail::EnsureVideo(error)) return false;
    const int px = (x == kDefaultPosition) ? int(SDL_WINDOWPOS_UNDEFINED) : x;
    const int py = (y == kDefaultPosition) ? int(SDL_WINDOWPOS_UNDEFINED) : y;
    impl_->window = SDL_CreateWindow(Utf8FromWide(title).c_str(), px, py, clientWidth, clientHeight,
                                     SDL_WINDOW_HIDDEN);
    if (!impl_->window) {
        if (error) *error = std::string("SDL window: ") + SDL_GetError();
        return false;
    }
    impl_->title = title;
    impl_->mode = WindowMode::Windowed;
    impl_->windowedWidth = clientWidth;
    impl_->windowedHeight = clientHeight;
    SDL_SetWindowMinimumSize(impl_->window, clientWidth, clientHeight);
    SDL_StartTextInput();
    detail::RegisterWindow(this);
    WindowMessage created;
    created.type = MessageType::Created;
    created.windowId = Id();
    created.width = clientWidth;
    created.height = clientHeight;
    PostMessage(created);
    return true;
}

void Window::Destroy() {
    if (!impl_->window) return;
    if (impl_->device) detail::ReleaseDeviceWindow(impl_->device);
    impl_->device = nullptr;
    detail::UnregisterWindow(this);
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
}

bool Window::IsOpen() const { return impl_->window != nullptr; }

const std::wstring& Window::Title() const { return impl_->title; }

bool Window::SetMode(WindowMode mode, int width, int height) {
    SDL_Window* w = impl_->window;
    if (!w) return false;
    switch (mode) {
    case WindowMode::Windowed:
        if (SDL_SetWindowFullscreen(w, 0) != 0) return false;
        if (width > 0 && height > 0) {
            SDL_SetWindowMinimumSize(w, width, height);
            SDL_SetWindowSize(w, width, height);
            impl_->windowedWidth = width;
            impl_->windowedHeight = height;
        }
        break;
    case WindowMode::FullscreenDesktop:
        if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
        break;
    case WindowMode::FullscreenAtSize: {
        int display = SDL_GetWindowDisplayIndex(w);
        if (display < 0) display = 0;
        SDL_DisplayMode want{};
        want.w = width;
        want.h = height;
        SDL_DisplayMode closest{};
        bool exact = SDL_GetClosestDisplayMode(display, &want, &closest) && closest.w == width &&
                     closest.h == height;
        if (exact && SDL_SetWindowDisplayMode(w, &closest) == 0 &&
            SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0) {
            break;
        }
        // No such display mode: cover the desktop; the device letterboxes its
        // back buffer onto it.
        if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
        break;
    }
    }
    int realW = 0, realH = 0;
    if (mode != WindowMode::Windowed && !FullscreenTookEffect(w, realW, realH)) {
        // The window system kept the window as it was: go back to a window of
        // the size it really has, so that SDL's idea of it (and the surface
        // drawn into) is the real one again. The caller reads that size from
        // ClientSize.
        SDL_SetWindowFullscreen(w, 0);
        SDL_SetWindowSize(w, realW, realH);
        impl_->windowedWidth = realW;
        impl_->windowedHeight = realH;
        impl_->mode = WindowMode::Windowed;
        return true;
    }
    impl_->mode = mode;
    return true;
}

WindowMode Window::Mode() const { return impl_->mode; }

void Window::Show() {
    if (impl_->window) SDL_ShowWindow(impl_->window);
}

void Window::Hide() {
    if (impl_->window) SDL_HideWindow(impl_->window);
}

void Window::Raise() {
    if (!impl_->window) return;
    SDL_ShowWindow(impl_->window);
    SDL_RestoreWindow(impl_->window);
    SDL_RaiseWindow(impl_->window);
}

void Window::Minimize() {
    if (impl_->window) SDL_MinimizeWindow(impl_->window);
}

bool Window::IsMinimized() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::ClientSize(int& width, int& height) const {
    width = height = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &width, &height);
}

void Window::Position(int& x, int& y) const {
    x = y = 0;
    if (impl_->window) SDL_GetWindowPosition(impl_->window, &x, &y);
}

void Window::SetPosition(int x, int y) {
    if (impl_->window) SDL_SetWindowPosition(impl_->window, x, y);
}

uint32_t Window::Id() const { return impl_->window ? SDL_GetWindowID(impl_->window) : 0; }

void Window::SetClientMapping(float scaleX, float scaleY, float offsetX, float offsetY) {
    impl_->scaleX = scaleX > 0.0f ? scaleX : 1.0f;
    impl_->scaleY = scaleY > 0.0f ? scaleY : 1.0f;
    impl_->offsetX = offsetX;
    impl_->offsetY = offsetY;
}

void Window::ClientToBackBuffer(int clientX, int clientY, int& x, int& y) const {
    x = static_cast<int>(std::floor((static_cast<float>(clientX) - impl_->offsetX) / impl_->scaleX));
    y = static_cast<int>(std::floor((static_cast<float>(clientY) - impl_->offsetY) / impl_->scaleY));
}

} // namespace plat
