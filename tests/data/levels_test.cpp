// The generated levels: each one loads without a warning, has a move, and
// its fall graph has no endless straight walk; the tutorial levels' scripted
// swaps are legal and make a run; the set as a whole uses every feature.

#include "board/LevelFile.h"
#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 160;

std::vector<uint8_t> ReadLevel(int i) {
    std::ifstream in("Data/levels/level" + std::to_string(i) + ".zob", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ErrorLogWritten(const TempFolder& folder) {
    std::error_code ec;
    return std::filesystem::exists(folder.File("error.log"), ec);
}

TEST(GeneratedLevels, LoadWithoutWarningWithAMoveAndFiniteFalls) {
    TempFolder folder;
    auto board = std::make_unique<CPlayground>();
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const std::vector<uint8_t> bytes = ReadLevel(i);
        ASSERT_FALSE(bytes.empty()) << "missing level file";
        LevelDescription level;
        ASSERT_TRUE(ParseLevelFile(bytes, &level));
        EXPECT_TRUE(level.warnings.empty());
        g_Random.Seed(100 + i);
        SRand15(7 + i);
        ASSERT_TRUE(SUCCEEDED(board->LoadLevelData(i, bytes)));
        EXPECT_FALSE(ErrorLogWritten(folder)) << "the load logged a warning";
        std::filesystem::remove(folder.File("error.log"));
        EXPECT_TRUE(board->FindPossibleMove(nullptr, nullptr, false));
        EXPECT_GE(board->iMoveLimit, 1);
        EXPECT_GT(board->iShownTaskCount + (board->iTargetScore > 0 ? 1 : 0), 0) << "a level needs a goal";
        EXPECT_LE(board->iStarScore1, board->iStarScore2);
        EXPECT_LE(board->iStarScore2, board->iStarScore3);

        // Every straight walk along the fall links ends within the grid's
        // cell count; a longer one goes round in a circle.
        for (int x = 0; x < BOARD_SIZE; ++x)
            for (int y = 0; y < BOARD_SIZE; ++y) {
                const BoardCell* c = board->GetCell(x, y);
                int steps = 0;
                while (c && steps <= BOARD_SIZE * BOARD_SIZE) {
                    c = c->pFallTo[0];
                    ++steps;
                }
                ASSERT_LE(steps, BOARD_SIZE * BOARD_SIZE) << "endless fall from (" << x << ", " << y << ")";
            }
    }
}

TEST(GeneratedLevels, TutorialSwapsAreLegalAndMakeARun) {
    struct Swap {
        int level;
        BoardPos a, b;
        bool combo;  // two powers: the swap fires a combo instead of a run
    };
    const Swap swaps[] = {
        {0, {6, 6}, {7, 6}, false},
        {1, {6, 5}, {6, 6}, false},
        {2, {5, 5}, {6, 6}, false},
        {3, {5, 6}, {6, 6}, true},
    };
    TempFolder folder;
    auto board = std::make_unique<CPlayground>();
    for (const Swap& s : swaps) {
        SCOPED_TRACE("level " + std::to_string(s.level));
        g_Random.Seed(5);
        ASSERT_TRUE(SUCCEEDED(board->LoadLevelData(s.level, ReadLevel(s.level))));
        BoardCell* ca = board->GetCell(s.a.x, s.a.y);
        BoardCell* cb = board->GetCell(s.b.x, s.b.y);
        ASSERT_TRUE(ca->pToken && cb->pToken);
        ASSERT_TRUE(ca->pToken->bMovable && cb->pToken->bMovable);
        const bool bothPowers = ca->pToken->iPower && cb->pToken->iPower;
        ASSERT_TRUE(ca->pToken->iKind != cb->pToken->iKind || bothPowers) << "the board would refuse the swap";
        if (s.combo) {
            int line = 0;
            EXPECT_NE(board->GetSwapCombo(ca->pToken, cb->pToken, &line), 0);
            continue;
        }
        // No run waits on the board before the swap, and the swap makes one.
        std::swap(ca->pToken, cb->pToken);
        ca->pToken->pCell = ca;
        cb->pToken->pCell = cb;
        int h = 0, v = 0;
        const int n = board->CollectMatches(s.a.x, s.a.y, &h, &v) + board->CollectMatches(s.b.x, s.b.y, &h, &v);
        EXPECT_GE(n, 3);
    }
}

TEST(GeneratedLevels, UseEveryBoardFeature) {
    std::set<uint32_t> tasks;
    std::set<int> tokens, locks, gravities, specials;
    bool spawn = false, exitCells = false, barrier = false, conveyor = false, portal = false, timed = false,
         moveLimit = false, layers = false;
    for (int i = 0; i < kLevels; ++i) {
        LevelDescription level;
        ASSERT_TRUE(ParseLevelFile(ReadLevel(i), &level)) << "level " << i;
        for (const LevelFileTask& t : level.tasks) tasks.insert(t.kind);
        timed |= level.timeLimit > 0;
        moveLimit |= level.timeLimit == 0 && level.moveLimit > 0;
        for (int y = 0; y < LEVEL_GRID; ++y)
            for (int x = 0; x < LEVEL_GRID; ++x) {
                const LevelFileCell& c = level.Cell(x, y);
                if (c.tile > 0) gravities.insert(c.gravity);
                if (c.token > 0) tokens.insert(c.token - 1);
                if (c.extra >= 1 && c.extra <= 3) locks.insert(c.extra);
                if (c.special > 0) specials.insert(c.special);
                layers |= c.tile > 1;
                spawn |= c.spawn != 0;
                exitCells |= c.exit != 0;
                barrier |= c.barrier != 0;
                conveyor |= c.extra >= 4 && c.extra <= 7;
                portal |= c.extra == 8;
            }
    }
    for (uint32_t k : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 15u, 42u, 43u, 44u, 45u})
        EXPECT_TRUE(tasks.count(k)) << "task kind " << k;
    for (uint32_t k = 21; k <= 39; ++k) EXPECT_TRUE(tasks.count(k)) << "task kind " << k;
    for (int k : {0, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_TRUE(tokens.count(k)) << "token kind " << k;
    for (int l = 1; l <= 3; ++l) EXPECT_TRUE(locks.count(l)) << "lock byte " << l;
    for (int g = 0; g <= 4; ++g) EXPECT_TRUE(gravities.count(g)) << "gravity byte " << g;
    for (int s = 1; s <= 9; ++s) EXPECT_TRUE(specials.count(s)) << "special byte " << s;
    EXPECT_TRUE(spawn && exitCells && barrier && conveyor && portal && timed && moveLimit && layers);
}

} // namespace
