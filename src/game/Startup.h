#pragma once
// The program's entry: one running copy, the folders, the graphics version
// check, the desktop, the callbacks, the application, the window and device,
// settings.dat, the profiles, fullscreen, sound, the first game state and the
// message loop.

#include "core/HResult.h"
#include "ui/Volumes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plat {
class Cursor;
}

extern const plat::Cursor* g_hCustomCursor;  // null when custom.cur is missing
extern const plat::Cursor* g_hArrowCursor;
extern const plat::Cursor* g_hPrevCursor;

extern uint8_t g_bCustomCursorSetting;  // as read from settings.dat
extern uint8_t g_bCustomCursor;         // in use; 0 until loading applies the setting
extern uint8_t g_bCursorSettingApplied; // loading has applied the setting
extern uint8_t g_bFullscreen;

inline constexpr size_t SETTINGS_FILE_BYTES = 10;
inline constexpr const wchar_t* APP_VERSION = L"1.1.05";
inline constexpr const wchar_t* WINDOW_CLASS_NAME = L"ZobboNightsWindowClass";

// The entry function's body; the process exit code.
int WinMain();

bool CheckSingleInstance(const wchar_t* name);
// Fills the folder globals from the program's and the user's folders and
// creates the per-user folder.
void SetupFolders();
HRESULT QueryDirectXVersion(uint32_t* major, int32_t* minor, wchar_t* letter);
// True when that version asks the minimum-requirements question.
bool IsDirectXVersionTooOld(uint32_t major, int32_t minor, wchar_t letter);
HRESULT InitApplication();
void ShutdownApplication();
void LoadSettings();
void SaveSettings();
// After the settings are read: the switch to fullscreen they ask for, unless
// the command line forced a mode for this run.
void ApplyStartupDisplayMode();

// The settings file's bytes for the current settings, and the reading of
// such bytes into them (a short file keeps the values of missing fields).
std::vector<uint8_t> BuildSettingsBytes();
void ApplySettingsBytes(std::span<const uint8_t> bytes);
