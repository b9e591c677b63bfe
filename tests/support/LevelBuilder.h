#pragma once
// Test fixtures for the level file: a level drawn as rows of characters, one
// per cell of its visible rectangle, written out as exact level bytes.
//
//   '.' hole          'v' '^' '>' '<'  tile with gravity down, up, right, left
//   'o' tile without gravity           'S' spawn tile with gravity down
//   '#' barrier tile with gravity down
//
// Everything else (tokens, locks, specials, portals, conveyors, layers, tasks)
// is set cell by cell on top, in grid coordinates.

#include "board/LevelFile.h"

#include <cstdint>
#include <string>
#include <vector>

class LevelBuilder {
public:
    // The visible rectangle starts at (x0, y0); its size is the rows' size.
    LevelBuilder(int x0, int y0, const std::vector<std::string>& rows);
    // A w by h rectangle at the grid's corner: margin ring of holes, the top
    // inner row spawning, every other inner cell a tile falling down.
    static LevelBuilder Box(int w, int h);

    LevelBuilder& Colours(int count);
    LevelBuilder& Moves(int moves);
    LevelBuilder& TimeLimit(int seconds);
    LevelBuilder& Stars(uint32_t one, uint32_t two, uint32_t three);
    LevelBuilder& Task(uint32_t kind, uint32_t value1, uint32_t value2 = 0, bool shown = true);
    // A token of the given kind that the fill keeps.
    LevelBuilder& Token(int x, int y, int kind);
    LevelBuilder& Special(int x, int y, int8_t special);
    LevelBuilder& Lock(int x, int y, int level);  // 1 to 3
    LevelBuilder& Layers(int x, int y, int layers);
    LevelBuilder& Gravity(int x, int y, uint8_t gravityByte);
    LevelBuilder& Conveyor(int x, int y, uint8_t extra);
    LevelBuilder& Portal(int x, int y, int targetX, int targetY, int pair);
    LevelBuilder& Exit(int x, int y);
    // Tokens of the given kinds row by row over the rectangle ('.' or ' ':
    // none, '0' to '9' and 'a' to 'f': kinds 0 to 15).
    LevelBuilder& Tokens(const std::vector<std::string>& rows);

    LevelFileCell& At(int x, int y) { return m_level.Cell(x, y); }
    LevelDescription& Level() { return m_level; }
    std::vector<uint8_t> Bytes() const { return WriteLevelFile(m_level); }

private:
    LevelDescription m_level;
};
