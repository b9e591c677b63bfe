// The generated particle sheet holds every animation the code addresses with
// the steps it needs, the tails' image has power-of-two sides, and a burst
// drawn on the software renderer lights the screen around it (the picture
// is kept as particles_sample.png in the build folder).

#include "media/ParticlesManager.h"

#include "core/RandomGenerator.h"
#include "media/ParticleIndices.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class ParticleSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        mgr = std::make_unique<CParticlesManager>();
        mgr->OnCreateDevice(&screen.Device());
        ASSERT_EQ(mgr->Init(L"Data/particles.bsx", PARTICLES_DEFAULT_CAPACITY), S_OK);
    }
    void TearDown() override {
        g_pSprite = nullptr;
        mgr->OnDestroyDevice();
    }
    HeadlessRenderer screen{384, 256};
    std::unique_ptr<CParticlesManager> mgr;
};

TEST_F(ParticleSheetTest, HoldsEveryAnimationWithItsSteps) {
    const SpriteCollection& s = mgr->GetSprites();
    ASSERT_GE(s.GetAnimCount(), PANIM_COUNT);
    for (const ParticleAnimNeed& need : PANIM_NEEDS) {
        EXPECT_GE(s.GetFramesCount(need.anim), need.steps) << "animation " << need.anim;
        if (need.looped) {
            EXPECT_TRUE(s.IsAnimLooped(need.anim)) << "animation " << need.anim;
        }
        for (int step = 0; step < need.steps; ++step)
            EXPECT_FALSE(s.GetAnimFrame(need.anim, step).frameModules.empty())
                << "animation " << need.anim << " step " << step << " draws nothing";
    }
    // The big burst's shock wave ends on its own, within its particle's lifetime.
    EXPECT_FALSE(s.IsAnimLooped(PANIM_SHOCKWAVE));
}

TEST_F(ParticleSheetTest, TailStepsLieOnAPowerOfTwoImage) {
    const SpriteCollection& s = mgr->GetSprites();
    ASSERT_GE(s.GetFramesCount(PANIM_TAIL), 4);
    for (int step = 0; step < s.GetFramesCount(PANIM_TAIL); ++step) {
        const SpriteAnimFrame& f = s.GetAnimFrame(PANIM_TAIL, step);
        ASSERT_FALSE(f.frameModules.empty());
        EXPECT_EQ(s.GetFrameModule(f.frameModules[0]).imageIdx, PARTICLE_TAIL_IMAGE) << step;
    }
    const TextureImageInfo& info = s.images[PARTICLE_TAIL_IMAGE].info;
    EXPECT_TRUE(PowerOfTwo(info.width)) << info.width;
    EXPECT_TRUE(PowerOfTwo(info.height)) << info.height;
}

TEST_F(ParticleSheetTest, BurstDrawsAroundItsCentre) {
    plat::RenderDevice& dev = screen.Device();
    plat::SpriteBatch batch(dev);
    g_pSprite = &batch;
    SRand15(7);
    mgr->AddBigBurst(96, 128, 1.5f, 0xFFFFFFFFu, 5);
    mgr->AddStarBurst(96, 128, 0xFFFFC040u, 5);
    mgr->AddPowerBurst(288, 128, 0xFF40A0FFu, 4);
    mgr->AddRingBurst(288, 128, 1.0f, 4);
    const int tail = mgr->GetFreeTail(PANIM_TAIL, 3, 10.0f, 2.0f, 0xFFFF60C0u);
    for (int i = 0; i < 12; ++i) {
        mgr->SetTailHead(tail, 20.0f + 28.0f * static_cast<float>(i), 230.0f - 4.0f * static_cast<float>(i), 8.0f);
        mgr->UpdateTails(1.0f / 30.0f);
        mgr->Update(1.0f / 30.0f);
    }
    dev.Clear(0xFF101828);
    ASSERT_TRUE(dev.BeginScene());
    ASSERT_TRUE(batch.Begin());
    mgr->RenderLayer(4, false);
    mgr->RenderLayer(5, true);
    batch.Flush();
    mgr->RenderTails(nullptr);
    batch.End();
    dev.EndScene();
    ASSERT_TRUE(screen.SaveFrame("particles_sample.png"));

    auto lit = [&](int x, int y) {
        const uint32_t c = screen.Pixel(x, y);
        return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 0x10 + 0x18 + 0x28 + 60;
    };
    int near = 0;
    for (int y = 108; y < 148; ++y)
        for (int x = 76; x < 116; ++x) near += lit(x, y);
    EXPECT_GT(near, 200) << "the burst's centre stays dark";
    EXPECT_FALSE(lit(2, 2));
    EXPECT_FALSE(lit(381, 2));
    EXPECT_EQ(dev.GetBlendMode(), plat::BlendMode::Normal);
}

} // namespace
