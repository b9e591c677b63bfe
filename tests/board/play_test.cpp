// The board played through its turn machine: seeded random swaps on every
// generated level, a few powers placed on it, with the ownership invariant
// checked after each frame and no token left stuck; and the spreading phase
// of a turn.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "support/BoardTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using boardtest::Put;

namespace {

constexpr float DT = 1.0f / 30.0f;
constexpr int FRAMES_PER_LEVEL = 600;
constexpr int LEVEL_COUNT = 160;
// A token that keeps moving or leaving for this many frames is stuck: the
// longest removal timer is below 2 s and a fall crosses the grid in about 1 s.
constexpr int STUCK_FRAMES = 180;

const int NEIGHBOURS[8][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

std::vector<uint8_t> ReadLevel(int index) {
    std::ifstream in("Data/levels/level" + std::to_string(index) + ".zob", std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Requests a swap the way the input state does once two cells are chosen:
// half the time the move the hint would show, else a random movable pair.
bool RequestRandomSwap(CPlayground& board) {
    BoardPos a, b;
    if (Rand15() % 2 == 0 && board.FindPossibleMove(&a, &b, false)) {
        board.pressed = a;
        board.target = b;
        board.iSubState = 5;
        return true;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int x = board.iVisX + 1 + Rand15() % std::max(1, board.iVisW - 2);
        const int y = board.iVisY + 1 + Rand15() % std::max(1, board.iVisH - 2);
        const int* d = NEIGHBOURS[Rand15() % 8];
        if (!board.IsCellMovable(x, y) || !board.IsCellMovable(x + d[0], y + d[1])) continue;
        board.pressed = {x, y};
        board.target = {x + d[0], y + d[1]};
        board.iSubState = 5;
        return true;
    }
    return false;
}

// Gives a few plain tokens of the inner area powers (and makes one a colour
// bomb), so that chains and combos come up in play.
void SeedPowers(CPlayground& board, int count) {
    const int powers[] = {POWER_ROW, POWER_COLUMN, POWER_DIAGONAL_DOWN, POWER_DIAGONAL_UP, POWER_DIAGONALS,
                          POWER_BLOCK, POWER_PLUS, POWER_COLOUR_BOMB};
    for (int i = 0; i < count; ++i) {
        const int x = board.iVisX + 1 + Rand15() % std::max(1, board.iVisW - 2);
        const int y = board.iVisY + 1 + Rand15() % std::max(1, board.iVisH - 2);
        BoardToken* t = board.GetToken(x, y);
        if (!t || t->iKind >= MAX_COLOURS || t->iLock != 0 || t->iPower != POWER_NONE) continue;
        const int power = powers[Rand15() % 8];
        if (power == POWER_COLOUR_BOMB)
            t->SetKind(TOKEN_COLOUR_BOMB);
        else
            t->SetPower(power, false);
    }
}

// Frames each board cell's token has spent in its current busy state.
class StuckWatch {
public:
    // The first cell whose token has been busy too long, or an empty text.
    std::string Step(const CPlayground& board) {
        for (int x = 0; x < BOARD_SIZE; ++x)
            for (int y = 0; y < BOARD_SIZE; ++y) {
                const BoardToken* t = board.GetToken(x, y);
                Entry& e = m_cells[x][y];
                if (!t || t->iState == TOKEN_IDLE || t != e.token || t->iState != e.state) {
                    e = {t, t ? t->iState : TOKEN_IDLE, 0};
                    continue;
                }
                if (++e.frames > STUCK_FRAMES)
                    return "token at (" + std::to_string(x) + ", " + std::to_string(y) + ") stuck in state " +
                           std::to_string(t->iState);
            }
        return std::string();
    }

private:
    struct Entry {
        const BoardToken* token = nullptr;
        int state = TOKEN_IDLE;
        int frames = 0;
    };
    Entry m_cells[BOARD_SIZE][BOARD_SIZE];
};

} // namespace

TEST(Play, RandomSwapsOnEveryGeneratedLevelKeepTheBoardSound) {
    int levelsPlayed = 0;
    int swaps = 0;
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<uint8_t> bytes = ReadLevel(level);
        if (bytes.empty()) continue;
        g_Random.Seed(1000u + static_cast<uint32_t>(level));
        SRand15(static_cast<unsigned>(level) + 7u);
        auto board = std::make_unique<CPlayground>();
        ASSERT_EQ(board->LoadLevelData(level, bytes), 0);
        ++levelsPlayed;
        SeedPowers(*board, 8);
        StuckWatch watch;
        for (int frame = 0; frame < FRAMES_PER_LEVEL; ++frame) {
            if (board->iBoardState == BOARD_INPUT && board->iSubState == 0 && RequestRandomSwap(*board)) ++swaps;
            g_TickBank.Update(DT);
            board->Update(DT);
            const std::string owner = boardtest::CheckOwnership(*board);
            ASSERT_EQ(owner, "") << "frame " << frame;
            const std::string stuck = watch.Step(*board);
            ASSERT_EQ(stuck, "") << "frame " << frame;
        }
        board->FreeBoards();
    }
    EXPECT_EQ(levelsPlayed, LEVEL_COUNT);
    EXPECT_GT(swaps, levelsPlayed) << "the boards should reach the input state and take swaps";
}

TEST(Play, SpreadingPhaseGrowsOneCellUnlessSkipped) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "grows");
        auto board = boardtest::MakePlainBoard(9, 9);
        ASSERT_TRUE(board);
        Put(*board, 4, 4, TOKEN_SPREADING);
        auto countSpreading = [&] {
            int n = 0;
            for (int x = 1; x <= 7; ++x)
                for (int y = 1; y <= 7; ++y) {
                    const BoardToken* t = board->GetToken(x, y);
                    n += t && t->iKind == TOKEN_SPREADING;
                }
            return n;
        };
        board->bSkipSpread = skip ? 1 : 0;
        board->iBoardState = BOARD_BLOCKERS;
        board->iSubState = 6;
        board->Update(DT);
        EXPECT_EQ(board->bSkipSpread, 0);
        EXPECT_EQ(board->FindEffect(EFFECT_TURN_BLOCKER) != nullptr, !skip);
        const int frames = boardtest::RunUntil(
            [&] { return board->iBoardState == BOARD_SETTLE && board->effects.GetSize() == 0; },
            [&] { board->Update(DT); }, 300);
        ASSERT_GE(frames, 0);
        EXPECT_EQ(countSpreading(), skip ? 1 : 2);
    }
}
