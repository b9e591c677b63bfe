// Falls and spawning on small boards: straight links across gaps and
// through portals, diagonal slides, opposed gravity, barriers, locked
// tokens, the spawn rules, the settle scan and the gravity wave.

#include "board/LevelFile.h"
#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "media/SoundIndices.h"
#include "support/BoardTestUtil.h"
#include "support/LevelBuilder.h"
#include "support/ServiceRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh board with both random generators seeded and the pull side fixed. A test
// loads a small level, breaks it by hand through Empty, then either steps ApplyGravity once or
// runs Settle to the end.
class Falls : public ::testing::Test {
protected:
    // The two generators and the side flag are globals that outlive a test, so they are set again
    // here; otherwise results would depend on the tests run before.
    void SetUp() override {
        g_Random.Seed(5);
        SRand15(5);
        g_bPullSideAFirst = false;
        board = std::make_unique<CPlayground>();
    }

    // A failed ASSERT in a helper leaves only the helper, so the test body runs on after a refused
    // level and its own checks fail as well.
    void Load(LevelBuilder level) { ASSERT_EQ(board->LoadLevelData(0, level.Bytes()), S_OK); }

    BoardCell* Cell(int x, int y) { return board->GetCell(x, y); }

    // Empties cells the way finished removals do, then rebuilds the graph.
    void Empty(const std::vector<BoardPos>& cells) {
        // The token pointer is cleared with the delete because the cell owns it. The rebuild comes
        // last, once for all cells, since flow states and links are worked out from the tokens
        // present.
        for (const BoardPos& p : cells) {
            BoardCell* cell = Cell(p.x, p.y);
            delete cell->pToken;
            cell->pToken = nullptr;
        }
        board->BuildFallGraph();
    }

    // Moving tokens arrive at their cells at once, as the token update would
    // carry them there.
    void LandAll() {
        for (int x = 0; x < BOARD_SIZE; ++x)
            for (int y = 0; y < BOARD_SIZE; ++y) {
                // ApplyGravity reports an unsettled board while a token is moving, so without this
                // landing Settle would use up its frames. The position comes from pCell, the cell
                // the token now belongs to.
                BoardToken* t = board->GetToken(x, y);
                if (!t || t->iState != TOKEN_MOVING) continue;
                t->iState = TOKEN_IDLE;
                t->fX = t->pCell->fCentreX;
                t->fY = t->pCell->fCentreY;
                t->bViaPortal = 0;
            }
    }

    // Frames of gravity until the board settles; -1 when it never does.
    int Settle() {
        // ApplyGravity returning true ends the run, and 200 frames is the limit. Ownership is
        // checked before LandAll because the landing trusts each token's pCell.
        return boardtest::RunUntil(
            [&] { return board->ApplyGravity(); },
            [&] {
                EXPECT_EQ(boardtest::CheckOwnership(*board), "");
                LandAll();
            },
            200);
    }

    // Tiles with FLOW_NONE are passed over: no token can reach them, so an empty one is no failure
    // there.
    void ExpectReachableTilesFilled() {
        for (int x = 0; x < BOARD_SIZE; ++x)
            for (int y = 0; y < BOARD_SIZE; ++y) {
                const BoardCell* c = Cell(x, y);
                if (c->IsTile() && c->iFlowState != FLOW_NONE) {
                    EXPECT_NE(c->pToken, nullptr) << "(" << x << ", " << y << ")";
                }
            }
    }

    // Members are destroyed in reverse order, so the board goes first, while the recorder and the
    // folder still exist.
    TempFolder folder;
    ServiceRecorder services;
    std::unique_ptr<CPlayground> board;
};

TEST_F(Falls, TokensDropAcrossAGapInTheColumn) {
    LevelBuilder level(0, 0, {".....", ".SSS.", ".vvv.", ".v.v.", ".vvv.", "....."});
    // (2, 3) is a hole, and its own gravity tells the walk from (2, 2) where to go on: down to (2,
    // 4).
    level.Gravity(2, 3, LEVEL_GRAVITY_DOWN);
    Load(level);
    // Index 0 is the straight link, stored at both ends. The portal mark stays 0 because the gap
    // is crossed without one.
    EXPECT_EQ(Cell(2, 2)->pFallTo[0], Cell(2, 4));
    EXPECT_EQ(Cell(2, 4)->pFallFrom[0], Cell(2, 2));
    EXPECT_EQ(Cell(2, 2)->bFallToPortal[0], 0);

    Empty({{2, 4}});
    BoardToken* falling = Cell(2, 2)->pToken;
    ASSERT_NE(falling, nullptr);
    // One call moves the token two rows, from (2, 2) to (2, 4), and changes its owner at once. The
    // result is false because the token is still moving.
    EXPECT_FALSE(board->ApplyGravity());
    EXPECT_EQ(Cell(2, 4)->pToken, falling);
    EXPECT_EQ(falling->pCell, Cell(2, 4));
    EXPECT_EQ(falling->iState, TOKEN_MOVING);
    // It keeps its position; the token update carries it down.
    EXPECT_EQ(falling->fY, Cell(2, 2)->fCentreY);
    EXPECT_GE(Settle(), 0);
    ExpectReachableTilesFilled();
}

TEST_F(Falls, APortalInTheGapCarriesTokensToItsTarget) {
    LevelBuilder level(0, 0, {"......", ".S....", ".v..v.", "....v.", "......"});
    // The portal sits in the hole at (1, 3), so the link of (1, 2) skips the hole and ends at the
    // target (4, 2).
    level.Gravity(1, 3, LEVEL_GRAVITY_DOWN).Portal(1, 3, 4, 2, 1);
    Load(level);
    EXPECT_EQ(Cell(1, 2)->pFallTo[0], Cell(4, 2));
    EXPECT_EQ(Cell(1, 2)->bFallToPortal[0], 2);
    EXPECT_EQ(Cell(4, 2)->pFallFrom[0], Cell(1, 2));
    EXPECT_EQ(Cell(4, 2)->bFallFromPortal[0], 2);

    // Both cells of the right column are emptied, yet the token stops in (4, 2) after one call: a
    // token follows one link per call, and Settle does the rest.
    Empty({{4, 2}, {4, 3}});
    BoardToken* falling = Cell(1, 2)->pToken;
    board->ApplyGravity();
    ASSERT_EQ(Cell(4, 2)->pToken, falling);
    EXPECT_EQ(falling->bViaPortal, 2);
    // It comes out one cell upstream of the target.
    EXPECT_EQ(falling->fX, 315.0f);
    EXPECT_EQ(falling->fY, 105.0f);
    // The source kept is the tile the token left, (1, 2), not the hole with the portal at (1, 3).
    // The direction (0, 1) is down.
    EXPECT_EQ(falling->iPortalFromX, 1);
    EXPECT_EQ(falling->iPortalFromY, 2);
    EXPECT_EQ(falling->fPortalDirX, 0.0f);
    EXPECT_EQ(falling->fPortalDirY, 1.0f);
    EXPECT_GE(Settle(), 0);
    ExpectReachableTilesFilled();
}

TEST_F(Falls, OpposedGravitiesNeverLinkHeadOn) {
    Load(LevelBuilder(0, 0, {".....", ".SSS.", ".vvv.", ".^^^.", ".^^^.", "....."}));
    // Index 0 is the straight link and 1 and 2 are the slides. All three stay empty, since the
    // cells diagonally ahead also fall the opposite way.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Cell(2, 2)->pFallTo[i], nullptr) << "link " << i;
        EXPECT_EQ(Cell(2, 3)->pFallTo[i], nullptr) << "link " << i;
    }
    // The edge where the two gravities meet is noted on the upper cell of the pair alone; -1
    // stands for no such edge.
    EXPECT_EQ(Cell(2, 2)->iOpposedEdge, 2);
    EXPECT_EQ(Cell(2, 3)->iOpposedEdge, -1);
    EXPECT_EQ(Cell(2, 1)->iOpposedEdge, -1);
    EXPECT_TRUE(board->bOddGravity);
}

TEST_F(Falls, ABarrierStopsTheStraightFallButNotTheSlides) {
    Load(LevelBuilder(0, 0, {".....", ".SSS.", ".vvv.", ".v#v.", ".vvv.", "....."}));
    // The barrier at (2, 3) takes away link 0 of the cell above it, while both slides around it
    // remain.
    EXPECT_EQ(Cell(2, 2)->pFallTo[0], nullptr);
    EXPECT_EQ(Cell(2, 2)->pFallTo[1], Cell(1, 3));
    EXPECT_EQ(Cell(2, 2)->pFallTo[2], Cell(3, 3));
    // Seen from the target, a slide from its right arrives on its side B.
    EXPECT_EQ(Cell(1, 3)->pFallFrom[2], Cell(2, 2));
    EXPECT_EQ(Cell(3, 3)->pFallFrom[1], Cell(2, 2));
}

TEST_F(Falls, ACellBelowALockedTokenIsFedDiagonallyFromTheSideChosenFirst) {
    for (bool sideAFirst : {true, false}) {
        SCOPED_TRACE(sideAFirst ? "side A first" : "side B first");
        // The level is loaded anew for each side, so the second pass starts from a full board
        // again.
        Load(LevelBuilder::Box(5, 5).Lock(2, 1, 1));
        // A locked token does not fall, so its cell is fixed. The cell below can be fed only by
        // slides, and the one below that gets its tokens straight down from a diagonally fed cell,
        // hence indirect.
        EXPECT_EQ(Cell(2, 1)->iFlowState, FLOW_FIXED);
        EXPECT_EQ(Cell(2, 2)->iFlowState, FLOW_DIAGONAL);
        EXPECT_EQ(Cell(2, 3)->iFlowState, FLOW_INDIRECT);
        EXPECT_EQ(Cell(2, 2)->pFallFrom[0], nullptr);

        Empty({{2, 2}, {2, 3}});
        EXPECT_EQ(Cell(2, 2)->iFlowState, FLOW_DIAGONAL);
        BoardToken* left = Cell(1, 1)->pToken;
        BoardToken* right = Cell(3, 1)->pToken;
        // The flag is set right before the call because every call that moves a token flips it.
        // Side A is the left neighbour here, so true brings the token of (1, 1) and false that of
        // (3, 1).
        g_bPullSideAFirst = sideAFirst;
        board->ApplyGravity();
        EXPECT_EQ(Cell(2, 2)->pToken, sideAFirst ? left : right);
        EXPECT_EQ(g_bPullSideAFirst, !sideAFirst);
        EXPECT_GE(Settle(), 0);
        ExpectReachableTilesFilled();
    }
}

// On a full board nothing can move, so the call reports settled at once and the side must stay as
// it was.
TEST_F(Falls, GravityFlipsTheSideOnlyWhenATokenMoved) {
    Load(LevelBuilder::Box(5, 5));
    g_bPullSideAFirst = true;
    EXPECT_TRUE(board->ApplyGravity());
    EXPECT_TRUE(g_bPullSideAFirst);
}

TEST_F(Falls, HoleGravitiesThatPointAtEachOtherEndTheWalk) {
    LevelBuilder level(0, 0, {"......", ".S....", ".v....", "......", "......", "......"});
    // The walk from (1, 2) enters (1, 3), goes right to (2, 3) and is sent back left. It has to
    // stop there without a link instead of going back and forth for ever.
    level.Gravity(1, 3, LEVEL_GRAVITY_RIGHT).Gravity(2, 3, LEVEL_GRAVITY_LEFT);
    Load(level);
    EXPECT_EQ(Cell(1, 2)->pFallTo[0], nullptr);
    EXPECT_GE(Settle(), 0);
}

TEST_F(Falls, CollectablesSpawnEveryPeriodWhileFewerThanThreeAreOut) {
    Load(LevelBuilder::Box(5, 5).Task(TASK_COLLECT, 10, 3));
    BoardCell* spawn = Cell(2, 1);
    // The cell is emptied first because FillCell refuses a cell that holds a token. Each call is
    // thus exactly one spawn for the counter.
    auto spawnOne = [&] {
        delete spawn->pToken;
        spawn->pToken = nullptr;
        EXPECT_EQ(board->FillCell(spawn, true, false, false), 1);
        return spawn->pToken->iKind;
    };
    // Three out already: the counter runs past the period without one.
    for (BoardPos p : {BoardPos{0, 0}, BoardPos{4, 0}, BoardPos{0, 4}}) boardtest::Put(*board, p.x, p.y, 7);
    for (int i = 1; i <= 5; ++i) EXPECT_NE(spawnOne(), TOKEN_COLLECTABLE) << "spawn " << i;
    // The period of 3 is reached at the third spawn, but with three out the counter just runs on
    // to 5. It is not reset, so the collectable is due as soon as one leaves.
    EXPECT_EQ(board->iCollectCounter, 5);
    EXPECT_EQ(board->iCollectPlaced, 0);
    // One has left: the next spawn is a collectable.
    delete Cell(0, 0)->pToken;
    Cell(0, 0)->pToken = nullptr;
    EXPECT_EQ(spawnOne(), TOKEN_COLLECTABLE);
    EXPECT_EQ(board->iCollectCounter, 0);
    EXPECT_EQ(board->iCollectPlaced, 1);
    // A new token starts moving from one cell height, 70, above its spawn cell.
    EXPECT_EQ(spawn->pToken->iState, TOKEN_MOVING);
    EXPECT_EQ(spawn->pToken->fY, spawn->fCentreY - 70.0f);
}

TEST_F(Falls, SpawnRulesTakeTurnsInTheirOrder) {
    Load(LevelBuilder::Box(5, 5).Task(TASK_OBSTACLE_SPAWN, 2).Task(TASK_COUNTDOWN_A, 4, 3).Task(TASK_COUNTDOWN_B, 6, 1));
    BoardCell* spawn = Cell(2, 1);
    // A colour is drawn at random, so -1 is only checked to lie below the colour count. The
    // countdowns are exact: 4 and 6 are the first values of the two countdown tasks.
    struct Expect {
        int kind;  // -1: a colour
        int countdownA, countdownB;
    };
    // Task 45 every 2nd spawn; task 43 every 3rd spawn task 45 left (the 5th);
    // task 44 takes every spawn the two others left.
    const Expect expected[] = {{-1, 0, 6}, {6, 0, 0}, {-1, 0, 6}, {6, 0, 0}, {-1, 4, 0}, {6, 0, 0}, {-1, 0, 6}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "spawn " << i + 1);
        delete spawn->pToken;
        spawn->pToken = nullptr;
        ASSERT_EQ(board->FillCell(spawn, false, false, false), 1);
        const BoardToken* t = spawn->pToken;
        if (expected[i].kind < 0) {
            EXPECT_LT(t->iKind, board->iColourCount);
        } else {
            EXPECT_EQ(t->iKind, expected[i].kind);
        }
        EXPECT_EQ(t->iCountdownA, expected[i].countdownA);
        EXPECT_EQ(t->iCountdownB, expected[i].countdownB);
    }
}

// FillCell returns 1 for a placed token and 0 for a refusal. All three flags are true here, so
// none of them overrides a refusal.
TEST_F(Falls, FillCellRefusesCellsOutsideTheFlow) {
    Load(LevelBuilder::Box(5, 5).Lock(2, 2, 2));
    EXPECT_EQ(board->FillCell(nullptr, true, true, true), 0);
    EXPECT_EQ(board->FillCell(Cell(0, 0), true, true, true), 0);  // a hole, never filled
    EXPECT_EQ(board->FillCell(Cell(2, 2), true, true, true), 0);  // holds a token
    delete Cell(2, 2)->pToken;
    Cell(2, 2)->pToken = nullptr;
    // Still marked fixed until the graph is rebuilt: never filled.
    EXPECT_EQ(board->FillCell(Cell(2, 2), true, true, true), 0);
    EXPECT_EQ(Cell(2, 2)->pToken, nullptr);
}

TEST_F(Falls, CollectablesBesideAnExitLeave) {
    LevelBuilder level(0, 0, {".....", ".SSS.", ".vvv.", ".vvv.", "....."});
    level.Exit(2, 4).Task(TASK_COLLECT, 3, 5);
    Load(level);
    // The exit is the hole at (2, 4), and its one tile neighbour lies above, so only the up side
    // is set.
    EXPECT_EQ(Cell(2, 4)->iExitSides, DIR_UP);
    for (int lock : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "lock " << lock);
        services.sounds.clear();
        BoardToken* t = boardtest::Put(*board, 2, 3, TOKEN_COLLECTABLE);
        t->iLock = lock;
        t->iFlags = 7;
        // A lock does not keep the collectable from leaving. The call returns false because the
        // token is still being removed.
        EXPECT_FALSE(board->ApplyGravity());
        EXPECT_EQ(t->iState, TOKEN_REMOVING);
        EXPECT_EQ(t->fRemoveTimer, 0.2f);
        EXPECT_EQ(t->bProtected, 0);
        // The flags are cleared only for a locked token: 7 becomes 0 with lock 1 and stays 7 with
        // lock 0.
        EXPECT_EQ(t->iFlags, lock ? 0 : 7);
        EXPECT_EQ(services.SoundCount(SND_PROGRESS), 1);
    }
}

TEST_F(Falls, SettleScanSetsTheLandingBounceFromTheSpeed) {
    Load(LevelBuilder::Box(5, 5));
    struct Case {
        int state;
        float speed;
        float landOffset;
        float speedAfter;
        bool settled;
    };
    // The offset is 0.002 times the speed without its sign: 600 and -600 both give 1.2. It is
    // capped, so 5000 gives 2.5 and not 10, and a crawl of 0.05 gives no bounce. Only an idle
    // token has its speed cleared.
    const Case cases[] = {
        {TOKEN_IDLE, 100.0f, 0.2f, 0.0f, true},     {TOKEN_IDLE, -600.0f, 1.2f, 0.0f, true},
        {TOKEN_IDLE, 0.05f, 0.0f, 0.0f, true},      {TOKEN_IDLE, 5000.0f, 2.5f, 0.0f, true},
        {TOKEN_MOVING, 600.0f, 1.2f, 600.0f, false}, {TOKEN_REMOVING, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " speed " << c.speed);
        BoardToken* t = Cell(2, 3)->pToken;
        t->iState = c.state;
        t->fSpeed = c.speed;
        t->fLandOffset = 0.0f;
        EXPECT_EQ(board->ApplyGravity(), c.settled);
        EXPECT_FLOAT_EQ(t->fLandOffset, c.landOffset);
        EXPECT_FLOAT_EQ(t->fSpeed, c.speedAfter);
        t->iState = TOKEN_IDLE;
    }
}

TEST_F(Falls, GravityWaveRunsDownTheFallPaths) {
    Load(LevelBuilder::Box(5, 6));
    board->fWaveTimer = 0.0f;
    board->StartGravityWave();
    EXPECT_EQ(board->fWaveTimer, 10.0f);
    // The wave starts with 1.0 at the spawning row and grows by 0.3 for each cell down the fall
    // path. Holes are not on a path and keep 0.
    const float expected[] = {1.0f, 1.3f, 1.6f, 1.9f};
    for (int y = 1; y <= 4; ++y) EXPECT_FLOAT_EQ(Cell(2, y)->fWave, expected[y - 1]) << "row " << y;
    EXPECT_EQ(Cell(0, 2)->fWave, 0.0f);
}

// Cells whose gravities change in play into a square that runs in a circle:
// the rebuild cuts the circle, so every walk along the links ends.
TEST_F(Falls, RebuildCutsLinksThatRunInACircle) {
    Load(LevelBuilder::Box(6, 6));
    const struct {
        int x, y, gravity;
    } square[] = {{2, 2, GRAVITY_DOWN}, {2, 3, GRAVITY_RIGHT}, {3, 3, GRAVITY_UP}, {3, 2, GRAVITY_LEFT}};
    // The gravities are written straight into the cells because a level file with this circle
    // would be refused at load. The links would run (2, 2), (2, 3), (3, 3), (3, 2) and back.
    for (const auto& s : square) Cell(s.x, s.y)->iGravity = s.gravity;
    board->BuildFallGraph();
    EXPECT_NE(ReadErrorLog().find("ran in a circle"), std::string::npos) << ReadErrorLog();
    // Depth-first over all three out links: no walk comes back to a cell on it.
    std::vector<int> state(BOARD_SIZE * BOARD_SIZE, 0);
    std::function<bool(const BoardCell*)> circles = [&](const BoardCell* c) {
        // State 0 is unvisited, 1 is on the current walk and 2 is finished. Meeting a 1 means a
        // circle; meeting a 2 is just a path that joins one already walked.
        int& st = state[c->iX * BOARD_SIZE + c->iY];
        if (st == 1) return true;
        if (st == 2) return false;
        st = 1;
        for (const BoardCell* to : c->pFallTo)
            if (to && circles(to)) return true;
        st = 2;
        return false;
    };
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) ASSERT_FALSE(circles(Cell(x, y))) << x << ", " << y;
    EXPECT_GE(Settle(), 0);
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

// A level with holes, side gravities (fed from above across holes, so no two
// cells slide into each other) and a lock, after a third of its tokens
// went: it settles, with every reachable tile filled and every token owned.
TEST_F(Falls, ABoardWithGapsRefillsCompletely) {
    LevelBuilder level(2, 1,
                       {"..........", ".SSSSSSSS.", ".vvv.vvvv.", ".vvv..vvv.", ".vv....vv.", ".v>>vv<<v.", ".vvvvvvvv.",
                        ".........."});
    level.Lock(4, 4, 2).Layers(5, 6, 2).Gravity(7, 4, LEVEL_GRAVITY_DOWN);
    Load(level);
    std::vector<BoardPos> gone;
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) {
            const BoardToken* t = board->GetToken(x, y);
            // The sum picks about a third of the cells in a slanted pattern, the same on every
            // run. The locked token is not movable and stays, so its column must be refilled
            // around it.
            if (t && t->bMovable && (x + 2 * y) % 3 == 0) gone.push_back({x, y});
        }
    // Without this the test would pass on a board that never lost a token.
    ASSERT_FALSE(gone.empty());
    Empty(gone);
    EXPECT_GE(Settle(), 0);
    ExpectReachableTilesFilled();
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

} // namespace
