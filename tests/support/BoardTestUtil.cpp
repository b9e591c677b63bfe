/*
 * Builds small boards for tests, advances them frame by frame and checks their state. A level is
 * made by LevelBuilder, written out as file bytes and read by the board's own loader, so fixtures
 * take the same path as real levels. Randomness comes from global generators and time partly from
 * the global tick bank, so tests share that state. The recorders replace the board's global sound
 * and display services while a RecordingServices object lives.
 */
#include "support/BoardTestUtil.h"

#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "support/LevelBuilder.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace boardtest {

std::string CheckOwnership(const CPlayground& board) {
    std::set<const BoardToken*> seen;
    for (int x = 0; x < BOARD_SIZE; ++x) {
        for (int y = 0; y < BOARD_SIZE; ++y) {
            const BoardCell* cell = board.GetCell(x, y);
            if (!cell || !cell->pToken) continue;
            std::ostringstream where;
            where << "cell (" << x << ", " << y << ")";
            if (cell->iX != x || cell->iY != y) return where.str() + " has the wrong coordinates";
            if (cell->pToken->pCell != cell) return where.str() + " holds a token that points at another cell";
            if (!seen.insert(cell->pToken).second) return where.str() + " holds a token another cell owns too";
        }
    }
    return std::string();
}

LevelDescription PlainLevel(int w, int h, int colours, bool spawnTop) {
    LevelBuilder builder = LevelBuilder::Box(w, h);
    builder.Colours(colours).Moves(30).Stars(1000, 2000, 3000);
    if (!spawnTop)
        for (int x = 1; x < w - 1; ++x) builder.At(x, 1).spawn = 0;
    return builder.Level();
}

bool LoadFixture(CPlayground& board, const LevelDescription& level) {
    const std::vector<uint8_t> bytes = WriteLevelFile(level);
    return SUCCEEDED(board.LoadLevelData(0, bytes));
}

std::unique_ptr<CPlayground> MakePlainBoard(int w, int h, int colours) {
    // Seeded before the load, because the loader's fill may already draw random numbers; a given
    // size and colour count then repeats the same board.
    g_Random.Seed(1234);
    SRand15(77);
    auto board = std::make_unique<CPlayground>();
    if (!LoadFixture(*board, PlainLevel(w, h, colours, true))) return nullptr;
    return board;
}

void StepEffectsAndTokens(CPlayground& board, float dt) {
    g_TickBank.Update(dt);
    board.UpdateEffects(dt);
    board.UpdateTokens(dt);
}

bool AnyTokenLeaving(const CPlayground& board) {
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) {
            const BoardToken* t = board.GetToken(x, y);
            // Relies on the leaving states being numbered from TOKEN_REMOVING upwards.
            if (t && t->iState >= TOKEN_REMOVING) return true;
        }
    return false;
}

BoardToken* Put(CPlayground& board, int x, int y, int kind, int power) {
    BoardCell* cell = board.GetCell(x, y);
    if (!cell || !board.CreateToken(cell, kind)) return nullptr;
    // The cell holds the new token, so the caller must not delete the pointer returned.
    BoardToken* token = cell->pToken;
    token->fAlpha = 1.0f;
    if (power != 0) token->SetPower(power, false);
    return token;
}

int RunUntil(const std::function<bool()>& done, const std::function<void()>& step, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return frame;
        step();
    }
    // done() is tested before each step and once more after the last. With maxFrames 3, a
    // condition met by the third step returns 3, and one already true returns 0.
    return done() ? maxFrames : -1;
}

void SoundRecorder::Play(int index, int /*flags*/) {
    played.push_back(index);
}

int SoundRecorder::Count(int index) const {
    return static_cast<int>(std::count(played.begin(), played.end(), index));
}

void HudRecorder::AddCharge(int powerupType, int amount) {
    charges.emplace_back(powerupType, amount);
}

RecordingServices::RecordingServices() {
    // The members are built before this body runs and destroyed after the destructor's, so the
    // board never holds a pointer to a dead recorder. The destructor sets null and not the earlier
    // services, so two of these must not overlap.
    SetBoardSound(&sound);
    SetBoardHud(&hud);
}

RecordingServices::~RecordingServices() {
    SetBoardSound(nullptr);
    SetBoardHud(nullptr);
}

} // namespace boardtest
