#include "game/Startup.h"

#include "core/AppFolders.h"
#include "core/ByteReader.h"
#include "core/EventManager.h"
#include "core/FileHelpers.h"
#include "core/Logger.h"
#include "core/RandomGenerator.h"
#include "core/TextConvert.h"
#include "framework/Desktop.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "media/SoundManager.h"
#include "media/StringsManager.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"

#include <cmath>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <memory>

const plat::Cursor* g_hCustomCursor = nullptr;
const plat::Cursor* g_hArrowCursor = nullptr;
const plat::Cursor* g_hPrevCursor = nullptr;

uint8_t g_bCustomCursorSetting = 0;
uint8_t g_bCustomCursor = 0;
uint8_t g_bCursorSettingApplied = 0;
uint8_t g_bFullscreen = 0;

namespace {

// custom.cur is looked up in the current folder, as the game always did, and
// beside the program, so a start from another folder still finds it.
// The cursors live until the process ends: the platform's cursor state may
// be gone before static destructors would run.
void LoadCursors() {
    std::unique_ptr<plat::Cursor> custom = plat::Cursor::LoadFromFile("custom.cur");
    if (!custom) custom = plat::Cursor::LoadFromFile(plat::ProgramFolder() + "custom.cur");
    if (!g_hCustomCursor) g_hCustomCursor = custom.release();
    if (!g_hArrowCursor) g_hArrowCursor = plat::Cursor::SystemArrow().release();
}

bool CopyPath(wchar_t* dest, const std::wstring& value) {
    return WFormatBuf(dest, MAX_PATH_CHARS, L"%s", value);
}

std::wstring SettingsPath() { return WFormat(L"%ssettings.dat", g_szUserFolder); }

float SaneVolume(float value, float fallback) {
    if (!std::isfinite(value)) return fallback;
    return std::fmin(std::fmax(value, 0.0f), 1.0f);
}

long OnMessage(const plat::WindowMessage& m, bool* noFurther) { return OnWindowMessage(m, noFurther); }

plat::Window* SoundWindow() { return DXUTGetWindow(); }

} // namespace

bool CheckSingleInstance(const wchar_t*) {
    // The platform's lock stands for the named mutex; a running window is
    // raised by its own process when it regains focus.
    return plat::CheckSingleInstance();
}

void SetupFolders() {
    GetExeDirectory(g_szAppFolder, MAX_PATH_CHARS);
    const std::wstring user = Utf8ToWide(plat::UserFolder());
    if (user.empty() || !CopyPath(g_szUserFolder, user)) {
        AppendErrorLogA("Failed on the per-user folder. Using the program folder.\n");
        CopyPath(g_szUserFolder, WFormat(L"%sUserData/", g_szAppFolder));
    }
    // A per-user folder that cannot be made (a read-only home, a file in the
    // way) is reported, and the folder beside the program is tried instead;
    // when neither can be made the game still runs, and every save it fails
    // is logged (to standard error while error.log cannot be written).
    if (!plat::CreateFolders(WideToPath(g_szUserFolder))) {
        const std::wstring failed = g_szUserFolder;
        CopyPath(g_szUserFolder, WFormat(L"%sUserData/", g_szAppFolder));
        const bool fallback = plat::CreateFolders(WideToPath(g_szUserFolder));
        LogError(-2, __FILE__, __LINE__, L"Could not create the per-user folder %s; %s %s", failed,
                 std::wstring(fallback ? L"using" : L"could not create either"), std::wstring(g_szUserFolder));
    }
    WFormatBuf(g_szTempFile, MAX_PATH_CHARS, L"%sfile.tmp", g_szUserFolder);
    WFormatBuf(g_szDataFolder, MAX_PATH_CHARS, L"%sData", g_szAppFolder);
}

HRESULT QueryDirectXVersion(uint32_t* major, int32_t* minor, wchar_t* letter) {
    if (major) *major = 0;
    if (minor) *minor = 0;
    if (letter) *letter = L' ';
    // The renderer stands for the graphics runtime: one that offers the
    // textures the game needs counts as the required version, a weaker one
    // as the version below it, so the question stays reachable.
    plat::Capabilities caps;
    if (!plat::ProbeCapabilities(caps)) return E_FAIL;
    const bool enough = caps.maxTextureWidth >= 1024 && caps.maxTextureHeight >= 1024;
    if (major) *major = 9;
    if (minor) *minor = 0;
    if (letter) *letter = enough ? L'c' : L' ';
    return S_OK;
}

bool IsDirectXVersionTooOld(uint32_t major, int32_t minor, wchar_t letter) {
    if (major < 9) return true;
    return major == 9 && minor == 0 && (letter == L' ' || letter < L'c');
}

void ApplySettingsBytes(std::span<const uint8_t> bytes) {
    ByteReader r(bytes);
    if (r.Remaining() >= 4) g_fSoundVolume = SaneVolume(r.F32(), DEFAULT_SOUND_VOLUME);
    if (r.Remaining() >= 4) g_fMusicVolume = SaneVolume(r.F32(), DEFAULT_MUSIC_VOLUME);
    if (r.Remaining() >= 1) g_bCustomCursorSetting = r.U8();
    if (r.Remaining() >= 1) g_bFullscreen = r.U8();
}

std::vector<uint8_t> BuildSettingsBytes() {
    ByteWriter w;
    w.F32(g_fSoundVolume);
    w.F32(g_fMusicVolume);
    w.U8(g_bCursorSettingApplied ? g_bCustomCursor : g_bCustomCursorSetting);
    w.U8(g_bFullscreen);
    return w.bytes();
}

void LoadSettings() {
    std::ifstream in(WideToPath(SettingsPath().c_str()), std::ios::binary);
    if (in) {
        std::vector<uint8_t> bytes;
        char c;
        while (bytes.size() < SETTINGS_FILE_BYTES && in.get(c)) bytes.push_back(static_cast<uint8_t>(c));
        ApplySettingsBytes(bytes);
        return;
    }
    g_bCustomCursorSetting = 1;
    g_fSoundVolume = DEFAULT_SOUND_VOLUME;
    g_bFullscreen = 1;
    g_fMusicVolume = DEFAULT_MUSIC_VOLUME;
    SaveSettings();
}

void SaveSettings() {
    // Written beside the old file and renamed over it: a failed write keeps
    // the last good settings. A file that cannot be written is logged and
    // the game goes on with the settings in memory.
    const std::vector<uint8_t> bytes = BuildSettingsBytes();
    const std::wstring path = SettingsPath();
    if (!SaveFileAtomic(path.c_str(), bytes)) LogError(-2, __FILE__, __LINE__, L"Could not save %s", path.c_str());
}

void ApplyStartupDisplayMode() {
    if (DXUTIsModeForcedByCommandLine()) {
        // -windowed or -fullscreen holds for this run: the device was opened
        // in that mode, and the saved choice is left for the next start.
        g_bFullscreen = DXUTIsWindowed() ? 0 : 1;
    } else if (g_bFullscreen) {
        DXUTToggleFullscreen();
    }
}

HRESULT InitApplication() {
    // Images, sounds and scaled copies are large blocks that come and go with
    // the screens. The C library would raise its threshold for mapping such
    // blocks on its own after the first one is freed, keeping later ones in
    // its heap, which it seldom gives back; held at its first value, every
    // large block goes back to the system when freed and a screen change does
    // not add the new screen's images to the old one's left-over heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    g_bTransitionActive = 0;
    g_Random.SeedFromClock();
    g_iLeftState = g_iRightState = 0;
    g_bLeftReleaseOwed = g_bRightReleaseOwed = false;
    DXUTSetCursorOptions(true, true);
    g_mIdentity = plat::MatrixIdentity();
    const std::wstring path = WFormat(L"%s/strings.xml", g_szDataFolder);
    if (FAILED(g_StringsManager.LoadStringsXML(path.c_str()))) {
        LogError(-3, __FILE__, __LINE__, L"Critical Error! Failed loading strings XML.");
        return E_FAIL;
    }
    g_StringsManager.SetString(STR_VERSION, L"v%s", APP_VERSION);
    if (GetGameFrameHooks().resetTutorial) GetGameFrameHooks().resetTutorial();
    g_EventManager.Register(g_pSoundManager, EVTTYPE_SOUND);
    g_EventManager.Register(GetApplication(), EVTTYPE_CONTROLS);
    g_EventManager.Register(GetApplication(), EVTTYPE_GAMESTATE);
    return S_OK;
}

void ShutdownApplication() {
    g_pSoundManager->Release();
    g_StringsManager.Destroy();
}

int WinMain() {
    SRand15(plat::TickCountMs());
    g_bCustomCursor = 0;
    g_bMouseOutside = 0;
    LoadCursors();
    if (!CheckSingleInstance(WINDOW_CLASS_NAME)) return 0;

    SetupFolders();

    uint32_t major = 0;
    int32_t minor = 0;
    wchar_t letter = L' ';
    QueryDirectXVersion(&major, &minor, &letter);
    if (IsDirectXVersionTooOld(major, minor, letter)) {
        const std::wstring text = WFormat(
            L"You need to update your DirectX version to DirectX 9.0c\nYour current DirectX version is %d.%d%c\n"
            L"Please update your graphics drivers from your system's package manager.\n\n The application may "
            L"not work properly if run.  Do you wish to continue anyway?",
            static_cast<int>(major), minor, letter);
        if (plat::ShowMessageBox(L"Minimum Requirements", text, plat::MessageBoxKind::YesNo) !=
            plat::MessageBoxResult::Yes)
            return -1;
    }

    g_bWideDesktop = (GetDesktopRect() && IsWideAspect(g_rcDesktop.w, g_rcDesktop.h)) ? 1 : 0;
    g_rcDesign = {0.0f, 0.0f, 1024.0f, 768.0f};
    if (!GetDesktopRect()) {
        g_rcDesktop = g_rcDesign;
        LogError(-2, __FILE__, __LINE__, L"WinMain::Couldn't get DesktopRect! Forcing native resolution.");
    }

    DXUTSetDeviceCreatedFunc(OnCreateDevice);
    DXUTSetDeviceResetFunc(OnResetDevice);
    DXUTSetDeviceLostFunc(OnLostDevice);
    DXUTSetDeviceDestroyedFunc(OnDestroyDevice);
    DXUTSetMessageFunc(OnMessage);
    DXUTSetKeyboardFunc(OnKeyboard);
    DXUTSetFrameRenderFunc(OnFrameRender);
    DXUTSetFrameMoveFunc(OnFrameMove);
    DXUTSetMouseFunc(OnMouse, true);
    DXUTSetFullscreenToggledFunc(OnFullscreenToggled);
    DXUTSetCursorOptions(true, true);
    g_bPauseWhenInactive = 0;

    if (FAILED(InitApplication())) return -1;
    InstallGameSubsystems();

    DXUTStartup(true, true, true);
    DXUTSetShortcutKeyOptions(true, true);

    std::wstring title = g_StringsManager.GetText(STR_WINDOW_TITLE);
    if (title.size() > 259) title.resize(259);
    DXUTOpenWindow(title.c_str());
    DXUTOpenDevice(0, true, 1024, 768, OnCheckDevice, OnAdjustDeviceSettings);

    g_hPrevCursor = plat::CurrentCursor();
    plat::SetCursor(g_hArrowCursor);

    LoadSettings();
    GetApplication()->LoadUsers();
    ApplyStartupDisplayMode();

    SetSoundWindowSource(SoundWindow);
    InitSound();

    SetGameState(GS_SPLASHES, 0, 0);
    DXUTRunMessageLoop();
    ShutdownApplication();
    return DXUTGetExitValue();
}
