#include "board/LevelFile.h"

#include "core/ByteReader.h"
#include "core/Logger.h"
#include "core/WideFormat.h"

#include <algorithm>

namespace {

bool IsObstacleTokenByte(int8_t token) {
    const int kind = token - 1;
    return (kind >= 6 && kind <= 10) || (kind >= 13 && kind <= 15);
}

void Warn(LevelDescription* level, int line, const std::wstring& text) {
    level->warnings.push_back(text);
    LogError(-2, __FILE__, line, L"%s", text);
}

void ReadCell(ByteReader& in, LevelFileCell* cell) {
    cell->tile = in.U8();
    cell->gravity = in.U8();
    cell->token = in.I8();
    cell->special = in.I8();
    cell->spawn = in.U8();
    cell->exit = in.U8();
    cell->barrier = in.U8();
    cell->extra = in.U8();
    if (cell->extra == LEVEL_EXTRA_PORTAL) {
        cell->portalX = in.U8();
        cell->portalY = in.U8();
        cell->portalPair = in.U8();
    }
}

} // namespace

std::vector<uint8_t> WriteLevelFile(const LevelDescription& level) {
    ByteWriter out;
    out.U8(level.colourCount);
    out.U16(level.moveLimit);
    out.U16(level.timeLimit);
    out.U32(level.starScore3);
    out.U32(level.starScore2);
    out.U32(level.starScore1);
    const size_t taskCount = std::min<size_t>(level.tasks.size(), 255);
    out.U8(static_cast<uint8_t>(taskCount));
    for (size_t i = 0; i < taskCount; ++i) {
        const LevelFileTask& t = level.tasks[i];
        out.U32(t.kind);
        out.U32(t.value1);
        out.U32(t.value2);
        out.U8(t.shown);
    }
    out.U8(level.visX);
    out.U8(level.visY);
    out.U8(level.visW);
    out.U8(level.visH);
    for (int y = 0; y < LEVEL_GRID; ++y) {
        for (int x = 0; x < LEVEL_GRID; ++x) {
            const LevelFileCell& c = level.Cell(x, y);
            out.U8(c.tile);
            out.U8(c.gravity);
            out.I8(c.token);
            out.I8(c.special);
            out.U8(c.spawn);
            out.U8(c.exit);
            out.U8(c.barrier);
            out.U8(c.extra);
            if (c.extra == LEVEL_EXTRA_PORTAL) {
                out.U8(c.portalX);
                out.U8(c.portalY);
                out.U8(c.portalPair);
            }
        }
    }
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

    level.colourCount = in.U8();
    level.moveLimit = in.U16();
    level.timeLimit = in.U16();
    level.starScore3 = in.U32();
    level.starScore2 = in.U32();
    level.starScore1 = in.U32();
    level.fileTaskCount = in.U8();
    for (int i = 0; i < level.fileTaskCount && in.ok(); ++i) {
        LevelFileTask t;
        t.kind = in.U32();
        t.value1 = in.U32();
        t.value2 = in.U32();
        t.shown = in.U8();
        level.tasks.push_back(t);
    }
    level.visX = in.U8();
    level.visY = in.U8();
    level.visW = in.U8();
    level.visH = in.U8();
    for (int y = 0; y < LEVEL_GRID && in.ok(); ++y)
        for (int x = 0; x < LEVEL_GRID && in.ok(); ++x) ReadCell(in, &level.Cell(x, y));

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

    const int room = LEVEL_MAX_TASKS - CountDerivedTaskSlots(level);
    if (static_cast<int>(level.tasks.size()) > room) {
        Warn(&level, __LINE__,
             WFormat(L"Level has %d tasks; only %d fit beside the derived tasks", static_cast<int>(level.tasks.size()),
                     room));
        level.tasks.resize(room);
    }
    return true;
}
