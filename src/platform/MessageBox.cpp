/*
 * Puts a message or question to the user and turns the reply into a result. ShowMessageBox tries
 * an installed handler first, then the stderr log if no display is found, then an SDL box; if SDL
 * can't show it, the log and default answer serve again. The handler is the only state kept
 * between calls.
 */
#include "platform/MessageBox.h"

#include "platform/TextUtf8.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace plat {
namespace {

// Built on first use, so a handler can be installed even during static initialisation.
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

MessageBoxResult DefaultAnswer(MessageBoxKind kind) {
    return kind == MessageBoxKind::YesNo ? MessageBoxResult::Yes : MessageBoxResult::Ok;
}

bool HaveDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Checked first, so a driver without a screen wins even when DISPLAY is set.
    if (driver && (!std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen"))) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    Handler() = std::move(handler);
}

MessageBoxResult ShowMessageBox(const std::wstring& title, const std::wstring& text, MessageBoxKind kind) {
    if (Handler()) return Handler()(title, text, kind);

    // These strings must outlive the SDL call, since data only points into them.
    const std::string t = Utf8FromWide(title), m = Utf8FromWide(text);
    if (!HaveDisplay()) {
        std::fprintf(stderr, "[%s] %s\n", t.c_str(), m.c_str());
        return DefaultAnswer(kind);
    }

    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if (kind == MessageBoxKind::YesNo) {
        // The ids 0 and 1 are what SDL reports in pressed; Escape chooses No and Return chooses
        // Yes.
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"};
        count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
        count = 1;
    }
    SDL_MessageBoxData data{};
    data.flags = kind == MessageBoxKind::CriticalError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.title = t.c_str();
    data.message = m.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "[%s] %s\n", t.c_str(), m.c_str());
        return DefaultAnswer(kind);
    }
    // Anything but 1 counts as No, including the -1 of a box closed without a button.
    if (kind == MessageBoxKind::YesNo) return pressed == 1 ? MessageBoxResult::Yes : MessageBoxResult::No;
    return MessageBoxResult::Ok;
}

} // namespace plat
