#include "board/LevelFile.h"

#include "core/ByteReader.h"
#include "core/Logger.h"
#include "core/WideFormat.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool IsObstacleTokenByte(int8_t token) {
    const int kind = token - 1;
    return (kind >= 6 && kind <= 10) || (kind >= 13 && kind <= 15);
}

void Warn(LevelDescription* level, int line, const std::wstring& text) {
    level->warnings.push_back(text);
    LogError(-2, __FILE__, line, L"%s", text);
}

// The file's fields in their stored order and widths, written once for both
// directions: Field is a FieldReader, which fills them, or a FieldWriter,
// which stores them.
struct FieldReader {
    ByteReader& in;
    void operator()(uint8_t& v) { v = in.U8(); }
    void operator()(int8_t& v) { v = in.I8(); }
    void operator()(uint16_t& v) { v = in.U16(); }
    void operator()(uint32_t& v) { v = in.U32(); }
};

struct FieldWriter {
    ByteWriter& out;
    void operator()(const uint8_t& v) { out.U8(v); }
    void operator()(const int8_t& v) { out.I8(v); }
    void operator()(const uint16_t& v) { out.U16(v); }
    void operator()(const uint32_t& v) { out.U32(v); }
};

// The limits and star scores before the task list.
template <typename Field, typename Level>
void HeaderFields(Field& f, Level& level) {
    f(level.colourCount);
    f(level.moveLimit);
    f(level.timeLimit);
    f(level.starScore3);
    f(level.starScore2);
    f(level.starScore1);
}

template <typename Field, typename Task>
void TaskFields(Field& f, Task& t) {
    f(t.kind);
    f(t.value1);
    f(t.value2);
    f(t.shown);
}

template <typename Field, typename Level>
void VisibleRectFields(Field& f, Level& level) {
    f(level.visX);
    f(level.visY);
    f(level.visW);
    f(level.visH);
}

// A portal entry carries three more bytes, after the byte that says so.
template <typename Field, typename Cell>
void CellFields(Field& f, Cell& c) {
    f(c.tile);
    f(c.gravity);
    f(c.token);
    f(c.special);
    f(c.spawn);
    f(c.exit);
    f(c.barrier);
    f(c.extra);
    if (c.extra == LEVEL_EXTRA_PORTAL) {
        f(c.portalX);
        f(c.portalY);
        f(c.portalPair);
    }
}

// Fall offsets per gravity (the board's gravity, the byte minus 1): the
// straight step, then the diagonal targets A and B.
constexpr int kFallDX[4][3] = {{0, -1, 1}, {1, 1, 1}, {0, -1, 1}, {-1, -1, -1}};
constexpr int kFallDY[4][3] = {{-1, -1, -1}, {0, -1, 1}, {1, 1, 1}, {0, -1, 1}};
constexpr int kCells = LEVEL_GRID * LEVEL_GRID;

int GravityOf(const LevelFileCell& c) {
    return c.gravity >= LEVEL_GRAVITY_UP && c.gravity <= LEVEL_GRAVITY_LEFT ? c.gravity - 1 : -1;
}

bool InGrid(int x, int y) { return x >= 0 && x < LEVEL_GRID && y >= 0 && y < LEVEL_GRID; }

bool InRect(const LevelDescription& l, int x, int y) {
    return x >= l.visX && x < l.visX + l.visW && y >= l.visY && y < l.visY + l.visH;
}

// The fall links of a level as the board builds them with no token in the
// way. Tokens that cannot move only ever take links away (a fixed cell ends
// a straight walk and takes no diagonal), so every graph the board builds
// during play, whichever locks have broken, is part of this one.
struct FallLinks {
    int to[kCells][3];  // cell index, or -1
};

int CellIndex(int x, int y) { return y * LEVEL_GRID + x; }

void BuildFallLinks(const LevelDescription& l, FallLinks* links) {
    for (int i = 0; i < kCells; ++i) links->to[i][0] = links->to[i][1] = links->to[i][2] = -1;
    for (int y = 0; y < LEVEL_GRID; ++y) {
        for (int x = 0; x < LEVEL_GRID; ++x) {
            const LevelFileCell& c = l.Cell(x, y);
            const int gravity = GravityOf(c);
            if (c.tile == 0 || gravity < 0) continue;
            int* to = links->to[CellIndex(x, y)];
            int g = gravity, px = x, py = y;
            bool skipped = false;
            for (int step = 0; step < kCells && g >= 0; ++step) {
                px += kFallDX[g][0];
                py += kFallDY[g][0];
                if (!InRect(l, px, py)) break;
                const LevelFileCell* p = &l.Cell(px, py);
                if (p->tile > 0 && GravityOf(*p) == (g + 2) % 4) break;
                if (GravityOf(*p) < 0 || p->barrier) break;
                if (!skipped && p->extra == LEVEL_EXTRA_PORTAL) {
                    px = p->portalX;
                    py = p->portalY;
                    p = &l.Cell(px, py);
                }
                if (p->tile > 0) {
                    to[0] = CellIndex(px, py);
                    break;
                }
                g = GravityOf(*p);
                skipped = true;
            }
            for (int side = 1; side <= 2; ++side) {
                const int tx = x + kFallDX[gravity][side], ty = y + kFallDY[gravity][side];
                if (!InGrid(tx, ty)) continue;
                const LevelFileCell& t = l.Cell(tx, ty);
                const int tg = GravityOf(t);
                if (t.tile > 0 && tg >= 0 && tg != (gravity + 2) % 4) to[side] = CellIndex(tx, ty);
            }
        }
    }
}

// A cell on a circle of fall links (straight or diagonal), or -1. Tokens
// caught on such a circle chase each other for ever and the board never
// comes to rest.
int FindFallCircle(const FallLinks& links) {
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state(kCells, kNew);
    std::vector<std::pair<int, int>> path;  // cell, next link to follow
    for (int start = 0; start < kCells; ++start) {
        if (state[start] != kNew) continue;
        path.push_back({start, 0});
        state[start] = kOnPath;
        while (!path.empty()) {
            auto& [cell, next] = path.back();
            if (next == 3) {
                state[cell] = kDone;
                path.pop_back();
                continue;
            }
            const int to = links.to[cell][next++];
            if (to < 0 || state[to] == kDone) continue;
            if (state[to] == kOnPath) return to;
            state[to] = kOnPath;
            path.push_back({to, 0});
        }
    }
    return -1;
}

} // namespace

std::vector<uint8_t> WriteLevelFile(const LevelDescription& level) {
    ByteWriter out;
    FieldWriter field{out};
    HeaderFields(field, level);
    const size_t taskCount = std::min<size_t>(level.tasks.size(), 255);
    out.U8(static_cast<uint8_t>(taskCount));
    for (size_t i = 0; i < taskCount; ++i) TaskFields(field, level.tasks[i]);
    VisibleRectFields(field, level);
    for (int y = 0; y < LEVEL_GRID; ++y)
        for (int x = 0; x < LEVEL_GRID; ++x) CellFields(field, level.Cell(x, y));
    return out.bytes();
}

int CountDerivedTaskSlots(const LevelDescription& level) {
    bool layers = false;
    bool morphLayers = false;
    for (int y = 0; y < LEVEL_GRID; ++y) {
        for (int x = 0; x < LEVEL_GRID; ++x) {
            const LevelFileCell& c = level.Cell(x, y);
            if (c.tile < 2) continue;
            layers = true;
            // A morph tile counts only when it ends up with a token that is not
            // an obstacle; a cell the fill may reach could, so count it.
            if (c.special == LEVEL_SPECIAL_MORPH && !IsObstacleTokenByte(c.token)) morphLayers = true;
        }
    }
    return (layers ? 1 : 0) + (morphLayers ? 1 : 0);
}

bool ParseLevelFile(std::span<const uint8_t> bytes, LevelDescription* out) {
    LevelDescription& level = *out;
    level = LevelDescription();
    ByteReader in(bytes);
    FieldReader field{in};

    HeaderFields(field, level);
    level.fileTaskCount = in.U8();
    for (int i = 0; i < level.fileTaskCount && in.ok(); ++i) {
        LevelFileTask t;
        TaskFields(field, t);
        level.tasks.push_back(t);
    }
    VisibleRectFields(field, level);
    for (int y = 0; y < LEVEL_GRID && in.ok(); ++y)
        for (int x = 0; x < LEVEL_GRID && in.ok(); ++x) CellFields(field, level.Cell(x, y));

    if (!in.ok()) {
        Warn(&level, __LINE__,
             WFormat(L"Level file refused: %d bytes are shorter than its layout", static_cast<int>(bytes.size())));
        return false;
    }
    if (level.visW < LEVEL_MIN_RECT || level.visH < LEVEL_MIN_RECT || level.visX + level.visW > LEVEL_GRID ||
        level.visY + level.visH > LEVEL_GRID) {
        Warn(&level, __LINE__,
             WFormat(L"Level file refused: visible rectangle (%d, %d, %d, %d) does not fit the grid", int(level.visX),
                     int(level.visY), int(level.visW), int(level.visH)));
        return false;
    }

    if (level.colourCount < 1 || level.colourCount > LEVEL_MAX_COLOURS) {
        const int clamped = level.colourCount < 1 ? 1 : LEVEL_MAX_COLOURS;
        Warn(&level, __LINE__, WFormat(L"Level colour count %d clamped to %d", int(level.colourCount), clamped));
        level.colourCount = static_cast<uint8_t>(clamped);
    }

    int badGravity = 0, badToken = 0, outside = 0, holeTokens = 0, holeSpawns = 0;
    for (int y = 0; y < LEVEL_GRID; ++y) {
        for (int x = 0; x < LEVEL_GRID; ++x) {
            LevelFileCell& c = level.Cell(x, y);
            if (c.gravity > LEVEL_GRAVITY_LEFT) {
                c.gravity = LEVEL_GRAVITY_NONE;
                ++badGravity;
            }
            if (c.token > 16) {
                c.token = 0;
                ++badToken;
            }
            if (c.extra == LEVEL_EXTRA_PORTAL) {
                const bool inGrid = c.portalX < LEVEL_GRID && c.portalY < LEVEL_GRID;
                const bool self = c.portalX == x && c.portalY == y;
                if (!inGrid || self) {
                    Warn(&level, __LINE__,
                         WFormat(L"Portal at x:%d y:%d dropped: target x:%d y:%d is %s", x, y, int(c.portalX), int(c.portalY),
                                 std::wstring(inGrid ? L"its own entry" : L"outside the grid")));
                    c.extra = 0;
                    c.portalX = c.portalY = c.portalPair = 0;
                }
            }
            if (c.tile > 0 && !level.IsInner(x, y)) {
                c.tile = 0;
                ++outside;
            }
            if (c.tile == 0) {
                const bool lock = c.extra >= LEVEL_EXTRA_LOCK3 && c.extra <= LEVEL_EXTRA_LOCK1;
                if (c.token > 0 || lock) ++holeTokens;
                if (c.token > 0) c.token = 0;
                if (lock) c.extra = 0;
                if (c.spawn) {
                    c.spawn = 0;
                    ++holeSpawns;
                }
            }
        }
    }
    if (badGravity)
        Warn(&level, __LINE__, WFormat(L"Level has %d cells with an unknown gravity; they get none", badGravity));
    if (badToken)
        Warn(&level, __LINE__, WFormat(L"Level has %d cells with an unknown token; the fill takes them", badToken));
    if (outside)
        Warn(&level, __LINE__,
             WFormat(L"Level has %d tiles outside the inner area of its visible rectangle; they become holes",
                     outside));
    if (holeTokens) Warn(&level, __LINE__, WFormat(L"Level has %d tokens or locks on holes; dropped", holeTokens));
    if (holeSpawns) Warn(&level, __LINE__, WFormat(L"Level has %d spawn cells on holes; dropped", holeSpawns));

    // Falls that can never come to rest. A portal may open in the margin
    // below a column, or come out on a hole above one, but not both: from
    // the margin to the margin it carries tokens round outside the board.
    for (int y = 0; y < LEVEL_GRID; ++y)
        for (int x = 0; x < LEVEL_GRID; ++x) {
            const LevelFileCell& c = level.Cell(x, y);
            if (c.extra != LEVEL_EXTRA_PORTAL || level.IsInner(x, y) || level.IsInner(c.portalX, c.portalY))
                continue;
            Warn(&level, __LINE__,
                 WFormat(L"Level file refused: the portal at x:%d y:%d and its exit at x:%d y:%d both lie outside "
                         L"the board",
                         x, y, int(c.portalX), int(c.portalY)));
            return false;
        }
    FallLinks links;
    BuildFallLinks(level, &links);
    if (const int circle = FindFallCircle(links); circle >= 0) {
        Warn(&level, __LINE__,
             WFormat(L"Level file refused: its falls run in a circle through x:%d y:%d", circle % LEVEL_GRID,
                     circle / LEVEL_GRID));
        return false;
    }

    const int room = LEVEL_MAX_TASKS - CountDerivedTaskSlots(level);
    if (static_cast<int>(level.tasks.size()) > room) {
        Warn(&level, __LINE__,
             WFormat(L"Level has %d tasks; only %d fit beside the derived tasks", static_cast<int>(level.tasks.size()),
                     room));
        level.tasks.resize(room);
    }
    return true;
}
