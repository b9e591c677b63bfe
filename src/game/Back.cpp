/*
 * Runs the full-screen pictures behind the game, one at a time, as a small state machine. SetState
 * drops the old screen and starts the new one; Update then advances that screen's timers, and
 * Render turns the same timers into alpha, tint and position. The fields fade, loadingFade and
 * phase are shared by the screens and mean something only together with state. The two splash
 * screens end by themselves, by sending or posting a game-state event. The device must be set
 * before the maker splash or the loading screen starts.
 */
#include "game/Back.h"

#include "core/AppFolders.h"
#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/Logger.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "core/TextConvert.h"
#include "core/Utils.h"
#include "core/WideFormat.h"
#include "game/Application.h"
#include "game/GameFrame.h"
#include "game/UserProfile.h"
#include "media/ParticlesManager.h"
#include "media/StringsManager.h"
#include "media/TextFlags.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "ui/ControlsManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

CBack g_Back;
SpriteCollection g_LoadingSprites;

namespace {

// The splashes come as A8B8G8R8, the maker splash as A8R8G8B8.
constexpr uint32_t kSplashFormat = 32;
constexpr float kVirtualHeight = 768.0f;
// Render multiplies by 2.0 to turn this half second into a full alpha ramp, so the two must change
// together; the same holds for kDevSplashFade.
constexpr float kSplashFade = 0.5f;
constexpr float kDevSplashFade = 0.5f;
constexpr float kDevSplashHold = 3.0f;
constexpr float kMenuLayersAt = 0.6f;
constexpr int kMenuBurst = 100;
constexpr int kGlowEveryMs = 30;
constexpr int kRaysEveryMs = 600;
constexpr int kStrWelcome = 81;
constexpr int kStrWelcomeFormat = 19;
constexpr int kStrWelcomeHint = 20;
constexpr int kWelcomeCentreX = 683;
constexpr int kWelcomeClickHeight = 60;
constexpr float kPi = 3.14159265358979f;
const plat::Vector2 kMenuGlowOrigin{683.0f, 220.0f};

float RandRange(float a, float b) { return a + (b - a) * static_cast<float>(Rand15()) / static_cast<float>(RAND15_MAX); }

// Opaque grey used as a tint, from black at 0 to white at 1. 0.5 becomes 127, so 0xFF7F7F7F.
uint32_t Grey(float v) {
    const auto g = static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
    return 0xFF000000u | (g << 16) | (g << 8) | g;
}
// Takes alpha on a 0 to 255 scale, unlike Grey. The clamp matters because converting a negative
// float to an unsigned integer is undefined in C++.
uint32_t WhiteAlpha(float a) {
    const auto v = static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f));
    return (v << 24) | 0x00FFFFFFu;
}

// The screen may already have changed when this returns, so callers touch no members afterwards
// and just return.
void SendGameState(int state) {
    // Handled at once; the event manager takes the event.
    auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE, 0.0);
    e->AddParam(L"newGameState", state);
    g_EventManager.Send(e);
}

void SetUpScreenCamera(CCameraTransform& camera) {
    camera.StopMove();
    camera.Setup(g_rcLayout, static_cast<int32_t>(kVirtualHeight), g_vVirtualCenter.x, g_vVirtualCenter.y, 1.0f);
}

HRESULT LogFailure(HRESULT hr) {
    LogError(-3, __FILE__, __LINE__, L"FAILED(hr) HRESULT=%x", static_cast<uint32_t>(hr));
    return hr;
}

} // namespace

// Picks a direction on an ellipse and lets k scale both speed and size, so faster particles are
// also larger. With theta at a quarter turn and k = 1 the velocity is (80, 0): a stream particle
// starts at (763, 220), a burst one with spread 2.5 at (883, 220).
void AddMenuGlowParticle(bool burst) {
    const float theta = RandRange(0.0f, 2.0f * kPi);
    const float k = RandRange(0.6f, 1.0f);
    const plat::Vector2 v{80.0f * k * std::sin(theta), 50.0f * k * std::cos(theta)};
    const float lifetime = RandRange(6.0f, 8.0f);
    const float spread = burst ? RandRange(0.0f, 5.0f) : 1.0f;
    const int frame = 4 + Rand15() % 3;
    const plat::Vector2 pos{kMenuGlowOrigin.x + v.x * spread, kMenuGlowOrigin.y + v.y * spread};
    g_ParticlesManager.AddParticle(2, false, frame, &pos, nullptr, &v, lifetime, 0.2f * k, 0.1f, 0.0f, 0.0f, 0.1f,
                                   0.3f, burst ? 0x55FFFFFFu : 0x44FFFFFFu, 1, 0.0f);
}

// The second ray is turned by half a circle, so the two point roughly opposite ways; each then
// gets its own tilt of up to 0.2 radians, spin, size and lifetime.
void AddMenuRayPair() {
    for (int i = 0; i < 2; ++i) {
        const float spin = RandRange(-0.04f, 0.04f);
        const float angle = RandRange(-0.2f, 0.2f) + (i == 1 ? kPi : 0.0f);
        const float scale = RandRange(3.0f, 4.0f);
        const float lifetime = RandRange(2.0f, 3.0f);
        g_ParticlesManager.AddParticle(11, false, 1, &kMenuGlowOrigin, nullptr, nullptr, lifetime, scale, 1.0f, angle,
                                       spin, 0.6f, 1.0f, 0x88FFFFFFu, 1, 0.0f);
    }
}

// Asking for the current state does nothing, whatever arg is, so another level's picture needs a
// Release first. Each start method sets state as its last step, so a failed start leaves
// BACK_NONE, or the screen its event led to. Some failures still return 0; GetState tells whether
// the screen is up.
int CBack::SetState(BackState newState, int arg) {
    if (newState == state) return 0;
    Release();
    switch (newState) {
    case BACK_SPLASHES: return StartSplashes();
    case BACK_DEVSPLASH: return StartDevSplash();
    case BACK_LOADING: return StartLoading();
    case BACK_MAINMENU: return StartMainMenu();
    case BACK_LEVEL: return StartLevel(arg);
    default: return 0;
    }
}

void CBack::Release() {
    state = BACK_NONE;
    sprites.Destroy();
    textures.Destroy();
    g_ParticlesManager.ClearTextEffects();
}

// Empties the collection first because rendering reads entry 0, so the new picture must be the
// sole one. index must lie below splashCount.
bool CBack::LoadSplash(int index) {
    textures.Destroy();
    int handle = -1;
    return SUCCEEDED(textures.AddTexture(splashFiles[index], &handle, kSplashFormat, TEXFILTER_NONE, TEXFILTER_NONE));
}

// Reads the splash list and shows its first picture. A missing list, an empty list or an
// unloadable first picture each send the game on to the maker splash.
int CBack::StartSplashes() {
    const std::wstring listPath = WFormat(L"%sSplashes/splashes.xml", g_szAppFolder);
    pugi::xml_document doc;
    if (!doc.load_file(WideToPath(listPath.c_str()).c_str())) {
        LogError(-1, __FILE__, __LINE__, L"Could not load splashes.xml");
        SendGameState(GS_DEVSPLASH);
        return 1;
    }
    splashCount = 0;
    for (pugi::xml_node n : doc.child("Splashes").children()) {
        if (n.type() != pugi::node_element) continue;
        if (splashCount >= BACK_MAX_SPLASHES) break;
        // A skipped entry does not advance splashCount, so files and durations stay in step and
        // without gaps.
        const std::wstring name = Utf8ToWide(n.attribute("fileName").value());
        // A name that does not fit the path buffer is left out rather than cut.
        if (!WFormatBuf(splashFiles[splashCount], 260, L"%sSplashes/%s", g_szAppFolder, name.c_str())) continue;
        // A missing duration counts as 0: such a splash is not drawn and the next update moves
        // past it.
        splashDurations[splashCount] = n.attribute("durationSeconds").as_float(0.0f);
        ++splashCount;
    }
    splashTime = 0.0f;
    currentSplash = 0;
    if (splashCount == 0) {
        SendGameState(GS_DEVSPLASH);
        return 0;
    }
    if (!LoadSplash(0)) {
        LogError(-2, __FILE__, __LINE__, L"Failed loading first splash texture!\n");
        SendGameState(GS_DEVSPLASH);
        return 0;
    }
    fade = 0.0f;
    camera.StopMove();
    state = BACK_SPLASHES;
    return 0;
}

int CBack::StartDevSplash() {
    if (!device) {
        LogError(-2, __FILE__, __LINE__,
                 L"CBack::Could not load loading texture!(Device is NULL)  Could not change state to DevSplash\n");
        return 1;
    }
    textures.Destroy();
    int handle = -1;
    const std::wstring path = WFormat(L"%s/tforge.png", g_szDataFolder);
    if (FAILED(textures.AddTexture(path.c_str(), &handle, TEXFORMAT_A8R8G8B8, TEXFILTER_NONE, TEXFILTER_NONE))) {
        LogError(-2, __FILE__, __LINE__,
                 L"CBack::Could not load Tamsel Forge intro texture! Could not change state to DevSplash\n");
        // Without the picture the maker splash would wait for ever: go on to
        // the loading screen as a failed splash list goes on to this one.
        auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE_TRANSITION, 0.0);
        e->AddParam(L"newGameState", GS_LOADING);
        g_EventManager.Post(e);
        return 0;
    }
    loadingFade = 0.0f;
    fade = 0.0f;
    phase = 0;
    SetUpScreenCamera(camera);
    state = BACK_DEVSPLASH;
    return 0;
}

// Loads into g_LoadingSprites, which Release leaves alone. Phase 0 means fading in; Update sets it
// to 1 when loadingFade reaches 1, and only then does IsLoadingShown report true.
int CBack::StartLoading() {
    if (!device) {
        LogError(-3, __FILE__, __LINE__,
                 L"CBack::Could not load loading texture!(Device is NULL)  Could not change state to LOADING\n");
        return 1;
    }
    textures.Destroy();
    const std::wstring path = WFormat(L"%s/mainmenu/loading.bsx", g_szDataFolder);
    if (FAILED(g_LoadingSprites.loadSpriteXML(path.c_str()))) {
        LogError(-3, __FILE__, __LINE__, L"CBack::Could not load LOADING texture! Could not change state to LOADING\n");
        return 0;
    }
    loadingFade = 0.0f;
    phase = 0;
    SetUpScreenCamera(camera);
    state = BACK_LOADING;
    return 0;
}

int CBack::StartMainMenu() {
    fade = 0.0f;
    loadingFade = 0.0f;
    const std::wstring path = WFormat(L"%s/mainmenu/mainmenu.bsx", g_szDataFolder);
    const HRESULT hr = sprites.loadSpriteXML(path.c_str());
    if (FAILED(hr)) return LogFailure(hr);
    phase = 0;
    camera.SetBounds(g_rcVirtualScreen, true, CAMLIMIT_NONE, 0.0f, 100000.0f);
    SetUpScreenCamera(camera);
    for (int i = 0; i < kMenuBurst; ++i) AddMenuGlowParticle(true);
    state = BACK_MAINMENU;
    return 0;
}

// Twenty levels share one picture, and the clamp keeps its number in 0 to 7: level 45 gives 45 /
// 20 = 2, so back2.bsx, and from level 160 on it is back7.bsx.
int CBack::StartLevel(int levelIndex) {
    const std::wstring path = WFormat(L"%s/backgrounds/back%d.bsx", g_szDataFolder, std::clamp(levelIndex / 20, 0, 7));
    const HRESULT hr = sprites.loadSpriteXML(path.c_str());
    if (FAILED(hr)) return LogFailure(hr);
    SpriteRect b;
    sprites.GetFrameBBox(&b, 0, 0);
    const FloatRect bounds{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.w),
                           static_cast<float>(b.h)};
    camera.SetBounds(bounds, true, CAMLIMIT_NONE, 0.0f, 100000.0f);
    camera.StopMove();
    // The start zoom of 1.3 must match 1.0 + 0.3 * fade with fade at 1, as Update computes it, or
    // the picture would jump on the first update.
    camera.Setup(g_rcLayout, b.h, bounds.x + bounds.w / 2.0f, bounds.y + bounds.h / 2.0f, 1.3f);
    fade = 1.0f;
    state = BACK_LEVEL;
    return 0;
}

void CBack::Update(float elapsed) {
    time += elapsed;
    switch (state) {
    case BACK_SPLASHES: UpdateSplashes(elapsed); break;
    case BACK_LOADING:
        camera.Update(elapsed, false, 0.0f, 0.0f, 0.0f);
        if (phase == 0) {
            loadingFade += elapsed;
            if (loadingFade >= 1.0f) {
                loadingFade = 1.0f;
                phase = 1;
            }
        } else {
            loadingFade = 1.0f;
        }
        break;
    case BACK_DEVSPLASH:
        camera.Update(elapsed, false, 0.0f, 0.0f, 0.0f);
        UpdateDevSplash(elapsed);
        break;
    case BACK_MAINMENU: UpdateMainMenu(elapsed); break;
    case BACK_LEVEL: {
        if (fade > 0.0f) fade = std::max(0.0f, fade - 2.0f * elapsed);
        camera.SetTarget(nullptr, 1.0f + 0.3f * fade);
        camera.Update(elapsed, false, 0.0f, 0.0f, 0.0f);
        break;
    }
    default: break;
    }
}

// Moves to the next splash when the current one's time is up, at most one per call; time left over
// is dropped.
void CBack::UpdateSplashes(float elapsed) {
    splashTime += elapsed;
    const float duration = splashDurations[currentSplash];
    // A click jumps to the start of the fade-out instead of cutting the picture off: with 3
    // seconds the timer goes to 2.5. The comparison keeps a click during the fade-out from winding
    // the timer back.
    if (g_iLeftState == 1 && splashTime < duration - kSplashFade) splashTime = duration - kSplashFade;
    if (splashTime < duration) return;
    splashTime = 0.0f;
    ++currentSplash;
    if (currentSplash >= splashCount) {
        textures.Destroy();
        SendGameState(GS_DEVSPLASH);
        return;
    }
    if (!LoadSplash(currentSplash)) {
        LogError(-2, __FILE__, __LINE__, L"Failed loading splash texture!\n%s\n", splashFiles[currentSplash]);
        SendGameState(GS_DEVSPLASH);
    }
}

// Phase 0 fades in, 1 holds, 2 fades out, 3 hands over to the loading screen and 4 waits. fade
// counts the seconds spent in the current phase and returns to 0 when phase 0, 1 or 2 ends.
void CBack::UpdateDevSplash(float elapsed) {
    switch (phase) {
    case 0:
    case 2:
        fade += elapsed;
        if (fade >= kDevSplashFade) {
            fade = 0.0f;
            phase = phase == 0 ? 1 : 3;
        }
        break;
    case 1:
        fade += elapsed;
        if (g_iLeftState != 0) fade = kDevSplashHold;
        if (fade >= kDevSplashHold) {
            phase = 2;
            fade = 0.0f;
        }
        break;
    case 3: {
        textures.Destroy();
        auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE_TRANSITION, 0.0);
        e->AddParam(L"newGameState", GS_LOADING);
        g_EventManager.Post(e);
        // Without this step further updates would post the event again until the state changes.
        phase = 4;
        break;
    }
    default: break;
    }
}

void CBack::UpdateMainMenu(float elapsed) {
    camera.Update(elapsed, false, 0.0f, 0.0f, 0.0f);
    UserProfile* profile = GetApplication()->GetCurrentProfile();
    const std::wstring name = profile ? std::wstring(profile->name.c_str()) : std::wstring();
    g_StringsManager.SetStringParam(kStrWelcome, kStrWelcomeFormat, 1, name.c_str());

    // A click on the welcome text opens the profile list.
    if (g_iLeftState == 1 && profile && fade >= 1.0f && g_pFonts[FONT_M_V1]) {
        plat::Vector2 world{};
        // The text is placed in world units while the mouse comes in screen units, so the point is
        // converted before the test. For a text 300 wide the box runs from 683 - 150 = 533 to 833.
        camera.ScreenToWorld(&world, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
        IntPair size{};
        g_pFonts[FONT_M_V1]->MeasureString(&size, kStrWelcome);
        if (IsPointInRect(static_cast<int>(world.x), static_cast<int>(world.y), kWelcomeCentreX - size.x / 2, 0, size.x,
                          kWelcomeClickHeight))
            GetApplication()->ShowProfileList();
    }

    if (fade < 1.0f) {
        const float before = fade;
        fade = std::min(1.0f, fade + elapsed);
        // Comparing before and after makes this happen once per menu start, at the crossing: 0.59
        // to 0.61 triggers it, 0.61 to 0.63 does not.
        if (before < kMenuLayersAt && fade >= kMenuLayersAt) {
            g_ControlsManager.ShowLayerOnce("LAYER_ID_MAINMENU", 0.0f, 0, 0);
            if (!profile) g_ControlsManager.ShowLayerOnce("LAYER_ID_USERNAME_FIRSTTIME", 0.0f, 0, 0);
        }
    }
    if (g_TickBank.Fired(kGlowEveryMs)) AddMenuGlowParticle(false);
    if (g_TickBank.Fired(kRaysEveryMs)) AddMenuRayPair();
}

void CBack::RenderTexture(float x, float y, uint32_t colour) {
    const TextureEntry* entry = textures.GetEntry(0);
    if (!entry || !entry->texture || !g_pSprite) return;
    plat::SourceRect src;
    src.right = entry->info.width;
    src.bottom = entry->info.height;
    const plat::Vector3 pos{x, y, 0.0f};
    g_pSprite->Draw(entry->texture.get(), &src, nullptr, &pos, colour);
}

void CBack::Render() {
    if (state == BACK_NONE || !g_pSprite) return;
    const TextureEntry* entry = textures.GetEntry(0);
    const float w = entry ? static_cast<float>(entry->info.width) : 0.0f;
    const float h = entry ? static_cast<float>(entry->info.height) : 0.0f;
    if (state == BACK_SPLASHES && entry) {
        camera.StopMove();
        camera.Setup(g_rcLayout, static_cast<int32_t>(h), w / 2.0f, h / 2.0f, 1.0f);
        camera.Update(0.0f, false, 0.0f, 0.0f, 0.0f);
    }
    // Sprites still queued belong to the previous view and must be drawn before the camera
    // changes.
    g_pSprite->Flush();
    SetViewCamera(device, &camera);
    g_pSprite->SetTransform(g_mIdentity);
    switch (state) {
    case BACK_SPLASHES: {
        const float duration = splashDurations[currentSplash];
        if (splashTime >= duration) break;
        float alpha = 255.0f;
        // At 0.25 seconds the ramp gives 0.25 * 2 * 255 = 127.5, cut to 127; the last half second
        // mirrors it.
        if (splashTime < kSplashFade) alpha = splashTime * 2.0f * 255.0f;
        else if (splashTime > duration - kSplashFade) alpha = (duration - splashTime) * 2.0f * 255.0f;
        RenderTexture(0.0f, 0.0f, WhiteAlpha(alpha));
        break;
    }
    case BACK_LOADING:
        if (g_LoadingSprites.IsLoaded()) g_LoadingSprites.DrawFrame(683.0f, 384.0f, 0, 0, Grey(loadingFade));
        break;
    case BACK_DEVSPLASH: {
        // After the fade-out alpha would stay at its default of 255, so without this check the
        // picture could flash up again before its texture goes.
        if (phase > 2) break;
        float alpha = 255.0f;
        if (phase == 0) alpha = fade * 2.0f * 255.0f;
        else if (phase == 2) alpha = (1.0f - fade * 2.0f) * 255.0f;
        RenderTexture(683.0f - w / 2.0f, 384.0f - h / 2.0f, WhiteAlpha(alpha));
        break;
    }
    case BACK_MAINMENU: RenderMainMenu(); break;
    case BACK_LEVEL: sprites.DrawFrame(0.0f, 0.0f, 0, 0, 0xFFFFFFFFu); break;
    default: break;
    }
}

// Draws from back to front, so the order of calls is the depth order. q is how far the entrance
// still has to go: at q = 1 the moving layers sit 200 to 500 units off their places, at 0 they are
// home. The bobbing layers differ in height and speed, so they drift out of step.
void CBack::RenderMainMenu() {
    const float eased = EaseOutOvershoot(fade);
    const float q = 1.0f - eased;
    const auto t = static_cast<float>(time);
    const uint32_t grey = Grey(fade);
    sprites.DrawFrame(0.0f, 0.0f, 0, 0, grey);
    g_ParticlesManager.RenderLayer(1, true);
    SpriteRect title;
    sprites.GetFrameBBox(&title, 3, 0);
    // The title rises from the screen centre by half its height: 200 high, it reaches y = 384 -
    // 100 = 284 when eased is 1. It stays white while the rest brightens.
    sprites.DrawFrame(683.0f, 384.0f - 0.5f * static_cast<float>(title.h) * eased, 3, 0, 0xFFFFFFFFu);
    sprites.DrawFrame(0.0f, 768.0f + 4.0f * std::sin(0.6f * t) + 400.0f * q, 1, 0, grey);
    sprites.DrawFrame(500.0f * q, 768.0f, 2, 1, grey);
    sprites.DrawFrame(0.0f, 768.0f + 6.0f * std::sin(0.85f * t) + 300.0f * q, 1, 1, grey);
    sprites.DrawFrame(-500.0f * q, 768.0f, 2, 0, grey);
    sprites.DrawFrame(0.0f, 768.0f + 8.0f * std::sin(t) + 200.0f * q, 1, 2, grey);
    if (GetApplication()->GetCurrentProfile()) {
        const uint32_t flags = TEXT_ALIGN_CENTER | TEXT_VALIGN_TOP;
        if (g_pFonts[FONT_M_V1]) g_pFonts[FONT_M_V1]->DrawString(kStrWelcome, 683.0f, 10.0f, flags, grey);
        if (g_pFonts[FONT_S_V2]) g_pFonts[FONT_S_V2]->DrawString(kStrWelcomeHint, 683.0f, 35.0f, flags, grey);
    }
}

namespace {
// Shared by create and reset, which differ only in the calls passed on. The first failure stops
// the rest. g_rcLayout must be up to date, as the camera takes its viewport from it.
HRESULT SetUpBackDevice(CBack& back, plat::RenderDevice* pDevice, const plat::DeviceParams* bb, bool reset) {
    back.device = pDevice;
    back.camera.SetViewport(g_rcLayout);
    HRESULT hr = reset ? back.sprites.OnResetDevice(pDevice, bb) : back.sprites.OnCreateDevice(pDevice, bb);
    if (SUCCEEDED(hr)) hr = reset ? back.textures.OnResetDevice(pDevice, bb) : back.textures.OnCreateDevice(pDevice, bb);
    if (SUCCEEDED(hr))
        hr = reset ? g_LoadingSprites.OnResetDevice(pDevice, bb) : g_LoadingSprites.OnCreateDevice(pDevice, bb);
    return FAILED(hr) ? LogFailure(hr) : hr;
}
} // namespace

HRESULT CBack::OnCreateDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer) {
    return SetUpBackDevice(*this, pDevice, backBuffer, false);
}
HRESULT CBack::OnResetDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer) {
    return SetUpBackDevice(*this, pDevice, backBuffer, true);
}
HRESULT CBack::OnLostDevice() {
    sprites.OnLostDevice();
    textures.OnLostDevice();
    g_LoadingSprites.OnLostDevice();
    return S_OK;
}
HRESULT CBack::OnDestroyDevice() {
    sprites.OnDestroyDevice();
    textures.OnDestroyDevice();
    g_LoadingSprites.OnDestroyDevice();
    return S_OK;
}
