/*
 * Connects the frame loop, the board, the map, the level windows and the in-game display to the
 * global managers that do their work. InstallGameSubsystems fills the frame's hook table with
 * plain functions that forward to those managers, and hands the board small adapter objects that
 * turn its requests for sound, particles, text and layout into manager calls. The adapters hold no
 * data, and most look up the current profile, font or layout when called, so later changes reach
 * their users without another install. The loading hook runs later, when the frame reaches that
 * step, and its result tells the caller whether the interface loaded. The application object must
 * exist before the install, because its camera is read there.
 */
#include "game/GameWiring.h"

#include "board/BoardServices.h"
#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/HashedString.h"
#include "core/Logger.h"
#include "core/WideFormat.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/Back.h"
#include "game/Tutorial.h"
#include "game/TutorialBoardAdapter.h"
#include "game/UserProfile.h"
#include "ui/CustomButton.h"
#include "ui/Control.h"
#include "ui/CustomInterfaceIGM.h"
#include "ui/GamePanelControls.h"
#include "game/BoardTurnServices.h"
#include "game/EditorEntry.h"
#include "game/Map.h"
#include "game/GameFrame.h"
#include "media/ParticlesManager.h"
#include "media/SoundManager.h"
#include "media/StringsManager.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "ui/ControlsManager.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kParticleCapacity = 5000;

// The controls manager lays its camera out on the back buffer; before the
// first device there is none to give.
plat::DeviceParams CurrentBackBuffer(bool* known) {
    const BackBufferDesc& desc = DXUTGetBackBufferDesc();
    plat::DeviceParams params;
    *known = desc.width > 0 && desc.height > 0;
    // Both sides must be above zero: a description of 1024 by 0 counts as unknown. The returned
    // parameters then keep their defaults, so a caller has to test known before using them.
    if (*known) {
        params.backBufferWidth = static_cast<int>(desc.width);
        params.backBufferHeight = static_cast<int>(desc.height);
    }
    return params;
}

// An unknown size is passed as null rather than as default parameters, so the manager can tell "no
// size yet" from a real one. The pointer refers to a local and is valid only during the call.
HRESULT ControlsCreate(plat::RenderDevice* device) {
    bool known = false;
    const plat::DeviceParams params = CurrentBackBuffer(&known);
    return g_ControlsManager.OnCreateDevice(device, known ? &params : nullptr);
}
// The description is read again on each reset, because the back buffer may have changed size since
// the device was created.
HRESULT ControlsReset(plat::RenderDevice* device) {
    bool known = false;
    const plat::DeviceParams params = CurrentBackBuffer(&known);
    return g_ControlsManager.OnResetDevice(device, known ? &params : nullptr);
}
void ControlsLost() { g_ControlsManager.OnLostDevice(); }
void ControlsDestroy() { g_ControlsManager.OnDestroyDevice(); }

HRESULT ParticlesCreate(plat::RenderDevice* device) { return g_ParticlesManager.OnCreateDevice(device); }
HRESULT ParticlesReset(plat::RenderDevice* device) { return g_ParticlesManager.OnResetDevice(device); }
void ParticlesLost() { g_ParticlesManager.OnLostDevice(); }
void ParticlesDestroy() { g_ParticlesManager.OnDestroyDevice(); }

void ControlsSetScreenCenter(float x, float y) { g_ControlsManager.SetScreenCenter(x, y); }
void ControlsUpdate(float dt) { g_ControlsManager.Update(dt); }
// The hook's signature carries a device, but the manager's Render takes none, so the parameter
// stays unnamed. BackRender does the same.
void ControlsRender(plat::RenderDevice*) { g_ControlsManager.Render(); }
void ControlsOnKeyDown(int key) { g_ControlsManager.OnKeyDown(key); }
void ControlsOnChar(wchar_t c) { g_ControlsManager.OnChar(c); }
void CloseAllLayers(bool immediately) { g_ControlsManager.CloseAllLayers(immediately); }

HRESULT BackCreate(plat::RenderDevice* device) {
    bool known = false;
    const plat::DeviceParams params = CurrentBackBuffer(&known);
    return g_Back.OnCreateDevice(device, known ? &params : nullptr);
}
HRESULT BackReset(plat::RenderDevice* device) {
    bool known = false;
    const plat::DeviceParams params = CurrentBackBuffer(&known);
    return g_Back.OnResetDevice(device, known ? &params : nullptr);
}
void BackLost() { g_Back.OnLostDevice(); }
void BackDestroy() { g_Back.OnDestroyDevice(); }
void BackUpdate(float dt) { g_Back.Update(dt); }
void BackRender(plat::RenderDevice*) { g_Back.Render(); }
bool BackIsLoadingShown() { return g_Back.IsLoadingShown(); }
float BackGetLoadingFade() { return g_Back.GetLoadingFade(); }
// The caller gets the address of a global collection, so the result is not null and must not be
// deleted.
SpriteCollection* LoadingSprites() { return &g_LoadingSprites; }
void BackRelease() { g_Back.Release(); }

// Game states map one to one onto the background screens; the map and the
// editor have none of their own.
void BackEnterState(GameState gameState, int arg1) {
    // BACK_NONE is just a starting value: each listed state replaces it, and the default case
    // returns before SetState could receive it.
    BackState target = BACK_NONE;
    switch (gameState) {
    case GS_SPLASHES: target = BACK_SPLASHES; break;
    case GS_DEVSPLASH: target = BACK_DEVSPLASH; break;
    case GS_LOADING: target = BACK_LOADING; break;
    case GS_MAINMENU: target = BACK_MAINMENU; break;
    case GS_LEVEL: target = BACK_LEVEL; break;
    // Any other state leaves the background manager untouched, so the screen set before it stays
    // in place.
    default: return;
    }
    g_Back.SetState(target, arg1);
}

void ParticlesUpdate(float dt) { g_ParticlesManager.Update(dt); }
void ParticlesReset() { g_ParticlesManager.Reset(); }

// The rest of loading step 1, after the fonts: the particles, then the
// interface; the interface's result decides whether the game can go on.
HRESULT LoadParticlesAndInterface() {
    const std::wstring particles = WFormat(L"%s/particles.bsx", g_szDataFolder);
    // A failure here is logged and loading goes on to the interface. The caller does not learn of
    // it, as the returned result covers the interface alone.
    if (FAILED(g_ParticlesManager.Init(particles.c_str(), kParticleCapacity)))
        LogError(-2, __FILE__, __LINE__, L"Failed loading particles %s", particles.c_str());
    // The strings and fonts are handed over before the XML is loaded, so the manager already has
    // both while it builds the interfaces.
    g_ControlsManager.Init(&g_StringsManager, &g_TexturedFontsManager);
    const std::wstring interfaces = WFormat(L"%s/interfaces/interfaces.xml", g_szDataFolder);
    return g_ControlsManager.LoadInterfacesXML(interfaces.c_str());
}

// A text of the caller's, turned into glyphs of the strings table's alphabet.
std::wstring EntryText(const StringEntry& entry) {
    // The copy is bounded by the entry's length, not by a terminator, and a null text gives an
    // empty string. The length must not be negative, since the cast would turn it into a huge
    // size. The result owns its characters and can outlive the entry.
    return entry.text ? std::wstring(entry.text, static_cast<size_t>(entry.length)) : std::wstring();
}

// The manager pointer is read on each call, so this service can be installed before the sound
// manager exists. The manager must be there by the time the board makes its first call.
class SoundService : public IBoardSound {
public:
    void Play(int index, int flags) override { g_pSoundManager->Play(index, flags); }
    bool IsPlaying(int index) override { return g_pSoundManager->IsPlaying(index); }
    void SetFrequency(int index, float factor) override { g_pSoundManager->SetFrequency(index, factor); }
    // The board stops only music that ends with the level: faded and rewound.
    void Stop(int index) override { g_pSoundManager->Stop(index, true, true); }
};

class ParticlesService : public IBoardParticles {
public:
    void AddParticle(const BoardParticle& p) override {
        // The manager takes these by address in the order position, acceleration, velocity. All
        // three have the same type, so the compiler would not notice a swap.
        const plat::Vector2 pos{p.x, p.y}, acc{p.ax, p.ay}, vel{p.vx, p.vy};
        g_ParticlesManager.AddParticle(p.anim, p.animate, p.startFrame, &pos, &acc, &vel, p.lifetime, p.scale,
                                       p.scaleVelocity, p.angle, p.spin, p.fadeIn, p.fadeOut, p.colour, p.layer,
                                       p.delay);
    }
    void AddBurst(const BoardBurstArgs& b) override {
        CParticlesManager& m = g_ParticlesManager;
        // Not every field counts for every kind: Power, Swirl and Star ignore size, Ring ignores
        // colour, and Debris ignores both. A kind without a case adds nothing.
        switch (b.kind) {
        case BoardBurst::Power: m.AddPowerBurst(b.x, b.y, b.colour, b.layer); break;
        case BoardBurst::Flash: m.AddFlashBurst(b.x, b.y, b.size, b.colour, b.layer); break;
        case BoardBurst::Glitter: m.AddGlitterBurst(b.x, b.y, b.size, b.colour, b.layer); break;
        case BoardBurst::Swirl: m.AddSwirlBurst(b.x, b.y, b.colour, b.layer); break;
        case BoardBurst::Star: m.AddStarBurst(b.x, b.y, b.colour, b.layer); break;
        case BoardBurst::Big: m.AddBigBurst(b.x, b.y, b.size, b.colour, b.layer); break;
        case BoardBurst::Ring: m.AddRingBurst(b.x, b.y, b.size, b.layer); break;
        case BoardBurst::Debris: m.AddDebrisBurst(b.x, b.y, b.layer); break;
        }
    }
    void AddFloatingText(const BoardFloatingText& t) override {
        // A font that is not loaded shows nothing rather than a blank box.
        CTexturedFont* font = g_TexturedFontsManager.GetFont(t.font);
        if (!font) return;
        const plat::Vector2 pos{t.x, t.y}, acc{t.ax, t.ay}, vel{t.vx, t.vy};
        g_ParticlesManager.AddFloatingText(font, t.text.c_str(), &pos, &acc, &vel, t.lifetime, t.scale,
                                           t.scaleVelocity, t.angle, t.spin, t.fadeIn, t.fadeOut, t.colour,
                                           t.key);
    }
};

class StringsService : public IBoardStrings {
public:
    // The text goes in as an argument to a fixed format, so a percent sign in it, as in "100%", is
    // not read as a format directive.
    void SetString(int index, const std::wstring& text) override { g_StringsManager.SetString(index, L"%s", text); }
    std::wstring GetString(int index) override { return g_StringsManager.GetText(index); }
};

class ControlsService : public IBoardControls {
public:
    bool IsBlocking() override { return g_ControlsManager.IsBlocking(); }
};

class ScreenService : public IBoardScreen {
public:
    // The four pointers are written without a check, so none may be null. The rectangle is read
    // afresh on each call, so the board sees the current layout after a resize.
    void GetLayoutRect(float* x, float* y, float* w, float* h) override {
        *x = g_rcLayout.x;
        *y = g_rcLayout.y;
        *w = g_rcLayout.w;
        *h = g_rcLayout.h;
    }
};

class RenderService : public CPlayground::IRenderServices {
public:
    void RenderParticleLayer(int layer, bool additive) override { g_ParticlesManager.RenderLayer(layer, additive); }
    void RenderTails() override { g_ParticlesManager.RenderTails(nullptr); }
    void RenderFloatingTexts(int key) override { g_ParticlesManager.RenderFloatingTexts(key, 0.0f, 0.0f, false); }
    void RenderTextEffects(double time) override { g_ParticlesManager.RenderTextEffects(time, 0); }
    void DrawText(const char* fontId, const std::wstring& text, float x, float y, uint32_t flags,
                  uint32_t colour) override {
        CTexturedFont* font = g_TexturedFontsManager.GetFont(fontId);
        // The font is looked up by its id on each call, so one loaded later is picked up. Until
        // then, or for an empty text, nothing is drawn.
        if (!font || text.empty()) return;
        StringEntry entry;
        g_StringsManager.FormatString(&entry, L"%s", text);
        font->DrawText(&entry, x, y, flags, colour);
    }
    std::wstring FormatStringParamInt(int index, int placeholder, int value) override {
        StringEntry entry;
        // Zero is taken as success. Any other result gives an empty string, so the caller does not
        // see a partly filled entry.
        if (g_StringsManager.FormatStringParamInt(&entry, index, placeholder, value) != 0) return std::wstring();
        return EntryText(entry);
    }
    std::wstring GetString(int index) override { return g_StringsManager.GetText(index); }
    const SpriteCollection* GetParticleSprites() override { return &g_ParticlesManager.GetSprites(); }
    const SpriteCollection* GetUISprites() override { return g_ControlsManager.GetUISprites(); }
};

// The level's record in the current profile; users.dat is saved with it.
class ProfileService : public IBoardProfile {
public:
    void MarkLevelPlayed(int levelIndex) override {
        CApplication* app = GetApplication();
        UserProfile* profile = app->GetCurrentProfile();
        LevelRecord* record = profile ? profile->GetLevelRecord(levelIndex) : nullptr;
        // Without a profile, or without a record for this level, nothing is marked and no save is
        // made.
        if (!record) return;
        // The flag is added with OR so the record's other flags survive. The save follows at once,
        // even when the level was already marked.
        record->iFlags |= LEVELFLAG_PLAYED;
        app->SaveUsers();
    }
};

// The display places the booster tutorial's pointer in whole display units.
void HudSetTutorialPointer(int x1, int y1, int x2, int y2) {
    // The display's hook passes whole numbers while the tutorial takes floats, so this function
    // bridges the two signatures.
    SetTutorialPointer(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                       static_cast<float>(y2));
}

// The board and the playground are given the addresses of these objects, so they have static
// storage and stay valid for the whole run, unlike locals of the install function.
SoundService g_SoundService;
ParticlesService g_ParticlesService;
StringsService g_StringsService;
ControlsService g_ControlsService;
ScreenService g_ScreenService;
RenderService g_RenderService;
ProfileService g_ProfileService;

} // namespace

// The map reads the current profile's progress and level records.
static int MapProgress() {
    // The profile is looked up on each call, so switching profiles takes effect at once. With no
    // profile the progress is 0.
    const UserProfile* profile = GetApplication()->GetCurrentProfile();
    return profile ? profile->GetProgress() : 0;
}
static int MapStars(int level) {
    const UserProfile* profile = GetApplication()->GetCurrentProfile();
    const LevelRecord* record = profile ? profile->GetLevelRecord(level) : nullptr;
    // A missing record and a record without stars both read as 0, so the map cannot tell them
    // apart through this function.
    return record ? record->iStars : 0;
}
static uint32_t MapBestScore(int level) {
    const UserProfile* profile = GetApplication()->GetCurrentProfile();
    const LevelRecord* record = profile ? profile->GetLevelRecord(level) : nullptr;
    return record ? record->iBestScore : 0;
}

static void LoadingBar(SpriteCollection* sprites, int anim, float x, float y, float w, float h, uint32_t colour) {
    // The hook passes floats and the bar takes whole units. Each value is cut towards zero on its
    // own, so x 10.6 with width 20.6 becomes 10 and 20: the right edge lands on 30, not 31.
    DrawSlicedBar(sprites, anim, IntRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)},
                  colour);
}

// The level windows read the current profile's progress and the level
// summaries the application holds.
static int PanelProgress() {
    const UserProfile* profile = GetApplication()->GetCurrentProfile();
    return profile ? profile->GetProgress() : 0;
}
static bool PanelLevelTasks(int level, GamePanelTasks* out) {
    const LevelSummary* summary = GetApplication()->GetLevelSummary(level);
    // On false the output is left untouched, so the caller must not read it.
    if (!summary || !out) return false;
    // The clamp bounds the copy below: a negative count copies nothing, and a count above
    // GAME_PANEL_MAX_TASKS copies just that many. Entries past count are not written.
    out->count = std::clamp(summary->count, 0, GAME_PANEL_MAX_TASKS);
    for (int i = 0; i < out->count; ++i) {
        out->kind[i] = summary->kind[i];
        out->target[i] = summary->target[i];
    }
    return true;
}

static void InstallLevelWindows() {
    InstallGamePanelControls();
    GamePanelSources sources;
    // The windows receive functions, not values, so they get the progress of whichever profile is
    // current when they ask.
    sources.progress = PanelProgress;
    sources.levelTasks = PanelLevelTasks;
    SetGamePanelSources(sources);
}

// The full-width banners span the application camera's view and draw their
// band and icon from the interface sheet.
static void InstallBannerSources() {
    // Unlike the hooks, these two values are taken once, when this runs. If the sheet or the
    // camera were replaced later, this would have to run again.
    g_ParticlesManager.bannerSources.interfaceSprites = g_ControlsManager.GetUISprites();
    g_ParticlesManager.bannerSources.applicationCamera = GetApplication()->GetCamera();
}

// Run this again after ResetGameFrameHooks, which drops the hooks set here. The board's update and
// render hooks and the font device slot are not assigned in this function.
void InstallGameSubsystems() {
    GameFrameHooks& h = GetGameFrameHooks();

    h.controlsSetScreenCenter = ControlsSetScreenCenter;
    h.controlsUpdate = ControlsUpdate;
    h.controlsRender = ControlsRender;
    h.controlsOnKeyDown = ControlsOnKeyDown;
    h.controlsOnChar = ControlsOnChar;
    h.closeAllLayers = CloseAllLayers;
    // The order is create, reset, lost, destroy, as DeviceObjectHooks declares them. Create and
    // reset share one signature, and so do lost and destroy, so a swap within a pair would still
    // compile.
    h.deviceObjects[DEVOBJ_CONTROLS] = {ControlsCreate, ControlsReset, ControlsLost, ControlsDestroy};

    h.particlesUpdate = ParticlesUpdate;
    h.particlesReset = ParticlesReset;
    h.loadParticlesAndInterface = LoadParticlesAndInterface;
    h.deviceObjects[DEVOBJ_PARTICLES] = {ParticlesCreate, ParticlesReset, ParticlesLost, ParticlesDestroy};

    h.backUpdate = BackUpdate;
    h.backRender = BackRender;
    h.backIsLoadingShown = BackIsLoadingShown;
    h.backGetLoadingFade = BackGetLoadingFade;
    h.loadingSprites = LoadingSprites;
    // LoadingBar stands between the hook and DrawSlicedBar because the hook passes four floats
    // where the bar takes an integer rectangle.
    h.drawSlicedBar = LoadingBar;
    h.backEnterState = BackEnterState;
    h.backRelease = BackRelease;
    h.deviceObjects[DEVOBJ_BACK] = {BackCreate, BackReset, BackLost, BackDestroy};

    // The map's own entry points, declared beside CMap.
    h.mapUpdate = MapUpdate;
    h.mapRender = MapRender;
    h.mapRelease = MapRelease;
    h.mapLoad = MapLoad;
    h.deviceObjects[DEVOBJ_MAP] = {MapCreateDevice, MapResetDevice, MapLostDevice, MapDestroyDevice};

    SetBoardSound(&g_SoundService);
    SetBoardParticles(&g_ParticlesService);
    SetBoardStrings(&g_StringsService);
    SetBoardControls(&g_ControlsService);
    SetBoardScreen(&g_ScreenService);
    CPlayground::SetRenderServices(&g_RenderService);
    InstallBoardTurnServices();

    h.updateTutorial = UpdateTutorial;
    h.renderTutorial = RenderTutorialFrame;
    h.resetTutorial = ResetTutorial;
    h.stopTutorialNow = StopTutorialNow;
    InstallTutorialBoardAdapter();
    // The display and the map both ask this same function whether a tutorial blocks input, so the
    // two agree.
    g_pfnHudInputLocked = IsTutorialInputLocked;

    SetBoardProfile(&g_ProfileService);
    h.showFullscreenChecked = ShowFullscreenChecked;

    // The board's in-game display, and the booster tutorial it starts.
    static CBoardHudAdapter* hudAdapter = new CBoardHudAdapter(&GetInGameDisplay());
    // The adapter is a function static, so a second install reuses it instead of making another.
    // Building it also creates the in-game display through GetInGameDisplay.
    SetBoardHud(hudAdapter);
    g_pfnHudStartTutorial = StartTutorial;
    g_pfnHudSetTutorialPointer = HudSetTutorialPointer;
    SetTutorialMapCamera(g_Map.GetCamera());

    MapServices map;
    map.progress = MapProgress;
    map.stars = MapStars;
    map.bestScore = MapBestScore;
    map.startTutorial = StartTutorial;
    map.inputLocked = IsTutorialInputLocked;
    SetMapServices(map);

    InstallEditor();
    InstallLevelWindows();
    InstallBannerSources();
}

CCustomInterfaceIGM& GetInGameDisplay() {
    // The display is built on the first call, not during static initialisation, so it does not
    // depend on the order in which globals of different source files are constructed. It is not
    // deleted here, so the reference stays valid for later callers, who must not delete it.
    static CCustomInterfaceIGM* igm = new CCustomInterfaceIGM(&g_Playground);
    return *igm;
}
