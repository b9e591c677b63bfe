/*
 * Turns a character drawing into a LevelDescription and lets chained setters change cells or
 * level-wide values before the bytes are written. The setters write straight into m_level, so a
 * later call on a field replaces what the drawing or an earlier call stored. Cell setters take
 * grid coordinates, while Tokens, like the drawing, counts from the visible rectangle's corner.
 */
#include "support/LevelBuilder.h"

LevelBuilder::LevelBuilder(int x0, int y0, const std::vector<std::string>& rows) {
    m_level.colourCount = 4;
    m_level.moveLimit = 20;
    m_level.starScore1 = 1000;
    m_level.starScore2 = 2000;
    m_level.starScore3 = 3000;
    m_level.visX = static_cast<uint8_t>(x0);
    m_level.visY = static_cast<uint8_t>(y0);
    m_level.visH = static_cast<uint8_t>(rows.size());
    // The width comes from the first row, so rows should be of equal length; no rows give a 0 by 0
    // rectangle.
    m_level.visW = static_cast<uint8_t>(rows.empty() ? 0 : rows[0].size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int x = x0 + static_cast<int>(c), y = y0 + static_cast<int>(r);
            // Characters past the right or bottom edge of the grid are dropped before Cell is
            // asked for them.
            if (x >= LEVEL_GRID || y >= LEVEL_GRID) continue;
            LevelFileCell& cell = m_level.Cell(x, y);
            const char ch = rows[r][c];
            if (ch == '.' || ch == ' ') continue;
            cell.tile = 1;
            switch (ch) {
            case '^': cell.gravity = LEVEL_GRAVITY_UP; break;
            case '>': cell.gravity = LEVEL_GRAVITY_RIGHT; break;
            case '<': cell.gravity = LEVEL_GRAVITY_LEFT; break;
            case 'o': cell.gravity = LEVEL_GRAVITY_NONE; break;
            case 'S':
                cell.gravity = LEVEL_GRAVITY_DOWN;
                cell.spawn = 1;
                break;
            case '#':
                cell.gravity = LEVEL_GRAVITY_DOWN;
                cell.barrier = 1;
                break;
            default: cell.gravity = LEVEL_GRAVITY_DOWN; break;
            }
        }
    }
}

LevelBuilder LevelBuilder::Box(int w, int h) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            // With w = 5 and h = 4 the rows are ".....", ".SSS.", ".vvv." and "....."; a width or
            // height below 3 leaves nothing but holes.
            const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            row += ring ? '.' : (y == 1 ? 'S' : 'v');
        }
        rows.push_back(row);
    }
    return LevelBuilder(0, 0, rows);
}

LevelBuilder& LevelBuilder::Colours(int count) {
    m_level.colourCount = static_cast<uint8_t>(count);
    return *this;
}

LevelBuilder& LevelBuilder::Moves(int moves) {
    m_level.moveLimit = static_cast<uint16_t>(moves);
    return *this;
}

LevelBuilder& LevelBuilder::TimeLimit(int seconds) {
    m_level.timeLimit = static_cast<uint16_t>(seconds);
    return *this;
}

LevelBuilder& LevelBuilder::Stars(uint32_t one, uint32_t two, uint32_t three) {
    m_level.starScore1 = one;
    m_level.starScore2 = two;
    m_level.starScore3 = three;
    return *this;
}

LevelBuilder& LevelBuilder::Task(uint32_t kind, uint32_t value1, uint32_t value2, bool shown) {
    m_level.tasks.push_back({kind, value1, value2, static_cast<uint8_t>(shown ? 1 : 0)});
    return *this;
}

LevelBuilder& LevelBuilder::Token(int x, int y, int kind) {
    // Stored one up: kind 0 becomes 1, kind 15 becomes 16.
    At(x, y).token = static_cast<int8_t>(kind + 1);
    return *this;
}

LevelBuilder& LevelBuilder::Special(int x, int y, int8_t special) {
    At(x, y).special = special;
    return *this;
}

LevelBuilder& LevelBuilder::Lock(int x, int y, int level) {
    // Stored reversed: level 1 gives 3, level 3 gives 1. Lock, Conveyor and Portal share the extra
    // field, so the last one called for a cell wins.
    At(x, y).extra = static_cast<uint8_t>(4 - level);
    return *this;
}

LevelBuilder& LevelBuilder::Layers(int x, int y, int layers) {
    // One layer is stored as 2, since 1 is the bare tile the constructor writes. On a hole this
    // makes a tile but leaves the gravity as it was.
    At(x, y).tile = static_cast<uint8_t>(layers + 1);
    return *this;
}

LevelBuilder& LevelBuilder::Gravity(int x, int y, uint8_t gravityByte) {
    At(x, y).gravity = gravityByte;
    return *this;
}

LevelBuilder& LevelBuilder::Conveyor(int x, int y, uint8_t extra) {
    At(x, y).extra = extra;
    return *this;
}

LevelBuilder& LevelBuilder::Portal(int x, int y, int targetX, int targetY, int pair) {
    LevelFileCell& cell = At(x, y);
    cell.extra = LEVEL_EXTRA_PORTAL;
    cell.portalX = static_cast<uint8_t>(targetX);
    cell.portalY = static_cast<uint8_t>(targetY);
    cell.portalPair = static_cast<uint8_t>(pair);
    return *this;
}

LevelBuilder& LevelBuilder::Exit(int x, int y) {
    At(x, y).exit = 1;
    return *this;
}

LevelBuilder& LevelBuilder::Tokens(const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            int kind = -1;
            if (ch >= '0' && ch <= '9') kind = ch - '0';
            if (ch >= 'a' && ch <= 'f') kind = 10 + ch - 'a';
            if (kind < 0) continue;
            // With the rectangle at (2, 1), a 'b' in row 0, column 3 is kind 11 at grid cell (5,
            // 1), and Token stores 12.
            Token(m_level.visX + static_cast<int>(c), m_level.visY + static_cast<int>(r), kind);
        }
    }
    return *this;
}
