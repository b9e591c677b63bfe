// The won level's window: the stars count in one every third of a second
// with glitter, sparks and sparkles under turning rays while the two scores
// count up over two seconds into their strings.

#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "media/ParticleIndices.h"
#include "media/ParticlesManager.h"
#include "media/SoundIndices.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "media/StringsManager.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"
#include "ui/ClampF.h"
#include "ui/Control.h"
#include "ui/GamePanelControls.h"
#include "ui/InterfaceIds.h"
#include "ui/Layer.h"

#include <algorithm>
#include <cmath>

namespace {

inline constexpr float kStarsPerSecond = 3.0f;
inline constexpr float kScoresPerSecond = 0.5f;
inline constexpr int kTickSlotMs = 100;
inline constexpr int kSparkSlotMs = 50;
inline constexpr int kSparkleSlotMs = 410;  // + 10 per star
inline constexpr int kParticleLayerBack = 8;
inline constexpr int kParticleLayerFront = 9;
inline constexpr float kRaysScale = 8.0f;
inline constexpr uint32_t kRaysRgb = 0xFDB626u;
inline constexpr uint32_t kSparkColour = 0xFFFDB813u;

// The raw random number as a float; the divisors below take its range as 0 to 32767.
float Rand() { return static_cast<float>(Rand15()); }

SpriteRect StarBox(int frame) {
    SpriteRect r;
    const SpriteCollection* s = CControl::s_pUISprites;
    if (s && UI_ANIM_LEVEL_END_STAR < s->GetAnimCount() && frame < s->GetFramesCount(UI_ANIM_LEVEL_END_STAR))
        s->GetFrameBBox(&r, UI_ANIM_LEVEL_END_STAR, frame);
    return r;
}

void SetSpriteTransform(const plat::Matrix& m) {
    if (g_pSprite) g_pSprite->SetTransform(m);
}

// The star's glow additively, then the star itself, at (x, y).
void DrawStar(float x, float y, int frame, uint32_t colour) {
    const SpriteCollection* s = CControl::s_pUISprites;
    if (!s) return;
    SetBlendAdditive(CControl::s_pDevice);
    s->DrawFrame(x, y, UI_ANIM_LEVEL_END_GLOW, frame, colour);
    // The star needs normal blending, and so does whatever is drawn after this call.
    SetBlendNormal(CControl::s_pDevice);
    s->DrawFrame(x, y, UI_ANIM_LEVEL_END_STAR, frame, colour);
}

} // namespace

// Gives the sprite frame and the sideways shift for star i. A single star uses frame 1; two stars
// use frames 0 and 2, each moved 50 units towards the other. Update and Render both call this, so
// that the particles stay on the stars they belong to.
LevelEndStar GetLevelEndStar(int numStars, int i) {
    if (numStars == 1) return {1, 0};
    if (numStars == 2) return i == 0 ? LevelEndStar{0, 50} : LevelEndStar{2, -50};
    return {std::clamp(i, 0, 2), 0};
}

// Advances the window's three timers, starts the particles due in this frame and writes the
// counted scores into their strings. The timers live in the control's properties between frames,
// where RenderWindowLevelEnd reads them.
void UpdateWindowLevelEnd(CControl* c, float dt) {
    IntRect r;
    c->GetRect(&r);
    // More than three stars are counted as three: there are three places.
    const int numStars = std::clamp(c->GetIntProp(L"iNumStars", 0), 0, 3);
    const int levelScore = c->GetIntProp(L"iLevelScore", 0);
    const int totalScore = c->GetIntProp(L"iTotalScore", 0);
    float stars = c->GetFloatProp(L"fStarsTimer", 0.0f);
    float scores = c->GetFloatProp(L"fScoresTimer", 0.0f);
    float timeline = c->GetFloatProp(L"fLocalTimeline", 0.0f) + dt;
    CParticlesManager& particles = g_ParticlesManager;

    // scores is the counted share, from 0 to 1. The click plays only while the count is still
    // running, not in the frame that completes it.
    if (scores < 1.0f) {
        scores = std::min(1.0f, scores + kScoresPerSecond * dt);
        if (scores < 1.0f && g_TickBank.Fired(kTickSlotMs)) PlayControlSound(SND_CLICK);
    }

    const float fx = static_cast<float>(r.x), fy = static_cast<float>(r.y);
    const float fw = static_cast<float>(r.w), fh = static_cast<float>(r.h);
    if (static_cast<float>(numStars) > stars) {
        const float old = stars;
        // The limit makes the timer end exactly on numStars, so the last star counts as whole.
        stars = std::min(static_cast<float>(numStars), stars + kStarsPerSecond * dt);
        const float whole = std::floor(stars);
        // A star is complete when the timer passes a whole number: from 0.95 a dt of 0.02 gives
        // 1.01, which sets off the burst for star 0. If one long frame passes two whole numbers,
        // only the later star gets a burst.
        if (old < whole) {
            const int i = std::max(0, static_cast<int>(whole) - 1);
            const LevelEndStar star = GetLevelEndStar(numStars, i);
            const SpriteRect b = StarBox(star.frame);
            // The centre of the star's box, placed as Render draws it: the window's middle plus
            // the star's shift, with y measured from the window's top edge.
            const float x = fx + fw / 2.0f + static_cast<float>(b.x) + static_cast<float>(b.w) / 2.0f +
                            static_cast<float>(star.dx);
            const float y = fy + static_cast<float>(b.y) + static_cast<float>(b.h) / 2.0f;
            particles.AddGlitterBurst(x, y, 3.0f, 0xFFFFFFFFu, kParticleLayerFront);
        }
    }

    if (numStars > 0 && g_TickBank.Fired(kSparkSlotMs)) {
        // Upward on the screen: between -165 and -15 degrees.
        const float a = Rand() / 12516.071415452587f - 2.879793405532837f;
        const plat::Vector2 pos{fx + fw / 2.0f, fy + fh / 2.0f};
        // The screen's y axis points down, so the negative angles send the spark upwards at 400
        // units per second.
        const plat::Vector2 vel{400.0f * std::cos(a), 400.0f * std::sin(a)};
        const plat::Vector2 noAcc{0.0f, 0.0f};
        // The spark lives 2 seconds at a random scale between 1 and 3. It is turned to its
        // direction of flight, and the sign of the 10 follows the side it flies to.
        particles.AddParticle(PANIM_SPARK_LONG, false, 0, &pos, &noAcc, &vel, 2.0f, 1.0f + Rand() / 16383.5f, 0.0f,
                              a, vel.x >= 0.0f ? 10.0f : -10.0f, 0.3f, 0.5f, kSparkColour, kParticleLayerBack, 0.0f);
    }

    const int counted = static_cast<int>(std::floor(stars));
    // Only fully counted stars sparkle; the one still growing does not.
    for (int j = 0; j < counted; ++j) {
        // Each star has its own tick slot, 410, 420 and 430 for three stars, so that they do not
        // all sparkle on the same tick.
        if (!g_TickBank.Fired(kSparkleSlotMs + 10 * j)) continue;
        const LevelEndStar star = GetLevelEndStar(numStars, j);
        const SpriteRect b = StarBox(star.frame);
        const float cx = fx + fw / 2.0f + static_cast<float>(b.x) + static_cast<float>(b.w) / 2.0f +
                         static_cast<float>(star.dx);
        const float cy = fy + static_cast<float>(b.y) + static_cast<float>(b.h) / 2.0f;
        // A random offset within half the box on either side: for a box 80 wide, -40 to 40.
        const float u = (Rand() / 32767.0f - 0.5f) * static_cast<float>(b.w);
        const float v = (Rand() / 32767.0f - 0.5f) * static_cast<float>(b.h);
        const plat::Vector2 pos{cx + u, cy + v};
        const plat::Vector2 none{0.0f, 0.0f};
        // The lifetime runs from 1 to 1.7 seconds, the scale from 0.1 to 0.2 and the angle over a
        // full turn.
        const float lifetime = 1.0f + Rand() / 46810.0f;
        const float scale = 0.1f + Rand() / 327670.0f;
        const float angle = Rand() / 5215.03f;
        particles.AddParticle(PANIM_STAR_SPARKLE, false, 0, &pos, &none, &none, lifetime, scale, 0.8f, angle, 2.0f,
                              0.1f, 0.9f, 0xFFFFFFFFu, kParticleLayerFront, 0.0f);
    }

    // The window moves the particles itself while it is shown.
    particles.Update(dt);

    // A score of 1000 shows 250 after half a second, when scores is 0.25. Rounding up below turns
    // a started point into a whole one, and at scores = 1 the full score is shown.
    const float shownLevel = ClampF(static_cast<float>(levelScore) * scores, 0.0f, static_cast<float>(levelScore));
    const float shownTotal = ClampF(static_cast<float>(totalScore) * scores, 0.0f, static_cast<float>(totalScore));
    if (CControl::s_pStrings) {
        // The render function draws no score text; the counted values leave this window only
        // through these two strings.
        CControl::s_pStrings->SetString(UI_STRING_LEVEL_SCORE_SHOWN, L"%d", TruncToInt(std::ceil(shownLevel)));
        CControl::s_pStrings->SetString(UI_STRING_TOTAL_SCORE_SHOWN, L"%d", TruncToInt(std::ceil(shownTotal)));
    }

    c->properties->SetFloat(L"fStarsTimer", stars);
    c->properties->SetFloat(L"fScoresTimer", scores);
    c->properties->SetFloat(L"fLocalTimeline", timeline);
}

// Draws from back to front: the back particles, the turning rays, the counted stars with their
// glows, the growing star, then the front particles. It changes no timer, so it can be called
// again without moving the animation on.
void RenderWindowLevelEnd(CControl* c) {
    IntRect r;
    c->GetRect(&r);
    const SpriteCollection* ui = CControl::s_pUISprites;
    if (!ui) return;
    const int numStars = std::clamp(c->GetIntProp(L"iNumStars", 0), 0, 3);
    const float stars = c->GetFloatProp(L"fStarsTimer", 0.0f);
    const float timeline = c->GetFloatProp(L"fLocalTimeline", 0.0f);
    const float whole = std::floor(stars);
    const int k = static_cast<int>(whole);
    // The whole part of the timer is the number of finished stars and the fraction is the size of
    // the next: 1.25 draws one full star and a second at a quarter of its size.
    const float f = stars - whole;
    const float cx = static_cast<float>(r.x) + static_cast<float>(r.w) * 0.5f;
    const float cy = static_cast<float>(r.y) + static_cast<float>(r.h) * 0.5f;
    const float y = static_cast<float>(r.y);
    const float alpha = ClampF(c->layer ? c->layer->alpha : 1.0f, 0.0f, 1.0f);
    const uint32_t alphaByte = static_cast<uint32_t>(TruncToInt(255.0f * alpha)) & 0xFF;
    const uint32_t colour = alphaByte << 24 | 0xFFFFFFu;
    plat::RenderDevice* device = CControl::s_pDevice;
    CParticlesManager& particles = g_ParticlesManager;

    particles.RenderLayer(kParticleLayerBack, true);

    SetBlendAdditive(device);
    const plat::Vector2 centre{cx, cy};
    const uint32_t rays = alphaByte << 24 | kRaysRgb;
    // Two copies of the halo turn in opposite directions at different speeds: after 5 seconds they
    // stand at 1 and -1.5 radians. The frame is scaled and turned about the origin, then moved to
    // the window's centre.
    for (const float turn : {0.2f, -0.3f}) {
        SetSpriteTransform(plat::MatrixAffineTransformation2D(kRaysScale, nullptr, turn * timeline, &centre));
        particles.GetSprites().DrawFrame(0.0f, 0.0f, PANIM_HALO, 0, rays);
    }
    // The stars are placed in plain screen coordinates, so the rays' transform has to go first.
    SetSpriteTransform(plat::MatrixIdentity());

    // The glows of all finished stars come before the stars themselves, so no glow brightens a
    // neighbour that is already drawn, and the blend mode changes once instead of once per star.
    for (int i = 0; i < k && i < numStars; ++i) {
        const LevelEndStar s = GetLevelEndStar(numStars, i);
        ui->DrawFrame(cx + static_cast<float>(s.dx), y, UI_ANIM_LEVEL_END_GLOW, s.frame, colour);
    }
    SetBlendNormal(device);
    for (int i = 0; i < k && i < numStars; ++i) {
        const LevelEndStar s = GetLevelEndStar(numStars, i);
        ui->DrawFrame(cx + static_cast<float>(s.dx), y, UI_ANIM_LEVEL_END_STAR, s.frame, colour);
    }

    // Once the timer has reached numStars nothing is left to grow, and k would be one past the
    // last star.
    if (static_cast<float>(numStars) > stars) {
        // The star being counted grows from the layer's origin into its place.
        const LevelEndStar s = GetLevelEndStar(numStars, k);
        SetSpriteTransform(plat::MatrixScaling(f, f, 1.0f));
        DrawStar(cx + static_cast<float>(s.dx), y, s.frame, colour);
        SetSpriteTransform(plat::MatrixIdentity());
    }

    // Comes last so that the bursts and sparkles lie over the stars.
    particles.RenderLayer(kParticleLayerFront, true);
}
