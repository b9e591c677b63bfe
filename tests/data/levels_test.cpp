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

// Three matchable tokens of one kind in a row or a column.
bool HasRunOfThree(const CPlayground& board) {
    auto kind = [&](int x, int y) {
        const BoardCell* c = board.GetCell(x, y);
        return c && c->pToken && c->pToken->bMatchable ? c->pToken->iKind : -1 - x - 100 * y;
    };
    for (int y = 0; y < BOARD_SIZE; ++y)
        for (int x = 0; x < BOARD_SIZE; ++x)
            if ((kind(x, y) >= 0 && kind(x, y) == kind(x + 1, y) && kind(x, y) == kind(x + 2, y)) ||
                (kind(x, y) >= 0 && kind(x, y) == kind(x, y + 1) && kind(x, y) == kind(x, y + 2)))
                return true;
    return false;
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

// The first levels' start boards are fixed for their scripted swaps: on any
// seed no run waits before the swap, and the swap does what its text says
// (three of a kind, a line power from four, a blast power from five made by
// a corner-to-corner swap, a combo of a row and a column power).
TEST(GeneratedLevels, TutorialSwapsDoWhatTheirTextsSay) {
    enum Outcome { kThree, kLinePower, kBlastPower, kRowColumnCombo };
    struct Swap {
        int level;
        BoardPos a, b;
        Outcome outcome;
    };
    const Swap swaps[] = {
        {0, {6, 6}, {7, 6}, kThree},
        {1, {6, 5}, {6, 6}, kLinePower},
        {2, {5, 5}, {6, 6}, kBlastPower},
        {3, {5, 6}, {6, 6}, kRowColumnCombo},
    };
    TempFolder folder;
    auto board = std::make_unique<CPlayground>();
    for (const Swap& s : swaps) {
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE("level " + std::to_string(s.level) + " seed " + std::to_string(seed));
            g_Random.Seed(seed);
            SRand15(seed);
            ASSERT_TRUE(SUCCEEDED(board->LoadLevelData(s.level, ReadLevel(s.level))));
            BoardCell* ca = board->GetCell(s.a.x, s.a.y);
            BoardCell* cb = board->GetCell(s.b.x, s.b.y);
            ASSERT_TRUE(ca->pToken && cb->pToken);
            ASSERT_TRUE(ca->pToken->bMovable && cb->pToken->bMovable);
            if (s.outcome == kRowColumnCombo) {
                int line = 0;
                EXPECT_EQ(board->GetSwapCombo(ca->pToken, cb->pToken, &line), 8) << "row and column";
                continue;
            }
            ASSERT_NE(ca->pToken->iKind, cb->pToken->iKind) << "the board would refuse the swap";
            EXPECT_FALSE(HasRunOfThree(*board)) << "a run waits before the swap";
            std::swap(ca->pToken, cb->pToken);
            ca->pToken->pCell = ca;
            cb->pToken->pCell = cb;
            int ha = 0, va = 0, hb = 0, vb = 0;
            const int na = board->CollectMatches(s.a.x, s.a.y, &ha, &va);
            const int nb = board->CollectMatches(s.b.x, s.b.y, &hb, &vb);
            const int run = std::max(na, nb);
            const int power = run == na ? CPlayground::GetPowerForMatch(na, ha, va, s.a, s.b)
                                        : CPlayground::GetPowerForMatch(nb, hb, vb, s.a, s.b);
            EXPECT_EQ(std::min(na, nb), 0) << "one run, from one of the two cells";
            switch (s.outcome) {
            case kThree:
                EXPECT_EQ(run, 3);
                EXPECT_EQ(power, 0);
                break;
            case kLinePower:
                EXPECT_EQ(run, 4);
                EXPECT_GE(power, 1);
                EXPECT_LE(power, 4);
                break;
            case kBlastPower:
                EXPECT_EQ(run, 5);
                EXPECT_EQ(power, 6);
                break;
            default: break;
            }
        }
    }
}

// A level is won when every shown task is met, but the in-game display shows
// only the first shown task and the figure of the tile layers (the last task,
// under the display's own conditions). Every goal a player must meet is one
// of those two, or is met together with one of them (the layers of morph
// tiles, one each, are cleared with all the layers); a target score is one
// of the star scores, so the score bar marks it.
TEST(GeneratedLevels, EveryGoalAPlayerMustMeetIsShown) {
    constexpr uint32_t kLayers = 40, kLayersAtLoad = 41, kMorphLayers = 46;
    TempFolder folder;
    auto board = std::make_unique<CPlayground>();
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        g_Random.Seed(100 + i);
        SRand15(7 + i);
        ASSERT_TRUE(SUCCEEDED(board->LoadLevelData(i, ReadLevel(i))));
        const int count = std::min(board->iTaskCount, MAX_TASKS);
        int first = 0;
        while (first < count && board->tasks[first].bHidden) ++first;
        if (board->iTargetScore > 0) {
            EXPECT_TRUE(board->iTargetScore == board->iStarScore1 || board->iTargetScore == board->iStarScore2 ||
                        board->iTargetScore == board->iStarScore3)
                << "target score " << board->iTargetScore << " is not marked on the score bar";
        }
        if (first == count) {
            EXPECT_GT(board->iTargetScore, 0u) << "no goal at all";
            continue;
        }
        const LevelTask& shown = board->tasks[first];
        const LevelTask& last = board->tasks[count - 1];
        const bool figure = shown.iKind != kLayers && board->iCounters[kLayersAtLoad] > 0 && last.iTarget != 0 &&
                            !(shown.iKind == kMorphLayers && shown.iTarget == last.iTarget);
        bool morphTilesSingleLayer = true;
        for (int y = 0; y < BOARD_SIZE; ++y)
            for (int x = 0; x < BOARD_SIZE; ++x) {
                const BoardCell* c = board->GetCell(x, y);
                if (c && (c->iFlags & CELL_MORPH) && c->iLayers != 1) morphTilesSingleLayer = false;
            }
        for (int t = 0; t < count; ++t) {
            const LevelTask& task = board->tasks[t];
            if (task.bHidden || t == first || (figure && t == count - 1)) continue;
            const bool metWithTheLayers = task.iKind == kMorphLayers && morphTilesSingleLayer &&
                                          ((figure && last.iKind == kLayers) || shown.iKind == kLayers);
            const bool metWithTheMorphLayers =
                task.iKind == kLayers && shown.iKind == kMorphLayers && shown.iTarget == task.iTarget;
            EXPECT_TRUE(metWithTheLayers || metWithTheMorphLayers)
                << "goal " << t << " (kind " << task.iKind << ", target " << task.iTarget << ") is never shown";
        }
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
