/*
 * Keeps the framework's single state object and the rules around it: building it on first use,
 * starting up, reading the command line, reporting errors and closing down. Callers reach the
 * state through GetFrameworkState, and the setters and getters are thin accessors on it. Startup
 * reads the command line into override fields, which later win over requested device settings and
 * frame time. Close-down undoes startup in a fixed order: close message, device, enumeration,
 * window. It runs on request, after a fatal error or at process exit, and the state object
 * survives it until it is deleted or replaced.
 */
#include "framework/Framework.h"

#include "core/Logger.h"
#include "core/TextConvert.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"

#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

// Nonzero makes DXUTWindowProc stop game time when the window is deactivated. It lives outside the
// state object, so DXUTResetFrameworkState has to clear it separately.
uint8_t g_bPauseWhenInactive = 0;

namespace {

// Null before the first GetFrameworkState call and again after DestroyState.
FrameworkState* g_pState = nullptr;

// Runs at exit and may be registered twice; the second run finds a null pointer and returns.
void DestroyState() {
    if (!g_pState) return;
    // Close-down must come before the pointer is cleared: it calls GetFrameworkState, which would
    // build a fresh state if it found null.
    DXUTCloseDown();
    delete g_pState;
    g_pState = nullptr;
}

} // namespace

// The stopwatch.
double DXUTTimer::Now() const { return plat::NowSeconds(); }

// Makes the present moment time zero and leaves the timer running, whatever it was doing before.
void DXUTTimer::Reset() {
    const double now = Now();
    base_ = now;
    lastElapsed_ = now;
    stopTime_ = 0.0;
    stopped_ = false;
}

// Resumes without counting the pause: base_ moves forward by its length. Stopped at 10 s with
// base_ 2 and started at 15 s, base_ becomes 7, so the time reads 8 s both before and after. On a
// running timer the base stays, and just the elapsed measurement restarts.
void DXUTTimer::Start() {
    const double now = Now();
    if (stopped_) base_ += now - stopTime_;
    stopTime_ = 0.0;
    // Without this the first frame after a pause would report the whole pause as its elapsed time.
    lastElapsed_ = now;
    stopped_ = false;
}

// A second stop is ignored, so the first stop time is kept and Start later removes the full pause.
void DXUTTimer::Stop() {
    if (stopped_) return;
    const double now = Now();
    stopTime_ = now;
    lastElapsed_ = now;
    stopped_ = true;
}

// Reading has a side effect: elapsed is the time since the previous reading, so a second caller in
// the same frame would take time away from the first. While stopped, all readings use stopTime_;
// Stop also set lastElapsed_ to it, so elapsed is 0.
void DXUTTimer::GetTimeValues(double& time, double& absolute, float& elapsed) {
    const double now = stopped_ ? stopTime_ : Now();
    double e = now - lastElapsed_;
    lastElapsed_ = now;
    // Guards against a clock that steps backwards; elapsed time is not negative for callers.
    if (e < 0.0) e = 0.0;
    elapsed = static_cast<float>(e);
    absolute = now;
    time = now - base_;
}

FrameworkState::FrameworkState() = default;

FrameworkState::~FrameworkState() {
    // The device draws on the window's renderer: it goes first.
    device.reset();
    window.reset();
}

// Builds the state on first use, so callers need no setup call. The reference becomes invalid when
// DXUTResetFrameworkState or DestroyState deletes the object, so it should not be kept across
// those.
FrameworkState& GetFrameworkState() {
    if (!g_pState) {
        g_pState = new FrameworkState;
        // Registered once the state is built, so objects built on first use
        // after it (the application) are destroyed before its close-down.
        static bool registered = false;
        // The flag is separate from g_pState because the state can be built more than once in a
        // process, while one exit registration is enough here.
        if (!registered) {
            registered = true;
            std::atexit(DestroyState);
        }
    }
    return *g_pState;
}

// Exit handlers run in reverse order of registration, so this later entry runs before the one made
// in GetFrameworkState, which then has nothing left to do.
void DXUTRegisterExitCloseDownAfterDevice() {
    // The platform layer builds its own registries on first use, with the
    // first device; the close-down at exit releases that device, so it must
    // run while they still exist: registered again once they do.
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit(DestroyState);
}

// Closes everything down and starts over with default fields, which drops callbacks, command line
// overrides and pause counts. Without a state there is nothing to reset, and none is built.
void DXUTResetFrameworkState() {
    if (!g_pState) return;
    DXUTCloseDown();
    delete g_pState;
    g_pState = new FrameworkState;
    g_bPauseWhenInactive = 0;
}

void DXUTSetDeviceCreatedFunc(LPDXUTCALLBACKDEVICECREATED fn) { GetFrameworkState().deviceCreatedFunc = fn; }
void DXUTSetDeviceResetFunc(LPDXUTCALLBACKDEVICERESET fn) { GetFrameworkState().deviceResetFunc = fn; }
void DXUTSetDeviceLostFunc(LPDXUTCALLBACKDEVICELOST fn) { GetFrameworkState().deviceLostFunc = fn; }
void DXUTSetDeviceDestroyedFunc(LPDXUTCALLBACKDEVICEDESTROYED fn) { GetFrameworkState().deviceDestroyedFunc = fn; }
void DXUTSetFrameMoveFunc(LPDXUTCALLBACKFRAMEMOVE fn) { GetFrameworkState().frameMoveFunc = fn; }
void DXUTSetFrameRenderFunc(LPDXUTCALLBACKFRAMERENDER fn) { GetFrameworkState().frameRenderFunc = fn; }
void DXUTSetKeyboardFunc(LPDXUTCALLBACKKEYBOARD fn) { GetFrameworkState().keyboardFunc = fn; }
// Without includeMouseMove, plain moves neither reach the callback nor refresh the recorded button
// state; button and wheel messages still do both.
void DXUTSetMouseFunc(LPDXUTCALLBACKMOUSE fn, bool includeMouseMove) {
    FrameworkState& s = GetFrameworkState();
    s.mouseFunc = fn;
    s.notifyOnMouseMove = includeMouseMove;
}
void DXUTSetMessageFunc(LPDXUTCALLBACKMSGPROC fn) { GetFrameworkState().windowMsgFunc = fn; }
void DXUTSetFullscreenToggledFunc(LPDXUTCALLBACKFULLSCREENTOGGLED fn) {
    GetFrameworkState().fullscreenToggledFunc = fn;
}

void DXUTSetCursorOptions(bool showCursorWhenFullscreen, bool clipCursorWhenFullscreen) {
    FrameworkState& s = GetFrameworkState();
    s.showCursorWhenFullscreen = showCursorWhenFullscreen;
    s.clipCursorWhenFullscreen = clipCursorWhenFullscreen;
}

namespace {

// Shortcut keys and the accessibility-key settings have no counterpart on
// this platform (no keyboard hook, no sticky/toggle/filter-key state to
// save); the choice is still recorded so the mode rules stay visible.
void AllowShortcutKeys(bool allow) { GetFrameworkState().allowShortcutKeys = allow; }

} // namespace

// Picks the choice for the current mode. Before a device has settings DXUTIsWindowed returns
// false, so the fullscreen choice applies.
void DXUTApplyShortcutKeyChoice() {
    FrameworkState& s = GetFrameworkState();
    AllowShortcutKeys(DXUTIsWindowed() ? s.allowShortcutKeysWhenWindowed : s.allowShortcutKeysWhenFullscreen);
}

void DXUTSetShortcutKeyOptions(bool allowWhenFullscreen, bool allowWhenWindowed) {
    FrameworkState& s = GetFrameworkState();
    s.allowShortcutKeysWhenFullscreen = allowWhenFullscreen;
    s.allowShortcutKeysWhenWindowed = allowWhenWindowed;
    // Before startup the choices are merely stored; DXUTWindowProc applies them whenever the
    // window is activated.
    if (s.initialized) DXUTApplyShortcutKeyChoice();
}

// A frame time from the command line beats any argument given here, including a request to switch
// constant frame time off.
void DXUTSetConstantFrameTime(bool enabled, float timePerFrame) {
    FrameworkState& s = GetFrameworkState();
    if (s.overrideConstantFrameTime) {
        enabled = s.overrideConstantFrameTime;
        timePerFrame = s.overrideConstantTimePerFrame;
    }
    s.constantFrameTime = enabled;
    s.constantTimePerFrame = timePerFrame;
}

void DXUTSetDeviceFactory(DXUTDeviceFactory factory) { GetFrameworkState().deviceFactory = factory; }
void DXUTSetSleepFunc(DXUTSleepFunc fn) { GetFrameworkState().sleepFunc = fn; }
void DXUTSetDesktopQuery(DXUTDesktopQuery query) { GetFrameworkState().desktopQuery = query; }
// An installed query replaces the platform's answer entirely. On failure the platform path still
// writes both outputs, so callers must test the result before using them.
bool DXUTQueryDesktopSize(int& width, int& height) {
    const FrameworkState& s = GetFrameworkState();
    if (s.desktopQuery) return s.desktopQuery(width, height);
    plat::DesktopInfo info;
    // A closed window is not passed on: its object may still exist after its handles have been
    // given up.
    const bool ok = plat::QueryDesktop(s.windowHandlesValid ? s.window.get() : nullptr, info);
    width = info.width;
    height = info.height;
    return ok;
}
void DXUTSetFrameObserver(DXUTFrameObserver observer) { GetFrameworkState().frameObserver = observer; }
void DXUTSetCommandLine(const std::wstring& commandLine) {
    FrameworkState& s = GetFrameworkState();
    s.commandLine = commandLine;
    s.commandLineGiven = true;
}

namespace {

// A volatile sig_atomic_t is the type that C++ lets a signal handler write without further
// synchronisation.
volatile std::sig_atomic_t g_closeSignal = 0;

// Does nothing but raise the flag, since very little is allowed inside a signal handler; the
// closing itself happens in normal code that polls DXUTTakeCloseSignal.
void OnCloseSignal(int) { g_closeSignal = 1; }

// The process's command line as one text, arguments joined by blanks.
std::wstring ProcessCommandLine() {
    // Linux lists the arguments here with a zero byte after each one. The trailing zeros are cut
    // first, so that the text does not end in blanks.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    for (char& c : bytes)
        if (c == '\0') c = ' ';
    return Utf8ToWide(bytes);
}

} // namespace

// Reads and clears the request, so one signal is reported once; several signals between two calls
// count as one.
bool DXUTTakeCloseSignal() {
    if (!g_closeSignal) return false;
    g_closeSignal = 0;
    return true;
}

// Prepares everything a window and device need. The initialized flag is set just on full success,
// while startupCalled is set at once, so DXUTOpenWindow does not start the framework a second
// time.
HRESULT DXUTStartup(bool parseCommandLine, bool handleDefaultHotkeys, bool showMsgBoxOnError) {
    FrameworkState& s = GetFrameworkState();
    s.startupCalled = true;
    // Window close, Ctrl+C and a termination request all take the
    // framework's close path instead of ending the process on the spot.
    std::signal(SIGINT, OnCloseSignal);
    std::signal(SIGTERM, OnCloseSignal);
    // Set before the command line is read, so that noerrormsgboxes can still turn it off, and
    // before the checks below, which may report errors.
    s.showMsgBoxOnError = showMsgBoxOnError;
    s.handleDefaultHotkeys = handleDefaultHotkeys;
    if (parseCommandLine) DXUTReadCommandLine();

    // The renderer runtime stands for the helper library: the platform layer
    // is written for major version 2.
    if (plat::QueryRuntimeVersion().major != 2) {
        DXUTReportError(DXUTERR_INCORRECTVERSION);
        return DXUTERR_INCORRECTVERSION;
    }
    // The probe is skipped while an earlier result stands; DXUTCloseDown clears the flag, so a
    // startup after it probes again.
    if (!s.d3dCreated) {
        plat::Capabilities caps;
        if (!plat::ProbeCapabilities(caps)) {
            DXUTReportError(DXUTERR_NODIRECT3D);
            return DXUTERR_NODIRECT3D;
        }
        s.rendererCaps = caps;
        s.d3dCreated = true;
    }
    s.timer.Reset();
    s.initialized = true;
    return S_OK;
}

namespace {

// Counts the space and the control characters below it, such as tabs and line ends, as separators.
bool IsBlank(wchar_t c) { return c <= 32; }

// Compares just the beginning of arg, so text after the name, such as ":800", does not prevent a
// match.
bool StartsWithNoCase(const std::wstring& arg, const wchar_t* name) {
    const size_t n = std::wcslen(name);
    if (arg.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towlower(arg[i]) != std::towlower(name[i])) return false;
    return true;
}

// The value after "name:", when there is one.
bool OptionValue(const std::wstring& arg, const wchar_t* name, std::wstring& value) {
    const size_t n = std::wcslen(name);
    // For "width:800" and the name "width", the character at index 5 is the colon and the value is
    // "800". A bare "width:" succeeds with an empty value, which the callers' parsing rejects.
    if (arg.size() <= n || arg[n] != L':') return false;
    value = arg.substr(n + 1);
    return true;
}

// Reads a leading decimal number and ignores what follows it, so "800x600" gives 800. Fails when
// there is no digit to read.
bool ParseInt(const std::wstring& text, long& out) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    out = std::wcstol(text.c_str(), &end, 10);
    return end != text.c_str();
}

constexpr long kMaxCommandLineSize = 16384;

// No option's name starts with another's, so an argument names one option
// at most and the order of the tables does not matter.
struct SwitchOption {
    const wchar_t* name;
    // A pointer to member lets one loop set any bool of the state. The value beside it is what
    // gets stored, since noerrormsgboxes clears its flag where the others set theirs.
    bool FrameworkState::*flag;
    bool value;
};
constexpr SwitchOption kSwitchOptions[] = {
    {L"windowed", &FrameworkState::overrideWindowed, true},
    {L"fullscreen", &FrameworkState::overrideFullscreen, true},
    {L"forcehal", &FrameworkState::overrideForceHAL, true},
    {L"forceref", &FrameworkState::overrideForceREF, true},
    {L"forcepurehwvp", &FrameworkState::overrideForcePureHWVP, true},
    {L"forcehwvp", &FrameworkState::overrideForceHWVP, true},
    {L"forceswvp", &FrameworkState::overrideForceSWVP, true},
    {L"noerrormsgboxes", &FrameworkState::showMsgBoxOnError, false},
};

// "name:number"; a number outside min..max is ignored, as is a missing one.
struct NumberOption {
    const wchar_t* name;
    int FrameworkState::*field;
    // Both limits are inclusive.
    long min, max;
};
// Used as limits, these two let every parsed number through.
constexpr long kLowest = std::numeric_limits<long>::min(), kHighest = std::numeric_limits<long>::max();
constexpr NumberOption kNumberOptions[] = {
    {L"adapter", &FrameworkState::overrideAdapterOrdinal, 0, kHighest},
    // A size the renderer cannot make is ignored rather than tried.
    {L"width", &FrameworkState::overrideWidth, 1, kMaxCommandLineSize},
    {L"height", &FrameworkState::overrideHeight, 1, kMaxCommandLineSize},
    {L"startx", &FrameworkState::overrideStartX, kLowest, kHighest},
    {L"starty", &FrameworkState::overrideStartY, kLowest, kHighest},
    {L"quitafterframe", &FrameworkState::overrideQuitAfterFrame, kLowest, kHighest},
};

// True when arg names one of the tables' options, which it then applies.
bool ApplyTableOption(FrameworkState& s, const std::wstring& arg) {
    // The switches match by name alone; a value after one, as in "windowed:0", is ignored and the
    // flag is still set.
    for (const SwitchOption& o : kSwitchOptions) {
        if (!StartsWithNoCase(arg, o.name)) continue;
        s.*o.flag = o.value;
        return true;
    }
    for (const NumberOption& o : kNumberOptions) {
        if (!StartsWithNoCase(arg, o.name)) continue;
        std::wstring value;
        long n = 0;
        // With "width:20000" the number is above 16384 and the field keeps its earlier value. The
        // argument still counts as handled, so the caller does not try it as something else.
        if (OptionValue(arg, o.name, value) && ParseInt(value, n) && n >= o.min && n <= o.max)
            s.*o.field = static_cast<int>(n);
        return true;
    }
    return false;
}

} // namespace

// Splits the command line at blanks, drops the program name and strips one leading dash or slash
// per argument. The line "my game" -windowed /width:800, with the program name quoted, gives
// "windowed" and "width:800".
std::vector<std::wstring> DXUTGetCommandLineArguments() {
    const FrameworkState& s = GetFrameworkState();
    // The flag, rather than an empty test, decides the source, so a caller can set an empty
    // command line and have it respected.
    const std::wstring line = s.commandLineGiven ? s.commandLine : ProcessCommandLine();
    std::vector<std::wstring> args;
    size_t i = 0;
    // Skip the program name.
    if (i < line.size() && line[i] == L'"') {
        ++i;
        while (i < line.size() && line[i] != L'"') ++i;
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !IsBlank(line[i])) ++i;
    }
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        std::wstring arg = line.substr(start, i - start);
        // One mark is removed, so "--x" becomes "-x". A lone dash stays in the list as an empty
        // argument, which matches no option name.
        if (!arg.empty() && (arg[0] == L'-' || arg[0] == L'/')) arg.erase(0, 1);
        args.push_back(std::move(arg));
    }
    return args;
}

// Tests one argument for callers with options of their own. Pass null when the value does not
// matter; otherwise it is cleared first, so a missing value is not confused with old text.
bool DXUTCommandLineOption(const std::wstring& arg, const wchar_t* name, std::wstring* value) {
    if (!StartsWithNoCase(arg, name)) return false;
    if (value) {
        value->clear();
        OptionValue(arg, name, *value);
    }
    return true;
}

// Stores what it finds in the state's override fields; unknown arguments are skipped without an
// error. Apart from the frame time and the message box switch, the overrides take effect when
// later code consults them.
void DXUTReadCommandLine() {
    FrameworkState& s = GetFrameworkState();
    for (const std::wstring& arg : DXUTGetCommandLineArguments()) {
        if (ApplyTableOption(s, arg)) continue;
        if (StartsWithNoCase(arg, L"constantframetime")) {
            std::wstring value;
            // The frame time used when the option stands without a value. A value that is not a
            // number becomes 0 and is dropped by the test below.
            float seconds = 0.0333f;
            if (OptionValue(arg, L"constantframetime", value)) {
                wchar_t* end = nullptr;
                const double v = std::wcstod(value.c_str(), &end);
                seconds = end != value.c_str() ? static_cast<float>(v) : 0.0f;
            }
            // A frame time of zero or less would stop the game's clock.
            if (seconds > 0.0f) {
                // The override must be stored before the setter is called, since the setter reads
                // it back and uses it for later calls as well.
                s.overrideConstantFrameTime = true;
                s.overrideConstantTimePerFrame = seconds;
                DXUTSetConstantFrameTime(true, seconds);
            }
        }
    }
}

// Rewrites just the settings that the command line names, using -1 as "no adapter given" and 0 as
// "no size given". When options conflict, windowed beats fullscreen, reference beats hardware, and
// vertex processing goes by pure hardware, then hardware, then software.
void DXUTApplyCommandLineOverrides(DXUTDeviceSettings* settings) {
    if (!settings) return;
    const FrameworkState& s = GetFrameworkState();
    if (s.overrideAdapterOrdinal != -1) settings->AdapterOrdinal = static_cast<uint32_t>(s.overrideAdapterOrdinal);
    if (s.overrideFullscreen) settings->pp.windowed = false;
    if (s.overrideWindowed) settings->pp.windowed = true;
    if (s.overrideForceREF)
        settings->deviceType = DeviceType::Reference;
    else if (s.overrideForceHAL)
        settings->deviceType = DeviceType::Hardware;
    if (s.overrideWidth != 0) settings->pp.backBufferWidth = static_cast<uint32_t>(s.overrideWidth);
    if (s.overrideHeight != 0) settings->pp.backBufferHeight = static_cast<uint32_t>(s.overrideHeight);
    if (s.overrideForcePureHWVP) {
        // The mask removes the previous vertex processing choice first, because Direct3D 9 expects
        // exactly one. The two branches below also clear the pure flag, which does not go with
        // software processing.
        settings->BehaviorFlags &= ~VERTEXPROCESSING_MASK;
        settings->BehaviorFlags |= CREATE_HARDWARE_VERTEXPROCESSING | CREATE_PUREDEVICE;
    } else if (s.overrideForceHWVP) {
        settings->BehaviorFlags &= ~(VERTEXPROCESSING_MASK | CREATE_PUREDEVICE);
        settings->BehaviorFlags |= CREATE_HARDWARE_VERTEXPROCESSING;
    } else if (s.overrideForceSWVP) {
        settings->BehaviorFlags &= ~(VERTEXPROCESSING_MASK | CREATE_PUREDEVICE);
        settings->BehaviorFlags |= CREATE_SOFTWARE_VERTEXPROCESSING;
    }
}

// Turns an error into the process's exit value: the nine consecutive codes give 2 to 10, anything
// unlisted gives 1. The last listed code gives 0, as its text announces a switch of rasterizer
// rather than a failure.
int DXUTExitCodeForError(HRESULT code) {
    switch (static_cast<uint32_t>(code)) {
    case 0x80040901u: return 2;
    case 0x80040902u: return 3;
    case 0x80040903u: return 4;
    case 0x80040904u: return 5;
    case 0x80040905u: return 6;
    case 0x80040906u: return 7;
    case 0x80040907u: return 8;
    case 0x80040908u: return 9;
    case 0x80040909u: return 10;
    case 0x80041001u: return 0;
    default: return 1;
    }
}

// An empty result means there is nothing to show, and DXUTReportError then opens no message box.
std::wstring DXUTErrorText(HRESULT code) {
    switch (static_cast<uint32_t>(code)) {
    case 0x80040901u:
        return L"Could not initialize Direct3D. You may want to check that the latest version of DirectX is "
               L"correctly installed on your system.  Also make sure that this program was compiled with header "
               L"files that match the installed DirectX DLLs.";
    case 0x80040902u: return L"Could not find any compatible Direct3D devices.";
    case 0x80040903u: return L"Could not find required media. Ensure that the DirectX SDK is correctly installed.";
    case 0x80040904u:
        return L"The D3D device has a non-zero reference count, meaning some objects were not released.";
    case 0x80040905u: return L"Failed creating the Direct3D device.";
    case 0x80040906u: return L"Failed resetting the Direct3D device.";
    case 0x80040907u: return L"Failed creating Direct3D device objects.";
    case 0x80040908u: return L"Failed resetting Direct3D device objects.";
    case 0x80040909u: return L"Incorrect version of Direct3D and/or D3DX.";
    case 0x80041001u:
        return L"Switching to the reference rasterizer,\na software device that implements the entire\nDirect3D "
               L"feature set, but runs very slowly.";
    default: return L"";
    }
}

// Records the exit value even when no box is shown; a later report replaces an earlier one. The
// code is handed back unchanged so that callers can return it.
HRESULT DXUTReportError(HRESULT code) {
    FrameworkState& s = GetFrameworkState();
    s.exitCode = DXUTExitCodeForError(code);
    const std::wstring text = DXUTErrorText(code);
    if (!text.empty() && s.showMsgBoxOnError) {
        // An error during startup can arrive before DXUTOpenWindow has set the title.
        const std::wstring caption = s.windowTitle.empty() ? L"DirectX Application" : s.windowTitle;
        plat::ShowMessageBox(caption, text, plat::MessageBoxKind::CriticalError);
    }
    return code;
}

// Leaves the state object usable, so callers may go on reading from it. The window steps are
// skipped when the window is already closed or gone.
void DXUTCloseDown() {
    FrameworkState& s = GetFrameworkState();
    if (s.windowHandlesValid) {
        // Sent while the device still exists, so callbacks that receive the close message can
        // still use it.
        plat::WindowMessage close;
        close.type = plat::MessageType::Close;
        DXUTWindowProc(close);
    }
    DXUTReleaseDevice(true);
    AllowShortcutKeys(true);
    // Clearing these makes the next use start from scratch: the device list is enumerated again
    // and startup probes the renderer again.
    s.enumerationBuilt = false;
    s.enumeration = DeviceEnumeration{};
    s.d3dCreated = false;
    // The window outlives its close message until the device is gone: the
    // device draws through the window's renderer.
    if (s.window) {
        s.window->Destroy();
        s.window.reset();
    }
}

// The list is built once and reused, because each build queries the platform. The returned
// reference stays on the state's own copy, whose contents a forced rebuild or a close-down
// replaces.
const DeviceEnumeration& DXUTGetEnumeration(bool forceEnumerate) {
    FrameworkState& s = GetFrameworkState();
    if (!s.enumerationBuilt || forceEnumerate) {
        int w = 0, h = 0;
        // A failed query may have written something into the sizes, so both go back to 0 to mean
        // an unknown desktop.
        if (!DXUTQueryDesktopSize(w, h)) w = h = 0;
        s.enumeration = BuildPlatformEnumeration(w, h, s.rendererCaps, s.isDeviceAcceptableFunc);
        s.enumerationBuilt = true;
    }
    return s.enumeration;
}

HRESULT DXUTChooseDeviceSettings(DXUTDeviceSettings* out, const DXUTDeviceSettings* in,
                                 const DXUTMatchOptions* options) {
    return DXUTChooseDeviceSettingsFrom(DXUTGetEnumeration(false), out, in, options);
}

bool DXUTGetDirect3D() { return GetFrameworkState().d3dCreated; }
plat::RenderDevice* DXUTGetDevice() { return GetFrameworkState().device.get(); }
// Returns null once the window has been closed, even though the object lives on until the device
// is released.
plat::Window* DXUTGetWindow() {
    FrameworkState& s = GetFrameworkState();
    return s.windowHandlesValid ? s.window.get() : nullptr;
}
plat::Window* DXUTGetWindowHandle() { return DXUTGetWindow(); }
// False also when no device settings exist yet, so false alone does not prove that the game is
// fullscreen.
bool DXUTIsWindowed() {
    const FrameworkState& s = GetFrameworkState();
    return s.currentSettings ? s.currentSettings->pp.windowed : false;
}
bool DXUTIsWindowedMode() { return DXUTIsWindowed(); }

bool DXUTIsModeForcedByCommandLine() {
    const FrameworkState& s = GetFrameworkState();
    return s.overrideWindowed || s.overrideFullscreen;
}
// Pauses nest, so drawing stays stopped until the count has returned to 0.
bool DXUTIsDrawingStopped() { return GetFrameworkState().pauseRenderingCount > 0; }
bool DXUTIsTimeStopped() { return GetFrameworkState().pauseTimeCount > 0; }
int DXUTGetExitValue() { return GetFrameworkState().exitCode; }
double DXUTGetTime() { return GetFrameworkState().time; }
float DXUTGetElapsedTime() { return GetFrameworkState().elapsedTime; }
// Returns a copy, which the caller may change without touching the live settings; default settings
// stand in when there are none.
DXUTDeviceSettings DXUTGetDeviceSettings() {
    const FrameworkState& s = GetFrameworkState();
    return s.currentSettings ? *s.currentSettings : DXUTDeviceSettings{};
}
const BackBufferDesc& DXUTGetBackBufferDesc() { return GetFrameworkState().backBuffer; }

// The indexes follow the order in which DXUTWindowProc fills the array: left, middle, right, then
// the two extra buttons. Other codes count as not pressed.
bool DXUTIsMouseButtonDown(int virtualButton) {
    const FrameworkState& s = GetFrameworkState();
    switch (virtualButton) {
    case plat::vk::LeftButton: return s.mouseButtons[0];
    case plat::vk::MiddleButton: return s.mouseButtons[1];
    case plat::vk::RightButton: return s.mouseButtons[2];
    case plat::vk::ExtraButton1: return s.mouseButtons[3];
    case plat::vk::ExtraButton2: return s.mouseButtons[4];
    default: return false;
    }
}
