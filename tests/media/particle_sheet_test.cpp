// The generated particle sheet holds every animation the code addresses with
// the steps it needs, the tails' image has power-of-two sides, a burst drawn
// on the software renderer lights the screen around it (the picture is kept
// as particles_sample.png in the build folder), and the ribbon tails behind
// streaks and bonus flights are soft bands rather than hard white bars, also
// where several of them run along one row.

#include "media/ParticlesManager.h"

#include "core/RandomGenerator.h"
#include "media/ParticleIndices.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// Ribbons added along one row, as the board's streaks and bonus flights
// leave them (half width 30, white, the head moved on at their own speed),
// measured down the column across the middle of the band.
TEST_F(ParticleSheetTest, TailRibbonsAreSoftBands) {
    struct Case {
        const char* what;
        int step;         // of the tail animation
        float pointRate;  // as the board takes it
        int ribbons;      // run along the same row
    };
    const Case cases[] = {
        {"one streak", 3, 10.0f, 1},
        {"three line powers in one row", 3, 10.0f, 3},
        {"one bonus flight", 0, 4.0f, 1},
        {"two bonus flights on one path", 0, 4.0f, 2},
    };
    constexpr uint32_t kBack = 0xFF202040u; // about a board cell's dark blue
    constexpr int kRow = 128, kColumn = 250; // the heads passed it lately
    plat::RenderDevice& dev = screen.Device();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Heads crossing the screen one frame at a time, each a cell behind
        // the one before, so the segments fade behind them as in play.
        int tails[4] = {};
        for (int r = 0; r < c.ribbons; ++r)
            tails[r] = mgr->GetFreeTail(PANIM_TAIL, c.step, c.pointRate, 2.0f, 0xFFFFFFFFu);
        for (int f = 0; f <= 15; ++f) {
            for (int r = 0; r < c.ribbons; ++r)
                mgr->SetTailHead(tails[r], 24.0f * static_cast<float>(f) - 70.0f * static_cast<float>(r),
                                 static_cast<float>(kRow), 30.0f);
            mgr->UpdateTails(1.0f / 30.0f);
        }
        dev.Clear(kBack);
        ASSERT_TRUE(dev.BeginScene());
        mgr->RenderTails(nullptr);
        dev.EndScene();
        auto green = [&](int y) { return static_cast<int>((screen.Pixel(kColumn, y) >> 8) & 0xFF); };
        const int back = static_cast<int>((kBack >> 8) & 0xFF);
        int peak = 0, steepest = 0, lit = 0;
        for (int y = kRow - 40; y <= kRow + 40; ++y) {
            peak = std::max(peak, green(y));
            steepest = std::max(steepest, std::abs(green(y + 1) - green(y)));
            lit += green(y) > back + 8;
        }
        EXPECT_GT(lit, 20) << "the ribbon is not drawn across the row";
        // Where ribbons add up, the band's edges still fade in over several
        // dots: a step of more than this between neighbours is a hard edge.
        EXPECT_LE(steepest, 32) << "a hard edge across the band";
        // A single ribbon is a faint trail, not a white bar.
        if (c.ribbons == 1) {
            EXPECT_LE(peak, back + 140) << "a single ribbon shows as a white bar";
        }
        // The tails fade out before the next case.
        for (int f = 0; f < 40; ++f) mgr->UpdateTails(1.0f / 30.0f);
    }
    EXPECT_EQ(dev.GetBlendMode(), plat::BlendMode::Normal);
}

} // namespace
