#pragma once
// Helpers shared by the board's tests: the ownership invariant of the
// board's tokens, a capped "run until" loop, and recording twins of the
// board's sound and display seams.

#include "board/BoardServices.h"
#include "board/LevelFile.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPlayground;
struct BoardToken;

namespace boardtest {

// Every token of the board is owned by exactly one cell and points back at
// it. Returns an empty text when the invariant holds, else the first fault.
std::string CheckOwnership(const CPlayground& board);

// A level of w by h cells at the grid's corner (margin ring included): every
// inner cell a plain tile with gravity down, left to the loader's fill; with
// spawnTop the top inner row spawns new tokens.
LevelDescription PlainLevel(int w, int h, int colours, bool spawnTop);

// Loads the level's bytes into board; false when the loader refuses them.
bool LoadFixture(CPlayground& board, const LevelDescription& level);

// A fresh board with a plain level of w by h cells (spawning from the top
// inner row), both random generators seeded: null when the load fails.
std::unique_ptr<CPlayground> MakePlainBoard(int w, int h, int colours = 4);

// One frame of the board's own life at a fixed frame time: the tick table,
// the effects, then the tokens (the turn machine's order).
void StepEffectsAndTokens(CPlayground& board, float dt);

// Some token of the board is removing or vanishing.
bool AnyTokenLeaving(const CPlayground& board);

// Replaces the token at (x, y) by a new idle token of kind, fully faded in,
// with power (set without its burst). Null when the cell does not exist.
BoardToken* Put(CPlayground& board, int x, int y, int kind, int power = 0);

// Calls step() until done() holds, at most maxFrames times. Returns the number
// of steps taken, or -1 when the cap was reached first (the caller fails).
int RunUntil(const std::function<bool()>& done, const std::function<void()>& step, int maxFrames);

// Records every sound played, in order.
class SoundRecorder : public IBoardSound {
public:
    void Play(int index, int flags) override;
    int Count(int index) const;
    std::vector<int> played;
};

// Records the charges handed to the display's power-up slots.
class HudRecorder : public IBoardHud {
public:
    void AddCharge(int powerupType, int amount) override;
    std::vector<std::pair<int, int>> charges;
};

// Installs the recorders for its lifetime and restores the default seams.
class RecordingServices {
public:
    RecordingServices();
    ~RecordingServices();
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;
    SoundRecorder sound;
    HudRecorder hud;
};

} // namespace boardtest
