// The particle pool and its per-frame life: capacity, exhaustion, reset,
// layers, delays, lifetimes, fades and animations that end.

#include "media/ParticlesManager.h"

#include "media/ParticleIndices.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const wchar_t* kSheet = L"Data/particles.bsx";

// The fixture starts without a manager: mgr is null until Make, or the test itself, builds one.
// Add and Alive call through it unchecked, so one of these has to come first.
class ParticlesTest : public ::testing::Test {
protected:
    // A second call replaces the manager and destroys the earlier one, so a Particle pointer must
    // not be kept across it. A failed ASSERT_EQ in here returns from Make only, not from the
    // calling test.
    void Make(int capacity) {
        mgr = std::make_unique<CParticlesManager>();
        ASSERT_EQ(mgr->Init(kSheet, capacity), S_OK);
    }
    // One plain particle: white, no fades, no motion unless given.
    void Add(int layer, float lifetime = 1.0f, float delay = 0.0f, int anim = PANIM_GLOW, bool animate = false,
             float fadeIn = 0.0f, float fadeOut = 0.0f, const plat::Vector2* velocity = nullptr) {
        // Tests that use Add compare against this start: x 10 and y 20 mean the particle has not
        // moved.
        const plat::Vector2 at{10.0f, 20.0f};
        mgr->AddParticle(anim, animate, 0, &at, nullptr, velocity, lifetime, 1.0f, 0.0f, 0.0f, 0.0f, fadeIn, fadeOut,
                         0xFFFFFFFFu, layer, delay);
    }
    int Alive() const {
        int n = 0;
        for (int l = 0; l < PARTICLE_LAYER_COUNT; ++l) n += mgr->GetLayerCount(l);
        return n;
    }
    TempFolder folder; // error.log of the refused sheet goes here
    std::unique_ptr<CParticlesManager> mgr;
};

TEST_F(ParticlesTest, CapacityBelowTenBuildsTen) {
    const struct {
        int asked, built;
    } cases[] = {{3, 10}, {0, 10}, {-5, 10}, {10, 10}, {11, 11}, {5000, 5000}};
    // 3, 0 and -5 lie below the floor, 10 is the edge and 11 the first larger size that must be
    // built as asked.
    for (const auto& c : cases) {
        Make(c.asked);
        EXPECT_EQ(mgr->GetCapacity(), c.built) << c.asked;
        EXPECT_EQ(mgr->GetFreeCount(), c.built) << c.asked;
    }
}

TEST_F(ParticlesTest, FullPoolRefusesAndResetFreesAll) {
    Make(5000);
    // Going round the ten layers puts 500 particles in each, so the refused Add(3) below would
    // show as 501 in layer 3.
    for (int i = 0; i < 5000; ++i) Add(i % PARTICLE_LAYER_COUNT);
    EXPECT_EQ(mgr->GetFreeCount(), 0);
    Add(3);
    EXPECT_EQ(Alive(), 5000);
    EXPECT_EQ(mgr->GetLayerCount(3), 500);
    mgr->Reset();
    EXPECT_EQ(mgr->GetFreeCount(), 5000);
    EXPECT_EQ(Alive(), 0);
    EXPECT_EQ(mgr->GetCapacity(), 5000);
    // The freed slots must be usable again, not merely counted as free.
    Add(4);
    EXPECT_EQ(mgr->GetLayerCount(4), 1);
}

TEST_F(ParticlesTest, RefusesLayerOutsideTheTen) {
    Make(10);
    // -1 and 10 are the nearest values outside 0 to 9. The free count shows that a refused
    // particle takes no slot.
    for (int layer : {-1, 10, 11, 1000}) {
        Add(layer);
        EXPECT_EQ(mgr->GetFreeCount(), 10) << layer;
    }
    Add(9);
    EXPECT_EQ(mgr->GetLayerCount(9), 1);
}

TEST_F(ParticlesTest, LayerKeepsTheOrderOfAdding) {
    Make(10);
    // The lifetimes 1, 2, 3 and 4 serve as tags to recognise the order by.
    for (int i = 0; i < 4; ++i) Add(2, 1.0f + static_cast<float>(i));
    float expected = 1.0f;
    int n = 0;
    for (const Particle* p = mgr->FirstInLayer(2); p; p = mgr->NextInLayer(2, p), expected += 1.0f, ++n)
        EXPECT_FLOAT_EQ(p->lifetime, expected);
    // An empty layer would skip the loop and its checks, so the count is checked as well.
    EXPECT_EQ(n, 4);
}

TEST_F(ParticlesTest, NullVectorsMeanNoGravity) {
    Make(10);
    Add(0);
    const Particle* p = mgr->FirstInLayer(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ax, 0.0f);
    EXPECT_EQ(p->ay, 0.0f);
    // Velocity is null too, so half a second must leave y at 20.
    mgr->Update(0.5f);
    EXPECT_FLOAT_EQ(p->y, 20.0f);
}

TEST_F(ParticlesTest, DelayedParticleWaitsThenLivesItsLifetime) {
    Make(10);
    // At 8 units per second one step of 1/8 s moves a full unit, so any motion during the delay
    // would show.
    const plat::Vector2 v{8.0f, 0.0f};
    Add(1, 1.0f, 0.5f, PANIM_GLOW, false, 0.0f, 0.0f, &v);
    const Particle* p = mgr->FirstInLayer(1);
    int updates = 0;
    // dt of 1/8 is exact in binary, so the counts below are exact.
    for (; updates < 4; ++updates) {
        // Four steps of 0.125 use up the 0.5 s delay exactly; even the fourth leaves position and
        // age alone.
        mgr->Update(0.125f);
        EXPECT_FLOAT_EQ(p->x, 10.0f) << "moved while delayed";
        EXPECT_EQ(p->age, 0.0f);
    }
    // The limit of 100 ends the loop if the particle is not retired.
    while (mgr->GetLayerCount(1) == 1 && updates < 100) {
        mgr->Update(0.125f);
        ++updates;
    }
    EXPECT_EQ(updates, 12); // 4 waiting, then 8 living
}

TEST_F(ParticlesTest, DelayedParticleWithoutLifetimeIsRetired) {
    Make(10);
    Add(1, 0.0f, 1.0f);
    // A lifetime of 0 retires the particle on the first update, long before its delay of 1 s is
    // over.
    mgr->Update(0.01f);
    EXPECT_EQ(mgr->GetLayerCount(1), 0);
}

TEST_F(ParticlesTest, FadesInAndOut) {
    Make(10);
    Add(0, 1.0f, 0.0f, PANIM_GLOW, false, 0.5f, 0.25f);
    const Particle* p = mgr->FirstInLayer(0);
    EXPECT_EQ(p->anim.dwColor >> 24, 0u) << "a fade-in starts transparent";
    EXPECT_EQ(p->anim.dwColor & 0xFFFFFFu, 0xFFFFFFu);
    // Alpha is taken at the age before each update.
    const uint32_t alphas[] = {0, 63, 127, 191, 255, 255, 255, 127};
    // Age 0.125 of a 0.5 s fade-in gives 255 / 4 = 63.75, cut to 63. At age 0.75 the full 0.25 s
    // fade-out is still left, so alpha is 255; at 0.875 half is left, giving 127.
    for (uint32_t a : alphas) {
        ASSERT_EQ(mgr->GetLayerCount(0), 1);
        mgr->Update(0.125f);
        // The eighth update retires the particle, yet its colour is still read through p: the slot
        // has to keep its last values.
        EXPECT_EQ(p->anim.dwColor >> 24, a);
    }
    EXPECT_EQ(mgr->GetLayerCount(0), 0);
}

TEST_F(ParticlesTest, BaseAlphaScalesTheFades) {
    Make(10);
    const plat::Vector2 at{0, 0};
    mgr->AddParticle(PANIM_GLOW, false, 0, &at, nullptr, nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     0x80112233u, 0, 0.0f);
    mgr->Update(0.1f);
    EXPECT_EQ(mgr->FirstInLayer(0)->anim.dwColor, 0x80112233u);
}

TEST_F(ParticlesTest, AnimationThatEndsRetiresItsParticle) {
    Make(10);
    ASSERT_FALSE(mgr->GetSprites().IsAnimLooped(PANIM_SHOCKWAVE));
    ASSERT_TRUE(mgr->GetSprites().IsAnimLooped(PANIM_STAR));
    // All three lifetimes outlast the 4 s of updates, so only the end of an animation can retire a
    // particle here. Separate layers tell the cases apart.
    Add(5, 10.0f, 0.0f, PANIM_SHOCKWAVE, true);
    Add(6, 10.0f, 0.0f, PANIM_STAR, true);
    Add(7, 10.0f, 0.0f, PANIM_SHOCKWAVE, false);
    for (int i = 0; i < 200; ++i) mgr->Update(0.02f); // 4 s
    EXPECT_EQ(mgr->GetLayerCount(5), 0) << "finished animation keeps its particle";
    EXPECT_EQ(mgr->GetLayerCount(6), 1) << "a looped animation never finishes";
    EXPECT_EQ(mgr->GetLayerCount(7), 1) << "not animated, so it lives out its lifetime";
}

TEST_F(ParticlesTest, MovesWithAccelerationScaleAndSpin) {
    Make(10);
    const plat::Vector2 at{0, 0}, acc{0, 100}, vel{10, 0};
    mgr->AddParticle(PANIM_GLOW, false, 0, &at, &acc, &vel, 5.0f, 1.0f, -0.5f, 0.0f, 2.0f, 0.0f, 0.0f, 0xFFFFFFFFu,
                     0, 0.0f);
    // One step gives vy = 100 * 0.5 = 50 and then y = 50 * 0.5 = 25; moving before accelerating
    // would leave y at 0. The angle becomes 2 * 0.5 = 1 and the scale 1 - 0.5 * 0.5 = 0.75.
    mgr->Update(0.5f);
    const Particle* p = mgr->FirstInLayer(0);
    EXPECT_FLOAT_EQ(p->vy, 50.0f);
    EXPECT_FLOAT_EQ(p->y, 25.0f); // the new velocity moves it
    EXPECT_FLOAT_EQ(p->x, 5.0f);
    EXPECT_FLOAT_EQ(p->angle, 1.0f);
    EXPECT_FLOAT_EQ(p->scale, 0.75f);
}

TEST_F(ParticlesTest, MissingSheetFailsInit) {
    mgr = std::make_unique<CParticlesManager>();
    EXPECT_LT(mgr->Init(L"Data/no-such-particles.bsx", 10), 0);
    EXPECT_EQ(mgr->GetCapacity(), 0);
    // Adding after a failed Init must be refused quietly, as there is no pool to take from.
    Add(0);
    EXPECT_EQ(Alive(), 0);
}

TEST_F(ParticlesTest, ReleaseEmptiesEverything) {
    Make(20);
    Add(0);
    mgr->AddTextEffect(TEXTFX_SILENT, 0, 0, 0, 0, 1.0f, 1.0f, 0xFFFFFFFFu);
    mgr->Release();
    EXPECT_EQ(mgr->GetCapacity(), 0);
    EXPECT_EQ(Alive(), 0);
    EXPECT_EQ(mgr->GetTextEffectCount(), 0);
    EXPECT_FALSE(mgr->GetSprites().IsLoaded());
}

} // namespace
