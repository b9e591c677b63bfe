/*
 * Turns clicks and game-state events into the flow of the game. HandleEvent runs a click through
 * the control table and, unless a name was refused there, through the layer table; their rows open
 * and close layers, change profiles or post a transition. A transition event comes back to
 * HandleEvent and goes on to BeginGameStateTransition, while a plain change event goes straight to
 * SetGameState. SetGameState releases what the old state held, writes g_iGameState and then sets
 * up the new state, with its music chosen by where the player came from.
 */
#include "game/Application.h"

#include "board/Playground.h"
#include "core/EventParam.h"
#include "core/GameEvent.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Map.h"
#include "game/Startup.h"
#include "platform/Input.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/CustomInterfaceIGM.h"
#include "ui/Layer.h"
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "game/UserProfile.h"
#include "media/SoundIndices.h"
#include "media/SoundManager.h"

#include <algorithm>
#include <cwchar>

int32_t g_iGameState = GS_SPLASHES;

namespace {

constexpr float kVirtualHeight = 768.0f;

// Interface data the click tables address by position.
constexpr int kStrLevelWord = 99;
constexpr int kStrLevelTitle = 101;
constexpr int kStrSkipQuestion = 108;
constexpr int kStrSkipQuestionShown = 152;
constexpr int kSkipQuestionNumber = 12;
constexpr int kAnimChapterPictures = 33;
constexpr int kChapterPicturesPerPage = 4;
// The same limit as the page computed from progress / 80 in SetGameState; the two have to change
// together.
constexpr int kSecondChapterPageProgress = 80;

// Control and layer ids arrive in events as hashes of their names, so the tables compare hashes
// and not text.
uint32_t IdHash(const wchar_t* id) { return GetStringHashW(id, static_cast<int>(std::wcslen(id))); }

// Only posts the request; the state changes when HandleEvent receives it. arg1 is the level index
// for GS_LEVEL, and the callers pass 0 for the other states. The event is handed to Post and not
// deleted here.
void PostTransition(GameState state, int arg1) {
    auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE_TRANSITION, 0.0);
    e->AddParam(L"newGameState", state);
    e->AddParam(L"transitionType", 0);
    e->AddParam(L"arg1", arg1);
    g_EventManager.Post(e);
}

void ShowOnce(const char* layer) { g_ControlsManager.ShowLayerOnce(layer, 0.0f, 0, 0); }

// The menu bar of the heads-up display of the level or of the map.
void ToggleHudMenuBar() {
    // Stays null in states without such a bar, and then nothing is toggled.
    CMenuBar* bar = nullptr;
    if (g_iGameState == GS_LEVEL) bar = GetInGameDisplay().menuBar;
    else if (g_iGameState == GS_MAP) bar = g_Map.hud.menuBar;
    if (bar) bar->Toggle();
}

// Without a current profile the progress counts as 0, as for a new player.
int CurrentProgress(CApplication* app) {
    const UserProfile* profile = app->GetCurrentProfile();
    return profile ? profile->GetProgress() : 0;
}

// The chapter overview; with the second page of chapters reached it opens
// scrolled to that page.
void ShowChapterOverview(CApplication* app) {
    // A negative index means that this call opened no layer, so an overview already on screen
    // keeps the position it was scrolled to.
    const int index = g_ControlsManager.ShowLayerOnce("LAYER_ID_CHAPTERS", 0.0f, 0, 0);
    CLayer* layer = index >= 0 ? g_ControlsManager.GetLayer(index) : nullptr;
    if (!layer || CurrentProgress(app) < kSecondChapterPageProgress) return;
    CControl* list = layer->FindControl("PICLIST_CHAPTERS");
    if (!list || !list->properties) return;
    const SpriteCollection* ui = g_ControlsManager.GetUISprites();
    // The offset is the summed width of the pictures on the first page: four boxes 200 wide give
    // 800, stored together with picture index 4.
    float scroll = 0.0f;
    for (int frame = 0; frame < kChapterPicturesPerPage; ++frame) {
        // Stops at the end of the sprite data, so a collection with fewer pictures adds up only
        // the frames it has.
        if (kAnimChapterPictures >= ui->GetAnimCount() || frame >= ui->GetFramesCount(kAnimChapterPictures)) break;
        SpriteRect box;
        ui->GetFrameBBox(&box, kAnimChapterPictures, frame);
        scroll += static_cast<float>(box.w);
    }
    list->properties->SetInt(L"scrollIdx", kChapterPicturesPerPage);
    list->properties->SetFloat(L"scroll", scroll);
}

// The details of the next level to play.
void ShowNextLevelDetails(CApplication* app) {
    // The progress doubles as the zero-based index of the next level, while the title counts from
    // one: progress 12 selects level 12 and shows the number 13.
    const int level = CurrentProgress(app);
    // The play button of the details layer starts whatever level is selected here.
    g_Map.SetSelectedLevel(level);
    g_StringsManager.SetString(kStrLevelTitle, L"%s %d", g_StringsManager.GetText(kStrLevelWord),
                               level + 1);
    const int index = g_ControlsManager.ShowLayerOnce("LAYER_ID_LEVEL_STATS_NEVERPLAYED", 0.0f, 0, 0);
    CLayer* layer = index >= 0 ? g_ControlsManager.GetLayer(index) : nullptr;
    if (!layer) return;
    UserProfile* profile = app->GetCurrentProfile();
    // A missing profile or record shows as zero stars.
    const LevelRecord* record = profile ? profile->GetLevelRecord(level) : nullptr;
    layer->SetControlValue("CTRL_LEVELSTARS", CTRLVAL_FILLEDSTARS, record ? record->iStars : 0, 0);
    layer->SetControlValue("CTRL_LEVELTASKS", CTRLVAL_LEVEL, level, 0);
}

// A state's music starts looping unless it plays already. A music that only
// fades out towards its stop (the level music after a level ends, a group
// just stopped with a fade) counts as not playing: left alone it would end
// and leave the new state silent.
void PlayMusicUnlessPlaying(int index) {
    if (g_pSoundManager->IsPlaying(index) && !g_pSoundManager->IsFadingOut(index)) return;
    // The dying fade is cut short so the music starts again from its
    // beginning at its own volume, whichever buffer the next play takes.
    g_pSoundManager->Stop(index, false, true);
    g_pSoundManager->Play(index, SND_FLAG_LOOP);
}

} // namespace

// The control table: the first row whose control matches acts.
bool CApplication::RunControlTable(uint32_t ctrl) {
    if (ctrl == IdHash(L"BUT_CLOSE")) {
        g_ControlsManager.CloseTopLayer(false);
    } else if (ctrl == IdHash(L"BUT_CLOSE_FORCED")) {
        g_ControlsManager.CloseTopLayer(true);
    } else if (ctrl == IdHash(L"BUT_REPLAY")) {
        g_ControlsManager.CloseTopLayer(false);
        // The index is read while the level is still on the board; SetGameState frees the boards
        // when the transition arrives.
        PostTransition(GS_LEVEL, g_Playground.iLevelIndex);
    } else if (ctrl == IdHash(L"BUT_NEXT")) {
        g_ControlsManager.CloseTopLayer(false);
        PostTransition(GS_MAP, 0);
    } else if (ctrl == IdHash(L"BUT_GIVEUP_TO_MAP")) {
        // Reading users.dat back drops the profile changes made since the last save. If the file
        // cannot be read, the profiles in memory stay.
        LoadUsers();
        g_ControlsManager.CloseTopLayer(false);
        PostTransition(GS_MAP, 0);
    } else if (ctrl == IdHash(L"BUT_NEW_USER")) {
        // The one row that can return false: a refused name keeps its entry open and stops the
        // click here.
        return OnNewUser();
    } else if (ctrl == IdHash(L"BUT_CREATE_USER")) {
        ShowOnce("LAYER_ID_USERNAME");
    } else if (ctrl == IdHash(L"BUT_SWITCH_USER")) {
        OnSwitchUser();
    } else if (ctrl == IdHash(L"BUT_DELETE_USER_SURE")) {
        OnDeleteUserSure();
    } else if (ctrl == IdHash(L"BUT_DELETE_USER")) {
        OnDeleteUser();
    } else if (ctrl == IdHash(L"BUT_MM_PLAY")) {
        PostTransition(GS_MAP, 0);
    } else if (ctrl == IdHash(L"BUT_MM_EXIT")) {
        ShowOnce("LAYER_ID_DIALOG_EXIT_GAME");
    } else if (ctrl == IdHash(L"BUT_MM_OPTIONS")) {
        // From the main menu the controls are set from the settings even if the screen was already
        // open; from the menu bar, further down, only when the click opened it.
        OpenOptionsScreen(false);
    } else if (ctrl == IdHash(L"UI_BUT_MENU")) {
        ToggleHudMenuBar();
    } else if (ctrl == IdHash(L"UI_BUT_OPTIONS")) {
        ToggleHudMenuBar();
        OpenOptionsScreen(true);
    } else if (ctrl == IdHash(L"UI_MAP_BUT_OVERVIEW")) {
        ShowChapterOverview(this);
    } else if (ctrl == IdHash(L"UI_MAP_BUT_PLAY")) {
        ShowNextLevelDetails(this);
    } else if (ctrl == IdHash(L"UI_BUT_MUSIC")) {
        ToggleMusicVolume();
    } else if (ctrl == IdHash(L"UI_BUT_SOUNDS")) {
        ToggleSoundVolume();
    } else if (ctrl == IdHash(L"UI_BUT_EXIT")) {
        // Leaving a level is confirmed in a dialog first; from the map the way to the main menu is
        // direct.
        if (g_iGameState == GS_LEVEL) {
            ToggleHudMenuBar();
            ShowOnce("LAYER_ID_LEVELQUIT");
        } else {
            PostTransition(GS_MAINMENU, 0);
        }
    } else if (ctrl == IdHash(L"BUT_RESTART_LEVEL")) {
        // Back to the saved profiles before the level starts again, as when giving up to the map.
        LoadUsers();
        PostTransition(GS_LEVEL, g_Playground.iLevelIndex);
        g_ControlsManager.CloseTopLayer(false);
    }
    // True also when a row has acted or none matched, so the layer table still sees the click.
    // BUT_CLOSE on the options screen depends on this: the first row closes the top layer, then
    // the layer table saves the settings through CloseOptionsScreen.
    return true;
}

// The layer table: the first row whose layer matches is tested against the
// control; a matching layer with another control ends the table.
void CApplication::RunLayerTable(uint32_t layer, uint32_t ctrl) {
    if (layer == IdHash(L"LAYER_ID_LEVEL_STATS") || layer == IdHash(L"LAYER_ID_LEVEL_STATS_NEVERPLAYED")) {
        if (ctrl == IdHash(L"BUT_PLAY")) {
            g_ControlsManager.CloseTopLayer(false);
            PostTransition(GS_LEVEL, g_Map.GetSelectedLevel());
        }
    } else if (layer == IdHash(L"LAYER_ID_LEVELFAILED") || layer == IdHash(L"LAYER_ID_LEVELFAILED_SKIP")) {
        if (ctrl == IdHash(L"CTRL_BUT_SKIP_LEVEL")) {
            // The text is prepared before the dialog opens.
            g_StringsManager.SetStringParamInt(kStrSkipQuestionShown, kStrSkipQuestion, 1, kSkipQuestionNumber);
            ShowOnce("LAYER_ID_DIALOG_SKIP_SURE");
        }
    } else if (layer == IdHash(L"LAYER_ID_DIALOG_SKIP_SURE")) {
        if (ctrl == IdHash(L"CTRL_BUT_SKIP_LEVEL_SURE")) SkipLevel();
    } else if (layer == IdHash(L"LAYER_ID_DIALOG_EXIT_GAME")) {
        if (ctrl == IdHash(L"CTRL_BUT_OK")) {
            // The profiles are written before the quit is requested, while the application is
            // still fully running.
            SaveUsers();
            g_bQuitRequested = 1;
            plat::PostQuitMessage(0);
        }
    } else if (layer == IdHash(L"LAYER_ID_OPTIONSMM")) {
        if (ctrl == IdHash(L"BUT_CLOSE")) CloseOptionsScreen();
    }
}

// The level on the board counts as passed without a result: its stars and
// best score are cleared and the progress moves past it.
void CApplication::SkipLevel() {
    const int level = g_Playground.iLevelIndex;
    if (UserProfile* profile = GetCurrentProfile()) {
        // Without a record there is nothing to clear, but the progress below still moves on.
        if (LevelRecord* record = profile->GetLevelRecord(level)) {
            record->iStars = 0;
            record->iBestScore = 0;
        }
        // Progress only grows here: with progress 12, skipping level 12 gives 13, while skipping
        // the older level 5 leaves it at 12.
        if (level >= profile->GetProgress()) profile->SetProgress(level + 1);
    }
    // Saved at once, because the rows that call LoadUsers would otherwise bring the old progress
    // back.
    SaveUsers();
    g_ControlsManager.CloseAllLayers(false);
    PostTransition(GS_MAP, 0);
}

CApplication::CApplication() {
    // A summary can be asked for before the table is built or loaded, so each one starts with a
    // count of 0.
    for (LevelSummary& s : m_LevelSummaries) s.count = 0;
    m_Camera.SetBounds(g_rcVirtualScreen, true, CAMLIMIT_HEIGHT, kVirtualHeight, kVirtualHeight);
    m_Camera.StopMove();
    m_Camera.Setup(g_rcLayout, static_cast<int32_t>(kVirtualHeight), g_vVirtualCenter.x, g_vVirtualCenter.y, 1.0f);
}

// The list owns the profiles. m_pCurrentProfile only points at one of them, so it is cleared and
// not deleted a second time.
CApplication::~CApplication() {
    for (int i = 0; i < m_Profiles.GetSize(); ++i) delete m_Profiles[i];
    m_Profiles.RemoveAll();
    m_pCurrentProfile = nullptr;
}

LevelSummary* CApplication::GetLevelSummary(int level) {
    if (level < 0 || level >= SUMMARY_LEVEL_COUNT) return nullptr;
    return &m_LevelSummaries[level];
}

void CApplication::UpdateCamera(float elapsed) {
    m_Camera.SetViewport(g_rcLayout);
    m_Camera.Update(elapsed, false, 0.0f, 0.0f, 0.0f);
}

// Returns false on every path, whether or not the event led to an action.
bool CApplication::HandleEvent(CGameEvent* event) {
    if (!event) return false;
    if (event->type == EVTTYPE_CONTROLS) {
        const auto layer = static_cast<uint32_t>(event->GetParam(L"layerID")->GetInt());
        // The hashes travel as signed integers; the cast restores the unsigned value that IdHash
        // returns.
        const auto ctrl = static_cast<uint32_t>(event->GetParam(L"ctrlID")->GetInt());
        if (event->name == CONTROLS_CLICK) {
            if (RunControlTable(ctrl)) RunLayerTable(layer, ctrl);
        } else if (event->name == CONTROLS_SLIDER_CHANGED) {
            OnSliderChanged(event);
        } else if (event->name == CONTROLS_CHECK_CHANGED) {
            OnCheckChanged(event);
        } else if (event->name == CONTROLS_SELECTION_CHANGED) {
            // Picking a chapter starts the page change on the map with the picked value and then
            // closes the overview.
            if (ctrl == IdHash(L"PICLIST_CHAPTERS")) {
                g_Map.BeginPageChange(event->GetParam(L"msgParam")->GetInt());
                g_ControlsManager.CloseTopLayer(false);
            }
        }
        return false;
    }
    if (event->type == EVTTYPE_GAMESTATE) {
        const auto state = static_cast<GameState>(event->GetParam(L"newGameState")->GetInt());
        const int arg1 = event->GetParam(L"arg1")->GetInt();
        const int arg2 = event->GetParam(L"arg2")->GetInt();
        if (event->name == GAMESTATE_CHANGE) {
            SetGameState(state, arg1, arg2);
        } else if (event->name == GAMESTATE_CHANGE_TRANSITION) {
            BeginGameStateTransition(state, arg1, arg2, event->GetParam(L"transitionType")->GetInt());
        }
    }
    return false;
}

CApplication* GetApplication() {
    // The constructor sets up the camera from the layout globals during the first call, so they
    // have to hold their values by then.
    static CApplication application;
    return &application;
}

// Each hook is optional and tested before its call. The order is fixed: leave the old state, write
// g_iGameState, enter the new one.
void SetGameState(GameState state, int arg1, int arg2) {
    GameFrameHooks& h = GetGameFrameHooks();
    // Kept because the global is overwritten halfway, while the entry steps still ask which state
    // was left.
    const int32_t old = g_iGameState;
    if (h.particlesReset) h.particlesReset();
    if (h.stopTutorialNow) h.stopTutorialNow();

    switch (old) {
    case GS_MAINMENU:
        g_pSoundManager->StopGroup("sounds", true, true);
        if (h.backRelease) h.backRelease();
        if (h.closeAllLayers) h.closeAllLayers(true);
        break;
    case GS_LEVEL:
        // A replay goes from GS_LEVEL to GS_LEVEL and stops neither group, here or on entry, so
        // the level music runs on without a break.
        if (state != GS_LEVEL) {
            g_pSoundManager->StopGroup("sounds", true, true);
            g_pSoundManager->StopGroup("music", true, true);
        }
        // Freed on a replay too; LoadLevel fills the board again on entry.
        g_Playground.FreeBoards();
        if (h.backRelease) h.backRelease();
        break;
    case GS_MAP:
        // Only the sounds stop. The menu music is shared with the main menu and carries on there;
        // entering a level stops it.
        g_pSoundManager->StopGroup("sounds", true, true);
        if (h.mapRelease) h.mapRelease();
        break;
    default: break;
    }

    // Leaving code above still sees the old state, entering code below the new one.
    g_iGameState = state;

    switch (state) {
    case GS_SPLASHES:
    case GS_DEVSPLASH:
        if (h.backEnterState) h.backEnterState(state, 0);
        g_iLoadingStage = 0;
        break;
    case GS_LOADING:
        if (h.backEnterState) h.backEnterState(state, 0);
        break;
    case GS_MAINMENU:
        if (h.closeAllLayers) h.closeAllLayers(true);
        // Coming from the map, the menu music is left playing instead of being faded and
        // restarted.
        if (old != GS_MAP) {
            g_pSoundManager->StopGroup("sounds", true, true);
            g_pSoundManager->StopGroup("music", true, true);
            PlayMusicUnlessPlaying(SND_MENU_MUSIC);
        }
        if (h.backEnterState) h.backEnterState(state, 0);
        // Closed again after the background hook, so that a layer opened during that call does not
        // stay either.
        if (h.closeAllLayers) h.closeAllLayers(true);
        break;
    case GS_LEVEL:
        if (old != GS_LEVEL) {
            g_pSoundManager->StopGroup("sounds", true, true);
            g_pSoundManager->StopGroup("music", true, true);
        }
        if (h.closeAllLayers) h.closeAllLayers(true);
        // Here arg1 is the level index; the other states pass 0 to this hook.
        if (h.backEnterState) h.backEnterState(state, arg1);
        // A level that cannot be loaded starts no music and posts a plain change to the map.
        // Posting it lets this switch finish first; until the event is handled the state remains
        // GS_LEVEL.
        if (FAILED(g_Playground.LoadLevel(arg1))) {
            auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE, 0.0);
            e->AddParam(L"newGameState", GS_MAP);
            g_EventManager.Post(e);
        } else {
            PlayMusicUnlessPlaying(SND_LEVEL_MUSIC);
        }
        break;
    case GS_MAP: {
        UserProfile* profile = GetApplication()->GetCurrentProfile();
        const int progress = profile ? profile->GetProgress() : 0;
        // Twenty levels make a chapter and eighty a page: progress 95 gives page 1 and chapter 4.
        // The clamps hold the end of the game inside the map: progress 160 would give page 2 and
        // chapter 8, and becomes 1 and 7.
        const int page = std::clamp(progress / 80, 0, 1);
        const int chapter = std::clamp(progress / 20, 0, 7);
        if (h.mapLoad) h.mapLoad(page, chapter, progress);
        // From the main menu the music is already running; after a level it was stopped and has to
        // start again.
        if (old != GS_MAINMENU) g_pSoundManager->Play(SND_MENU_MUSIC, 1);
        if (profile) profile->UpdateTotals();
        break;
    }
    default: break;
    }
    (void)arg2;
}
