/*
 * Runs a fixed pool of particles that move between circular linked lists: one list of free records
 * and one list per layer. AddParticle takes a free record and appends it to a layer, Update ages
 * it and hands it back when it ends, and the render calls draw one layer in list order. The preset
 * bursts only combine AddParticle calls with random values. Init must succeed first, since the
 * free list is empty until then. Floating texts live beside the pool but are advanced by the same
 * Update.
 */
#include "media/ParticlesManager.h"

#include "core/Logger.h"
#include "core/RandomGenerator.h"
#include "media/ParticleIndices.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"

#include <cmath>
#include <new>

CParticlesManager g_ParticlesManager;

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr float TWO_PI = 6.283f;
constexpr float PI = 3.1416f;

int DefaultRand() { return Rand15(); }

// Swaps the top byte for the given alpha and keeps the colour: 0.5 becomes 127, or 0x7F.
uint32_t WithAlpha(uint32_t colour, float alpha) {
    if (alpha < 0.0f) alpha = 0.0f; // a fade past its end never wraps into an opaque byte
    if (alpha > 1.0f) alpha = 1.0f;
    return (static_cast<uint32_t>(alpha * 255.0f) << 24) | (colour & 0x00FFFFFFu);
}

} // namespace

CParticlesManager::CParticlesManager() : randFn(DefaultRand) {
    // A list head linked to itself is an empty list. Since the ends are never null, linking and
    // unlinking need no special cases.
    freeHead.next = freeHead.prev = &freeHead;
    for (Particle& head : layers) head.next = head.prev = &head;
}

CParticlesManager::~CParticlesManager() { Release(); }

void CParticlesManager::SetRandSource(RandFn fn) { randFn = fn ? fn : DefaultRand; }

// Maps a draw from 0..RAND15_MAX linearly onto a..b, both ends included: a quarter of the maximum
// over 30..130 gives 55. Equal ends return early and use up no random number.
float CParticlesManager::RandRange(float a, float b) const {
    const double span = static_cast<double>(b) - a;
    if (span == 0.0) return a;
    return static_cast<float>(a + randFn() / (RAND15_MAX / span));
}

// Leaves p linked to itself, so a loop that unlinks must read p->next beforehand.
void CParticlesManager::Unlink(Particle* p) {
    p->prev->next = p->next;
    p->next->prev = p->prev;
    p->next = p->prev = p;
}

// p must not be in another list, or its old neighbours would still point to it. Passing a head's
// prev as where appends to the end of that list; passing the head itself puts p at the front.
void CParticlesManager::InsertAfter(Particle* where, Particle* p) {
    p->prev = where;
    p->next = where->next;
    where->next->prev = p;
    where->next = p;
}

// Resets the heads without unlinking anything, then relinks each pool record, so live particles
// are dropped as well. With capacity 0 the pool is not touched, which Release relies on.
void CParticlesManager::RebuildFreeList() {
    freeHead.next = freeHead.prev = &freeHead;
    for (Particle& head : layers) head.next = head.prev = &head;
    for (int i = 0; i < capacity; ++i) InsertAfter(freeHead.prev, &pool[i]);
}

HRESULT CParticlesManager::Init(const wchar_t* path, int cap) {
    // Loading comes before any change to the pool, so a sheet that fails to load leaves the
    // current particles in place.
    HRESULT hr = sprites.loadSpriteXML(path);
    if (FAILED(hr)) return hr;
    delete[] pool;
    pool = nullptr;
    capacity = 0;
    if (cap < PARTICLES_MIN_CAPACITY) cap = PARTICLES_MIN_CAPACITY;
    pool = new (std::nothrow) Particle[cap];
    if (!pool) {
        LogError(-3, __FILE__, __LINE__, L"CParticlesManager::Init failed! Out of memory!");
        sprites.Destroy();
        return E_OUTOFMEMORY;
    }
    capacity = cap;
    // The lists point into the pool, so they have to be rebuilt once the new array is there.
    RebuildFreeList();
    return S_OK;
}

// Takes the first free record and appends it to the layer, so newer particles are drawn over older
// ones. When the pool is used up the particle is silently dropped.
void CParticlesManager::AddParticle(int anim, bool bAnimate, int startFrame, const plat::Vector2* position,
                                    const plat::Vector2* acceleration, const plat::Vector2* velocity,
                                    float lifetime, float scale, float scaleVelocity, float angle,
                                    float angularVelocity, float fadeIn, float fadeOut, uint32_t colour, int layer,
                                    float delay) {
    // A layer outside the ten lists would link into memory past them.
    if (!IsLayer(layer)) return;
    Particle* p = freeHead.next;
    if (p == &freeHead) return;
    Unlink(p);
    InsertAfter(layers[layer].prev, p);

    p->anim.StartAtFrame(anim, 0.0f, 0.0f, startFrame, WHITE);
    p->animate = bAnimate;
    p->Start(position, acceleration, velocity, lifetime, scale, scaleVelocity, angle, angularVelocity, fadeIn,
             fadeOut, colour);
    p->colour = colour;
    p->delay = delay;
    // Holds only until the first Update after the delay, which works out the tint from colour and
    // age. With a fade-in it starts transparent, so an earlier draw shows nothing.
    p->anim.dwColor = fadeIn > 0.0f ? (colour & 0x00FFFFFFu) : WHITE;
}

void CParticlesManager::Update(float dt) {
    for (Particle& head : layers) {
        Particle* p = head.next;
        while (p != &head) {
            // Retiring relinks p into the free list, so its next pointer would lead out of this
            // layer.
            Particle* next = p->next;
            bool retire = false;
            if (p->delay > 0.0f) {
                // A waiting particle neither ages nor moves, and the update that ends the delay
                // does not move it either. With delay 0.1 and dt 0.06, motion begins in the third
                // update.
                p->delay -= dt;
                retire = p->lifetime <= 0.0f;
            } else {
                int state = ANIMSTATE_RUNNING;
                // An animation that finishes ends the particle, even with lifetime left.
                if (p->animate) state = p->anim.Update(&sprites, dt, false);
                p->Move(dt);
                float alpha = p->baseAlpha;
                // The fades scale the base alpha. For a colour of 0x88FFFFFF, lifetime 0.6,
                // fade-in 0.4 and fade-out 0.1, age 0.1 gives a quarter of 136, about 34, and age
                // 0.55 gives half, about 68.
                if (p->age < p->fadeIn) alpha *= p->age / p->fadeIn;
                const float remaining = p->lifetime - p->age;
                if (p->fadeOut > 0.0f && remaining < p->fadeOut) alpha *= remaining / p->fadeOut;
                p->anim.dwColor = WithAlpha(p->colour, alpha);
                p->age += dt;
                retire = p->age >= p->lifetime || state == ANIMSTATE_FINISHED;
            }
            if (retire) {
                Unlink(p);
                // Goes to the front of the free list, so the record retired last is the first one
                // used again.
                InsertAfter(&freeHead, p);
            }
            p = next;
        }
    }
    UpdateFloatingTexts(dt);
}

void CParticlesManager::RenderLayer(int layer, bool bAdditive) { RenderLayerAt(layer, 0.0f, 0.0f, bAdditive); }

void CParticlesManager::RenderLayerOffset(int layer, float offsetX, float offsetY, bool bAdditive) {
    RenderLayerAt(layer, offsetX, offsetY, bAdditive);
}

void CParticlesManager::RenderLayerAt(int layer, float offsetX, float offsetY, bool bAdditive) {
    if (!IsLayer(layer)) return;
    const Particle& head = layers[layer];
    // Leaves before the blend state is changed, so an empty layer costs no state switch.
    if (head.next == &head || !g_pSprite) return;
    if (bAdditive) SetBlendAdditive(device);
    for (const Particle* p = head.next; p != &head; p = p->next) {
        if (p->delay > 0.0f) continue;
        // Scaling and turning come before the translation, so they act around the particle's own
        // origin; the offset shifts the drawing without changing the stored position.
        const plat::Matrix m = plat::MatrixScaling(p->scale, p->scale, 1.0f) * plat::MatrixRotationZ(p->angle) *
                               plat::MatrixTranslation(p->x + offsetX, p->y + offsetY, 0.0f);
        g_pSprite->SetTransform(m);
        p->anim.Draw(&sprites);
    }
    // The transform belongs to the shared sprite batch; left as it is, it would move whatever is
    // drawn next.
    g_pSprite->SetTransform(plat::MatrixIdentity());
    if (bAdditive) SetBlendNormal(device);
}

// Drops everything on show but keeps the pool and the loaded sheet, so particles can be added
// again right away.
void CParticlesManager::Reset() {
    ClearTextEffects();
    ClearFloatingTexts();
    RebuildFreeList();
}

void CParticlesManager::Release() {
    ClearTextEffects();
    ClearFloatingTexts();
    delete[] pool;
    pool = nullptr;
    capacity = 0;
    // Runs after capacity is 0, so it only empties the heads, which would otherwise point into the
    // deleted pool.
    RebuildFreeList();
    sprites.Destroy();
}

HRESULT CParticlesManager::OnCreateDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer) {
    // Kept for the blend switches and the tails, which draw straight to the device instead of
    // through the sprite batch.
    device = pDevice;
    return sprites.OnCreateDevice(pDevice, backBuffer);
}

HRESULT CParticlesManager::OnResetDevice(plat::RenderDevice* pDevice, const plat::DeviceParams* backBuffer) {
    device = pDevice;
    return sprites.OnResetDevice(pDevice, backBuffer);
}

HRESULT CParticlesManager::OnLostDevice() {
    // RenderTails submits nothing while the device is null; OnResetDevice supplies it again.
    device = nullptr;
    return sprites.OnLostDevice();
}

HRESULT CParticlesManager::OnDestroyDevice() {
    device = nullptr;
    return sprites.OnDestroyDevice();
}

// Walks the whole free list, so the cost grows with the number of free records.
int CParticlesManager::GetFreeCount() const {
    int n = 0;
    for (const Particle* p = freeHead.next; p != &freeHead; p = p->next) ++n;
    return n;
}

int CParticlesManager::GetLayerCount(int layer) const {
    if (!IsLayer(layer)) return 0;
    int n = 0;
    for (const Particle* p = layers[layer].next; p != &layers[layer]; p = p->next) ++n;
    return n;
}

const Particle* CParticlesManager::FirstInLayer(int layer) const {
    if (!IsLayer(layer)) return nullptr;
    // Passing the head as the current particle yields the first one, or null for an empty layer.
    return NextInLayer(layer, &layers[layer]);
}

// p must still be in this layer. Update can move it to the free list, so a pointer must not be
// kept across an update.
const Particle* CParticlesManager::NextInLayer(int layer, const Particle* p) const {
    if (!IsLayer(layer) || !p) return nullptr;
    return p->next == &layers[layer] ? nullptr : p->next;
}

// Preset bursts. A spray at distance d along a random direction starts at
// (x + sin t d, y + cos t d) and, with a speed s, moves along (sin t s, cos t s).

void CParticlesManager::AddStarBurst(float x, float y, uint32_t colour, int layer) {
    const plat::Vector2 at{x, y};
    // Grows from 0.6 by 2.4 per second over 0.6 seconds, to about 2.04. The 0x88 alpha caps its
    // brightness at 136 of 255.
    AddParticle(PANIM_FLASH, false, 0, &at, nullptr, nullptr, 0.6f, 0.6f, 2.4f, 0.0f, 0.0f, 0.4f, 0.1f,
                0x88FFFFFFu, layer, 0.0f);
    AddParticle(PANIM_HALO, false, 0, &at, nullptr, nullptr, 0.8f, 1.4f, -0.3f, 0.0f, 0.5f, 0.3f, 0.1f, colour,
                layer, 0.0f);
    for (int i = 0; i < 10; ++i) {
        // Declared in this order, the draws come from the random source as angle, distance, speed;
        // reordering them changes the result for a fixed sequence.
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, 20.0f), s = RandRange(30.0f, 130.0f);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{std::sin(t) * s, std::cos(t) * s};
        const float life = RandRange(0.8f, 1.2f), scale = RandRange(0.6f, 1.0f);
        // The null acceleration becomes (0, 0) in Start, not the default downward pull of 300 in
        // ParticleMotion, so sparks fly straight.
        AddParticle(PANIM_SPARK, false, 0, &pos, nullptr, &vel, life, scale, -0.1f, 0.0f, 0.0f, 0.05f, 0.5f,
                    colour, layer, 0.0f);
    }
    for (int i = 0; i < 10; ++i) {
        // The star animation has at least five steps, so each start frame from 0 to 4 exists.
        const int frame = Rand() % 5;
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, 20.0f), s = RandRange(30.0f, 130.0f);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{std::sin(t) * s, std::cos(t) * s};
        const float angle = RandRange(0.0f, PI), spin = RandRange(-4.0f, 4.0f);
        const float life = RandRange(0.6f, 0.8f), scale = RandRange(0.7f, 1.0f);
        AddParticle(PANIM_STAR, true, frame, &pos, nullptr, &vel, life, scale, -0.1f, angle, spin, 0.05f, 0.3f,
                    WHITE, layer, 0.0f);
    }
}

void CParticlesManager::AddFlashBurst(float x, float y, float size, uint32_t colour, int layer) {
    const plat::Vector2 at{x, y};
    // size changes the starting scale but not the growth: over half a second, size 1 goes from 0.4
    // to 1.4 and size 2 from 0.8 to 1.8.
    AddParticle(PANIM_FLASH, false, 0, &at, nullptr, nullptr, 0.5f, 0.4f * size, 2.0f, 0.0f, 0.0f, 0.1f, 0.4f,
                WHITE, layer, 0.0f);
    AddParticle(PANIM_GLOW, false, 5, &at, nullptr, nullptr, 0.5f, 1.2f * size, 0.6f, 0.0f, 0.2f, 0.1f, 0.3f,
                colour, layer, 0.0f);
    AddParticle(PANIM_RING, false, 1, &at, nullptr, nullptr, 0.6f, size, 0.3f, RandRange(0.0f, TWO_PI), 0.5f,
                0.05f, 0.4f, 0xAAFFFFFFu, layer, 0.0f);
    // Here size stretches the lifetime instead of the scale. At size 0.5 the ring lives 0.3
    // seconds, as long as its fade-in, so it never reaches full strength.
    AddParticle(PANIM_HALO, false, 0, &at, nullptr, nullptr, 0.6f * size, 1.4f, -0.3f, 0.0f, 0.5f, 0.3f, 0.1f,
                0xAAFFFFFFu, layer, 0.0f);
    for (int i = 0; i < 5; ++i) {
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, 20.0f), s = RandRange(0.0f, 50.0f);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{std::sin(t) * s, std::cos(t) * s};
        const float life = RandRange(0.6f, 1.0f), scale = RandRange(0.7f, 1.0f);
        const float angle = RandRange(0.0f, TWO_PI), spin = RandRange(-6.0f, 6.0f);
        // Shrinks by 0.4 per second. The smallest start, 0.7, with the longest life, 1.0, still
        // ends at 0.3; a scale below zero would mirror the image.
        AddParticle(PANIM_SPARKLE_SMALL, false, 1, &pos, nullptr, &vel, life, scale, -0.4f, angle, spin, 0.05f,
                    0.2f, WHITE, layer, 0.0f);
    }
}

void CParticlesManager::AddGlitterBurst(float x, float y, float size, uint32_t colour, int layer) {
    const plat::Vector2 at{x, y};
    AddParticle(PANIM_FLASH, false, 0, &at, nullptr, nullptr, 0.5f, 0.6f * size, 4.0f, 0.0f, 0.0f, 0.1f, 0.4f,
                WHITE, layer, 0.0f);
    // The fade-out lasts as long as the life, so both fades overlap and the alpha peaks at 0.75,
    // at age 0.1.
    AddParticle(PANIM_FLASH, false, 0, &at, nullptr, nullptr, 0.4f, 0.8f * size, 5.0f, 0.0f, 0.0f, 0.1f, 0.4f,
                WHITE, layer, 0.0f);
    AddParticle(PANIM_GLOW_SOFT, false, 0, &at, nullptr, nullptr, 0.6f, size, 0.3f, RandRange(0.0f, TWO_PI), 0.5f,
                0.05f, 0.4f, colour, layer, 0.0f);
    for (int i = 0; i < 5; ++i) {
        // Spreads over a square rather than a disc, and the direction of flight is drawn
        // separately, so sparks may also cross the centre.
        const plat::Vector2 pos{x + RandRange(-40.0f * size, 40.0f * size), y + RandRange(-40.0f * size, 40.0f * size)};
        const float t = RandRange(0.0f, TWO_PI), s = RandRange(0.0f, 50.0f);
        const plat::Vector2 vel{std::sin(t) * s, std::cos(t) * s};
        const float life = RandRange(0.6f, 1.0f), scale = RandRange(0.8f, 1.0f);
        const float angle = RandRange(0.0f, TWO_PI), spin = RandRange(-6.0f, 6.0f);
        AddParticle(PANIM_SPARK_LONG, false, 0, &pos, nullptr, &vel, life, scale, -0.4f, angle, spin, 0.05f, 0.2f,
                    WHITE, layer, 0.0f);
    }
}

void CParticlesManager::AddSwirlBurst(float x, float y, uint32_t colour, int layer) {
    const plat::Vector2 at{x, y};
    AddParticle(PANIM_HALO, false, 0, &at, nullptr, nullptr, 0.4f, 0.6f, 0.6f, 0.0f, 0.2f, 0.1f, 0.3f,
                0x55FFFFFFu, layer, 0.0f);
    // The caller's alpha is replaced by 0x7F here, so the glow is half transparent whatever colour
    // is passed.
    AddParticle(PANIM_GLOW, false, 5, &at, nullptr, nullptr, 0.5f, 1.4f, 0.6f, 0.0f, 0.2f, 0.1f, 0.3f,
                (colour & 0x00FFFFFFu) | 0x7F000000u, layer, 0.0f);
    for (int i = 0; i < 6; ++i) {
        const int frame = Rand() % 10;
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, 40.0f);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{RandRange(-10.0f, 10.0f), RandRange(-10.0f, 10.0f)};
        const float life = RandRange(0.6f, 1.0f), scale = RandRange(0.7f, 0.9f);
        // The first three bubbles take the colour, the other three are white.
        AddParticle(PANIM_BUBBLE, true, frame, &pos, nullptr, &vel, life, scale, -0.1f, 0.0f, 0.0f, 0.1f, 0.1f,
                    i < 3 ? colour : WHITE, layer, 0.0f);
    }
}

void CParticlesManager::AddScatter(float x, float y, int count, float radius, uint32_t colour, int layer) {
    for (int i = 0; i < count; ++i) {
        const int frame = Rand() % 10;
        // The distance is drawn evenly, so bubbles lie denser near the centre than at the edge.
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, radius);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{RandRange(-10.0f, 10.0f), RandRange(-10.0f, 10.0f)};
        const float life = RandRange(2.0f, 3.5f);
        // Shrinks from 0.6 by 0.1 per second, to 0.25 at the longest life of 3.5 seconds.
        AddParticle(PANIM_BUBBLE, true, frame, &pos, nullptr, &vel, life, 0.6f, -0.1f, 0.0f, 0.0f, 0.3f, 0.02f,
                    colour, layer, 0.0f);
    }
}

// Takes up to 24 records: two flashes, two rings, ten stars and ten scattered bubbles.
void CParticlesManager::AddPowerBurst(float x, float y, uint32_t colour, int layer) {
    const plat::Vector2 at{x, y};
    AddParticle(PANIM_FLASH, false, 1, &at, nullptr, nullptr, 0.4f, 1.1f, 1.5f, 0.0f, 0.0f, 0.1f, 0.3f, WHITE,
                layer, 0.0f);
    AddParticle(PANIM_FLASH, false, 1, &at, nullptr, nullptr, 0.45f, 0.8f, 0.8f, 0.0f, 0.0f, 0.1f, 0.3f, WHITE,
                layer, 0.0f);
    AddParticle(PANIM_RING, false, 1, &at, nullptr, nullptr, 0.6f, 1.4f, 0.6f, 0.0f, 0.4f, 0.04f, 0.2f,
                0x88FFFFFFu, layer, 0.0f);
    // Starts half a turn from the first ring and spins the other way.
    AddParticle(PANIM_RING, false, 0, &at, nullptr, nullptr, 0.65f, 0.6f, 0.6f, PI, -0.4f, 0.04f, 0.2f,
                0x88FFFFFFu, layer, 0.0f);
    for (int i = 0; i < 10; ++i) {
        const int frame = Rand() % 5;
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, 40.0f);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{std::sin(t) * 20.0f, std::cos(t) * 20.0f};
        const float life = RandRange(0.6f, 1.0f), scale = RandRange(0.4f, 0.6f);
        const float angle = RandRange(0.0f, TWO_PI), spin = RandRange(-4.0f, 4.0f);
        AddParticle(PANIM_STAR, true, frame, &pos, nullptr, &vel, life, scale, -0.1f, angle, spin, 0.05f, 0.4f,
                    colour, layer, 0.0f);
    }
    // These bubbles live 2 to 3.5 seconds, so they linger after the rest, which is gone within
    // about one second.
    AddScatter(x, y, 10, 40.0f, colour, layer);
}

void CParticlesManager::AddBigBurst(float x, float y, float size, uint32_t colour, int layer) {
    const plat::Vector2 at{x, y};
    // Animated, so it ends after one second or when its animation finishes, whichever comes first.
    AddParticle(PANIM_SHOCKWAVE, true, 0, &at, nullptr, nullptr, 1.0f, size, 0.0f, RandRange(0.0f, TWO_PI), 0.0f,
                0.05f, 0.05f, colour, layer, 0.0f);
    // At size 2 it lives 0.5 seconds and grows from 0.7 to 4.2.
    AddParticle(PANIM_GLOW, false, 4, &at, nullptr, nullptr, 0.1f * size + 0.3f, 0.1f * size + 0.5f, 7.0f, 0.0f,
                0.6f, 0.05f, 0.2f, WHITE, layer, 0.0f);
    // The cast cuts off the fraction: size 0.6 adds 2 stars, for 14 in all, and size 1.5 adds 6,
    // for 18.
    const int stars = 12 + static_cast<int>(4.0f * size);
    for (int i = 0; i < stars; ++i) {
        const int frame = Rand() % 5;
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, 50.0f * size), s = RandRange(60.0f, 100.0f);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{std::sin(t) * s, std::cos(t) * s};
        const float life = RandRange(0.4f, 0.8f), scale = RandRange(0.4f, 1.0f), angle = RandRange(0.0f, TWO_PI);
        AddParticle(PANIM_STAR, true, frame, &pos, nullptr, &vel, life, scale, -0.4f, angle, 0.0f, 0.05f, 0.2f,
                    WHITE, layer, 0.0f);
    }
}

void CParticlesManager::AddRingBurst(float x, float y, float size, int layer) {
    const plat::Vector2 at{x, y};
    AddParticle(PANIM_GLOW, false, 3, &at, nullptr, nullptr, 1.0f, size, 0.4f, RandRange(0.0f, PI), -0.4f, 0.1f,
                0.4f, WHITE, layer, 0.0f);
    AddParticle(PANIM_GLOW, false, 3, &at, nullptr, nullptr, 0.6f, size, 0.4f, RandRange(0.0f, PI), 0.4f, 0.1f,
                0.2f, WHITE, layer, 0.0f);
    for (int i = 0; i < 6; ++i) {
        const float t = RandRange(0.0f, TWO_PI);
        const float d = RandRange(0.0f, 3.0f) * size, s = RandRange(50.0f, 100.0f) * size;
        // Uses (cos t, sin t), unlike the other sprays, because t is also passed as the rotation,
        // which turns each ray to its direction of flight.
        const plat::Vector2 pos{x + std::cos(t) * d, y + std::sin(t) * d};
        const plat::Vector2 vel{std::cos(t) * s, std::sin(t) * s};
        const float scale = size * RandRange(1.0f, 1.4f);
        // size scales the life as well as scale and speed, but not the fades. Below size 0.75 the
        // life is shorter than the two fades together, so they overlap.
        AddParticle(PANIM_RAY, false, 2, &pos, nullptr, &vel, 0.8f * size, scale, 0.1f, t, 0.0f, 0.2f, 0.4f, WHITE,
                    layer, 0.0f);
    }
}

void CParticlesManager::AddDebrisBurst(float x, float y, int layer) {
    // At 0.7 the rays live 0.56 seconds and fly at 35 to 70 units per second.
    AddRingBurst(x, y, 0.7f, layer);
    for (int i = 0; i < 6; ++i) {
        const int frame = Rand() % 5;
        const float t = RandRange(0.0f, TWO_PI), d = RandRange(0.0f, 20.0f), s = RandRange(30.0f, 130.0f);
        const plat::Vector2 pos{x + std::sin(t) * d, y + std::cos(t) * d};
        const plat::Vector2 vel{std::sin(t) * s, std::cos(t) * s};
        const float life = RandRange(0.6f, 0.8f), scale = RandRange(0.3f, 0.5f), angle = RandRange(-PI, PI);
        // Starts at 0.3 to 0.5, smaller than the stars of the star burst, and does not spin after
        // its random starting angle.
        AddParticle(PANIM_STAR, true, frame, &pos, nullptr, &vel, life, scale, -0.1f, angle, 0.0f, 0.05f, 0.2f,
                    WHITE, layer, 0.0f);
    }
}
