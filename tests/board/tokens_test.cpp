// Token life: removal timing, locks and obstacle stages, what a finished
// removal scores, hits and counts, motion and the landing bounce, the growth
// of spreading obstacles and the countdown tokens.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "media/SoundIndices.h"
#include "support/BoardTestUtil.h"

#include <gtest/gtest.h>

#include <memory>

using boardtest::Put;

namespace {

// At this step a removal started with 0.2 finishes in the second frame, which is why many tests
// below call Frames with 2 to see the result of a hit.
constexpr float FRAME = 0.01f;

void Frames(CPlayground& board, int count, float dt = FRAME) {
    for (int i = 0; i < count; ++i) boardtest::StepEffectsAndTokens(board, dt);
}

// Scans the whole grid, not just the fixture's rectangle; cells without a token add nothing.
int CountKind(const CPlayground& board, int kind) {
    int n = 0;
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) {
            const BoardToken* t = board.GetToken(x, y);
            n += t && t->iKind == kind;
        }
    return n;
}

int CountEffects(const CPlayground& board, int type) {
    int n = 0;
    for (const BoardEffect* e : board.effects) n += e->iType == type;
    return n;
}

// Runs effects and tokens until no effect is left (capped); false at the cap.
bool RunEffectsOut(CPlayground& board) {
    // RunUntil returns a negative number when its cap of 1000 frames, 10 seconds of board time, is
    // reached. Callers assert the result, so a stuck effect ends the test instead of hanging it.
    return boardtest::RunUntil([&] { return board.effects.GetSize() == 0; },
                               [&] { boardtest::StepEffectsAndTokens(board, FRAME); }, 1000) >= 0;
}

} // namespace

TEST(Tokens, RemovalIsDueOnceTheTimerHasFallenToPointTwoInDoublePrecision) {
    struct Case {
        float timer;
        bool due;
    };
    // The float 0.2f is slightly larger than the double 0.2, about 0.200000003, so a timer set to
    // exactly 0.2f is not due yet. The next test rests on this.
    const Case cases[] = {{0.2f, false}, {0.2001f, false}, {0.1999f, true},
                          {0.0f, true},  {-0.05f, true},  {0.7f, false}};
    for (const Case& c : cases) EXPECT_EQ(CPlayground::IsRemovalDue(c.timer), c.due) << c.timer;
}

TEST(Tokens, RemovalOfPointTwoFinishesAtTheSecondUpdate) {
    // The first update finds 0.2f not yet due, and the second finds it due even with the smallest
    // step, which leaves about 0.199. The number of updates therefore does not depend on the frame
    // time here.
    for (float dt : {0.001f, 0.01f, 1.0f / 60.0f, 0.04f}) {
        SCOPED_TRACE(dt);
        auto board = boardtest::MakePlainBoard(6, 6);
        ASSERT_TRUE(board);
        BoardToken* t = board->GetToken(2, 2);
        ASSERT_TRUE(t->StartRemoval(0.2f, 0));
        board->UpdateTokens(dt);
        EXPECT_EQ(t->iState, TOKEN_REMOVING);
        board->UpdateTokens(dt);
        EXPECT_EQ(t->iState, TOKEN_VANISHING);
    }
}

TEST(Tokens, LocksLoseOneLevelPerHitAndKeepTheirPlace) {
    struct Case {
        int lock;
        int lockAfter;
        bool movableAfter;
        bool skipSpread;
    };
    // Lock 2 drops to 1 and goes on holding the token, lock 1 opens. Lock 3 is no third level
    // above these: one hit takes it straight to 0, and it alone sets bSkipSpread.
    const Case cases[] = {{2, 1, false, false}, {1, 0, true, false}, {3, 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lock);
        // Declared before the board, so it is destroyed after it and is still there while the
        // board goes down.
        boardtest::RecordingServices services;
        auto board = boardtest::MakePlainBoard(6, 6);
        ASSERT_TRUE(board);
        BoardToken* t = Put(*board, 3, 3, 1);
        t->iLock = c.lock;
        t->bMovable = 0;
        const uint32_t before = board->iScore;
        ASSERT_TRUE(t->StartRemoval(0.2f, 0));
        Frames(*board, 2);
        // The hit is spent on the lock, so the same token object stays in its cell and returns to
        // idle, ready for another removal.
        EXPECT_EQ(board->GetToken(3, 3), t);
        EXPECT_EQ(t->iState, TOKEN_IDLE);
        EXPECT_EQ(t->iLock, c.lockAfter);
        EXPECT_EQ(t->bMovable != 0, c.movableAfter);
        EXPECT_EQ(board->bSkipSpread != 0, c.skipSpread);
        EXPECT_EQ(board->iScore - before, 200u);
        EXPECT_EQ(services.sound.Count(SND_LOCK_BROKEN), 1);
        // The fall graph was rebuilt in the frame of the break.
        EXPECT_EQ(board->GetCell(3, 3)->iFlowState == FLOW_FIXED, !c.movableAfter);
    }
}

TEST(Tokens, LayeredObstacleNeedsThreeHits) {
    auto board = boardtest::MakePlainBoard(6, 6);
    ASSERT_TRUE(board);
    BoardToken* t = Put(*board, 3, 3, TOKEN_STAGE_1);
    const int stages[] = {TOKEN_STAGE_2, TOKEN_STAGE_3};
    // The first two hits change the kind of the same token object and return it to idle, which is
    // what lets StartRemoval be called on it again. Each stage pays 200, so the obstacle is worth
    // 600 in total.
    for (int stage : stages) {
        const uint32_t before = board->iScore;
        ASSERT_TRUE(t->StartRemoval(0.2f, 0));
        Frames(*board, 2);
        ASSERT_EQ(board->GetToken(3, 3), t);
        EXPECT_EQ(t->iKind, stage);
        EXPECT_EQ(t->iState, TOKEN_IDLE);
        EXPECT_EQ(t->bMovable, 0);
        EXPECT_EQ(board->iScore - before, 200u);
    }
    const uint32_t before = board->iScore;
    const int counted = board->iCounters[TOKEN_STAGE_3];
    ASSERT_TRUE(t->StartRemoval(0.2f, 0));
    // Two frames would finish the removal, but the token stays in its cell for a while as it
    // vanishes, so more frames are needed before the cell is empty.
    Frames(*board, 30);
    EXPECT_EQ(board->GetToken(3, 3), nullptr);
    EXPECT_EQ(board->iScore - before, 200u);
    EXPECT_EQ(board->iCounters[TOKEN_STAGE_3], counted + 1);
}

TEST(Tokens, FinishedRemovalScoresAndFlagsByKind) {
    struct Case {
        const char* name;
        int kind;
        int countdownA;
        uint32_t score;
        bool skipSpread;
    };
    // The countdown row uses an ordinary colour, kind 3; its 250 comes from the running countdown,
    // since a plain colour token scores nothing at this point.
    const Case cases[] = {
        {"colour", 2, 0, 0, false},
        {"obstacle", TOKEN_OBSTACLE, 0, 200, false},
        {"spreading", TOKEN_SPREADING, 0, 200, true},
        {"fixed", TOKEN_FIXED, 0, 200, true},
        {"collectable", TOKEN_COLLECTABLE, 0, 3000, false},
        {"countdown", 3, 4, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boardtest::RecordingServices services;
        auto board = boardtest::MakePlainBoard(6, 6);
        ASSERT_TRUE(board);
        BoardToken* t = Put(*board, 3, 3, c.kind);
        t->iCountdownA = c.countdownA;
        t->bProtected = 0;  // a collectable at an exit has lost its protection
        const uint32_t before = board->iScore;
        const int counted = board->iCounters[c.kind];
        // The removal state is written directly instead of through StartRemoval, so the cases
        // depend on what a finished removal does and not on whether a hit would be accepted for
        // that kind.
        t->iFlags = 0;
        t->iState = TOKEN_REMOVING;
        t->fRemoveTimer = 0.2f;
        Frames(*board, 40);
        EXPECT_EQ(board->GetToken(3, 3), nullptr);
        EXPECT_EQ(board->iScore - before, c.score);
        EXPECT_EQ(board->bSkipSpread != 0, c.skipSpread);
        EXPECT_EQ(board->iCounters[c.kind], counted + 1);
        // One removal must report exactly one charge, made of the token's kind and the amount 1.
        ASSERT_EQ(services.hud.charges.size(), 1u);
        EXPECT_EQ(services.hud.charges[0], std::make_pair(c.kind, 1));
    }
}

TEST(Tokens, VanishedBlockerReopensTheFallGraph) {
    auto board = boardtest::MakePlainBoard(6, 8);
    ASSERT_TRUE(board);
    Put(*board, 3, 3, TOKEN_FIXED);
    // The graph is rebuilt by hand once, to take in the blocker: cell (3, 2) then has no cell to
    // fall to. Later the test makes no such call, so the link must come back through the stepped
    // frames alone.
    board->BuildFallGraph();
    ASSERT_EQ(board->GetCell(3, 3)->iFlowState, FLOW_FIXED);
    ASSERT_EQ(board->GetCell(3, 2)->pFallTo[0], nullptr);
    board->GetToken(3, 3)->StartRemoval(0.2f, 0);
    Frames(*board, 30);
    ASSERT_EQ(board->GetToken(3, 3), nullptr);
    EXPECT_NE(board->GetCell(3, 3)->iFlowState, FLOW_FIXED);
    EXPECT_EQ(board->GetCell(3, 2)->pFallTo[0], board->GetCell(3, 3));
}

TEST(Tokens, RunRemovalHitsNeighboursAndPowerRemovalDoesNot) {
    struct Case {
        int flags;
        bool obstacleHit;
    };
    // The three cases differ in the removal flags only: 0 hits the neighbour at (4, 3), while 4
    // and 5 leave it alone.
    for (const Case& c : {Case{0, true}, Case{4, false}, Case{5, false}}) {
        SCOPED_TRACE(c.flags);
        auto board = boardtest::MakePlainBoard(7, 7);
        ASSERT_TRUE(board);
        BoardCell* cell = board->GetCell(3, 3);
        cell->iLayers = 2;
        BoardToken* obstacle = Put(*board, 4, 3, TOKEN_STAGE_1);
        const int layersCleared = board->iCounters[TASK_LAYERS];
        ASSERT_TRUE(board->GetToken(3, 3)->StartRemoval(0.2f, c.flags));
        // Two frames are enough, because the neighbour is hit in the same update that finishes the
        // removal.
        Frames(*board, 2);
        EXPECT_EQ(obstacle->iState == TOKEN_REMOVING, c.obstacleHit);
        // Every finished removal of a token that is no obstacle takes a layer.
        EXPECT_EQ(cell->iLayers, 1);
        EXPECT_EQ(board->iCounters[TASK_LAYERS], layersCleared + 1);
    }
}

TEST(Tokens, PowerFiresOnceWhenItsRemovalFinishes) {
    auto board = boardtest::MakePlainBoard(9, 9);
    ASSERT_TRUE(board);
    BoardToken* t = Put(*board, 4, 4, 1, POWER_BLOCK);
    ASSERT_TRUE(t->StartRemoval(0.2f, 0));
    Frames(*board, 2);
    // Firing clears the power while the token is still vanishing, so the frames that follow have
    // nothing left to fire.
    EXPECT_EQ(t->iPower, POWER_NONE);
    // Read as an absolute value, which relies on a new board starting with this counter at zero.
    EXPECT_EQ(board->iCounters[26], 1);
    Frames(*board, 60);
    EXPECT_EQ(board->iCounters[26], 1);
    EXPECT_EQ(board->GetToken(4, 4), nullptr);
}

TEST(Tokens, FollowingTokenNeverOvertakesTheOneBelow) {
    auto board = boardtest::MakePlainBoard(7, 9);
    ASSERT_TRUE(board);
    BoardToken* lower = board->GetToken(3, 5);
    BoardToken* upper = board->GetToken(3, 4);
    ASSERT_EQ(board->GetCell(3, 4)->pFallTo[0], board->GetCell(3, 5));
    lower->iState = TOKEN_MOVING;
    lower->fSpeed = 100.0f;
    // Both tokens are lifted by the same 60 units, so their distance is unchanged and just their
    // speeds differ.
    lower->fY -= 60.0f;
    upper->iState = TOKEN_MOVING;
    upper->fSpeed = 1000.0f;
    upper->fY -= 60.0f;
    board->UpdateTokens(FRAME);
    EXPECT_FLOAT_EQ(lower->fSpeed, 100.0f + 22.0f);
    // One frame adds 22 to a falling token's speed. The upper token's own 1000 is cut down to the
    // lower one's new speed plus one such gain: 122 + 22 = 144.
    EXPECT_FLOAT_EQ(upper->fSpeed, lower->fSpeed + 22.0f);
}

TEST(Tokens, MovingTokenAcceleratesToTheCapAndSnapsIntoItsCell) {
    auto board = boardtest::MakePlainBoard(7, 9);
    ASSERT_TRUE(board);
    BoardToken* t = board->GetToken(3, 6);
    const BoardCell* cell = board->GetCell(3, 6);
    t->iState = TOKEN_MOVING;
    t->bViaPortal = 2;
    t->fAlpha = 0.0f;
    t->fSpeed = 1590.0f;
    t->fY = cell->fCentreY - 40.0f;
    board->UpdateTokens(FRAME);
    // 1590 + 22 would be 1612, so the cap of 1600 applies. The token then moves 1600 x 0.01 = 16
    // units, from 40 above the centre to 24 above it.
    EXPECT_FLOAT_EQ(t->fSpeed, 1600.0f);
    EXPECT_FLOAT_EQ(t->fY, cell->fCentreY - 24.0f);
    // The fade-in uses the speed from before this frame's gain: 1590 x 0.02 x 0.01 = 0.318.
    EXPECT_FLOAT_EQ(t->fAlpha, 1590.0f * 0.02f * FRAME);  // faster when falling fast
    EXPECT_EQ(t->iState, TOKEN_MOVING);
    // The second update leaves the token 8 units above the centre. The third would carry it 8
    // units past, so it is set onto the centre exactly, and landing also clears the portal mark.
    board->UpdateTokens(FRAME);
    board->UpdateTokens(FRAME);
    EXPECT_FLOAT_EQ(t->fY, cell->fCentreY);
    EXPECT_FLOAT_EQ(t->fX, cell->fCentreX);
    EXPECT_EQ(t->iState, TOKEN_IDLE);
    EXPECT_EQ(t->bViaPortal, 0);
}

TEST(Tokens, LandingBounceSoundsOnceAndComesToRest) {
    boardtest::RecordingServices services;
    auto board = boardtest::MakePlainBoard(6, 6);
    ASSERT_TRUE(board);
    BoardToken* t = board->GetToken(2, 2);
    t->fLandOffset = 2.5f;
    t->fLandVelocity = 0.0f;
    // The wait compares with exact zero, so the update has to store zero in both fields at the end
    // of the bounce. The limit of 5000 frames would give a negative result and fail the check
    // below.
    const int frames = boardtest::RunUntil([&] { return t->fLandOffset == 0.0f && t->fLandVelocity == 0.0f; },
                                           [&] { board->UpdateTokens(FRAME); }, 5000);
    EXPECT_GE(frames, 1);
    // The sound belongs to the landing and not to each swing, so the whole bounce may play it just
    // once.
    EXPECT_EQ(services.sound.Count(SND_TOKEN_LANDED), 1);
}

TEST(Tokens, SpreadingWithoutObstaclesFindsNothing) {
    auto board = boardtest::MakePlainBoard(7, 7);
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->SpreadBlockers());
    EXPECT_EQ(board->effects.GetSize(), 0);
}

TEST(Tokens, SpreadingObstacleWithoutFreeNeighbourGrowsNothing) {
    auto board = boardtest::MakePlainBoard(5, 5);
    ASSERT_TRUE(board);
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y) Put(*board, x, y, TOKEN_OBSTACLE);
    // Placed after the loop, since the loop also fills (2, 2) and would overwrite it.
    Put(*board, 2, 2, TOKEN_SPREADING_HARD);
    // The result is true although nothing can grow: it tells that a spreading obstacle was found,
    // not that an effect was started. Without one, as in the test before, it is false.
    EXPECT_TRUE(board->SpreadBlockers());
    EXPECT_EQ(board->effects.GetSize(), 0);
}

TEST(Tokens, SpreadingObstacleTurnsExactlyOneNeighbour) {
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        auto board = boardtest::MakePlainBoard(9, 9);
        ASSERT_TRUE(board);
        // Seeded after the board is made, so random numbers drawn while making it cannot shift the
        // choice of neighbour.
        SRand15(static_cast<unsigned>(seed));
        board->bSpreadDone = 0;
        Put(*board, 4, 4, TOKEN_SPREADING);
        EXPECT_TRUE(board->SpreadBlockers());
        ASSERT_EQ(CountEffects(*board, EFFECT_TURN_BLOCKER), 1);
        // The target is copied out before the effects run, because the effect is gone afterwards.
        // SpreadBlockers merely starts the effect; the token turns while the effect is played.
        const BoardPos at = board->FindEffect(EFFECT_TURN_BLOCKER)->cellA;
        // The sum of both distances must be 1, which admits the four direct neighbours: (5, 4)
        // gives 1, the diagonal (5, 5) gives 2.
        EXPECT_EQ(std::abs(at.x - 4) + std::abs(at.y - 4), 1);
        ASSERT_TRUE(RunEffectsOut(*board));
        EXPECT_EQ(CountKind(*board, TOKEN_SPREADING), 2);
        const BoardToken* grown = board->GetToken(at.x, at.y);
        EXPECT_EQ(grown->iKind, TOKEN_SPREADING);
        EXPECT_EQ(grown->bMovable, 0);
        EXPECT_EQ(grown->bMatchable, 0);
        EXPECT_EQ(board->bSpreadDone, 1);
    }
}

TEST(Tokens, FixedObstacleCoversThroughItsCoveredArea) {
    struct Case {
        int countdownA;
        bool grows;
    };
    for (const Case& c : {Case{0, true}, Case{2, false}}) {
        SCOPED_TRACE(c.countdownA);
        auto board = boardtest::MakePlainBoard(7, 5);
        ASSERT_TRUE(board);
        for (int x = 1; x <= 5; ++x)
            for (int y = 1; y <= 3; ++y) Put(*board, x, y, TOKEN_OBSTACLE);
        // Row 2 now reads obstacle, fixed, covered, plain, obstacle in columns 1 to 5. The plain
        // token does not touch the fixed one, so it can be reached only by way of the covered
        // token at (3, 2).
        Put(*board, 2, 2, TOKEN_FIXED);
        BoardToken* covered = Put(*board, 3, 2, 1);
        covered->iLock = 3;
        BoardToken* plain = Put(*board, 4, 2, 2);
        // A running countdown keeps the plain token from being covered. SpreadBlockers still
        // returns true then, but starts no effect.
        plain->iCountdownA = c.countdownA;
        EXPECT_TRUE(board->SpreadBlockers());
        ASSERT_EQ(CountEffects(*board, EFFECT_COVER), c.grows ? 1 : 0);
        if (!c.grows) continue;
        EXPECT_EQ(board->FindEffect(EFFECT_COVER)->cellA, (BoardPos{4, 2}));
        ASSERT_TRUE(RunEffectsOut(*board));
        EXPECT_EQ(plain->iLock, 3);
        EXPECT_EQ(plain->bMovable, 0);
    }
}

TEST(Tokens, CountdownsTickAndFireTheirEffects) {
    struct Case {
        int a, b;
        int aAfter, bAfter;
        bool fired;
        int effect;  // -1 none
    };
    // A countdown fires in the call that takes it from 1 to 0. A tick that ends above zero, such
    // as 2 to 1, changes the number but returns false and starts no effect.
    const Case cases[] = {
        {1, 0, 0, 0, true, EFFECT_COVER},
        {2, 0, 1, 0, false, -1},
        {0, 1, 0, 0, true, EFFECT_TURN_BLOCKER},
        {0, 3, 0, 2, false, -1},
        {1, 3, 0, 3, true, EFFECT_COVER},  // A first; B waits until A is 0
        {0, 0, 0, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
        auto board = boardtest::MakePlainBoard(6, 6);
        ASSERT_TRUE(board);
        BoardToken* t = board->GetToken(2, 3);
        t->iCountdownA = c.a;
        t->iCountdownB = c.b;
        EXPECT_EQ(board->UpdateCountdowns(), c.fired);
        EXPECT_EQ(t->iCountdownA, c.aAfter);
        // Checked before the effects run, because a finished cover also clears countdown B: in the
        // row with 1 and 3 it is still 3 here and 0 at the end.
        EXPECT_EQ(t->iCountdownB, c.bAfter);
        EXPECT_EQ(board->effects.GetSize(), c.effect < 0 ? 0 : 1);
        if (c.effect < 0) continue;
        EXPECT_EQ(board->effects[0]->iType, c.effect);
        ASSERT_TRUE(RunEffectsOut(*board));
        if (c.effect == EFFECT_COVER) {
            EXPECT_EQ(t->iLock, 3);
            EXPECT_EQ(t->iCountdownB, 0);
        } else {
            EXPECT_EQ(t->iKind, TOKEN_SPREADING);
        }
    }
}
