/*
 * Takes the render device from a wish to a running game and back down again. DXUTOpenDevice builds
 * the wish and has settings chosen, and DXUTSwitchDevice installs them by creating a device
 * through DXUTBeginDevice or resetting the present one through DXUTRestoreDevice. The game's
 * objects follow the order created, reset, lost, destroyed, and flags in the shared FrameworkState
 * record how far that has got. The message loop runs a frame whenever no message waits, and the
 * frame also recovers a lost device.
 */
#include "framework/Framework.h"

#include "core/Logger.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/MessageBox.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"

#include <algorithm>

namespace {

// Each side is raised on its own in DXUTSwitchDevice, so 640 by 480 becomes 1024 by 768 and 1280
// by 600 becomes 1280 by 768.
constexpr uint32_t kMinWindowedWidth = 1024;
constexpr uint32_t kMinWindowedHeight = 768;
constexpr int kMinTextureSize = 1024;

// These four values are what reaches the renderer. Formats, multisampling and behaviour flags stay
// in the framework's record, so changing them alone does not alter the parameters built here.
plat::DeviceParams ToDeviceParams(const DXUTDeviceSettings& settings) {
    plat::DeviceParams p;
    p.backBufferWidth = static_cast<int>(settings.pp.backBufferWidth);
    p.backBufferHeight = static_cast<int>(settings.pp.backBufferHeight);
    p.windowed = settings.pp.windowed;
    p.vsync = settings.pp.presentationInterval != PRESENT_INTERVAL_IMMEDIATE;
    return p;
}

// Without an open window the device is made headless at the requested size. A failure is logged
// here and comes back as null, which DXUTSwitchDevice turns into DXUTERR_CREATINGDEVICE.
std::unique_ptr<plat::RenderDevice> DefaultDeviceFactory(plat::Window* window, const plat::DeviceParams& params) {
    std::string error;
    std::unique_ptr<plat::RenderDevice> device;
    if (window && window->IsOpen()) {
        device = plat::RenderDevice::Create(*window, params, &error);
        if (device)
            AppendErrorLogA("Renderer: %s (%s)\n", device->Caps().rendererName.c_str(), device->Caps().choice.c_str());
    } else {
        device = plat::RenderDevice::CreateHeadless(params.backBufferWidth, params.backBufferHeight, &error);
    }
    if (!device) AppendErrorLogA("Creating the render device failed: %s\n", error.c_str());
    return device;
}

void Sleep(uint32_t ms) {
    FrameworkState& s = GetFrameworkState();
    if (s.sleepFunc)
        s.sleepFunc(ms);
    else
        plat::SleepMs(ms);
}

// The back-buffer description, the capabilities and the cursor of the
// current device and mode.
void RefreshDeviceDescription() {
    FrameworkState& s = GetFrameworkState();
    if (!s.device || !s.currentSettings) return;
    s.backBuffer.width = static_cast<uint32_t>(s.device->BackBufferWidth());
    s.backBuffer.height = static_cast<uint32_t>(s.device->BackBufferHeight());
    // The device may have taken another size than the one asked for (a
    // fullscreen request the window system did not carry out): the settings
    // hold the size it really has.
    s.currentSettings->pp.backBufferWidth = s.backBuffer.width;
    s.currentSettings->pp.backBufferHeight = s.backBuffer.height;
    // The device is asked only for its size; the format is the one in the chosen settings.
    s.backBuffer.format = s.currentSettings->pp.backBufferFormat;
    const DeviceInfo* info = DXUTGetEnumeration(false).FindDevice(s.currentSettings->AdapterOrdinal,
                                                                   s.currentSettings->deviceType);
    if (info) s.caps = info->caps;
    // Must follow the copy from the enumeration, which replaces the whole record and would wipe
    // out the renderer's texture limits.
    const plat::Capabilities& caps = s.device->Caps();
    s.caps.maxTextureWidth = caps.maxTextureWidth;
    s.caps.maxTextureHeight = caps.maxTextureHeight;
    const bool fullscreen = !s.currentSettings->pp.windowed;
    if (fullscreen && s.showCursorWhenFullscreen) plat::ShowCursor(true);
    // Called in both modes, with false for a windowed device, so that the clipping follows every
    // change of mode.
    if (s.windowHandlesValid) plat::ClipCursorToWindow(s.window.get(), fullscreen && s.clipCursorWhenFullscreen);
}

// The created or reset callback, if the game set one, with the device and
// its back buffer; the framework notes that a device callback runs.
HRESULT RunDeviceCallback(LPDXUTCALLBACKDEVICECREATED callback) {
    FrameworkState& s = GetFrameworkState();
    // A callback the game never set counts as success, so the lifecycle carries on without it.
    if (!callback) return S_OK;
    // While this is set DXUTOpenDevice refuses with E_FAIL, which keeps a callback from opening a
    // device in the middle of a lifecycle step.
    s.insideDeviceCallback = true;
    const HRESULT hr = callback(s.device.get(), s.backBuffer);
    s.insideDeviceCallback = false;
    return hr;
}

HRESULT RunCreatedCallback() { return RunDeviceCallback(GetFrameworkState().deviceCreatedFunc); }

// The created and reset callback types are the same function type, which is what lets one helper
// run both. Changing only one signature stops this from compiling.
HRESULT RunResetCallback() { return RunDeviceCallback(GetFrameworkState().deviceResetFunc); }

void RunLostCallback() {
    FrameworkState& s = GetFrameworkState();
    if (!s.deviceLostFunc) return;
    s.insideDeviceCallback = true;
    s.deviceLostFunc();
    s.insideDeviceCallback = false;
}

} // namespace

// Turns the arguments into a wish, lays the command line's overrides over it, has valid settings
// chosen and passes them to DXUTSwitchDevice. Both callbacks may be null. A failed choice is
// reported here, while DXUTSwitchDevice reports its own failures.
HRESULT DXUTOpenDevice(uint32_t adapterOrdinal, bool windowed, int width, int height,
                       LPDXUTCALLBACKISDEVICEACCEPTABLE acceptable, LPDXUTCALLBACKMODIFYDEVICESETTINGS modify) {
    FrameworkState& s = GetFrameworkState();
    if (s.insideDeviceCallback) return E_FAIL;
    s.isDeviceAcceptableFunc = acceptable;
    s.modifyDeviceSettingsFunc = modify;
    s.deviceCreateCalled = true;

    if (!s.windowCreated) {
        // A window creation that was already called for without success is not tried again.
        if (s.windowCreateCalled) return E_FAIL;
        const HRESULT hr = DXUTOpenWindow(L"Direct3D Window");
        if (FAILED(hr)) return hr;
    }

    // Forced, and done after the accept callback has been stored, so that a list built under an
    // earlier callback is not reused.
    DXUTGetEnumeration(true);

    DXUTDeviceSettings in;
    in.AdapterOrdinal = adapterOrdinal;
    in.pp.windowed = windowed;
    // Negative sizes are raised to 0 before the cast; -1 would otherwise become 4294967295.
    in.pp.backBufferWidth = static_cast<uint32_t>(std::max(width, 0));
    in.pp.backBufferHeight = static_cast<uint32_t>(std::max(height, 0));

    DXUTMatchOptions o;
    o.eAdapterOrdinal = DXUTMT_PRESERVE_INPUT;
    o.eWindowed = DXUTMT_PRESERVE_INPUT;
    o.eResolution = DXUTMT_CLOSEST_TO_INPUT;
    o.ePresentInterval = DXUTMT_CLOSEST_TO_INPUT;

    if (s.overrideWidth != 0) in.pp.backBufferWidth = static_cast<uint32_t>(s.overrideWidth);
    if (s.overrideHeight != 0) in.pp.backBufferHeight = static_cast<uint32_t>(s.overrideHeight);
    if (s.overrideAdapterOrdinal != -1) in.AdapterOrdinal = static_cast<uint32_t>(s.overrideAdapterOrdinal);
    if (s.overrideFullscreen) {
        in.pp.windowed = false;
        // With no size on the command line the caller's size, which may be meant for a window, is
        // not carried into fullscreen. If either side was given, the closest match stays in force.
        if (s.overrideWidth == 0 && s.overrideHeight == 0) o.eResolution = DXUTMT_IGNORE_INPUT;
    }
    // Comes after the fullscreen override, so windowed wins when both are set. In the same way the
    // reference device below wins over the hardware one.
    if (s.overrideWindowed) in.pp.windowed = true;
    if (s.overrideForceHAL) {
        in.deviceType = DeviceType::Hardware;
        o.eDeviceType = DXUTMT_PRESERVE_INPUT;
    }
    if (s.overrideForceREF) {
        in.deviceType = DeviceType::Reference;
        o.eDeviceType = DXUTMT_PRESERVE_INPUT;
    }
    // Only one of the three can take effect, the pure device first, then hardware, then software
    // processing.
    if (s.overrideForcePureHWVP) {
        in.BehaviorFlags = CREATE_PUREDEVICE | CREATE_HARDWARE_VERTEXPROCESSING;
        o.eVertexProcessing = DXUTMT_PRESERVE_INPUT;
    } else if (s.overrideForceHWVP) {
        in.BehaviorFlags = CREATE_HARDWARE_VERTEXPROCESSING;
        o.eVertexProcessing = DXUTMT_PRESERVE_INPUT;
    } else if (s.overrideForceSWVP) {
        in.BehaviorFlags = CREATE_SOFTWARE_VERTEXPROCESSING;
        o.eVertexProcessing = DXUTMT_PRESERVE_INPUT;
    }

    DXUTDeviceSettings chosen;
    HRESULT hr = DXUTChooseDeviceSettings(&chosen, &in, &o);
    if (FAILED(hr)) {
        DXUTReportError(hr);
        return hr;
    }
    // Runs after the choice, so the game's changes are not matched against the enumeration again.
    // Only the first-time overrides and the windowed minimum size can still alter them.
    if (modify) {
        const DeviceInfo* info = DXUTGetEnumeration(false).FindDevice(chosen.AdapterOrdinal, chosen.deviceType);
        modify(&chosen, info ? info->caps : DeviceCaps{});
    }
    hr = DXUTSwitchDevice(&chosen, nullptr, false);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT DXUTSwitchDevice(const DXUTDeviceSettings* newSettings, plat::RenderDevice*, bool forceRecreate) {
    FrameworkState& s = GetFrameworkState();
    // S_FALSE passes a FAILED test as success, so a caller cannot tell from that test that nothing
    // was switched.
    if (!s.d3dCreated) return S_FALSE;
    if (!newSettings) return E_INVALIDARG;
    // Moving the pointer keeps the previous settings alive for the comparison below. It also means
    // newSettings may point at the current settings themselves, as the object stays valid while it
    // is copied.
    std::unique_ptr<DXUTDeviceSettings> old = std::move(s.currentSettings);
    s.currentSettings = std::make_unique<DXUTDeviceSettings>(*newSettings);

    // The pauses are counted, so each return from here on has to undo this call exactly once, or
    // time and rendering stay stopped.
    DXUTPauseCounters(true, true);
    s.ignoreSizeChange = true;

    // The command line is applied to the first switch only; later ones, such as a change of mode,
    // keep the settings they were given.
    if (!s.firstDeviceSettingsApplied) {
        s.firstDeviceSettingsApplied = true;
        DXUTApplyCommandLineOverrides(s.currentSettings.get());
    }

    // This reference holds only as long as currentSettings is not replaced. A failing created
    // callback frees that object inside DXUTBeginDevice, so cur must not be used after that.
    DXUTDeviceSettings& cur = *s.currentSettings;
    if (cur.pp.windowed) {
        cur.pp.backBufferWidth = std::max(cur.pp.backBufferWidth, kMinWindowedWidth);
        cur.pp.backBufferHeight = std::max(cur.pp.backBufferHeight, kMinWindowedHeight);
        s.windowedClientWidth = static_cast<int>(cur.pp.backBufferWidth);
        s.windowedClientHeight = static_cast<int>(cur.pp.backBufferHeight);
        DXUTApplyShortcutKeyChoice();
    }

    // A new device is needed when there is none, when there are no earlier settings, or when the
    // adapter, type or behaviour flags differ. Going from 1024 by 768 to 1280 by 1024 is thus a
    // reset, while flags going from 0x40 to 0x20 force a new device.
    const bool recreate = forceRecreate || !s.device || !old || old->AdapterOrdinal != cur.AdapterOrdinal ||
                          old->deviceType != cur.deviceType || old->BehaviorFlags != cur.BehaviorFlags;
    if (recreate) {
        const bool firstDevice = !s.device && !s.deviceCreated;
        // The settings are kept, because cur refers to the new ones already stored there.
        if (s.device) DXUTReleaseDevice(false);
        if (firstDevice && cur.deviceType == DeviceType::Reference && !s.overrideForceREF)
            DXUTReportError(DXUTERR_SWITCHEDTOREF);
        const DXUTDeviceFactory factory = s.deviceFactory ? s.deviceFactory : DefaultDeviceFactory;
        s.device = factory(s.windowHandlesValid ? s.window.get() : nullptr, ToDeviceParams(cur));
        if (!s.device) {
            DXUTPauseCounters(false, false);
            DXUTReportError(DXUTERR_CREATINGDEVICE);
            return DXUTERR_CREATINGDEVICE;
        }
        DXUTRegisterExitCloseDownAfterDevice();
        const HRESULT hr = DXUTBeginDevice();
        if (FAILED(hr)) {
            DXUTReportError(hr);
            DXUTPauseCounters(false, false);
            return hr;
        }
    } else {
        const HRESULT hr = DXUTRestoreDevice();
        if (FAILED(hr)) {
            // The game could not restore its own objects, so the framework closes down here and
            // does not go on to try a new device.
            if (hr == DXUTERR_MEDIANOTFOUND || hr == DXUTERR_RESETTINGDEVICEOBJECTS) {
                DXUTReportError(hr);
                DXUTCloseDown();
                DXUTPauseCounters(false, false);
                return hr;
            }
            // Not an error for the caller: the new settings stay in place and DXUTRunFrame
            // attempts the reset once the device allows it.
            if (hr == D3DERR_DEVICELOST) {
                s.deviceLost = true;
                DXUTPauseCounters(false, false);
                return S_OK;
            }
            // A copy is needed because the nested call replaces the object cur refers to. The
            // nesting ends there, since forceRecreate takes the other branch. Its own pause is
            // balanced inside, leaving this call's pause to be undone below.
            const DXUTDeviceSettings again = cur;
            if (FAILED(DXUTSwitchDevice(&again, nullptr, true))) {
                DXUTCloseDown();
                DXUTPauseCounters(false, false);
                return DXUTERR_CREATINGDEVICE;
            }
            DXUTPauseCounters(false, false);
            return S_OK;
        }
    }

    old.reset();
    if (s.currentSettings->pp.windowed) {
        if (s.windowHandlesValid) {
            // A maximised window is left where it is; any other goes to the stored position before
            // it is shown.
            if (!s.maximized) s.window->SetPosition(s.windowX, s.windowY);
            s.window->Show();
            s.window->Position(s.windowX, s.windowY);
        }
    } else {
        // Read after creation or reset, when RefreshDeviceDescription has put the real size into
        // the settings. If 1024 by 768 was asked for and the device took 1920 by 1080, the latter
        // is kept.
        s.fullscreenClientWidth = static_cast<int>(s.currentSettings->pp.backBufferWidth);
        s.fullscreenClientHeight = static_cast<int>(s.currentSettings->pp.backBufferHeight);
        if (s.windowHandlesValid) s.window->Show();
    }
    s.ignoreSizeChange = false;
    DXUTPauseCounters(false, false);
    s.deviceCreated = true;
    return S_OK;
}

// Runs the first half of the lifecycle on a device just made. The description is refreshed before
// the callbacks because they receive the back buffer.
HRESULT DXUTBeginDevice() {
    FrameworkState& s = GetFrameworkState();
    s.deviceLost = false;
    s.deviceObjectsReset = false;
    DXUTSetWindowStyleForMode(DXUTGetWindow(), DXUTIsWindowed());
    RefreshDeviceDescription();

    HRESULT hr = RunCreatedCallback();
    if (FAILED(hr)) {
        // The settings go too, so currentSettings is null after this failure. A failing reset
        // callback below leaves both device and settings in place.
        DXUTReleaseDevice(true);
        return hr == DXUTERR_MEDIANOTFOUND ? DXUTERR_MEDIANOTFOUND : DXUTERR_CREATINGDEVICEOBJECTS;
    }
    s.deviceObjectsCreated = true;
    hr = RunResetCallback();
    if (FAILED(hr)) return hr == DXUTERR_MEDIANOTFOUND ? DXUTERR_MEDIANOTFOUND : DXUTERR_RESETTINGDEVICEOBJECTS;
    s.deviceObjectsReset = true;
    return S_OK;
}

// Resets the device in place with the current settings. D3DERR_DEVICELOST means try later,
// DXUTERR_RESETTINGDEVICE leads the callers to build a new device, and a failing game callback
// gives one of the two codes on which they close down.
HRESULT DXUTRestoreDevice() {
    FrameworkState& s = GetFrameworkState();
    if (!s.device || !s.currentSettings) return E_FAIL;
    // The flag keeps the lost callback from running again on each retry while the device stays
    // lost.
    if (s.deviceObjectsReset) {
        RunLostCallback();
        s.deviceObjectsReset = false;
    }
    DXUTSetWindowStyleForMode(DXUTGetWindow(), DXUTIsWindowed());
    if (!s.device->Reset(ToDeviceParams(*s.currentSettings)))
        return s.device->IsLost() ? D3DERR_DEVICELOST : DXUTERR_RESETTINGDEVICE;
    RefreshDeviceDescription();
    const HRESULT hr = RunResetCallback();
    if (FAILED(hr)) {
        // Lets the game drop whatever the failed callback had already made. deviceObjectsReset is
        // still false, so the next attempt does not repeat this call.
        RunLostCallback();
        return hr == DXUTERR_MEDIANOTFOUND ? DXUTERR_MEDIANOTFOUND : DXUTERR_RESETTINGDEVICEOBJECTS;
    }
    s.deviceObjectsReset = true;
    return hr;
}

// Undoes the lifecycle in reverse: lost, destroyed, then the device itself, which still exists
// while the callbacks run. Without a device the callbacks are skipped, but the description, caps
// and deviceCreated are cleared all the same.
void DXUTReleaseDevice(bool releaseSettings) {
    FrameworkState& s = GetFrameworkState();
    if (s.device) {
        s.insideDeviceCallback = true;
        if (s.deviceLostFunc) s.deviceLostFunc();
        s.deviceObjectsReset = false;
        if (s.deviceDestroyedFunc) s.deviceDestroyedFunc();
        s.deviceObjectsCreated = false;
        s.insideDeviceCallback = false;
        s.device.reset();
    }
    if (releaseSettings) s.currentSettings.reset();
    s.backBuffer = BackBufferDesc{};
    s.caps = DeviceCaps{};
    s.deviceCreated = false;
}

HRESULT DXUTRunMessageLoop() {
    FrameworkState& s = GetFrameworkState();
    s.insideMainloop = true;
    if (!s.device) {
        if (s.deviceCreateCalled) {
            // An exit code already set, for example by a reported error, is kept; 1 only stands in
            // when there is none.
            if (s.exitCode == 0) s.exitCode = 1;
            s.insideMainloop = false;
            return E_FAIL;
        }
        // A game that never asked for a device gets a windowed one. The 640 by 480 wish is raised
        // to 1024 by 768 by DXUTSwitchDevice.
        const HRESULT hr = DXUTOpenDevice(0, true, 640, 480, nullptr, nullptr);
        if (FAILED(hr)) {
            if (s.exitCode == 0) s.exitCode = 1;
            s.insideMainloop = false;
            return hr;
        }
    }
    if (!s.initialized || !s.windowCreated || !s.device) {
        if (s.exitCode == 0) s.exitCode = 1;
        s.insideMainloop = false;
        return E_FAIL;
    }

    const DeviceCaps& caps = s.caps;
    // Either side below 1024 brings up the question, and any answer but yes ends the loop with
    // E_FAIL before the first frame.
    if (caps.maxTextureWidth < kMinTextureSize || caps.maxTextureHeight < kMinTextureSize) {
        const plat::MessageBoxResult answer = plat::ShowMessageBox(
            L"Minimum Requirements",
            L"- Your graphics card doesn't support large textures (1024x1024) or it doesn't have enough video "
            L"memory\n\n The application may not work properly if run.  Do you wish to continue?",
            plat::MessageBoxKind::YesNo);
        if (answer != plat::MessageBoxResult::Yes) {
            s.insideMainloop = false;
            return E_FAIL;
        }
    }

    for (;;) {
        if (DXUTTakeCloseSignal()) DXUTRequestClose();
        // A critical error's quit request counts as the quit message.
        if (TakeQuitRequest(nullptr)) break;
        plat::WindowMessage m;
        // One message is taken per turn and a frame runs only when none is waiting, so input is
        // handled before the game moves on.
        if (plat::PollMessage(m)) {
            if (m.type == plat::MessageType::Quit) break;
            DXUTWindowProc(m);
        } else {
            DXUTRaiseWindowOnRequest();
            DXUTRunFrame();
        }
    }
    s.insideMainloop = false;
    return S_OK;
}

void DXUTRunFrame() {
    FrameworkState& s = GetFrameworkState();
    if (!s.device) return;
    // Gives the processor away while there is nothing to draw. The waits add up: a lost device
    // that is still unavailable costs 500 and then 1000 ms per frame.
    if (s.deviceLost || DXUTIsDrawingStopped()) Sleep(500);
    if (!s.active) {
        // The check for stopped time keeps this from adding another pause on every inactive frame,
        // which a single resume could not undo.
        if (g_bPauseWhenInactive && !DXUTIsTimeStopped()) DXUTPauseCounters(true, false);
        Sleep(100);
    }
    if (s.deviceLost && !DXUTIsDrawingStopped()) {
        const plat::DeviceState state = s.device->TestState();
        if (state == plat::DeviceState::Lost) {
            Sleep(1000);
            return;
        }
        if (state == plat::DeviceState::NotReset) {
            // The desktop's format is fixed on this platform, so a reset never
            // needs settings for another adapter format.
            const HRESULT hr = DXUTRestoreDevice();
            // Follows the same cases as DXUTSwitchDevice: close down when the game's objects fail,
            // wait when the device is lost again, otherwise build a new device with the same
            // settings.
            if (FAILED(hr)) {
                if (hr == DXUTERR_MEDIANOTFOUND || hr == DXUTERR_RESETTINGDEVICEOBJECTS) {
                    DXUTReportError(hr);
                    DXUTCloseDown();
                    return;
                }
                if (hr == D3DERR_DEVICELOST) {
                    Sleep(500);
                    return;
                }
                const DXUTDeviceSettings again = DXUTGetDeviceSettings();
                if (FAILED(DXUTSwitchDevice(&again, nullptr, true))) {
                    DXUTCloseDown();
                    return;
                }
            }
        }
        s.deviceLost = false;
    }

    double time = 0.0, absolute = 0.0;
    float elapsed = 0.0f;
    s.timer.GetTimeValues(time, absolute, elapsed);
    // The step replaces the measured one and adds to the last frame's time, so 10.0 s and a step
    // of 0.0333 give 10.0333 however long the frame took.
    if (s.constantFrameTime) {
        elapsed = s.constantTimePerFrame;
        time = s.time + elapsed;
    }
    s.time = time;
    s.elapsedTime = elapsed;

    if (s.frameMoveFunc) s.frameMoveFunc(s.device.get(), time, elapsed);
    // The move callback may have closed the device, so it is checked again before drawing and once
    // more before presenting.
    if (!s.device) return;

    if (!DXUTIsDrawingStopped()) {
        if (s.frameRenderFunc) s.frameRenderFunc(s.device.get(), time, elapsed);
        if (!s.device) return;
        // Loss is noticed here and dealt with at the start of the next frame. A failed present on
        // a device that is not lost is passed over.
        if (!s.device->Present() && s.device->IsLost()) s.deviceLost = true;
    }
    if (s.frameObserver) s.frameObserver();
}
