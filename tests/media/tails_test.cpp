// Ribbon tails: taking, refusals, laying points, fading out, and the
// triangles they are drawn with.

#include "media/ParticlesManager.h"

#include "media/ParticleIndices.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

namespace {

// Each test gets its own manager with a loaded sprite sheet and a 256 by 256 device without a
// window. The members are destroyed in reverse order, so the manager goes before the screen it
// draws on.
class TailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        mgr = std::make_unique<CParticlesManager>();
        // With a device the sheet reports its image sizes, which the UVs need.
        mgr->OnCreateDevice(&screen.Device());
        ASSERT_EQ(mgr->Init(L"Data/particles.bsx", 100), S_OK);
    }
    // The device objects are released here, while the screen member still exists.
    void TearDown() override { mgr->OnDestroyDevice(); }
    // Moves the head of tail t along x for the given time at 60 frames per second.
    void Drive(int t, float seconds, float* x, float speed = 300.0f) {
        // Adding 0.5 before the cast rounds the frame count, so 1 second gives 60 steps of 5 units
        // at the default speed. The head is set before each update because an update frees a tail
        // that has no visible point. The position is passed by pointer so that a later call could
        // go on from where this one stopped.
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            *x += speed * dt;
            mgr->SetTailHead(t, *x, 50.0f, 8.0f);
            mgr->UpdateTails(dt);
        }
    }
    std::string ReadErrorLog() const {
        std::ifstream in(folder.File("error.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The log grows during a test, so callers compare the count before and after a call instead of
    // expecting a fixed number.
    int CountLoggedWarnings() const {
        const std::string log = ReadErrorLog();
        int n = 0;
        for (size_t at = log.find("WARNING in"); at != std::string::npos; at = log.find("WARNING in", at + 1)) ++n;
        return n;
    }
    TempFolder folder;
    HeadlessRenderer screen{256, 256};
    std::unique_ptr<CParticlesManager> mgr;
};

TEST_F(TailsTest, TakesLowestFreeTailWithTextureArea) {
    EXPECT_EQ(mgr->GetFreeTail(PANIM_TAIL, 3, 10.0f, 2.0f, 0xFF112233u), 0);
    EXPECT_EQ(mgr->GetFreeTail(PANIM_TAIL, 0, 4.0f, 2.0f, 0xFF445566u), 1);
    const ParticleTail& t = mgr->GetTail(1);
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(t.colour, 0xFF445566u);
    EXPECT_FLOAT_EQ(t.pointRate, 4.0f);
    // A negative alpha marks a point that has not been laid yet.
    for (float a : t.alphas) EXPECT_LT(a, 0.0f);
    // The area is a part of image 0, inside the unit square.
    EXPECT_GE(t.uLeft, 0.0f);
    EXPECT_LT(t.uLeft, t.uRight);
    EXPECT_LE(t.uRight, 1.0f);
    EXPECT_GE(t.vTop, 0.0f);
    EXPECT_LT(t.vTop, t.vBottom);
    EXPECT_LE(t.vBottom, 1.0f);
    EXPECT_LT(t.uRight - t.uLeft, 0.5f) << "divided by the image size, not the module's";
}

TEST_F(TailsTest, RefusesBadAnimationOrStepWithItsWarning) {
    // Valid steps run from 0 to steps - 1, so steps itself is the first one to be refused.
    const int steps = mgr->GetSprites().GetFramesCount(PANIM_TAIL);
    const struct {
        int anim, step;
        const char* warning;
    } cases[] = {{mgr->GetSprites().GetAnimCount(), 0, "CParticlesManager::Wrong AnimIDx in GetFreeTail!"},
                 {-1, 0, "CParticlesManager::Wrong AnimIDx in GetFreeTail!"},
                 {PANIM_TAIL, steps, "CParticlesManager::Wrong frameIDx in GetFreeTail!"},
                 {PANIM_TAIL, -1, "CParticlesManager::Wrong frameIDx in GetFreeTail!"}};
    for (const auto& c : cases) {
        const int before = CountLoggedWarnings();
        // A refusal returns 0, which is also the index of the first tail. The return value alone
        // cannot tell the two apart, hence the checks of the log and of the active flag.
        EXPECT_EQ(mgr->GetFreeTail(c.anim, c.step, 10.0f, 2.0f, 0xFFFFFFFFu), 0);
        EXPECT_EQ(CountLoggedWarnings(), before + 1);
        EXPECT_NE(ReadErrorLog().find(c.warning), std::string::npos) << c.warning;
        EXPECT_EQ(mgr->GetTail(0).active, 0) << "a refused request takes no tail";
    }
}

TEST_F(TailsTest, TwoHundredAndFirstRequestLeavesTailZeroAsItWas) {
    // Rate and colour differ from tail to tail, so an overwritten tail would show.
    for (int i = 0; i < PARTICLE_TAIL_COUNT; ++i)
        ASSERT_EQ(mgr->GetFreeTail(PANIM_TAIL, 3, 10.0f + static_cast<float>(i), 2.0f, 0xFF000000u + i), i);
    mgr->SetTailHead(0, 5.0f, 6.0f, 7.0f);
    // This must be a copy: GetTail gives a reference, and comparing the tail with itself would
    // prove nothing.
    const ParticleTail before = mgr->GetTail(0);
    const int warnings = CountLoggedWarnings();
    // With every tail taken the caller is handed index 0 as well, but the values it asked for are
    // not applied to that tail.
    EXPECT_EQ(mgr->GetFreeTail(PANIM_TAIL, 0, 99.0f, 9.0f, 0xFFABCDEFu), 0);
    EXPECT_EQ(CountLoggedWarnings(), warnings + 1);
    EXPECT_NE(ReadErrorLog().find("No free particle tails! Defaulting to first in queue."), std::string::npos);
    const ParticleTail& after = mgr->GetTail(0);
    EXPECT_EQ(after.colour, before.colour);
    EXPECT_EQ(after.pointRate, before.pointRate);
    EXPECT_EQ(after.fadeSpeed, before.fadeSpeed);
    EXPECT_EQ(after.timer, before.timer);
    for (int i = 0; i < PARTICLE_TAIL_POINTS; ++i) EXPECT_EQ(after.alphas[i], before.alphas[i]);
}

TEST_F(TailsTest, TailNeverGivenAHeadIsFreedByTheNextUpdate) {
    ASSERT_EQ(mgr->GetFreeTail(PANIM_TAIL, 0, 10.0f, 2.0f, 0xFFFFFFFFu), 0);
    // A fresh tail has only negative alphas, so the update sees nothing left to show and frees it.
    // Callers therefore have to set the head before the next update.
    mgr->UpdateTails(0.016f);
    EXPECT_EQ(mgr->GetTail(0).active, 0);
    EXPECT_EQ(mgr->GetFreeTail(PANIM_TAIL, 0, 10.0f, 2.0f, 0xFFFFFFFFu), 0);
}

TEST_F(TailsTest, StoppedHeadFadesAndFreesItsTail) {
    const int t = mgr->GetFreeTail(PANIM_TAIL, 3, 10.0f, 2.0f, 0xFFFFFFFFu);
    float x = 0.0f;
    Drive(t, 1.0f, &x);
    ASSERT_EQ(mgr->GetTail(t).active, 1);
    // No more head moves: every alpha falls at 2 per second from at most 1.
    float elapsed = 0.0f;
    const float dt = 1.0f / 60.0f;
    // The time limit only keeps a tail that never fades from hanging the test.
    while (mgr->GetTail(t).active && elapsed < 5.0f) {
        mgr->UpdateTails(dt);
        elapsed += dt;
    }
    EXPECT_EQ(mgr->GetTail(t).active, 0);
    // An alpha of 1 falling at 2 per second is gone after 0.5 s, about 30 frames; the bounds allow
    // roughly 3 frames either way.
    EXPECT_GT(elapsed, 0.45f);
    EXPECT_LT(elapsed, 0.55f);
}

TEST_F(TailsTest, LaysPointsAtItsRateAndKeepsTheOldHeadBehind) {
    const int t = mgr->GetFreeTail(PANIM_TAIL, 3, 10.0f, 2.0f, 0xFFFFFFFFu);
    mgr->SetTailHead(t, 10.0f, 50.0f, 8.0f);
    // A reference, so the checks below see each change without fetching the tail again.
    const ParticleTail& tail = mgr->GetTail(t);
    // A new tail lays its first point at once: the head and the old head.
    EXPECT_EQ(tail.points[0][0], 10.0f);
    EXPECT_EQ(tail.points[1][0], 10.0f);
    EXPECT_FLOAT_EQ(tail.timer, 1.0f);
    // At 10 points per second the period is 0.1 s, so this is half of it and the next 0.05 s
    // completes it.
    mgr->UpdateTails(0.05f);
    mgr->SetTailHead(t, 20.0f, 50.0f, 8.0f);
    EXPECT_EQ(tail.points[0][0], 20.0f);
    EXPECT_EQ(tail.points[1][0], 10.0f) << "no point is due after half the period";
    mgr->UpdateTails(0.05f);
    // The head position 20 was never laid as a point, so it is lost when the head moves on; only
    // 30 and the older 10 remain behind it.
    mgr->SetTailHead(t, 30.0f, 50.0f, 8.0f);
    // Due: the point is laid where the head is now, and stays there.
    EXPECT_EQ(tail.points[1][0], 30.0f);
    EXPECT_EQ(tail.points[2][0], 10.0f);
    mgr->UpdateTails(0.05f);
    mgr->SetTailHead(t, 35.0f, 50.0f, 8.0f);
    EXPECT_EQ(tail.points[0][0], 35.0f);
    EXPECT_EQ(tail.points[1][0], 30.0f) << "the laid point stays behind the head";
}

TEST_F(TailsTest, DrawsAtMostThirteenSegments) {
    // At a fade of 0.2 per second a point loses at most 0.4 during the 2 seconds driven, so the
    // array fills up before any point vanishes.
    const int t = mgr->GetFreeTail(PANIM_TAIL, 3, 10.0f, 0.2f, 0xFF80FF80u);
    float x = 0.0f;
    Drive(t, 2.0f, &x, 60.0f); // 20 points laid, slow fade: all 15 visible
    int visible = 0;
    for (float a : mgr->GetTail(t).alphas) visible += a > 0.0f;
    ASSERT_GE(visible, 14);
    // Each segment is two triangles of three vertices, hence 6 vertices per segment.
    plat::ColorVertex v[PARTICLE_TAIL_MAX_SEGMENTS * 6];
    // 13 segments of two triangles make 26, even though the visible points would allow one segment
    // more.
    EXPECT_EQ(CParticlesManager::BuildTailTriangles(mgr->GetTail(t), 0.0f, 0.0f, v), 26);

    std::vector<plat::DrawCallRecord> calls;
    screen.Device().SetDrawCallObserver([&](const plat::DrawCallRecord& r) { calls.push_back(r); });
    ASSERT_TRUE(screen.Device().BeginScene());
    mgr->RenderTails(nullptr);
    screen.Device().EndScene();
    // One active tail is sent as a single draw call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].triangles, 26);
    EXPECT_EQ(calls[0].blend, plat::BlendMode::Additive);
    EXPECT_EQ(calls[0].texture, mgr->GetSprites().GetImageTexture(PARTICLE_TAIL_IMAGE));
    // The additive mode must not leak into whatever is drawn next.
    EXPECT_EQ(screen.Device().GetBlendMode(), plat::BlendMode::Normal);
}

TEST_F(TailsTest, SegmentColoursAndOffsetFollowThePoints) {
    // Built by hand, since BuildTailTriangles is static and needs only the tail, an offset and the
    // output array.
    ParticleTail t;
    t.active = 1;
    t.colour = 0xFF102030u;
    t.halfWidth = 5.0f;
    t.timer = 0.5f;
    const float pts[3][2] = {{0, 0}, {10, 0}, {20, 0}};
    const float alphas[3] = {1.0f, 0.5f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        t.points[i][0] = pts[i][0];
        t.points[i][1] = pts[i][1];
        t.alphas[i] = alphas[i];
    }
    plat::ColorVertex v[PARTICLE_TAIL_MAX_SEGMENTS * 6];
    // Three points give two segments and so 4 triangles. The second one is still drawn although
    // its far end has alpha 0.
    ASSERT_EQ(CParticlesManager::BuildTailTriangles(t, 100.0f, 200.0f, v), 4);
    // Segment 0: A, B near (alpha 1), C, D far (alpha 0.5); perpendicular of +x is (0, -1).
    EXPECT_FLOAT_EQ(v[0].x, 100.0f);
    // The half width of 5 is applied to both sides of the offset line at y 200, which gives 205
    // and 195.
    EXPECT_FLOAT_EQ(v[0].y, 205.0f);
    EXPECT_FLOAT_EQ(v[1].y, 195.0f);
    EXPECT_EQ(v[0].color, 0xFF102030u);
    // Alpha 0.5 times 255 is 127.5, cut to 127, which is 7F in hexadecimal.
    EXPECT_EQ(v[2].color, 0x7F102030u);
    EXPECT_FLOAT_EQ(v[2].x, 110.0f);
    // The head segment's texture is half grown in at timer 0.5.
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    // Segment 1 starts at the full top of the texture.
    EXPECT_FLOAT_EQ(v[6].v, 0.0f);
    // Vertices come in groups of 6, so this is the far end of segment 1, where the alpha is 0.
    EXPECT_EQ(v[6 + 2].color, 0x00102030u);
}

TEST_F(TailsTest, CoincidentPointsStayFinite) {
    const int t = mgr->GetFreeTail(PANIM_TAIL, 0, 10.0f, 0.5f, 0xFFFFFFFFu);
    for (int i = 0; i < 40; ++i) {
        // With every point in one place a segment has no length, and scaling its direction to unit
        // length would divide by zero. The coordinates must stay finite all the same.
        mgr->SetTailHead(t, 42.0f, 42.0f, 10.0f);
        mgr->UpdateTails(0.05f);
    }
    plat::ColorVertex v[PARTICLE_TAIL_MAX_SEGMENTS * 6];
    const int n = CParticlesManager::BuildTailTriangles(mgr->GetTail(t), 0.0f, 0.0f, v);
    // Segments without length still have to be produced, or the loop below would check nothing.
    ASSERT_GT(n, 0);
    for (int i = 0; i < 3 * n; ++i) {
        EXPECT_TRUE(std::isfinite(v[i].x) && std::isfinite(v[i].y)) << i;
        EXPECT_TRUE(std::isfinite(v[i].u) && std::isfinite(v[i].v)) << i;
    }
}

TEST_F(TailsTest, ResetLeavesTailsRunning) {
    const int t = mgr->GetFreeTail(PANIM_TAIL, 0, 10.0f, 2.0f, 0xFFFFFFFFu);
    mgr->SetTailHead(t, 1.0f, 1.0f, 4.0f);
    // Reset empties the list of text effects but must not stop a tail that is in use.
    mgr->Reset();
    EXPECT_EQ(mgr->GetTail(t).active, 1);
}

TEST_F(TailsTest, HeadOfUnknownTailChangesNothing) {
    // The count is one past the last valid index; it and the other two must be ignored without
    // touching a tail.
    for (int index : {PARTICLE_TAIL_COUNT, PARTICLE_TAIL_COUNT + 5, -1}) mgr->SetTailHead(index, 1, 2, 3);
    for (int i = 0; i < PARTICLE_TAIL_COUNT; ++i) EXPECT_EQ(mgr->GetTail(i).active, 0);
}

} // namespace
