// Single powers: what each activation type adds to the task counters, the
// cells a blast reaches with which timers, scoring, the most frequent colour,
// chains of powers and the sweep timing of a line.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "support/BoardTestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using boardtest::Put;

namespace {

// Step of 0.01 seconds. The line sweep test turns times into frame counts with it: 0.03 seconds
// per cell becomes 3 frames, so its limits have to change together with this value.
constexpr float FRAME = 0.01f;

std::unique_ptr<CPlayground> MakeBoard(int w, int h) {
    return boardtest::MakePlainBoard(w, h);
}

void Frame(CPlayground& board) {
    boardtest::StepEffectsAndTokens(board, FRAME);
}

// One activation type with the counters it must raise. A counter missing from the map is expected
// to stay unchanged, so an empty map demands that the type raises none of the compared counters.
struct CounterCase {
    int type;
    std::map<int, int> added;  // counter -> amount
};

// The test walks this table and not a list kept by the board, so a new activation type is covered
// once it has a row here. An amount of 2 means that one activation raises the counter by two, as
// type 10 does with counter 30.
const CounterCase COUNTER_CASES[] = {
    {0, {}},
    {1, {{21, 1}, {22, 1}, {23, 1}, {24, 1}}},
    {2, {{21, 1}, {22, 1}, {23, 1}, {24, 1}}},
    {3, {{21, 1}, {22, 1}, {23, 1}, {24, 1}}},
    {4, {{21, 1}, {22, 1}, {23, 1}, {24, 1}}},
    {5, {{25, 1}, {23, 1}, {24, 1}}},
    {6, {{26, 1}}},
    {7, {{29, 1}, {27, 1}}},
    {8, {{28, 1}, {23, 1}, {24, 1}}},
    {9, {{29, 1}, {27, 1}}},
    {10, {{30, 2}, {26, 1}, {21, 1}, {22, 1}}},
    {11, {{31, 1}, {21, 1}, {22, 1}, {27, 1}}},
    {12, {{32, 1}, {26, 1}, {27, 1}}},
    {13, {{33, 1}, {23, 1}, {24, 1}}},
    {14, {{34, 1}, {25, 1}, {26, 1}}},
    {15, {{35, 1}, {25, 1}, {27, 1}}},
    {16, {{36, 1}, {26, 2}}},
    {17, {{37, 1}, {27, 2}}},
    {18, {{38, 1}, {25, 2}}},
    {19, {{39, 1}}},
    {20, {}},
};

} // namespace

TEST(Powers, EachActivationTypeRaisesItsTaskCounters) {
    for (const CounterCase& c : COUNTER_CASES) {
        SCOPED_TRACE(c.type);
        auto board = MakeBoard(12, 12);
        ASSERT_TRUE(board);
        Put(*board, 5, 5, TOKEN_COLOUR_BOMB);
        // Counters are compared as differences from this copy, so whatever the set-up left in them
        // does not matter. No frame is stepped between the activation and the comparison, so
        // removals that would finish later add nothing to the result.
        int before[TASK_COUNTERS];
        std::copy(std::begin(board->iCounters), std::end(board->iCounters), before);
        board->ActivatePower(c.type, 5, 5, TOKEN_COLOUR_BOMB, 2, 1);
        for (int k = 0; k < TASK_COUNTERS; ++k) {
            if (k == TASK_SCORE) continue;  // mirrors the score
            const auto it = c.added.find(k);
            const int expected = it == c.added.end() ? 0 : it->second;
            EXPECT_EQ(board->iCounters[k] - before[k], expected) << "counter " << k;
        }
    }
}

TEST(Powers, RowPowerSweepsItsRowWithStaggeredTimersAndSkipsTheFiringToken) {
    auto board = MakeBoard(12, 12);
    ASSERT_TRUE(board);
    BoardToken* origin = Put(*board, 1, 5, 0, POWER_ROW);
    origin->iState = TOKEN_VANISHING;  // as when its own removal has finished
    const uint32_t scoreBefore = board->iScore;
    board->ActivatePower(ACTIVATE_ROW, 1, 5, 0, 0, 0);
    // On a board 12 wide the tokens stand in columns 1 to 10, so the nine cells to the right of
    // the origin are columns 2 to 10.
    for (int k = 1; k <= 9; ++k) {
        const BoardToken* t = board->GetToken(1 + k, 5);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->iState, TOKEN_REMOVING) << k;
        // The timer grows with the distance from the origin: 0.23 for the direct neighbour, 0.32
        // at k = 4 and 0.47 for the last cell. The sum is formed in double and then narrowed to
        // float.
        EXPECT_FLOAT_EQ(t->fRemoveTimer, static_cast<float>(0.2 + 0.03 * k)) << k;
        EXPECT_EQ(t->iFlags & REMOVE_FLAGS_MASK, 5) << k;
    }
    EXPECT_EQ(board->GetToken(2, 4)->iState, TOKEN_IDLE);
    EXPECT_EQ(board->GetToken(2, 6)->iState, TOKEN_IDLE);
    // count 1 + 9 started, (1 x 10 + 10) x 50.
    EXPECT_EQ(board->iScore - scoreBefore, 1000u);
    EXPECT_FLOAT_EQ(board->fSettleDelay, 0.5f);
}

TEST(Powers, DiagonalPowersFollowTheirDirection) {
    struct Case {
        // The pair dx, dy is one step along the line, and the test follows it both ways from (5,
        // 5). Since y grows downwards, (1, 1) leads down to the right and (-1, 1) down to the
        // left.
        int type;
        int dx, dy;
    };
    const Case cases[] = {{ACTIVATE_DIAGONAL_DOWN, 1, 1}, {ACTIVATE_DIAGONAL_UP, -1, 1}, {ACTIVATE_COLUMN, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto board = MakeBoard(12, 12);
        ASSERT_TRUE(board);
        board->ActivatePower(c.type, 5, 5, 0, 0, 0);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(board->GetToken(5 + k * c.dx, 5 + k * c.dy)->iState, TOKEN_REMOVING);
            EXPECT_EQ(board->GetToken(5 - k * c.dx, 5 - k * c.dy)->iState, TOKEN_REMOVING);
        }
        // A cell beside the line stays.
        EXPECT_EQ(board->GetToken(5 + c.dy, 5 - c.dx)->iState, TOKEN_IDLE);
    }
}

TEST(Powers, BlocksHitTheirShapeWithFlatTimers) {
    struct Case {
        int type;
        int cells;  // cells of the shape
        uint32_t scoreAllStarted;
    };
    // 3 by 3: (9 + 10) x 50; plus: 5 x 50.
    const Case cases[] = {{ACTIVATE_BLOCK, 9, 950}, {ACTIVATE_PLUS, 5, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto board = MakeBoard(12, 12);
        ASSERT_TRUE(board);
        const uint32_t before = board->iScore;
        // The centre token is not put into the vanishing state first, unlike the origin in the row
        // test, so it is hit too and belongs to the nine or five cells expected.
        board->ActivatePower(c.type, 5, 5, 0, 0, 0);
        int removing = 0;
        // The window reaches one cell past a 3 by 3 block on each side, so a blast that spread too
        // far shows up as a wrong distance or a wrong count.
        for (int x = 3; x <= 7; ++x)
            for (int y = 3; y <= 7; ++y) {
                const BoardToken* t = board->GetToken(x, y);
                if (t->iState != TOKEN_REMOVING) continue;
                ++removing;
                EXPECT_FLOAT_EQ(t->fRemoveTimer, 0.2f);
                EXPECT_LE(std::abs(x - 5), 1);
                EXPECT_LE(std::abs(y - 5), 1);
            }
        EXPECT_EQ(removing, c.cells);
        EXPECT_EQ(board->iScore - before, c.scoreAllStarted);
    }
}

TEST(Powers, BlastsThatStartNothingScoreOnlyTheirBase) {
    struct Case {
        int type;
        uint32_t score;
    };
    // Far outside the fixture's tiles: no token is hit. A line's count starts
    // at 1, so row and column score (1 + 20) x 50 all the same.
    const Case cases[] = {{ACTIVATE_BLOCK, 500}, {ACTIVATE_PLUS, 0}, {ACTIVATE_ROW_AND_COLUMN, 1050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto board = MakeBoard(12, 12);
        ASSERT_TRUE(board);
        const uint32_t before = board->iScore;
        // With no token started the block still earns its fixed ten, (0 + 10) x 50 = 500, while
        // the plus has no such base and earns 0 x 50 = 0.
        board->ActivatePower(c.type, 30, 30, 0, 0, 0);
        EXPECT_EQ(board->iScore - before, c.score);
    }
}

TEST(Powers, HitsFollowTheRemovalRules) {
    auto board = MakeBoard(12, 12);
    ASSERT_TRUE(board);
    BoardToken* locked = Put(*board, 4, 5, 1);
    locked->iLock = 2;
    locked->bMovable = 0;
    BoardToken* collectable = Put(*board, 5, 5, TOKEN_COLLECTABLE);
    BoardToken* obstacle = Put(*board, 6, 5, TOKEN_OBSTACLE);
    BoardToken* lockedObstacle = Put(*board, 7, 5, TOKEN_OBSTACLE);
    lockedObstacle->iLock = 1;
    // The sweep starts at (2, 5) and crosses the prepared tokens in columns 4 to 7, so a single
    // activation puts the different removal rules to the test.
    board->ActivatePower(ACTIVATE_ROW, 2, 5, 0, 0, 0);
    EXPECT_EQ(locked->iState, TOKEN_REMOVING);
    EXPECT_EQ(locked->iFlags & REMOVE_FLAGS_MASK, 0);  // a locked token keeps no removal flags
    EXPECT_EQ(collectable->iState, TOKEN_IDLE);
    EXPECT_EQ(obstacle->iState, TOKEN_IDLE);
    // The lock alone separates this obstacle from the one beside it: the bare one ignores the
    // blast, the locked one takes the hit.
    EXPECT_EQ(lockedObstacle->iState, TOKEN_REMOVING);
}

TEST(Powers, MostFrequentColourPrefersTheHigherKindAndIgnoresObstacles) {
    struct Case {
        const char* name;
        int kinds[9];
        int expected;
    };
    // In the first row kind 6 also occurs twice, yet 4 wins because obstacles are not counted.
    // With obstacles alone the answer is 15 although 6 occurs twice, so a caller still gets a kind
    // back and no special value for "none".
    const Case cases[] = {
        {"tie of 2 and 4", {2, 2, 4, 4, 1, 0, 3, 6, 6}, 4},
        {"colour bombs", {11, 11, 11, 2, 2, 0, 1, 3, 5}, 11},
        {"only obstacles", {6, 7, 8, 9, 10, 13, 14, 15, 6}, 15},
        {"tie of 0 and 1", {0, 0, 0, 1, 1, 1, 5, 5, 12}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = MakeBoard(5, 5);
        ASSERT_TRUE(board);
        // Index i runs row by row over the 3 by 3 inner cells, for example i = 5 goes to (3, 2).
        // This replaces the tokens the board was made with, which would otherwise join the count.
        for (int i = 0; i < 9; ++i) Put(*board, 1 + i % 3, 1 + i / 3, c.kinds[i]);
        board->GetToken(1, 1)->iState = TOKEN_REMOVING;  // the state is not looked at
        EXPECT_EQ(board->FindMostFrequentColour(), c.expected);
    }
}

TEST(Powers, ColourBombTakesIdleTokensOfTheMostFrequentKind) {
    auto board = MakeBoard(6, 6);
    ASSERT_TRUE(board);
    // Filled row by row into the 4 by 4 inner cells: kind 3 takes the whole first row plus (1, 2)
    // and (2, 2), six tokens against three of each other colour, and the bomb ends up at (4, 4).
    const int kinds[16] = {3, 3, 3, 3, 3, 3, 1, 2, 0, 1, 2, 0, 1, 2, 0, TOKEN_COLOUR_BOMB};
    for (int i = 0; i < 16; ++i) Put(*board, 1 + i % 4, 1 + i / 4, kinds[i]);
    BoardToken* falling = board->GetToken(2, 2);  // kind 3, still moving
    falling->iState = TOKEN_MOVING;
    board->GetToken(4, 4)->iState = TOKEN_VANISHING;  // the bomb firing
    const uint32_t before = board->iScore;
    board->ActivatePower(ACTIVATE_COLOUR_BOMB, 4, 4, 0, 0, 0);
    int removing = 0;
    for (int i = 0; i < 16; ++i) {
        const BoardToken* t = board->GetToken(1 + i % 4, 1 + i / 4);
        if (t->iState != TOKEN_REMOVING) continue;
        ++removing;
        EXPECT_EQ(t->iKind, 3);
        EXPECT_FLOAT_EQ(t->fRemoveTimer, 0.7f);
        EXPECT_EQ(t->iFlags & REMOVE_FLAGS_MASK, REMOVE_SKIP_NEIGHBOURS);
    }
    // Six tokens have the chosen kind, but the moving one at (2, 2) is passed over, which leaves
    // five. The score follows the number taken: 15 x 50 = 750.
    EXPECT_EQ(removing, 5);
    EXPECT_EQ(falling->iState, TOKEN_MOVING);
    EXPECT_EQ(board->iScore - before, static_cast<uint32_t>((5 + 10) * 50));
    int flights = 0;
    for (const BoardEffect* e : board->effects) flights += e->iType == EFFECT_FLIGHT;
    EXPECT_EQ(flights, 5);
}

TEST(Powers, SettleDelayIsSetOnlyByTheTypesThatNameOne) {
    auto board = MakeBoard(12, 12);
    ASSERT_TRUE(board);
    // Starting from zero shows that the 0.5 comes from the row power. The activations share this
    // board, so the block has to leave the row's value in place before the double bomb raises it
    // to 1.5.
    board->fSettleDelay = 0.0f;
    board->ActivatePower(ACTIVATE_ROW, 3, 3, 0, 0, 0);
    EXPECT_FLOAT_EQ(board->fSettleDelay, 0.5f);
    board->ActivatePower(ACTIVATE_BLOCK, 6, 8, 0, 0, 0);
    EXPECT_FLOAT_EQ(board->fSettleDelay, 0.5f);
    board->ActivatePower(ACTIVATE_DOUBLE_BOMB, 6, 8, TOKEN_COLOUR_BOMB, TOKEN_COLOUR_BOMB, 0);
    EXPECT_FLOAT_EQ(board->fSettleDelay, 1.5f);
}

TEST(Powers, EveryPowerInAChainFiresExactlyOnce) {
    auto board = MakeBoard(12, 12);
    ASSERT_TRUE(board);
    // A row power whose sweep reaches a column power, a block and another row
    // power on its row; the block also reaches the second column power, which
    // the row sweep hits as well.
    BoardToken* origin = Put(*board, 1, 5, 0, POWER_ROW);
    Put(*board, 3, 5, 1, POWER_COLUMN);
    Put(*board, 5, 5, 2, POWER_BLOCK);
    Put(*board, 6, 5, 3, POWER_COLUMN);
    Put(*board, 8, 5, 0, POWER_ROW);
    Put(*board, 8, 8, 1, POWER_PLUS);  // on the column of nothing: never reached
    int before[TASK_COUNTERS];
    std::copy(std::begin(board->iCounters), std::end(board->iCounters), before);
    // Only the origin is started by hand. Its power fires when this removal finishes, and the
    // other powers have to be set off by the blasts that reach them.
    ASSERT_TRUE(origin->StartRemoval(0.2f, 0));
    // RunUntil gives up after 2000 frames, 20 seconds of board time, and then returns a negative
    // number, which the next check reports.
    const int frames =
        boardtest::RunUntil([&] { return !boardtest::AnyTokenLeaving(*board); }, [&] { Frame(*board); }, 2000);
    ASSERT_GE(frames, 0) << "the chain never settled";
    // Four line powers fired (each raises 21 to 24 once), one block, no plus.
    for (int k = 21; k <= 24; ++k) EXPECT_EQ(board->iCounters[k] - before[k], 4) << k;
    // The column power at (6, 5) is hit by both the row sweep and the block around (5, 5). A
    // second firing would push counters 21 to 24 from 4 to 5.
    EXPECT_EQ(board->iCounters[26] - before[26], 1);
    EXPECT_EQ(board->iCounters[39] - before[39], 0);
    EXPECT_EQ(board->GetToken(8, 8)->iPower, POWER_PLUS);
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

TEST(Powers, LineSweepReachesOneCellPerThirtyMilliseconds) {
    auto board = MakeBoard(14, 5);
    ASSERT_TRUE(board);
    BoardToken* origin = Put(*board, 1, 2, 0, POWER_ROW);
    ASSERT_TRUE(origin->StartRemoval(0.2f, 0));
    // Holds the first frame in which the token of column 1 + k was seen finished; -1 means not
    // yet.
    int finishedAt[13];
    std::fill(std::begin(finishedAt), std::end(finishedAt), -1);
    for (int frame = 1; frame <= 200; ++frame) {
        Frame(*board);
        for (int k = 0; k <= 11; ++k) {
            const BoardToken* t = board->GetToken(1 + k, 2);
            // A token may already have left its cell, so an empty cell counts as finished as well.
            // The test for a negative entry keeps the first such frame from being overwritten
            // later.
            if (finishedAt[k] < 0 && (!t || t->iState == TOKEN_VANISHING)) finishedAt[k] = frame;
        }
    }
    // A removal set to 0.2 finishes at the second update.
    EXPECT_EQ(finishedAt[0], 2);
    // Delays are measured from the origin's own finish, at 3 frames per cell. One frame of slack
    // either way absorbs the rounding of the float timers: cell 4 may take 11 to 13 frames, cell
    // 11 may take 32 to 34.
    for (int k = 1; k <= 11; ++k) {
        ASSERT_GE(finishedAt[k], 0) << k;
        const int delay = finishedAt[k] - finishedAt[0];
        EXPECT_GE(delay, 3 * k - 1) << k;
        EXPECT_LE(delay, 3 * k + 1) << k;
    }
}
