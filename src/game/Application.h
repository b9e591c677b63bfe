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

    GrowableArray<UserProfile*> m_Profiles;
    UserProfile* m_pCurrentProfile = nullptr;
    LevelSummary m_LevelSummaries[SUMMARY_LEVEL_COUNT];
    CCameraTransform m_Camera;
};

// Built on the first call, kept until the process ends.
CApplication* GetApplication();

// Leaves the current game state and enters state (also when it is the same).
void SetGameState(GameState state, int arg1, int arg2);

// The control events (the application's click tables) land with later work;
// the handler passes them to this hook, which does nothing until installed.
using ApplicationEventHook = void (*)(CApplication* app, CGameEvent* event);
void SetControlsEventHook(ApplicationEventHook hook);
