// The level file: the reader and the board set-up, the summary builder, and a
// few moves played through the turn machine. However the file is made, every
// move must come back to input (or end the level) within a bounded time.

#include "FuzzSupport.h"

#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "game/LevelSummary.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>

namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr int kMoves = 3;
// From a swap back to input: the swap, up to five settles each cut short
// by the watch after its stall time, the end-of-turn phases and a reshuffle.
constexpr int kFramesPerMove = static_cast<int>(6 * (CPlayground::SETTLE_STALL_SECONDS + 10.0f) / kDt);
constexpr int kIntroFrames = static_cast<int>(10.0f / kDt);
// A level index without a level tutorial.
constexpr int kLevelIndex = 20;

// Set while exploring: a stalled settle the reader let through is a finding
// too, not only a settle that never ends.
bool StrictSettle() {
    static const bool strict = std::getenv("ZOBBO_FUZZ_STRICT_SETTLE") != nullptr;
    return strict;
}

bool LogMentions(const char* text) {
    std::ifstream in(fuzz::Folder() + "error.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return log.find(text) != std::string::npos;
}

bool Waiting(const CPlayground& b) {
    return (b.iBoardState == BOARD_INPUT && b.iSubState == 0) || b.iLevelResult != LEVEL_RESULT_NONE;
}

// Frames until the board waits for input or the level has ended; false at
// the cap.
bool RunToRest(CPlayground& board, int cap) {
    for (int f = 0; f < cap; ++f) {
        if (Waiting(board)) return true;
        board.fHintDelay = 0.0f;  // a board without a move reshuffles at once
        g_TickBank.Update(kDt);
        board.Update(kDt);
    }
    return Waiting(board);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteInput("input.zob", data, size);
    const std::span<const uint8_t> bytes(data, size);

    LevelSummary summary;
    SummariseLevelFile(bytes, &summary);
    if (summary.count < 0 || summary.count > 10) fuzz::Fail("summary task count out of range");

    static std::unique_ptr<CPlayground> board = std::make_unique<CPlayground>();
    g_Random.Seed(7);
    SRand15(7);
    if (FAILED(board->LoadLevelData(kLevelIndex, bytes))) return 0;

    if (!RunToRest(*board, kIntroFrames)) fuzz::Fail("the intro never handed over to the board");
    for (int move = 0; move < kMoves && board->iLevelResult == LEVEL_RESULT_NONE; ++move) {
        BoardPos a, b;
        if (!board->FindPossibleMove(&a, &b, false)) break;
        board->pressed = a;
        board->target = b;
        board->iSubState = 5;
        if (!RunToRest(*board, kFramesPerMove)) fuzz::Fail("a move never came back to input");
    }
    if (StrictSettle() && LogMentions("did not come to rest")) fuzz::Fail("a settle stalled");
    board->FreeBoards();
    return 0;
}
