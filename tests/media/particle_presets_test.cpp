// The preset bursts against their table: for each preset, the groups of
// particles in the order they are added (count, animation, start step,
// animated, layer) and every value drawn from a uniform range, checked with
// an injected random source at both ends and in between.

#include "media/ParticlesManager.h"

#include "core/RandomGenerator.h"
#include "media/ParticleIndices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every draw returns this one value until a test changes it, so it must be set before the manager
// call that draws. All particles of a group then get the same draws, and a start step can be
// worked out exactly instead of only bounded.
int g_randValue = 0;
int FixedRand() { return g_randValue; }

constexpr uint32_t W = 0xFFFFFFFFu;
// The three colour bytes differ, so swapped channels would show. The swirl's glow row expects the
// same colour at half alpha: 0xFF / 2 = 0x7F, giving 0x7F3366CC.
constexpr uint32_t C = 0xFF3366CCu; // the colour passed to the presets
constexpr float X = 100.0f, Y = 200.0f;
// Negative, so neither marker can be mistaken for a literal start step; those in the table run
// from 0 to 5.
constexpr int R5 = -5, R10 = -10; // start step rand() mod 5 / mod 10

// Both ends are allowed. Equal ends, such as {0.6f, 0.6f}, stand for a value that must not vary
// with the draw.
struct Range {
    float lo, hi;
};

// One row describes count particles added one after another. Rows are filled by position, so
// reordering these fields silently changes the meaning of the whole table wherever the types still
// convert.
struct Group {
    int count;
    int anim;
    int frame; // R5 / R10 for a random start
    bool animate;
    Range life, scale, angle;
    float maxDistance; // from (X, Y)
    // Length of the velocity vector; its direction is not checked.
    Range speed;
    float fadeIn, fadeOut;
    uint32_t colour;
};

// The callback has position, colour and size already bound and leaves only the manager and layer
// open, so presets with different parameter lists run through the same loop.
struct Preset {
    const char* name;
    std::function<void(CParticlesManager&, int layer)> add;
    std::vector<Group> groups;
};

// A velocity drawn from -10 to 10 on each axis is longest at a corner: sqrt(10 * 10 + 10 * 10) =
// 14.142, rounded up here.
const float kTwoPi = 6.283f, kPi = 3.1416f, kVel10 = 14.143f; // |(±10, ±10)|

// Group order matters, because the test walks the layer and the rows side by side. The debris
// burst's first three rows are the ring's rows at size 0.7 instead of 2: ray speed 100 to 200
// becomes 35 to 70, distance 6 becomes 2.1 and lifetime 1.6 becomes 0.56, while the glows keep
// their lifetimes.
std::vector<Preset> Presets() {
    // Sizes: 2 for the sized presets, 0.7 for the ring inside the debris burst.
    return {
        {"star", [](CParticlesManager& m, int l) { m.AddStarBurst(X, Y, C, l); },
         {{1, PANIM_FLASH, 0, false, {0.6f, 0.6f}, {0.6f, 0.6f}, {0, 0}, 0, {0, 0}, 0.4f, 0.1f, 0x88FFFFFFu},
          {1, PANIM_HALO, 0, false, {0.8f, 0.8f}, {1.4f, 1.4f}, {0, 0}, 0, {0, 0}, 0.3f, 0.1f, C},
          {10, PANIM_SPARK, 0, false, {0.8f, 1.2f}, {0.6f, 1.0f}, {0, 0}, 20, {30, 130}, 0.05f, 0.5f, C},
          {10, PANIM_STAR, R5, true, {0.6f, 0.8f}, {0.7f, 1.0f}, {0, kPi}, 20, {30, 130}, 0.05f, 0.3f, W}}},
        {"flash", [](CParticlesManager& m, int l) { m.AddFlashBurst(X, Y, 2.0f, C, l); },
         {{1, PANIM_FLASH, 0, false, {0.5f, 0.5f}, {0.8f, 0.8f}, {0, 0}, 0, {0, 0}, 0.1f, 0.4f, W},
          {1, PANIM_GLOW, 5, false, {0.5f, 0.5f}, {2.4f, 2.4f}, {0, 0}, 0, {0, 0}, 0.1f, 0.3f, C},
          {1, PANIM_RING, 1, false, {0.6f, 0.6f}, {2.0f, 2.0f}, {0, kTwoPi}, 0, {0, 0}, 0.05f, 0.4f, 0xAAFFFFFFu},
          {1, PANIM_HALO, 0, false, {1.2f, 1.2f}, {1.4f, 1.4f}, {0, 0}, 0, {0, 0}, 0.3f, 0.1f, 0xAAFFFFFFu},
          {5, PANIM_SPARKLE_SMALL, 1, false, {0.6f, 1.0f}, {0.7f, 1.0f}, {0, kTwoPi}, 20, {0, 50}, 0.05f, 0.2f, W}}},
        {"glitter", [](CParticlesManager& m, int l) { m.AddGlitterBurst(X, Y, 2.0f, C, l); },
         {{1, PANIM_FLASH, 0, false, {0.5f, 0.5f}, {1.2f, 1.2f}, {0, 0}, 0, {0, 0}, 0.1f, 0.4f, W},
          {1, PANIM_FLASH, 0, false, {0.4f, 0.4f}, {1.6f, 1.6f}, {0, 0}, 0, {0, 0}, 0.1f, 0.4f, W},
          {1, PANIM_GLOW_SOFT, 0, false, {0.6f, 0.6f}, {2.0f, 2.0f}, {0, kTwoPi}, 0, {0, 0}, 0.05f, 0.4f, C},
          {5, PANIM_SPARK_LONG, 0, false, {0.6f, 1.0f}, {0.8f, 1.0f}, {0, kTwoPi}, 80.0f * 1.4143f, {0, 50}, 0.05f,
           0.2f, W}}},
        {"swirl", [](CParticlesManager& m, int l) { m.AddSwirlBurst(X, Y, C, l); },
         {{1, PANIM_HALO, 0, false, {0.4f, 0.4f}, {0.6f, 0.6f}, {0, 0}, 0, {0, 0}, 0.1f, 0.3f, 0x55FFFFFFu},
          {1, PANIM_GLOW, 5, false, {0.5f, 0.5f}, {1.4f, 1.4f}, {0, 0}, 0, {0, 0}, 0.1f, 0.3f, 0x7F3366CCu},
          {3, PANIM_BUBBLE, R10, true, {0.6f, 1.0f}, {0.7f, 0.9f}, {0, 0}, 40, {0, kVel10}, 0.1f, 0.1f, C},
          {3, PANIM_BUBBLE, R10, true, {0.6f, 1.0f}, {0.7f, 0.9f}, {0, 0}, 40, {0, kVel10}, 0.1f, 0.1f, W}}},
        {"scatter", [](CParticlesManager& m, int l) { m.AddScatter(X, Y, 4, 30.0f, C, l); },
         {{4, PANIM_BUBBLE, R10, true, {2.0f, 3.5f}, {0.6f, 0.6f}, {0, 0}, 30, {0, kVel10}, 0.3f, 0.02f, C}}},
        {"power", [](CParticlesManager& m, int l) { m.AddPowerBurst(X, Y, C, l); },
         {{1, PANIM_FLASH, 1, false, {0.4f, 0.4f}, {1.1f, 1.1f}, {0, 0}, 0, {0, 0}, 0.1f, 0.3f, W},
          {1, PANIM_FLASH, 1, false, {0.45f, 0.45f}, {0.8f, 0.8f}, {0, 0}, 0, {0, 0}, 0.1f, 0.3f, W},
          {1, PANIM_RING, 1, false, {0.6f, 0.6f}, {1.4f, 1.4f}, {0, 0}, 0, {0, 0}, 0.04f, 0.2f, 0x88FFFFFFu},
          {1, PANIM_RING, 0, false, {0.65f, 0.65f}, {0.6f, 0.6f}, {kPi, kPi}, 0, {0, 0}, 0.04f, 0.2f, 0x88FFFFFFu},
          {10, PANIM_STAR, R5, true, {0.6f, 1.0f}, {0.4f, 0.6f}, {0, kTwoPi}, 40, {20, 20}, 0.05f, 0.4f, C},
          {10, PANIM_BUBBLE, R10, true, {2.0f, 3.5f}, {0.6f, 0.6f}, {0, 0}, 40, {0, kVel10}, 0.3f, 0.02f, C}}},
        {"big", [](CParticlesManager& m, int l) { m.AddBigBurst(X, Y, 2.0f, C, l); },
         {{1, PANIM_SHOCKWAVE, 0, true, {1.0f, 1.0f}, {2.0f, 2.0f}, {0, kTwoPi}, 0, {0, 0}, 0.05f, 0.05f, C},
          {1, PANIM_GLOW, 4, false, {0.5f, 0.5f}, {0.7f, 0.7f}, {0, 0}, 0, {0, 0}, 0.05f, 0.2f, W},
          {20, PANIM_STAR, R5, true, {0.4f, 0.8f}, {0.4f, 1.0f}, {0, kTwoPi}, 100, {60, 100}, 0.05f, 0.2f, W}}},
        {"ring", [](CParticlesManager& m, int l) { m.AddRingBurst(X, Y, 2.0f, l); },
         {{1, PANIM_GLOW, 3, false, {1.0f, 1.0f}, {2.0f, 2.0f}, {0, kPi}, 0, {0, 0}, 0.1f, 0.4f, W},
          {1, PANIM_GLOW, 3, false, {0.6f, 0.6f}, {2.0f, 2.0f}, {0, kPi}, 0, {0, 0}, 0.1f, 0.2f, W},
          {6, PANIM_RAY, 2, false, {1.6f, 1.6f}, {2.0f, 2.8f}, {0, kTwoPi}, 6, {100, 200}, 0.2f, 0.4f, W}}},
        {"debris", [](CParticlesManager& m, int l) { m.AddDebrisBurst(X, Y, l); },
         {{1, PANIM_GLOW, 3, false, {1.0f, 1.0f}, {0.7f, 0.7f}, {0, kPi}, 0, {0, 0}, 0.1f, 0.4f, W},
          {1, PANIM_GLOW, 3, false, {0.6f, 0.6f}, {0.7f, 0.7f}, {0, kPi}, 0, {0, 0}, 0.1f, 0.2f, W},
          {6, PANIM_RAY, 2, false, {0.56f, 0.56f}, {0.7f, 0.98f}, {0, kTwoPi}, 2.1f, {35, 70}, 0.2f, 0.4f, W},
          {6, PANIM_STAR, R5, true, {0.6f, 0.8f}, {0.3f, 0.5f}, {-kPi, kPi}, 20, {30, 130}, 0.05f, 0.2f, W}}},
    };
}

bool Within(float v, Range r) {
    // The slack grows with the upper end but never drops below 0.001. A speed range of 30 to 130
    // gets 0.13 and so accepts 29.87 to 130.13, while a range of {0, 0} still accepts only 0.001
    // either way.
    const float eps = 1e-3f * std::max(1.0f, std::fabs(r.hi));
    return v >= r.lo - eps && v <= r.hi + eps;
}

class PresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr = std::make_unique<CParticlesManager>();
        // The manager is created before this check because TearDown runs even when the check
        // fails, and it uses the pointer. No render device is set up; these tests read particle
        // data only.
        ASSERT_EQ(mgr->Init(L"Data/particles.bsx", PARTICLES_DEFAULT_CAPACITY), S_OK);
        mgr->SetRandSource(FixedRand);
    }
    void TearDown() override { mgr->SetRandSource(nullptr); }
    std::unique_ptr<CParticlesManager> mgr;
};

// Runs each preset on two layers with five draws, then follows the layer's particles in step with
// the table's groups, so a missing, extra or reordered particle fails as well as a wrong value.
TEST_F(PresetsTest, EveryPresetAddsItsTableInOrderWithinItsRanges) {
    // With two layers, a preset that ignored its argument and used one constant layer would fail
    // the count on at least one of them.
    const int layers[] = {5, 7};
    // Both ends of rand's range and values in between.
    const int randValues[] = {0, 7, 12345, 32766, RAND15_MAX};
    for (const Preset& preset : Presets()) {
        for (int layer : layers) {
            for (int rv : randValues) {
                g_randValue = rv;
                // Without this, particles of the previous run would stay in the layer and add to
                // the count.
                mgr->Reset();
                preset.add(*mgr, layer);
                const std::string where = std::string(preset.name) + " layer " + std::to_string(layer) + " rand " +
                                          std::to_string(rv);
                int expectedCount = 0;
                for (const Group& g : preset.groups) expectedCount += g.count;
                // Stops the test on a wrong count, since the walk below would otherwise compare
                // particles with the wrong rows. The swirl, for example, needs 1 + 1 + 3 + 3 = 8.
                ASSERT_EQ(mgr->GetLayerCount(layer), expectedCount) << where;
                const Particle* p = mgr->FirstInLayer(layer);
                for (size_t gi = 0; gi < preset.groups.size(); ++gi) {
                    const Group& g = preset.groups[gi];
                    // The particle pointer lives outside the group loop, so each group continues
                    // where the one before it ended.
                    for (int i = 0; i < g.count; ++i, p = mgr->NextInLayer(layer, p)) {
                        ASSERT_NE(p, nullptr);
                        const std::string at = where + " group " + std::to_string(gi) + " #" + std::to_string(i);
                        // Works because every draw returns rv: with 12345 a mod 5 start is step 0
                        // and a mod 10 start is step 5. Other rows name their step directly.
                        const int frame = g.frame == R5 ? rv % 5 : g.frame == R10 ? rv % 10 : g.frame;
                        EXPECT_EQ(p->anim.iAnim, g.anim) << at;
                        EXPECT_EQ(p->anim.iFrame, frame) << at;
                        EXPECT_EQ(p->animate, g.animate) << at;
                        EXPECT_EQ(p->colour, g.colour) << at;
                        EXPECT_FLOAT_EQ(p->fadeIn, g.fadeIn) << at;
                        EXPECT_FLOAT_EQ(p->fadeOut, g.fadeOut) << at;
                        EXPECT_EQ(p->delay, 0.0f) << at;
                        EXPECT_EQ(p->ax, 0.0f) << at;
                        EXPECT_EQ(p->ay, 0.0f) << at;
                        EXPECT_TRUE(Within(p->lifetime, g.life)) << at << " lifetime " << p->lifetime;
                        EXPECT_TRUE(Within(p->scale, g.scale)) << at << " scale " << p->scale;
                        EXPECT_TRUE(Within(p->angle, g.angle)) << at << " angle " << p->angle;
                        const float d = std::hypot(p->x - X, p->y - Y);
                        EXPECT_TRUE(Within(d, {0.0f, g.maxDistance})) << at << " distance " << d;
                        const float s = std::hypot(p->vx, p->vy);
                        EXPECT_TRUE(Within(s, g.speed)) << at << " speed " << s;
                    }
                }
                // After the last row the walk must have run off the end of the layer, which ties
                // the linked order to the count checked above.
                EXPECT_EQ(p, nullptr) << where;
            }
        }
    }
}

TEST_F(PresetsTest, UniformRangeReachesBothEnds) {
    const struct {
        int rand;
        float a, b, expected;
    } cases[] = {{0, 30, 130, 30}, {RAND15_MAX, 30, 130, 130}, {RAND15_MAX, -4, 4, 4}, {0, -4, 4, -4},
                 {RAND15_MAX, 0, 6.283f, 6.283f}, {16383, 0, 2, 1}, {12345, 5, 5, 5}, {RAND15_MAX, 0, 0, 0}};
    for (const auto& c : cases) {
        g_randValue = c.rand;
        EXPECT_NEAR(mgr->RandRange(c.a, c.b), c.expected, 1e-3f) << c.rand << " " << c.a << ".." << c.b;
    }
}

// The expected counts follow 12 + 4 * size, held at zero from below: 2.5 gives 22, -3 gives
// exactly 0, and -5 would give -8 but must add no stars.
TEST_F(PresetsTest, BigBurstStarCountFollowsItsSize) {
    const struct {
        float size;
        int stars;
    } cases[] = {{2.5f, 22}, {1.5f, 18}, {3.5f, 26}, {0.0f, 12}, {-3.0f, 0}, {-5.0f, 0}};
    g_randValue = 100;
    for (const auto& c : cases) {
        mgr->Reset();
        mgr->AddBigBurst(X, Y, c.size, W, 5);
        // The 2 is the shock wave and the glow, which are added whatever the size, even when no
        // stars are.
        EXPECT_EQ(mgr->GetLayerCount(5), 2 + c.stars) << c.size;
    }
}

// A negative count must behave like zero and neither loop nor wrap round to a huge number.
TEST_F(PresetsTest, ScatterOfNothingAddsNothing) {
    for (int count : {0, -3}) {
        mgr->Reset();
        mgr->AddScatter(X, Y, count, 40.0f, W, 5);
        EXPECT_EQ(mgr->GetLayerCount(5), 0) << count;
    }
}

TEST_F(PresetsTest, GameRandStaysWithinRangesToo) {
    // The game's own 15-bit rand: glibc's 31-bit rand would throw sparks
    // thousands of units away.
    mgr->SetRandSource(nullptr);
    // A constant seed makes the sequence, and so any failure, repeatable.
    SRand15(1234);
    for (int i = 0; i < 20; ++i) mgr->AddStarBurst(X, Y, C, 5);
    // The limits are the largest in any of the star preset's four groups (distance 20, speed 130,
    // lifetime 1.2) plus a little for rounding, so particles need not be told apart by group.
    for (const Particle* p = mgr->FirstInLayer(5); p; p = mgr->NextInLayer(5, p)) {
        EXPECT_LE(std::hypot(p->x - X, p->y - Y), 20.01f);
        EXPECT_LE(std::hypot(p->vx, p->vy), 130.01f);
        EXPECT_LE(p->lifetime, 1.2001f);
    }
}

} // namespace
