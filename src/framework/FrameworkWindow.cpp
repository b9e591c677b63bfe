/*
 * Opens the game window, turns its messages into framework state and callbacks, and carries size
 * and mode changes over to the device. Messages enter through DXUTWindowProc, which updates key
 * and mouse state first, then asks the program's callbacks, then applies the framework's own
 * reaction. Reactions that disturb the device run between a matching pair of DXUTPauseCounters
 * calls, so their duration does not count as game time. If the device cannot be brought back after
 * a change, the framework closes down.
 */
#include "framework/Desktop.h"
#include "framework/Framework.h"

#include "core/Logger.h"
#include "platform/Cursor.h"
#include "platform/Input.h"
#include "platform/RenderDevice.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"

namespace {

// The client size used when the command line gives none, and the size requested when toggling to
// windowed mode or to fullscreen on a desktop that is not wide.
constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 768;

// The platform ends the game right after this record (nothing of the window
// can be closed any more); error.log keeps why it ended.
void ReportDisplayLost(const char* displayName) {
    // The first placeholder supplies a blank only when there is a name, so an empty name leaves no
    // double blank in the sentence.
    AppendErrorLogA("The connection to the display%s%s was lost; the game ends.\n", *displayName ? " " : "",
                    displayName);
}

} // namespace

// Works once per state: the flag is set before anything can fail, so a second call returns E_FAIL
// even after a failed first one.
HRESULT DXUTOpenWindow(const wchar_t* title, int x, int y) {
    FrameworkState& s = GetFrameworkState();
    if (s.windowCreateCalled) return E_FAIL;
    s.windowCreateCalled = true;
    if (!s.startupCalled) {
        // A program that skipped startup gets default hotkeys and error boxes, but its command
        // line is not read.
        const HRESULT hr = DXUTStartup(false, true, true);
        if (FAILED(hr)) return hr;
    }
    if (s.windowCreated) return S_OK;

    // Here -1 means that no position was given, so "startx:-1" leaves the caller's x in place.
    if (s.overrideStartX != -1) x = s.overrideStartX;
    if (s.overrideStartY != -1) y = s.overrideStartY;
    s.createdAtDefaultPosition = x == plat::kDefaultPosition && y == plat::kDefaultPosition;
    const int w = s.overrideWidth != 0 ? s.overrideWidth : kDesignWidth;
    const int h = s.overrideHeight != 0 ? s.overrideHeight : kDesignHeight;

    std::wstring kept = title ? title : L"";
    // Titles are cut to 255 characters; a null title has already become an empty one.
    if (kept.size() > 255) kept.resize(255);
    s.windowTitle = kept;

    // Installed before the window is created, so the reporter is in place from the window's first
    // moment.
    plat::SetDisplayLostReporter(ReportDisplayLost);
    // Held locally until creation succeeds, so a failure frees it and leaves the state without a
    // half-made window.
    auto window = std::make_unique<plat::Window>();
    std::string error;
    if (!window->Create(kept, w, h, x, y, &error)) {
        AppendErrorLogA("DXUTOpenWindow: %s\n", error.c_str());
        return E_FAIL;
    }
    s.window = std::move(window);
    // DXUTCheckWindowSize compares against this size, so it has to match what was created or the
    // first check would reset the device needlessly.
    s.windowedClientWidth = w;
    s.windowedClientHeight = h;
    s.window->Position(s.windowX, s.windowY);
    s.windowCreated = true;
    s.windowHandlesValid = true;
    return S_OK;
}

// Time and drawing are paused by counts, so pauses nest: two pauses need two resumes before the
// timer runs again. False always takes one away, down to 0 at the lowest, so (true, false) pauses
// time and also lowers the drawing count by one.
void DXUTPauseCounters(bool pauseTime, bool pauseRendering) {
    FrameworkState& s = GetFrameworkState();
    s.pauseTimeCount += pauseTime ? 1 : -1;
    if (s.pauseTimeCount < 0) s.pauseTimeCount = 0;
    s.pauseRenderingCount += pauseRendering ? 1 : -1;
    if (s.pauseRenderingCount < 0) s.pauseRenderingCount = 0;
    if (s.pauseTimeCount > 0)
        s.timer.Stop();
    else
        s.timer.Start();
}

// Left and right modifier keys are asked of the platform at the moment of the call, mouse buttons
// come from the last recorded mouse message, and other keys from the recorded key messages. Codes
// outside 0 to 255 are reported as not held.
bool DXUTIsKeyHeld(int key) {
    FrameworkState& s = GetFrameworkState();
    switch (key) {
    case plat::vk::LeftShift:
    case plat::vk::RightShift:
    case plat::vk::LeftControl:
    case plat::vk::RightControl:
    case plat::vk::LeftAlt:
    case plat::vk::RightAlt: return plat::IsKeyDownNow(key);
    case plat::vk::LeftButton:
    case plat::vk::RightButton:
    case plat::vk::MiddleButton:
    case plat::vk::ExtraButton1:
    case plat::vk::ExtraButton2: return DXUTIsMouseButtonDown(key);
    default: return key >= 0 && key < 256 && s.keys[key];
    }
}

void DXUTSetWindowStyleForMode(plat::Window*, bool) {
    // The platform window switches its own style with its mode.
}

void DXUTCheckWindowMonitor() {
    // One adapter drives every monitor the renderer uses: moving the window
    // to another monitor never needs another adapter.
}

// Accepts just monitor 0, which maps to adapter 0; on failure the output is left untouched.
HRESULT DXUTGetAdapterFromMonitor(int monitor, uint32_t* adapterOrdinal) {
    if (!adapterOrdinal || monitor != 0) return E_FAIL;
    *adapterOrdinal = 0;
    return S_OK;
}

// Fits the back buffer to the window after a size change. Fullscreen is excluded, since its size
// comes from the device settings and not from the window.
void DXUTCheckWindowSize() {
    FrameworkState& s = GetFrameworkState();
    if (!s.deviceObjectsCreated || s.ignoreSizeChange || !DXUTIsWindowed() || !s.windowHandlesValid) return;
    int w = 0, h = 0;
    s.window->ClientSize(w, h);
    s.window->Position(s.windowX, s.windowY);
    // An empty client area cannot hold a back buffer, and an unchanged one needs no reset.
    if (w <= 0 || h <= 0 || (w == s.windowedClientWidth && h == s.windowedClientHeight)) {
        DXUTCheckWindowMonitor();
        return;
    }
    // Stored before the device is restored, so a further check with the same size during that work
    // returns early.
    s.windowedClientWidth = w;
    s.windowedClientHeight = h;
    DXUTPauseCounters(true, true);
    // The settings exist here: DXUTIsWindowed returned true above, which it does not do without
    // them.
    s.currentSettings->pp.backBufferWidth = static_cast<uint32_t>(w);
    s.currentSettings->pp.backBufferHeight = static_cast<uint32_t>(h);
    if (s.device) {
        const HRESULT hr = DXUTRestoreDevice();
        // Missing media or failed device objects end the game with a report. A lost device is just
        // marked for later handling, and any other failure gets one more try with a forced device
        // switch.
        if (hr == DXUTERR_MEDIANOTFOUND || hr == DXUTERR_RESETTINGDEVICEOBJECTS) {
            DXUTReportError(hr);
            DXUTCloseDown();
        } else if (hr == D3DERR_DEVICELOST) {
            s.deviceLost = true;
        } else if (FAILED(hr)) {
            // A copy, so the settings passed in do not depend on what the switch does to the
            // current ones.
            const DXUTDeviceSettings settings = *s.currentSettings;
            if (FAILED(DXUTSwitchDevice(&settings, nullptr, true))) DXUTCloseDown();
        }
    }
    DXUTPauseCounters(false, false);
    DXUTCheckWindowMonitor();
}

// Runs the same path as a close from the window itself, immediately and not through a queue; the
// program's message callback sees it first and can stop it.
void DXUTRequestClose() {
    plat::WindowMessage close;
    close.type = plat::MessageType::Close;
    DXUTWindowProc(close);
}

// Returns 0 unless the message callback ends the handling, in which case its result is returned.
// The framework's recorded state is updated before callbacks run, so a callback that asks about a
// key or button sees the new state.
long DXUTWindowProc(const plat::WindowMessage& m) {
    FrameworkState& s = GetFrameworkState();
    using plat::MessageType;

    if (m.type == MessageType::KeyDown || m.type == MessageType::KeyUp) {
        const bool down = m.type == MessageType::KeyDown;
        // A key outside the table is not recorded, but the callback below still receives it.
        if (m.key >= 0 && m.key < 256) s.keys[m.key] = down;
        if (s.keyboardFunc) s.keyboardFunc(m.key, down, m.alt);
    }

    if (plat::IsMouseButtonOrWheelMessage(m.type) || (m.type == MessageType::MouseMove && s.notifyOnMouseMove)) {
        unsigned b = m.buttons;
        // The message's own button counts as held on its down and released on its up.
        auto setBit = [&](unsigned flag, MessageType down, MessageType up) {
            if (m.type == down) b |= flag;
            if (m.type == up) b &= ~flag;
        };
        setBit(plat::MouseLeft, MessageType::LeftButtonDown, MessageType::LeftButtonUp);
        setBit(plat::MouseRight, MessageType::RightButtonDown, MessageType::RightButtonUp);
        setBit(plat::MouseMiddle, MessageType::MiddleButtonDown, MessageType::MiddleButtonUp);
        if (m.type == MessageType::ExtraButtonDown || m.type == MessageType::ExtraButtonUp) {
            // The key field tells which extra button changed; anything other than the second
            // counts as the first.
            const unsigned flag = m.key == plat::vk::ExtraButton2 ? plat::MouseExtra2 : plat::MouseExtra1;
            if (m.type == MessageType::ExtraButtonDown)
                b |= flag;
            else
                b &= ~flag;
        }
        s.mouseButtons[0] = (b & plat::MouseLeft) != 0;
        s.mouseButtons[1] = (b & plat::MouseMiddle) != 0;
        s.mouseButtons[2] = (b & plat::MouseRight) != 0;
        s.mouseButtons[3] = (b & plat::MouseExtra1) != 0;
        s.mouseButtons[4] = (b & plat::MouseExtra2) != 0;
        // The callback takes left, right, middle, while the array holds left, middle, right, hence
        // the indexes 0, 2, 1. The wheel value is 0 for messages other than the wheel's.
        if (s.mouseFunc)
            s.mouseFunc(s.mouseButtons[0], s.mouseButtons[2], s.mouseButtons[1], s.mouseButtons[3],
                        s.mouseButtons[4], m.type == MessageType::MouseWheel ? m.wheelDelta : 0, m.x, m.y);
    }

    if (s.windowMsgFunc) {
        bool noFurther = false;
        const long result = s.windowMsgFunc(m, &noFurther);
        // Skips all of the framework's handling below; the key and mouse callbacks have already
        // run by then.
        if (noFurther) return result;
    }

    switch (m.type) {
    case MessageType::Size:
        if (m.sizeKind == plat::SizeKind::Minimized) {
            if (!DXUTIsWindowed() && s.clipCursorWhenFullscreen) plat::ClipCursorToWindow(s.window.get(), false);
            // Balanced by the resume when the window is next maximized or restored, for which the
            // minimized flag is the reminder.
            DXUTPauseCounters(true, true);
            s.minimized = true;
            s.maximized = false;
        } else if (m.sizeKind == plat::SizeKind::Maximized) {
            // A window can go straight from minimized to maximized, and this takes back the pause
            // from minimizing.
            if (s.minimized) DXUTPauseCounters(false, false);
            s.minimized = false;
            s.maximized = true;
            DXUTCheckWindowSize();
        } else {
            if (s.maximized) {
                s.maximized = false;
                DXUTCheckWindowSize();
            } else if (s.minimized) {
                DXUTPauseCounters(false, false);
                s.minimized = false;
                DXUTCheckWindowSize();
            }
        }
        break;
    case MessageType::Paint:
        // Redraws the window while drawing is paused, using the stored frame time, so the picture
        // is renewed without the game advancing.
        if (s.device && DXUTIsDrawingStopped() && s.deviceObjectsCreated && s.deviceObjectsReset) {
            if (s.frameRenderFunc) s.frameRenderFunc(s.device.get(), s.time, s.elapsedTime);
            // The device is tested again because the render callback may have closed it down.
            if (s.device && !s.device->Present() && s.device->IsLost()) s.deviceLost = true;
        }
        break;
    case MessageType::Close:
        // A repeated close ends here, so the window is hidden and the quit message posted once.
        if (!s.windowHandlesValid) return 0;
        // The window leaves the screen and its handles are forgotten; the
        // platform window itself is destroyed after the device at close-down.
        s.window->Hide();
        s.windowHandlesValid = false;
        // What the window's destruction does: end the message loop.
        plat::PostQuitMessage(0);
        return 0;
    case MessageType::Activate:
        DXUTApplyShortcutKeyChoice();
        s.active = true;
        // Takes back the pause made on deactivation; without one the counts simply stay at 0.
        DXUTPauseCounters(false, false);
        break;
    case MessageType::Deactivate:
        if (!DXUTIsWindowed() && s.clipCursorWhenFullscreen) plat::ClipCursorToWindow(s.window.get(), false);
        // Shortcut keys are allowed while another window has the focus, whatever the program
        // chose; activation applies its choice again.
        s.allowShortcutKeys = true;
        s.active = false;
        if (g_bPauseWhenInactive && !DXUTIsTimeStopped()) DXUTPauseCounters(true, false);
        break;
    case MessageType::SystemChar:
        // Alt+Enter switches between window and fullscreen when the default hotkeys are enabled.
        if (m.character == L'\r' && s.handleDefaultHotkeys) {
            DXUTPauseCounters(true, true);
            DXUTToggleFullscreen();
            DXUTPauseCounters(false, false);
            return 0;
        }
        break;
    case MessageType::DeviceReset:
        // Just marks the device; no recovery is attempted inside the message handler.
        s.deviceLost = true;
        break;
    default: break;
    }
    return 0;
}

// Flips the mode, looks for the nearest device settings and switches to them. If the switch fails,
// it tries once to return to the former mode, and closes down if that fails too.
HRESULT DXUTToggleFullscreen() {
    FrameworkState& s = GetFrameworkState();
    DXUTPauseCounters(true, true);

    DXUTDeviceSettings settings = DXUTGetDeviceSettings();
    const bool wasWindowed = settings.pp.windowed;
    if (!wasWindowed) {
        // Kept from before the flip, so a failed switch to windowed mode can ask for this size
        // again.
        s.fullscreenClientWidth = static_cast<int>(settings.pp.backBufferWidth);
        s.fullscreenClientHeight = static_cast<int>(settings.pp.backBufferHeight);
    }
    settings.pp.windowed = !wasWindowed;

    DXUTMatchOptions o;
    // Adapter, adapter format and the new mode must stay as requested, since another mode would
    // defeat the toggle. Back buffer format and refresh rate are left to the chooser, and the rest
    // should come as close to the present settings as possible.
    o.eAdapterOrdinal = DXUTMT_PRESERVE_INPUT;
    o.eDeviceType = DXUTMT_CLOSEST_TO_INPUT;
    o.eWindowed = DXUTMT_PRESERVE_INPUT;
    o.eAdapterFormat = DXUTMT_PRESERVE_INPUT;
    o.eVertexProcessing = DXUTMT_CLOSEST_TO_INPUT;
    o.eBackBufferFormat = DXUTMT_IGNORE_INPUT;
    o.eBackBufferCount = DXUTMT_CLOSEST_TO_INPUT;
    o.eMultiSample = DXUTMT_CLOSEST_TO_INPUT;
    o.eSwapEffect = DXUTMT_CLOSEST_TO_INPUT;
    o.eDepthFormat = DXUTMT_CLOSEST_TO_INPUT;
    o.eStencilFormat = DXUTMT_CLOSEST_TO_INPUT;
    o.ePresentFlags = DXUTMT_CLOSEST_TO_INPUT;
    o.eRefreshRate = DXUTMT_IGNORE_INPUT;
    o.ePresentInterval = DXUTMT_CLOSEST_TO_INPUT;

    // Changes both the settings and the match options, so the latest call decides. A size of 0 or
    // less lets the chooser pick the resolution.
    auto askSize = [&](int w, int h) {
        if (w > 0 && h > 0) {
            o.eResolution = DXUTMT_CLOSEST_TO_INPUT;
            settings.pp.backBufferWidth = static_cast<uint32_t>(w);
            settings.pp.backBufferHeight = static_cast<uint32_t>(h);
        } else {
            o.eResolution = DXUTMT_IGNORE_INPUT;
        }
    };
    if (settings.pp.windowed) {
        s.windowedClientWidth = kDesignWidth;
        s.windowedClientHeight = kDesignHeight;
        askSize(kDesignWidth, kDesignHeight);
    } else {
        // Fullscreen takes the whole desktop size when the desktop is wide, and 1024 by 768
        // otherwise.
        g_bWideDesktop = IsWideDesktop(false) ? 1 : 0;
        if (!g_bWideDesktop) {
            askSize(kDesignWidth, kDesignHeight);
        } else {
            GetDesktopRect();
            askSize(static_cast<int>(g_rcDesktop.w), static_cast<int>(g_rcDesktop.h));
        }
    }

    DXUTDeviceSettings chosen;
    HRESULT hr = DXUTChooseDeviceSettings(&chosen, &settings, &o);
    if (SUCCEEDED(hr)) {
        hr = DXUTSwitchDevice(&chosen, nullptr, false);
        if (FAILED(hr)) {
            settings.pp.windowed = wasWindowed;
            if (wasWindowed)
                askSize(s.windowedClientWidth, s.windowedClientHeight);
            else
                askSize(s.fullscreenClientWidth, s.fullscreenClientHeight);
            // From here hr describes the way back, so the function can return success although the
            // mode did not change.
            hr = DXUTChooseDeviceSettings(&chosen, &settings, &o);
            if (SUCCEEDED(hr)) hr = DXUTSwitchDevice(&chosen, nullptr, false);
            if (FAILED(hr)) {
                LogError(-3, __FILE__, __LINE__,
                         L"DXUTToggleFullscreen::Couldn't change to desired resolution! Stopped trying!");
                DXUTCloseDown();
            }
        }
    }

    DXUTPauseCounters(false, false);
    // Called after failures as well. It passes the mode that is really in force, not the one that
    // was asked for.
    if (s.fullscreenToggledFunc) s.fullscreenToggledFunc(!DXUTIsWindowed());
    return hr;
}

// Taking the request also consumes it, so each one raises the window and writes to the log once.
void DXUTRaiseWindowOnRequest() {
    if (!plat::TakeRaiseRequest()) return;
    AppendErrorLogA("Another start of the game was refused; this window was brought to the front\n");
    // After the window has closed there is none to raise, and just the log entry remains.
    if (plat::Window* window = DXUTGetWindow()) window->Raise();
}
