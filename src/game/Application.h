#pragma once
// CApplication: the listener for the control and game-state events that drive
// the game flow, owner of the player profiles, the level summaries and the
// application camera (the screen-space layer of the interface and tutorial).
// Beside it: the game state and its switch.

#include "core/EventManager.h"
#include "core/GrowableArray.h"
#include "game/LevelSummary.h"
#include "media/CameraTransform.h"

#include <cstdint>

struct UserProfile;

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

// Hooks of work that lands later, so start-up and the event handler reach it
// without knowing it: users.dat (player data) and the control events (the
// application's click tables). A hook that is not installed does nothing.
using ApplicationHook = void (*)(CApplication* app);
using ApplicationEventHook = void (*)(CApplication* app, CGameEvent* event);
void SetLoadUsersHook(ApplicationHook hook);
void RunLoadUsersHook(CApplication* app);
void SetControlsEventHook(ApplicationEventHook hook);
