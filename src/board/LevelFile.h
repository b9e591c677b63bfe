#pragma once
// The level file "levels/level%d.zob": little-endian, no magic number, no
// version, nothing after the last cell. Offsets:
//   0  uint8  colour count
//   1  uint16 move limit
//   3  uint16 time limit in seconds (above 0: a timed level)
//   5  uint32 score for three stars
//   9  uint32 score for two stars
//  13  uint32 score for one star
//  17  uint8  task count N
//  18  N x 13 bytes: uint32 kind, uint32 value1, uint32 value2, uint8 shown
//  18 + 13N  uint8 x0, y0, w, h: the visible rectangle
//  22 + 13N  35 x 35 cells, y outer, x inner: 8 bytes each (tile, gravity,
//            token, special, spawn, exit, barrier, extra), and 3 more bytes
//            (target x, target y, pair number) when extra is 8 (a portal).
//
// The reader goes field by field and bounds everything before the board sees
// it; the writer produces the exact bytes of a description, for the data
// generator and for test fixtures.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr int LEVEL_GRID = 35;
inline constexpr size_t LEVEL_HEADER_BYTES = 18;  // through the task count
inline constexpr size_t LEVEL_TASK_BYTES = 13;
inline constexpr size_t LEVEL_RECT_BYTES = 4;
inline constexpr size_t LEVEL_CELL_BYTES = 8;
inline constexpr size_t LEVEL_PORTAL_BYTES = 3;  // after a cell whose extra byte is 8
inline constexpr int LEVEL_MAX_TASKS = 10;
inline constexpr int LEVEL_MAX_COLOURS = 6;
inline constexpr int LEVEL_MIN_RECT = 3;

// Values of the extra byte.
inline constexpr uint8_t LEVEL_EXTRA_LOCK3 = 1;
inline constexpr uint8_t LEVEL_EXTRA_LOCK2 = 2;
inline constexpr uint8_t LEVEL_EXTRA_LOCK1 = 3;
inline constexpr uint8_t LEVEL_EXTRA_CONVEYOR_UP = 4;
inline constexpr uint8_t LEVEL_EXTRA_CONVEYOR_RIGHT = 5;
inline constexpr uint8_t LEVEL_EXTRA_CONVEYOR_DOWN = 6;
inline constexpr uint8_t LEVEL_EXTRA_CONVEYOR_LEFT = 7;
inline constexpr uint8_t LEVEL_EXTRA_PORTAL = 8;

// Values of the special byte.
inline constexpr int8_t LEVEL_SPECIAL_COUNTDOWN_B = 1;
inline constexpr int8_t LEVEL_SPECIAL_COUNTDOWN_A = 2;
inline constexpr int8_t LEVEL_SPECIAL_COLUMN = 3;
inline constexpr int8_t LEVEL_SPECIAL_ROW = 4;
inline constexpr int8_t LEVEL_SPECIAL_DIAGONAL_DOWN = 5;
inline constexpr int8_t LEVEL_SPECIAL_DIAGONAL_UP = 6;
inline constexpr int8_t LEVEL_SPECIAL_BLOCK = 7;
inline constexpr int8_t LEVEL_SPECIAL_DIAGONALS = 8;
inline constexpr int8_t LEVEL_SPECIAL_MORPH = 9;

// Values of the gravity byte (the board's gravity is the byte minus 1).
inline constexpr uint8_t LEVEL_GRAVITY_NONE = 0;
inline constexpr uint8_t LEVEL_GRAVITY_UP = 1;
inline constexpr uint8_t LEVEL_GRAVITY_RIGHT = 2;
inline constexpr uint8_t LEVEL_GRAVITY_DOWN = 3;
inline constexpr uint8_t LEVEL_GRAVITY_LEFT = 4;

struct LevelFileTask {
    uint32_t kind = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint8_t shown = 1;
};

// The bytes of one cell, as stored.
struct LevelFileCell {
    uint8_t tile = 0;     // layers + 1: 0 hole, 1 plain tile, n > 1 a tile with n - 1 layers
    uint8_t gravity = 0;  // gravity + 1: 0 none, 1 up, 2 right, 3 down, 4 left
    int8_t token = 0;     // k > 0: a token of kind k - 1 that the fill keeps
    int8_t special = 0;
    uint8_t spawn = 0;
    uint8_t exit = 0;
    uint8_t barrier = 0;
    uint8_t extra = 0;
    uint8_t portalX = 0;  // the three bytes of a portal entry
    uint8_t portalY = 0;
    uint8_t portalPair = 0;
};

// A whole level file in memory.
struct LevelDescription {
    uint8_t colourCount = 4;
    uint16_t moveLimit = 0;
    uint16_t timeLimit = 0;
    uint32_t starScore3 = 0;
    uint32_t starScore2 = 0;
    uint32_t starScore1 = 0;
    std::vector<LevelFileTask> tasks;
    uint8_t visX = 0, visY = 0, visW = LEVEL_GRID, visH = LEVEL_GRID;
    LevelFileCell cells[LEVEL_GRID][LEVEL_GRID] = {};  // [y][x]

    // Set by the reader: the task count the file gave, and the warnings of
    // the checks (each one is also logged).
    int fileTaskCount = 0;
    std::vector<std::wstring> warnings;

    LevelFileCell& Cell(int x, int y) { return cells[y][x]; }
    const LevelFileCell& Cell(int x, int y) const { return cells[y][x]; }
    // The cell lies inside the visible rectangle without its margin ring.
    bool IsInner(int x, int y) const {
        return x > visX && x < visX + visW - 1 && y > visY && y < visY + visH - 1;
    }
};

// The exact bytes of a level file (a task list longer than 255 is cut).
std::vector<uint8_t> WriteLevelFile(const LevelDescription& level);

// Reads and checks a level file. False (with a logged warning) refuses it:
//  - the file is shorter than its layout;
//  - the visible rectangle leaves the grid or is smaller than 3 by 3;
//  - a portal both opens and comes out outside the inner area;
//  - its fall links, taken with no token in the way (so whatever locks break
//    in play), run in a circle, two cells sliding diagonally into each other
//    included.
// Otherwise the description holds what the board may use, mended with a
// logged warning each where the file asks for something the board cannot do
// safely:
//  - a colour count outside 1..6 is clamped;
//  - the file's tasks are kept only as far as they leave room for the tasks
//    the loader derives (tile layers, morph-tile layers) in the 10 slots;
//    every record is still read so the offsets stay right;
//  - a gravity byte above 4 becomes no gravity; a token byte above 16 is 0;
//  - a portal whose target lies outside the grid or on its own entry is
//    dropped (its three bytes are still read);
//  - tokens outside the inner area are never updated, so every tile outside
//    it (the margin ring and beyond) becomes a hole; holes hold no token,
//    lock or spawn (exits stay as they are).
bool ParseLevelFile(std::span<const uint8_t> bytes, LevelDescription* out);

// How many task slots the loader's derived tasks may need for this level.
int CountDerivedTaskSlots(const LevelDescription& level);
