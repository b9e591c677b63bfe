#pragma once
// CApplication: the listener for the control and game-state events that drive
// the game flow, owner of the player profiles, the level summaries and the
// application camera (the screen-space layer of the interface and tutorial).
// Beside it: the game state and its switch.

#include "core/EventManager.h"
#include "core/GrowableArray.h"
#include "game/LevelSummary.h"
#include "game/UserProfile.h"
#include "media/CameraTransform.h"

#include <cstdint>

enum GameState : int32_t {
    GS_SPLASHES = 0,
    GS_DEVSPLASH = 1,
    GS_LOADING = 2,
    GS_MAINMENU = 3,
    GS_LEVEL = 4,
    GS_MAP = 5,
    GS_EDITOR = 6,
};

// Written only by SetGameState.
extern int32_t g_iGameState;

class CApplication : public IEventListener {
public:
    CApplication();
    ~CApplication() override;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    const char* GetName() override { return "CApplication"; }
    bool HandleEvent(CGameEvent* event) override;

    // The camera's viewport follows the layout; then it updates (not dragged).
    void UpdateCamera(float elapsed);
    CCameraTransform* GetCamera() { return &m_Camera; }
    // The current profile, or null.
    UserProfile* GetCurrentProfile() { return m_pCurrentProfile; }
    // Null outside 0..159.
    LevelSummary* GetLevelSummary(int level);

    // --- profiles (owned by the player-data work) ---
    // A new profile, appended and made current; its name hash, or 0 (and
    // nothing done) for a null name.
    uint32_t CreateUser(const wchar_t* name);
    // Deletes profile index (0..n-1; anything else does nothing). Deleting the
    // current profile leaves no current profile; the callers choose the next.
    void DeleteUser(int index);
    // The first profile whose stored name hash is the hash of name, or null.
    UserProfile* FindUser(const wchar_t* name);
    // The position of the first profile with the same name hash, or -1.
    int GetUserIndex(const UserProfile* profile) const;
    int GetUserCount() const { return m_Profiles.GetSize(); }
    // The profile at index, or null outside the list.
    UserProfile* GetUser(int index);
    // Makes a profile of the list current; null, or one not in the list, clears it.
    void SetCurrentProfile(UserProfile* profile);
    // users.dat in the per-user folder, through the one safe save: E_FAIL
    // leaves the old file and the list as they were.
    HRESULT SaveUsers();
    // Replaces the list from users.dat. A missing or refused file returns
    // E_FAIL and keeps the profiles in memory; a refused file is kept aside
    // as users.dat.bad.
    HRESULT LoadUsers();
    // The 160 summaries from the level files, then summary.lev; the number
    // of level files read.
    int BuildLevelSummary();
    // summary.lev over the summaries; false when it is missing or refused.
    bool LoadLevelSummary();
    // --- end profiles ---

    // --- the profile dialogs and the options screen ---
    // String 67 := the profile names in list order, one per line, at most
    // PROFILE_NAMES_TEXT_MAX characters (the append that overflows is cut).
    void BuildProfileNamesText();
    // Opens the profile list with the current profile selected (the main
    // menu's welcome text).
    void ShowProfileList();

    GrowableArray<UserProfile*> m_Profiles;
    UserProfile* m_pCurrentProfile = nullptr;
    LevelSummary m_LevelSummaries[SUMMARY_LEVEL_COUNT];
    CCameraTransform m_Camera;

private:
    // The control and layer tables of a click; false from the control
    // table stops the click before the layer table (a refused name).
    bool RunControlTable(uint32_t ctrl);
    void RunLayerTable(uint32_t layer, uint32_t ctrl);
    void SkipLevel();

    // Handlers of the profile dialogs.
    bool OnNewUser();
    void OnSwitchUser();
    void OnDeleteUser();
    void OnDeleteUserSure();
    void RefreshProfileList(int selection);
    // The options screen: shown once; its controls set from the settings on
    // the layer found by name, or (onlyWhenOpened) only when this call opened it.
    void OpenOptionsScreen(bool onlyWhenOpened);
    void CloseOptionsScreen();
    void OnSliderChanged(CGameEvent* event);
    void OnCheckChanged(CGameEvent* event);
};

// At most this many profiles may be created from the list.
inline constexpr int MAX_PROFILES_IN_LIST = 6;
inline constexpr int PROFILE_NAMES_TEXT_MAX = 259;

// Built on the first call, kept until the process ends.
CApplication* GetApplication();

// Leaves the current game state and enters state (also when it is the same).
void SetGameState(GameState state, int arg1, int arg2);

// The options screen's fullscreen check box, when the screen is shown,
// follows the mode (installed as the frame hook of a fullscreen toggle).
void ShowFullscreenChecked(bool fullscreen);

// The music and sound-effect switches of the menu bars: music 0 <-> 0.7,
// effects 0 <-> 0.9; the group volume follows, settings.dat does not.
void ToggleMusicVolume();
void ToggleSoundVolume();
