#pragma once
// The window and device framework: one record of state reached through small
// accessors, the game-callback setters, start-up with the command line, the
// error box with its exit codes, the window procedure with the pause counts,
// the device lifecycle and the main loop. It sits on our platform layer
// (window, event pump, render device); the game plugs in through callbacks.

#include "core/HResult.h"
#include "framework/DeviceSettings.h"
#include "platform/Input.h"
#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class RenderDevice;
class Window;
struct DeviceParams;
} // namespace plat

struct BackBufferDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    SurfaceFormat format = SurfaceFormat::Unknown;
};

using LPDXUTCALLBACKISDEVICEACCEPTABLE = AcceptDeviceFn;
using LPDXUTCALLBACKMODIFYDEVICESETTINGS = bool (*)(DXUTDeviceSettings* settings, const DeviceCaps& caps);
using LPDXUTCALLBACKDEVICECREATED = HRESULT (*)(plat::RenderDevice* device, const BackBufferDesc& backBuffer);
using LPDXUTCALLBACKDEVICERESET = HRESULT (*)(plat::RenderDevice* device, const BackBufferDesc& backBuffer);
using LPDXUTCALLBACKDEVICELOST = void (*)();
using LPDXUTCALLBACKDEVICEDESTROYED = void (*)();
using LPDXUTCALLBACKFRAMEMOVE = void (*)(plat::RenderDevice* device, double time, float elapsed);
using LPDXUTCALLBACKFRAMERENDER = void (*)(plat::RenderDevice* device, double time, float elapsed);
using LPDXUTCALLBACKKEYBOARD = void (*)(int key, bool keyDown, bool altDown);
using LPDXUTCALLBACKMOUSE = void (*)(bool left, bool right, bool middle, bool extra1, bool extra2, int wheelDelta,
                                     int x, int y);
using LPDXUTCALLBACKMSGPROC = long (*)(const plat::WindowMessage& message, bool* noFurtherProcessing);
// Called after every fullscreen toggle with the mode the device is now in.
using LPDXUTCALLBACKFULLSCREENTOGGLED = void (*)(bool fullscreen);

// Makes the render device for the window (null window: headless). Tests
// install their own; the default uses the window when it is open.
using DXUTDeviceFactory = std::unique_ptr<plat::RenderDevice> (*)(plat::Window* window,
                                                                  const plat::DeviceParams& params);
// The loop's sleeps, in milliseconds; tests record them instead.
using DXUTSleepFunc = void (*)(uint32_t ms);
// The desktop size the enumeration and the mode switch use; false when the
// video system cannot tell. Tests answer with fixed sizes.
using DXUTDesktopQuery = bool (*)(int& width, int& height);
// Called by the main loop after every frame it has moved and drawn, so a
// test can watch the running game and hand it a player's input; the game
// installs none.
using DXUTFrameObserver = void (*)();

// A stopwatch whose stopped periods are left out of its time.
class DXUTTimer {
public:
    void Reset();
    void Start();
    void Stop();
    // Running time in seconds and the time since the previous call.
    void GetTimeValues(double& time, double& absolute, float& elapsed);

private:
    double Now() const;
    bool stopped_ = true;
    double base_ = 0.0;       // absolute time at which running time was 0
    double stopTime_ = 0.0;   // absolute time of the last stop
    double lastElapsed_ = 0.0;
};

struct FrameworkState {
    FrameworkState();
    ~FrameworkState();

    // Direct3D: the renderer's capabilities stand for the Direct3D object.
    bool d3dCreated = false;
    plat::Capabilities rendererCaps;
    std::unique_ptr<plat::RenderDevice> device;
    bool enumerationBuilt = false;
    DeviceEnumeration enumeration;
    std::unique_ptr<DXUTDeviceSettings> currentSettings;

    BackBufferDesc backBuffer;
    DeviceCaps caps;

    std::unique_ptr<plat::Window> window;
    bool windowHandlesValid = false;  // forgotten when the window closes
    int windowedClientWidth = 0, windowedClientHeight = 0;
    int fullscreenClientWidth = 0, fullscreenClientHeight = 0;
    int windowX = 0, windowY = 0;
    bool createdAtDefaultPosition = true;

    DXUTTimer timer;
    double time = 0.0;
    float elapsedTime = 0.0f;
    bool constantFrameTime = false;
    float constantTimePerFrame = 0.0333f;

    bool allowShortcutKeysWhenFullscreen = true;
    bool allowShortcutKeysWhenWindowed = true;
    bool allowShortcutKeys = true;

    bool showMsgBoxOnError = true;
    bool handleDefaultHotkeys = true;
    bool showCursorWhenFullscreen = false;
    bool clipCursorWhenFullscreen = false;

    int32_t exitCode = 0;
    bool startupCalled = false;
    bool initialized = false;
    bool windowCreateCalled = false;
    bool windowCreated = false;
    bool deviceCreateCalled = false;
    bool deviceCreated = false;
    bool deviceObjectsCreated = false;
    bool deviceObjectsReset = false;
    bool insideDeviceCallback = false;
    bool insideMainloop = false;
    bool deviceLost = false;
    bool active = true;
    bool minimized = false;
    bool maximized = false;
    bool minimizedWhileFullscreen = false;
    bool ignoreSizeChange = true;
    bool autoChangeAdapter = true;

    int32_t pauseRenderingCount = 0;
    int32_t pauseTimeCount = 0;

    int overrideAdapterOrdinal = -1;
    bool overrideWindowed = false;
    bool overrideFullscreen = false;
    bool overrideForceHAL = false;
    bool overrideForceREF = false;
    bool overrideForcePureHWVP = false;
    bool overrideForceHWVP = false;
    bool overrideForceSWVP = false;
    int overrideWidth = 0;
    int overrideHeight = 0;
    int overrideStartX = -1;
    int overrideStartY = -1;
    bool overrideConstantFrameTime = false;
    float overrideConstantTimePerFrame = 0.0333f;
    int overrideQuitAfterFrame = 0;
    bool firstDeviceSettingsApplied = false;

    LPDXUTCALLBACKISDEVICEACCEPTABLE isDeviceAcceptableFunc = nullptr;
    LPDXUTCALLBACKMODIFYDEVICESETTINGS modifyDeviceSettingsFunc = nullptr;
    LPDXUTCALLBACKDEVICECREATED deviceCreatedFunc = nullptr;
    LPDXUTCALLBACKDEVICERESET deviceResetFunc = nullptr;
    LPDXUTCALLBACKDEVICELOST deviceLostFunc = nullptr;
    LPDXUTCALLBACKDEVICEDESTROYED deviceDestroyedFunc = nullptr;
    LPDXUTCALLBACKFRAMEMOVE frameMoveFunc = nullptr;
    LPDXUTCALLBACKFRAMERENDER frameRenderFunc = nullptr;
    LPDXUTCALLBACKKEYBOARD keyboardFunc = nullptr;
    LPDXUTCALLBACKMOUSE mouseFunc = nullptr;
    bool notifyOnMouseMove = false;
    LPDXUTCALLBACKMSGPROC windowMsgFunc = nullptr;
    LPDXUTCALLBACKFULLSCREENTOGGLED fullscreenToggledFunc = nullptr;

    bool keys[256] = {};
    bool mouseButtons[5] = {};

    std::wstring windowTitle;
    std::wstring commandLine;
    bool commandLineGiven = false;

    DXUTDeviceFactory deviceFactory = nullptr;
    DXUTSleepFunc sleepFunc = nullptr;
    DXUTDesktopQuery desktopQuery = nullptr;
    DXUTFrameObserver frameObserver = nullptr;
};

FrameworkState& GetFrameworkState();
// Closes the framework down and puts every field back to its construction
// value (the test seams too), as at a fresh start.
void DXUTResetFrameworkState();

// Callback setters.
void DXUTSetDeviceCreatedFunc(LPDXUTCALLBACKDEVICECREATED fn);
void DXUTSetDeviceResetFunc(LPDXUTCALLBACKDEVICERESET fn);
void DXUTSetDeviceLostFunc(LPDXUTCALLBACKDEVICELOST fn);
void DXUTSetDeviceDestroyedFunc(LPDXUTCALLBACKDEVICEDESTROYED fn);
void DXUTSetFrameMoveFunc(LPDXUTCALLBACKFRAMEMOVE fn);
void DXUTSetFrameRenderFunc(LPDXUTCALLBACKFRAMERENDER fn);
void DXUTSetKeyboardFunc(LPDXUTCALLBACKKEYBOARD fn);
void DXUTSetMouseFunc(LPDXUTCALLBACKMOUSE fn, bool includeMouseMove);
void DXUTSetMessageFunc(LPDXUTCALLBACKMSGPROC fn);
void DXUTSetFullscreenToggledFunc(LPDXUTCALLBACKFULLSCREENTOGGLED fn);
void DXUTSetCursorOptions(bool showCursorWhenFullscreen, bool clipCursorWhenFullscreen);
void DXUTSetShortcutKeyOptions(bool allowWhenFullscreen, bool allowWhenWindowed);
void DXUTSetConstantFrameTime(bool enabled, float timePerFrame);

// Test and platform seams.
void DXUTSetDeviceFactory(DXUTDeviceFactory factory);
void DXUTSetSleepFunc(DXUTSleepFunc fn);
void DXUTSetDesktopQuery(DXUTDesktopQuery query);
// The desktop size through the installed query, or else from the monitor of
// the framework's window (the primary one while it has none); false when it
// cannot be told.
bool DXUTQueryDesktopSize(int& width, int& height);
void DXUTSetFrameObserver(DXUTFrameObserver observer);
// The full command line (program name first). Without it the process's own
// command line is read.
void DXUTSetCommandLine(const std::wstring& commandLine);

HRESULT DXUTStartup(bool parseCommandLine, bool handleDefaultHotkeys, bool showMsgBoxOnError);
void DXUTReadCommandLine();
// The command line's arguments after the program name, each without its one
// leading '-' or '/'.
std::vector<std::wstring> DXUTGetCommandLineArguments();
// Whether arg is the option name (compared as the framework's options are:
// any case, as many characters as the name has); value gets the text after
// "name:", empty when there is none.
bool DXUTCommandLineOption(const std::wstring& arg, const wchar_t* name, std::wstring* value);
void DXUTApplyCommandLineOverrides(DXUTDeviceSettings* settings);
HRESULT DXUTReportError(HRESULT code);
// The exit code the table gives a framework error (1 for unknown codes).
int DXUTExitCodeForError(HRESULT code);
// The error box's text for a known code; empty for unknown ones.
std::wstring DXUTErrorText(HRESULT code);
void DXUTCloseDown();
const DeviceEnumeration& DXUTGetEnumeration(bool forceEnumerate = false);
HRESULT DXUTChooseDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceSettings* in,
                                 const DXUTMatchOptions* options);

// Accessors.
bool DXUTGetDirect3D();
plat::RenderDevice* DXUTGetDevice();
plat::Window* DXUTGetWindow();
plat::Window* DXUTGetWindowHandle();
bool DXUTIsWindowed();
bool DXUTIsWindowedMode();
bool DXUTIsDrawingStopped();
bool DXUTIsTimeStopped();
int DXUTGetExitValue();
double DXUTGetTime();
float DXUTGetElapsedTime();
DXUTDeviceSettings DXUTGetDeviceSettings();
const BackBufferDesc& DXUTGetBackBufferDesc();
bool DXUTIsMouseButtonDown(int virtualButton);
// The command line asked for a mode (-windowed or -fullscreen).
bool DXUTIsModeForcedByCommandLine();

// Window.
HRESULT DXUTOpenWindow(const wchar_t* title, int x = plat::kDefaultPosition, int y = plat::kDefaultPosition);
long DXUTWindowProc(const plat::WindowMessage& message);
void DXUTPauseCounters(bool pauseTime, bool pauseRendering);
bool DXUTIsKeyHeld(int virtualKey);
HRESULT DXUTToggleFullscreen();
void DXUTCheckWindowSize();
void DXUTCheckWindowMonitor();
HRESULT DXUTGetAdapterFromMonitor(int monitor, uint32_t* adapterOrdinal);
void DXUTSetWindowStyleForMode(plat::Window* window, bool windowed);
// The close path shared by the window's close button and the signals.
void DXUTRequestClose();

// Device lifecycle and main loop.
HRESULT DXUTOpenDevice(uint32_t adapterOrdinal, bool windowed, int width, int height,
                       LPDXUTCALLBACKISDEVICEACCEPTABLE acceptable, LPDXUTCALLBACKMODIFYDEVICESETTINGS modify);
HRESULT DXUTSwitchDevice(const DXUTDeviceSettings* newSettings, plat::RenderDevice* outsideDevice, bool forceRecreate);
HRESULT DXUTBeginDevice();
HRESULT DXUTRestoreDevice();
void DXUTReleaseDevice(bool releaseSettings);
HRESULT DXUTRunMessageLoop();
void DXUTRunFrame();
// Once per frame of the message loop: when a later start of the game was
// refused since the last look, the window comes to the front (restored when
// minimised) and error.log keeps a record of it.
void DXUTRaiseWindowOnRequest();

// Shared by the framework's own files.
void DXUTApplyShortcutKeyChoice();
bool DXUTTakeCloseSignal();
void DXUTRegisterExitCloseDownAfterDevice();

// The loading stages finish with this set; from then on losing activation
// pauses game time (read by the window procedure and the main loop).
extern uint8_t g_bPauseWhenInactive;
