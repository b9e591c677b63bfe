// End-of-turn phases: the conveyor shift (a closed belt, a belt into a
// portal), countdowns, the spreading skip, the phase order after a move, the
// morph tiles, and the reshuffle that ends a level without moves while the
// board's own tokens stay untouched.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "support/BoardTestUtil.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Tests put the board into a phase by setting its state directly, then advance it frame by frame.
// Each test gets a new board, loaded through Load.
class EndTurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both generators are seeded before the board exists, so that random choices repeat from
        // run to run.
        g_Random.Seed(11);
        SRand15(3);
        board = std::make_unique<CPlayground>();
    }
    // Loads level and leaves it waiting for input, with a goal that keeps
    // it running.
    void Load(LevelDescription level) {
        // The level is a copy, so the added goal does not reach the caller's description.
        level.tasks.push_back({0, 999, 0, 1});
        ASSERT_TRUE(boardtest::LoadFixture(*board, level));
        board->iBoardState = BOARD_INPUT;
        board->iSubState = 0;
        // Long enough that no hint appears during a test. The test for a board without moves sets
        // it to 0 to force the search.
        board->fHintDelay = 1000.0f;
        board->iMultiplier = 1;
    }
    void Frame() {
        g_TickBank.Update(kDt);
        board->Update(kDt);
    }
    // Steps until the board leaves the given state. The result is negative if that does not happen
    // within cap frames, which is why callers assert that it is at least 0.
    int RunWhile(int state, int cap = 600) {
        return boardtest::RunUntil([&] { return board->iBoardState != state; }, [&] { Frame(); }, cap);
    }

    // Declared before the board, so it is destroyed after it.
    TempFolder folder;
    std::unique_ptr<CPlayground> board;
};

// In a closed loop no cell is free to start with: every token moves into a cell that another one
// is just leaving. The shift must treat them as one step, or a token would be overwritten.
TEST_F(EndTurnTest, ClosedBeltMovesEveryTokenOneCellAlong) {
    LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
    // (3, 3) right, (4, 3) down, (4, 4) left, (3, 4) up.
    level.Cell(3, 3).extra = LEVEL_EXTRA_CONVEYOR_RIGHT;
    level.Cell(4, 3).extra = LEVEL_EXTRA_CONVEYOR_DOWN;
    level.Cell(4, 4).extra = LEVEL_EXTRA_CONVEYOR_LEFT;
    level.Cell(3, 4).extra = LEVEL_EXTRA_CONVEYOR_UP;
    Load(level);
    ASSERT_TRUE(board->bHasConveyors);
    // Listed in the direction of travel, so the target of entry i is entry i + 1, and the last
    // entry leads back to the first.
    const BoardPos loop[4] = {{3, 3}, {4, 3}, {4, 4}, {3, 4}};
    BoardToken* tokens[4];
    for (int i = 0; i < 4; ++i) tokens[i] = board->GetToken(loop[i].x, loop[i].y);

    // The test enters the phase by hand, so the board copy and the timer are prepared before the
    // state is switched.
    board->CopyBoard();
    board->fPhaseTimer = 0.0f;
    board->iBoardState = BOARD_CONVEYORS;
    ASSERT_GE(RunWhile(BOARD_CONVEYORS), 0);
    EXPECT_EQ(board->iBoardState, BOARD_SETTLE);
    for (int i = 0; i < 4; ++i) {
        const BoardPos next = loop[(i + 1) % 4];
        // Pointers are compared, not kinds: the same token objects must have moved, rather than
        // new ones being made in their place.
        EXPECT_EQ(board->GetToken(next.x, next.y), tokens[i]) << "token of belt cell " << i;
        EXPECT_EQ(tokens[i]->pCell, board->GetCell(next.x, next.y));
        EXPECT_FLOAT_EQ(tokens[i]->fX, board->GetCell(next.x, next.y)->fCentreX);
    }
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

TEST_F(EndTurnTest, BeltIntoAPortalHandsItsTokenToTheTarget) {
    LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
    level.Cell(2, 3).extra = LEVEL_EXTRA_CONVEYOR_RIGHT;
    LevelFileCell& entry = level.Cell(3, 3);
    // Resetting the cell drops whatever the plain level put there, so the portal entry starts
    // without a token of its own.
    entry = LevelFileCell();
    entry.gravity = LEVEL_GRAVITY_DOWN;
    entry.extra = LEVEL_EXTRA_PORTAL;
    entry.portalX = 6;
    entry.portalY = 5;
    entry.portalPair = 1;
    Load(level);
    BoardToken* moving = board->GetToken(2, 3);
    ASSERT_NE(moving, nullptr);
    BoardCell* target = board->GetCell(6, 5);
    // The target must be empty to receive the token. The cell holds a raw pointer, so it is
    // cleared after the delete.
    delete target->pToken;
    target->pToken = nullptr;

    board->CopyBoard();
    board->fPhaseTimer = 0.0f;
    board->iBoardState = BOARD_CONVEYORS;
    Frame();
    EXPECT_EQ(moving->bViaPortal, 2) << "the token is set to travel through the portal";
    ASSERT_GE(RunWhile(BOARD_CONVEYORS), 0);
    EXPECT_EQ(target->pToken, moving);
    EXPECT_EQ(moving->pCell, target);
    EXPECT_EQ(moving->bViaPortal, 0);
    // No belt leads into (2, 3), so it stays empty once its token has left.
    EXPECT_EQ(board->GetToken(2, 3), nullptr);
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

// The belt cannot push into the occupied cell (4, 3). That holds back the token on (3, 3), which
// in turn holds back the one on (2, 3), so all three stay.
TEST_F(EndTurnTest, BeltEndingInAnOccupiedCellKeepsItsTokens) {
    LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
    level.Cell(2, 3).extra = LEVEL_EXTRA_CONVEYOR_RIGHT;
    level.Cell(3, 3).extra = LEVEL_EXTRA_CONVEYOR_RIGHT;  // into (4, 3), a plain cell with a token
    Load(level);
    BoardToken* a = board->GetToken(2, 3);
    BoardToken* b = board->GetToken(3, 3);
    BoardToken* c = board->GetToken(4, 3);
    board->CopyBoard();
    board->fPhaseTimer = 0.0f;
    board->iBoardState = BOARD_CONVEYORS;
    ASSERT_GE(RunWhile(BOARD_CONVEYORS), 0);
    EXPECT_EQ(board->GetToken(2, 3), a);
    EXPECT_EQ(board->GetToken(3, 3), b);
    EXPECT_EQ(board->GetToken(4, 3), c);
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

TEST_F(EndTurnTest, PhasesRunInOrderOnceAfterAMove) {
    LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
    level.Cell(3, 3).extra = LEVEL_EXTRA_CONVEYOR_RIGHT;
    level.Cell(4, 3).extra = LEVEL_EXTRA_CONVEYOR_DOWN;
    level.Cell(4, 4).extra = LEVEL_EXTRA_CONVEYOR_LEFT;
    level.Cell(3, 4).extra = LEVEL_EXTRA_CONVEYOR_UP;
    level.Cell(6, 7).token = 9;  // a spreading obstacle
    level.Cell(6, 7).special = 0;
    level.Cell(2, 6).tile = 2;
    level.Cell(2, 6).special = LEVEL_SPECIAL_MORPH;
    Load(level);
    // Guards the level set-up: without a spreading obstacle and a morph tile, the expected phases
    // would not all have work to do.
    ASSERT_TRUE(board->bHasSpreading && board->bHasMorphTiles);
    // The state the end of a counted move leaves.
    board->iBoardState = BOARD_SETTLE;
    board->iSettlePhase = 0;
    // Cleared flags mark every end-of-turn phase as still due. No token has a countdown here, so
    // that phase does not show up in the expected list.
    board->bConveyorsDone = board->bSpreadDone = board->bCountdownsDone = board->bMorphDone = 0;
    std::vector<int> phases;
    ASSERT_GE(boardtest::RunUntil(
                  [&] { return board->iBoardState == BOARD_INPUT; },
                  [&] {
                      Frame();
                      const int s = board->iBoardState;
                      // The board settles between phases, so that state is left out. A phase lasts
                      // many frames, and only the change to it is recorded.
                      if (s != BOARD_SETTLE && s != BOARD_INPUT && (phases.empty() || phases.back() != s))
                          phases.push_back(s);
                  },
                  3000),
              0);
    const std::vector<int> expected = {BOARD_CONVEYORS, BOARD_BLOCKERS, BOARD_MORPH};
    EXPECT_EQ(phases, expected);
    EXPECT_TRUE(board->bConveyorsDone && board->bSpreadDone && board->bMorphDone);
}

// The skip is good for one phase only. The first pass must use it up without adding an effect, and
// the second pass, started the same way, must grow again.
TEST_F(EndTurnTest, SkippedSpreadingGrowsNothingAndClearsTheFlag) {
    LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
    level.Cell(6, 7).token = 9;
    Load(level);
    board->bSkipSpread = 1;
    board->iBoardState = BOARD_BLOCKERS;
    board->iSubState = 6;
    Frame();
    EXPECT_EQ(board->iBoardState, BOARD_SETTLE);
    EXPECT_EQ(board->bSkipSpread, 0);
    EXPECT_EQ(board->FindEffect(EFFECT_TURN_BLOCKER), nullptr);
    board->iBoardState = BOARD_BLOCKERS;
    board->iSubState = 6;
    Frame();
    EXPECT_EQ(board->iSubState, 5) << "the next spreading phase grows again";
    EXPECT_NE(board->FindEffect(EFFECT_TURN_BLOCKER), nullptr);
}

TEST_F(EndTurnTest, CountdownReachingZeroCoversItsToken) {
    Load(boardtest::PlainLevel(9, 9, 4, true));
    BoardToken* t = board->GetToken(4, 4);
    // One step away from zero, so a single countdown phase is enough to trigger the cover effect.
    // Its end action sets the lock that is checked at the end.
    t->iCountdownA = 1;
    board->iBoardState = BOARD_COUNTDOWNS;
    board->iSubState = 6;
    Frame();
    EXPECT_EQ(board->iSubState, 5);
    ASSERT_GE(RunWhile(BOARD_COUNTDOWNS), 0);
    EXPECT_EQ(board->iBoardState, BOARD_SETTLE);
    EXPECT_EQ(board->GetToken(4, 4)->iLock, 3);
}

TEST_F(EndTurnTest, MorphPhaseRecoloursOnlyMorphTiles) {
    LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
    level.Cell(3, 5).tile = 2;
    level.Cell(3, 5).special = LEVEL_SPECIAL_MORPH;
    Load(level);
    board->iBoardState = BOARD_MORPH;
    board->iSubState = 6;
    Frame();
    EXPECT_EQ(board->iSubState, 5);
    int morphs = 0;
    // The cell is checked for each morph and the number of morphs afterwards, so neither a wrong
    // tile nor a second effect on the right one can pass.
    for (BoardEffect* e : board->effects)
        if (e->iType == EFFECT_TILE_MORPH) {
            ++morphs;
            EXPECT_EQ(e->cellA, (BoardPos{3, 5}));
        }
    EXPECT_EQ(morphs, 1);
    // The phase must leave no token behind in the board copy.
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) EXPECT_EQ(board->GetCopyToken(x, y), nullptr);
}

TEST_F(EndTurnTest, NoMovesEndingAfterTheSilentShufflesLeavesTheTokensAlone) {
    // A 2 by 2 inner area: no arrangement holds a run of three.
    LevelDescription level = boardtest::PlainLevel(4, 4, 4, true);
    Load(level);
    BoardToken* before[2][2];
    int kinds[2][2];
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
            // The playable area starts at (1, 1), inside a border one cell wide, hence the offset.
            before[x][y] = board->GetToken(1 + x, 1 + y);
            ASSERT_NE(before[x][y], nullptr);
            kinds[x][y] = before[x][y]->iKind;
        }
    board->fHintDelay = 0.0f;
    Frame();  // no move for the hint: reshuffle
    ASSERT_EQ(board->iBoardState, BOARD_RESHUFFLE);
    // One frame covers all silent shuffles as well as the change to the failed state.
    Frame();
    EXPECT_EQ(board->iBoardState, BOARD_FAILED);
    EXPECT_EQ(board->iSubState, 6);
    EXPECT_EQ(board->iLevelResult, LEVEL_RESULT_NO_MOVES);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) {
            // The pointer shows that the token was not replaced, the kind that it was not
            // recoloured in place. Together they prove that the attempts never touched the real
            // board.
            EXPECT_EQ(board->GetToken(1 + x, 1 + y), before[x][y]);
            EXPECT_EQ(before[x][y]->iKind, kinds[x][y]);
        }
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) EXPECT_EQ(board->GetCopyToken(x, y), nullptr);
    // No morph may have started, since no arrangement was accepted.
    EXPECT_EQ(board->effects.GetSize(), 0);
}

TEST_F(EndTurnTest, ReshuffleWithAMoveStartsSweepingMorphs) {
    Load(boardtest::PlainLevel(9, 9, 4, true));
    board->iBoardState = BOARD_RESHUFFLE;
    board->iSubState = 6;
    Frame();
    EXPECT_EQ(board->iBoardState, BOARD_RESHUFFLE);
    EXPECT_EQ(board->iSubState, 5);
    int morphs = 0;
    for (BoardEffect* e : board->effects) morphs += e->iType == EFFECT_SHUFFLE_MORPH;
    // The border takes one cell on each side: (9 - 2) x (9 - 2) = 49.
    EXPECT_EQ(morphs, 49) << "one per plain token of the 7 by 7 area";
    // The cap is higher than the default 600 because the phase lasts until the whole sweep of
    // morphs has finished.
    ASSERT_GE(RunWhile(BOARD_RESHUFFLE, 2000), 0);
    EXPECT_EQ(board->iBoardState, BOARD_SETTLE);
}

} // namespace
