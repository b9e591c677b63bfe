#pragma once
// Every short-lived visual effect: sprite particles of the particle sheet in
// ten draw layers, recycled from a fixed pool through intrusive lists, the
// preset bursts, the ribbon tails (ParticleTail.cpp), the floating texts
// (FloatingText.cpp) and the text effects (TextEffect.cpp).

#include "core/GrowableArray.h"
#include "core/HResult.h"
#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "media/FloatingText.h"
#include "media/ParticleMotion.h"
#include "media/ParticleTail.h"
#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"
#include "media/TextEffect.h"

#include <cstdint>

namespace plat {
class RenderDevice;
struct DeviceParams;
} // namespace plat

class CTexturedFont;

inline constexpr int PARTICLE_LAYER_COUNT = 10;
inline constexpr int PARTICLES_DEFAULT_CAPACITY = 5000;
inline constexpr int PARTICLES_MIN_CAPACITY = 10;

struct Particle : ParticleMotion {
    Particle* next = nullptr;
    Particle* prev = nullptr;
    uint32_t colour = 0xFFFFFFFFu;
    float delay = 0.0f;
    bool animate = false;
    SpriteAnimInstance anim;
};

class CParticlesManager {
public:
    // The cosmetic random source: values 0..RAND15_MAX.
    using RandFn = int (*)();

    CParticlesManager();
    ~CParticlesManager();
    CParticlesManager(const CParticlesManager&) = delete;
    CParticlesManager& operator=(const CParticlesManager&) = delete;

    HRESULT Init(const wchar_t* path, int capacity);
    // Null vectors are (0, 0). A layer outside 0..9 or an exhausted pool adds nothing.
    void AddParticle(int anim, bool bAnimate, int startFrame, const plat::Vector2* position,
                     const plat::Vector2* acceleration, const plat::Vector2* velocity, float lifetime, float scale,
                     float scaleVelocity, float angle, float angularVelocity, float fadeIn, float fadeOut,
                     uint32_t colour, int layer, float delay);
    void Update(float dt);
    void RenderLayer(int layer, bool bAdditive);
    void RenderLayerOffset(int layer, float offsetX, float offsetY, bool bAdditive);
    void Reset();
    void Release();

    HRESULT OnCreateDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnResetDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer = nullptr);
    HRESULT OnLostDevice();
    HRESULT OnDestroyDevice();

    // Preset bursts.
    void AddStarBurst(float x, float y, uint32_t colour, int layer);
    void AddFlashBurst(float x, float y, float size, uint32_t colour, int layer);
    void AddGlitterBurst(float x, float y, float size, uint32_t colour, int layer);
    void AddSwirlBurst(float x, float y, uint32_t colour, int layer);
    void AddScatter(float x, float y, int count, float radius, uint32_t colour, int layer);
    void AddPowerBurst(float x, float y, uint32_t colour, int layer);
    void AddBigBurst(float x, float y, float size, uint32_t colour, int layer);
    void AddRingBurst(float x, float y, float size, int layer);
    void AddDebrisBurst(float x, float y, int layer);

    // Ribbon tails (ParticleTail.cpp).
    int GetFreeTail(int anim, int step, float pointRate, float fadeSpeed, uint32_t colour);
    void SetTailHead(int index, float x, float y, float halfWidth);
    void UpdateTails(float dt);
    void RenderTails(const plat::Vector2* offset);
    // The triangles of one tail, shifted by (ox, oy), into out (room for
    // 2 x PARTICLE_TAIL_MAX_SEGMENTS triangles); returns the triangle count.
    static int BuildTailTriangles(const ParticleTail& tail, float ox, float oy, plat::ColorVertex* out);

    // Floating texts (FloatingText.cpp).
    void AddFloatingText(CTexturedFont* font, const wchar_t* text, const plat::Vector2* position,
                         const plat::Vector2* acceleration, const plat::Vector2* velocity, float lifetime,
                         float scale, float scaleVelocity, float angle, float angularVelocity, float fadeIn,
                         float fadeOut, uint32_t colour, int key);
    void UpdateFloatingTexts(float dt);
    void RenderFloatingTexts(int key, float offsetX, float offsetY, bool bAdditive);
    void ClearFloatingTexts();

    // Text effects (TextEffect.cpp).
    int AddTextEffect(int type, float x, float y, int stringIndex, int fontIndex, float scale, float hold,
                      uint32_t colour);
    TextEffect* FindTextEffect(int type) const;
    void UpdateTextEffects(float dt);
    void RenderTextEffects(double elapsed, uint8_t group);
    void ClearTextEffects();

    // Null restores the game's 15-bit rand.
    void SetRandSource(RandFn fn);
    // a + rand() / (32767 / (b - a)): uniform between a and b.
    float RandRange(float a, float b) const;
    int Rand() const { return randFn(); }

    int GetCapacity() const { return capacity; }
    int GetFreeCount() const;
    int GetLayerCount(int layer) const;
    // The particles of a layer in drawing order; null after the last.
    const Particle* FirstInLayer(int layer) const;
    const Particle* NextInLayer(int layer, const Particle* p) const;
    const SpriteCollection& GetSprites() const { return sprites; }
    SpriteCollection& GetSprites() { return sprites; }
    const ParticleTail& GetTail(int index) const { return tails[index]; }
    int GetTextEffectCount() const { return textEffects.GetSize(); }
    TextEffect* GetTextEffect(int index) const;
    int GetFloatingTextCount() const { return floatingTexts.GetSize(); }
    FloatingText* GetFloatingText(int index) const;

    TextEffectBannerSources bannerSources;

private:
    static bool IsLayer(int layer) { return layer >= 0 && layer < PARTICLE_LAYER_COUNT; }
    void RenderLayerAt(int layer, float offsetX, float offsetY, bool bAdditive);
    void RebuildFreeList();
    static void Unlink(Particle* p);
    static void InsertAfter(Particle* where, Particle* p);
    void RenderLetters(const TextEffect& e, float s, bool drop);
    void RenderPopText(const TextEffect& e, float px, float py);
    void RenderBanner(const TextEffect& e);

    int32_t capacity = 0;
    Particle* pool = nullptr;
    Particle freeHead;
    Particle layers[PARTICLE_LAYER_COUNT];
    plat::RenderDevice* device = nullptr;
    GrowableArray<TextEffect*> textEffects;
    GrowableArray<FloatingText*> floatingTexts;
    SpriteCollection sprites;
    ParticleTail tails[PARTICLE_TAIL_COUNT];
    RandFn randFn;
};

extern CParticlesManager g_ParticlesManager;
