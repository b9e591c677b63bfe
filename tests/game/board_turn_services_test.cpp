// The game's turn services: what the board reads and calls during a level
// must reach the real mouse state, particle manager and profile, not the
// board's neutral defaults (which would leave the board deaf to the mouse).
#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "game/Application.h"
#include "game/BoardTurnServices.h"
#include "game/GameFrame.h"
#include "media/ParticlesManager.h"

#include <gtest/gtest.h>

namespace {

// The services and tails are installed in state that outlives a test, so TearDown takes both out
// again and empties the global particle manager.
class BoardTurnServicesTest : public ::testing::Test {
protected:
    void SetUp() override { InstallBoardTurnServices(); }
    void TearDown() override {
        CPlayground::SetTurnServices(nullptr);
        SetBoardTails(nullptr);
        g_ParticlesManager.Reset();
    }
};

TEST_F(BoardTurnServicesTest, PointerFollowsTheMouseGlobalsAndEdgeStates) {
    // The last case lies outside a 1024x768 screen: coordinates must pass through unclamped. The
    // left button runs through all four state values used here, 0 to 3, with a differing right
    // one, so swapped buttons would show.
    struct Case {
        int x, y, left, right;
    } cases[] = {{0, 0, 0, 0}, {512, 384, 1, 0}, {1023, 767, 2, 3}, {-5, 900, 3, 1}};
    for (const auto& c : cases) {
        g_iMouseX = c.x;
        g_iMouseY = c.y;
        g_iLeftState = c.left;
        g_iRightState = c.right;
        const auto p = CPlayground::TurnServices().ReadPointer();
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.right, c.right);
    }
    // The mouse globals outlive this test; a button left at 3 or 1 would look pressed to later
    // ones.
    g_iLeftState = g_iRightState = 0;
}

TEST_F(BoardTurnServicesTest, ProfileIsTheApplicationsCurrentProfile) {
    // Compares the pointers, so a copy of the profile would not do.
    EXPECT_EQ(CPlayground::TurnServices().GetCurrentProfile(), GetApplication()->GetCurrentProfile());
}

TEST_F(BoardTurnServicesTest, TextEffectsGoToTheParticleManager) {
    auto& s = CPlayground::TurnServices();
    // The manager is global, so the test clears it before relying on an empty start.
    s.ClearTextEffects();
    EXPECT_FALSE(s.HasTextEffect(CPlayground::TEXTFX_POP));
    s.AddTextEffect(CPlayground::TEXTFX_POP, 100.0f, 100.0f, 0, 0, 1.0f, 2.0f, 0xFFFFFFFFu);
    EXPECT_EQ(g_ParticlesManager.GetTextEffectCount(), 1);
    EXPECT_TRUE(s.HasTextEffect(CPlayground::TEXTFX_POP));
    s.ClearTextEffects();
    EXPECT_EQ(g_ParticlesManager.GetTextEffectCount(), 0);
}

TEST_F(BoardTurnServicesTest, RibbonTailsAreTheParticleManagersTails) {
    const int tail = BoardTails().GetFreeTail(26, 0, 0.05f, 1.0f, 0xFFFFFFFFu);
    // Index 0 is a valid tail; a negative result means none was given, and must not reach GetTail.
    ASSERT_GE(tail, 0);
    BoardTails().SetTailHead(tail, 40.0f, 60.0f, 8.0f);
    // The same index is read back from the manager itself: the head is its points[0], x then y.
    EXPECT_FLOAT_EQ(g_ParticlesManager.GetTail(tail).points[0][0], 40.0f);
    EXPECT_FLOAT_EQ(g_ParticlesManager.GetTail(tail).points[0][1], 60.0f);
}

} // namespace
