#pragma once
// CBack: the full-screen backgrounds of the game: the publisher splashes
// listed beside the program, the maker splash, the loading screen, the
// animated main-menu scene and the picture behind a level's board. Beside it
// the loading screen's sheet, which the loading bar draws from too.

#include "core/HResult.h"
#include "media/CameraTransform.h"
#include "media/SpriteCollection.h"
#include "media/TextureManager.h"

#include <cstdint>

namespace plat {
class RenderDevice;
struct DeviceParams;
} // namespace plat

enum BackState : int32_t {
    BACK_NONE = 0,
    BACK_SPLASHES = 1,
    BACK_LOADING = 2,
    BACK_DEVSPLASH = 3,
    BACK_MAINMENU = 4,
    BACK_LEVEL = 5,
};

inline constexpr int BACK_MAX_SPLASHES = 10;

class CBack {
public:
    CBack() = default;
    CBack(const CBack&) = delete;
    CBack& operator=(const CBack&) = delete;

    // 0, or 1 when the screen cannot start (no device, no splash list), or a
    // sprite sheet's failure.
    int SetState(BackState newState, int arg);
    void Release();
    void Update(float elapsed);
    void Render();

    HRESULT OnCreateDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer);
    HRESULT OnResetDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();

    bool IsLoadingShown() const { return state == BACK_LOADING && phase == 1; }
    float GetLoadingFade() const { return loadingFade; }
    BackState GetState() const { return state; }
    float GetFade() const { return fade; }
    int GetSplashCount() const { return splashCount; }
    int GetCurrentSplash() const { return currentSplash; }
    float GetSplashTime() const { return splashTime; }
    float GetSplashDuration(int i) const { return i >= 0 && i < splashCount ? splashDurations[i] : 0.0f; }

    double time = 0.0;
    plat::RenderDevice* device = nullptr;
    CTextureManager textures;
    SpriteCollection sprites;
    CCameraTransform camera;
    BackState state = BACK_NONE;
    int32_t phase = 0;
    float loadingFade = 0.0f;
    float fade = 0.0f;
    int32_t splashCount = 0;
    int32_t currentSplash = 0;
    float splashTime = 0.0f;
    wchar_t splashFiles[BACK_MAX_SPLASHES][260] = {};
    float splashDurations[BACK_MAX_SPLASHES] = {};

private:
    int StartSplashes();
    int StartDevSplash();
    int StartLoading();
    int StartMainMenu();
    int StartLevel(int levelIndex);
    bool LoadSplash(int index);
    void UpdateSplashes(float elapsed);
    void UpdateDevSplash(float elapsed);
    void UpdateMainMenu(float elapsed);
    void RenderTexture(float x, float y, uint32_t colour);
    void RenderMainMenu();
};

extern CBack g_Back;
extern SpriteCollection g_LoadingSprites;

// The main menu's ambient particles: the glow (burst form spreads it along
// its velocity, stream form starts it one step out) and the pair of rays.
void AddMenuGlowParticle(bool burst);
void AddMenuRayPair();
