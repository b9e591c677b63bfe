// Two-power combos: which pair of swapped powers fires what, and the
// activation types that only a swap reaches.

#include "board/Playground.h"

#include "board/BoardEffect.h"
#include "core/EventParam.h"
#include "core/RandomGenerator.h"
#include "media/SoundIndices.h"

#include <cmath>

namespace {

// The four line codes run from 1 to 4 without a gap, so a range test is enough. The line index,
// which is the code minus POWER_ROW, depends on the same order.
bool IsLinePower(int power) {
    return power >= POWER_ROW && power <= POWER_DIAGONAL_UP;
}

// The kind of the token that is not the colour bomb (-1 when both are).
int OtherKind(int kindA, int kindB) {
    if (kindA != TOKEN_COLOUR_BOMB) return kindA;
    if (kindB != TOKEN_COLOUR_BOMB) return kindB;
    // No token kind is -1, so the kind comparison in FireColourWithPower would find no target for
    // it.
    return -1;
}

// One cell across a diagonal: (1, -1) scaled to 70 units.
constexpr float DIAGONAL_STEP = 49.497475f;

} // namespace

// Turns a pair of tokens into an activation type, or 0 when the pair has no combo. The line index
// is written on every path, but only the block and bomb pairs with a line give it a meaning;
// elsewhere it stays 0.
int CPlayground::GetSwapCombo(const BoardToken* a, const BoardToken* b, int* lineIndex) const {
    *lineIndex = 0;
    if (!a || !b || IsObstacleToken(a) || IsObstacleToken(b)) return 0;
    if (a->iPower == POWER_NONE && b->iPower == POWER_NONE) return 0;
    // Sorting the two codes makes the answer independent of which token was dragged, so each pair
    // needs one branch. A plus power (19) sorts highest and matches none of them, so it ends at 0.
    const int hi = a->iPower > b->iPower ? a->iPower : b->iPower;
    const int lo = a->iPower > b->iPower ? b->iPower : a->iPower;
    // A single power makes a combo only when it is the colour bomb; a row power swapped with a
    // plain token gives 0.
    if (lo == POWER_NONE) return hi == POWER_COLOUR_BOMB ? ACTIVATE_BOMB_PLAIN : 0;
    if (IsLinePower(hi) && IsLinePower(lo)) {
        // For two lines the position of the cells decides, not the directions of the powers: cells
        // differing in both x and y give the diagonals, while (4, 5) and (5, 5) give row and
        // column. Without both cell pointers the result is row and column.
        const bool diagonal = a->pCell && b->pCell && a->pCell->iX != b->pCell->iX && a->pCell->iY != b->pCell->iY;
        return diagonal ? ACTIVATE_DIAGONALS : ACTIVATE_ROW_AND_COLUMN;
    }
    if (hi == POWER_DIAGONALS) {
        if (IsLinePower(lo)) return ACTIVATE_DIAGONALS_LINE;
        if (lo == POWER_DIAGONALS) return ACTIVATE_DOUBLE_DIAGONALS;
    }
    if (hi == POWER_BLOCK) {
        if (IsLinePower(lo)) {
            *lineIndex = lo - POWER_ROW;
            return ACTIVATE_BLOCK_LINE;
        }
        if (lo == POWER_BLOCK) return ACTIVATE_DOUBLE_BLOCK;
        if (lo == POWER_DIAGONALS) return ACTIVATE_BLOCK_DIAGONALS;
    }
    if (hi == POWER_COLOUR_BOMB) {
        if (IsLinePower(lo)) {
            *lineIndex = lo - POWER_ROW;
            // A column power (2) leaves as index 1, and FireColourWithPower adds POWER_ROW to get
            // 2 back.
            return ACTIVATE_BOMB_LINE;
        }
        if (lo == POWER_DIAGONALS) return ACTIVATE_BOMB_DIAGONALS;
        if (lo == POWER_BLOCK) return ACTIVATE_BOMB_BLOCK;
        if (lo == POWER_COLOUR_BOMB) return ACTIVATE_DOUBLE_BOMB;
    }
    return 0;
}

void CPlayground::FireCombo(int type, int x, int y, int kindA, int kindB, int lineIndex) {
    // The line index indexes the direction table; one from outside 0..3
    // (never made by GetSwapCombo) is taken as the row.
    if (lineIndex < 0 || lineIndex > 3) lineIndex = 0;
    // Types without a case, such as the two results for a pair of lines, do nothing here.
    switch (type) {
    case ACTIVATE_BOMB_PLAIN: FireColourWithPlain(x, y, OtherKind(kindA, kindB)); break;
    case ACTIVATE_BLOCK_LINE: FireBlockWithLine(x, y, lineIndex); break;
    case ACTIVATE_BOMB_LINE:
    case ACTIVATE_BOMB_BLOCK:
    case ACTIVATE_BOMB_DIAGONALS: FireColourWithPower(type, x, y, OtherKind(kindA, kindB), lineIndex); break;
    case ACTIVATE_DIAGONALS_LINE: FireCrossWithLine(x, y); break;
    case ACTIVATE_BLOCK_DIAGONALS:
    case ACTIVATE_DOUBLE_DIAGONALS: FireWideDiagonals(type, x, y); break;
    case ACTIVATE_DOUBLE_BLOCK: FireDoubleBlock(x, y); break;
    case ACTIVATE_DOUBLE_BOMB: FireDoubleColourBomb(x, y); break;
    default: break;
    }
}

void CPlayground::FireColourWithPlain(int x, int y, int target) {
    PlayBoardSound(SND_COLOUR_BOMB);
    AddBoardBurst(BoardBurst::Flash, CellCentre(x), CellCentre(y), 0.5f, COLOUR_WHITE, PARTICLE_LAYER_BOARD_TOP);
    const int count = FireColourTargets(x, y, target);
    AddActivationScore(count, 20, x, y);
    AddActivationCounters(ACTIVATE_BOMB_PLAIN);
}

// Fires a block and a line three cells wide as two passes over the cells, with all hits summed
// into one score. The streaks are only the visible part and do not decide which cells are hit.
void CPlayground::FireBlockWithLine(int x, int y, int lineIndex) {
    const int dx = s_LineDirections[lineIndex][0];
    const int dy = s_LineDirections[lineIndex][1];
    const float px = CellCentre(x), py = CellCentre(y);
    const uint32_t colour = GetTokenColour(GetToken(x, y));
    // One cell across the line: (dy, -dx) scaled to 70 units.
    const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // Dividing by the length keeps the side streaks 70 units away on diagonals too: direction (1,
    // 1) gives about (49.5, -49.5), while (1, 0) gives (0, -70). The direction must not be (0, 0).
    const float ox = dy * CELL_SIZE / length, oy = -dx * CELL_SIZE / length;
    const float starts[3][2] = {{px, py}, {px + ox, py + oy}, {px - ox, py - oy}};
    for (const auto& start : starts) {
        const float sx = std::trunc(start[0]), sy = std::trunc(start[1]);
        // The speed is per axis, so a diagonal streak passes columns at the same rate as one along
        // a row.
        AddStreak(sx, sy, STREAK_SPEED * dx, STREAK_SPEED * dy, colour);
        AddStreak(sx, sy, -STREAK_SPEED * dx, -STREAK_SPEED * dy, colour);
    }
    // Starting at 1 gives the score a count of at least one even when every hit is refused.
    int count = 1;
    // The block uses the first 13 blast offsets and flags 0, so its removals also hit neighbouring
    // obstacles; the sweep below passes 4 to leave them alone.
    for (int i = 0; i < 13; ++i)
        if (HitPowerCell(x + s_BlastOffsets[i][0], y + s_BlastOffsets[i][1], 0.2f, 0)) ++count;
    // A column widens sideways; every other line widens vertically.
    const int a = lineIndex == 1 ? 1 : 0, b = lineIndex == 1 ? 0 : 1;
    // The range is the same for every origin, so many positions fall outside the grid and
    // HitPowerCell has to refuse them. Widening a diagonal vertically leaves no gaps: from (5, 5)
    // along (1, 1), k = 2 covers (7, 6), (7, 7) and (7, 8).
    for (int k = -33; k <= 32; ++k) {
        const float timer = SweepTimer(k);
        const int cx = x + k * dx, cy = y + k * dy;
        if (HitPowerCell(cx, cy, timer, 4)) ++count;
        if (HitPowerCell(cx + a, cy + b, timer, 4)) ++count;
        if (HitPowerCell(cx - a, cy - b, timer, 4)) ++count;
    }
    AddActivationScore(count, 20, x, y);
    AddEffect(EFFECT_FLASH, BoardPos{x, y}, BoardPos{x, y}, EventParam(1.6f), EventParam(0), 0);
    AddBoardBurst(BoardBurst::Big, px, py, 2.5f, COLOUR_WHITE, PARTICLE_LAYER_BOARD_TOP);
    boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
    PlayBoardSound(SND_BLAST);
    PlayBoardSound(SND_LINE_BLAST);
    AddActivationCounters(ACTIVATE_BLOCK_LINE);
}

// Types 11, 12 and 15: every idle token of the partner's kind takes a power
// of the swapped kind and fires it from its own cell, 0.8 to 1.8 s later.
void CPlayground::FireColourWithPower(int type, int x, int y, int target, int lineIndex) {
    PlayBoardSound(SND_COLOUR_BOMB);
    // A block partner hands out the plus power, not the plain block. The line index matters only
    // for the line type.
    const int power = type == ACTIVATE_BOMB_LINE    ? lineIndex + POWER_ROW
                      : type == ACTIVATE_BOMB_BLOCK ? POWER_PLUS
                                                    : POWER_DIAGONALS;
    for (int cx = iVisX; cx < iVisX + iVisW; ++cx) {
        for (int cy = iVisY; cy < iVisY + iVisH; ++cy) {
            BoardToken* token = GetToken(cx, cy);
            if (!token || token->iState != TOKEN_IDLE || token->iKind != target) continue;
            // A token that already has a power keeps it, and a locked one gets none, but removal
            // is still requested for both.
            if (token->iPower == POWER_NONE && token->iLock == 0) token->SetPower(power, false);
            // The cast comes before the division, which would otherwise be done in integers. Each
            // token draws its own delay, so the powers go off scattered.
            token->StartRemoval(static_cast<float>(Rand15()) / RAND15_MAX + 0.8f, 4);
            AddEffect(EFFECT_FLIGHT, BoardPos{x, y}, BoardPos{cx, cy}, EventParam(0.6f), EventParam(0), 0);
        }
    }
    // The score is a flat 1000 without a popup, however many tokens were found.
    AddScore(1000, x, y, false);
    if (type == ACTIVATE_BOMB_LINE) {
        fSettleDelay = 2.0f;
        boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
        AddActivationCounters(ACTIVATE_BOMB_LINE);
    } else {
        AddActivationCounters(type);
        fSettleDelay = 1.6f;
    }
}

void CPlayground::FireCrossWithLine(int x, int y) {
    const float px = CellCentre(x), py = CellCentre(y);
    AddBoardBurst(BoardBurst::Flash, px, py, 1.0f, COLOUR_WHITE, PARTICLE_LAYER_BOARD_TOP);
    int count = 1;
    // All four directions fire, whichever line power took part in the swap.
    for (const auto& dir : s_LineDirections) {
        const int dx = dir[0], dy = dir[1];
        AddStreak(px, py, STREAK_SPEED * dx, STREAK_SPEED * dy, COLOUR_WHITE);
        AddStreak(px, py, -STREAK_SPEED * dx, -STREAK_SPEED * dy, COLOUR_WHITE);
        // Both arms share a timer, so the sweep runs outwards evenly. At k = 0 both calls address
        // the centre, and this repeats for each direction; the count grows only when HitPowerCell
        // accepts the hit.
        for (int k = 0; k <= 32; ++k) {
            const float timer = SweepTimer(k);
            // Flags 5 combine removal bit 0 with REMOVE_SKIP_NEIGHBOURS.
            if (HitPowerCell(x - k * dx, y - k * dy, timer, 5)) ++count;
            if (HitPowerCell(x + k * dx, y + k * dy, timer, 5)) ++count;
        }
    }
    PlayBoardSound(SND_LINE_BLAST);
    AddActivationScore(count, 20, x, y);
    boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
    AddActivationCounters(ACTIVATE_DIAGONALS_LINE);
}

// Type 14: both diagonals three cells tall; type 18 adds the row and column.
void CPlayground::FireWideDiagonals(int type, int x, int y) {
    const float px = CellCentre(x), py = CellCentre(y);
    const uint32_t colour = GetTokenColour(GetToken(x, y));
    // (vx, vy) is one cell across the (1, 1) diagonal. The streaks of the other diagonal flip the
    // sign of vy to get their own sideways step.
    const float vx = DIAGONAL_STEP, vy = -DIAGONAL_STEP;
    const float s = STREAK_SPEED;
    const float streaks[12][4] = {
        {px, py, s, s},           {px, py, -s, -s},           {px + vx, py + vy, s, s}, {px + vx, py + vy, -s, -s},
        {px - vx, py - vy, s, s}, {px - vx, py - vy, -s, -s}, {px, py, -s, s},          {px, py, s, -s},
        {px - vx, py + vy, -s, s}, {px - vx, py + vy, s, -s}, {px + vx, py - vy, -s, s}, {px + vx, py - vy, s, -s},
    };
    for (const auto& streak : streaks)
        AddStreak(std::trunc(streak[0]), std::trunc(streak[1]), streak[2], streak[3], colour);
    if (type == ACTIVATE_DOUBLE_DIAGONALS) {
        AddStreak(px, py, s, 0.0f, colour);
        AddStreak(px, py, -s, 0.0f, colour);
        AddStreak(px, py, 0.0f, s, colour);
        AddStreak(px, py, 0.0f, -s, colour);
    }
    int count = 1;
    for (int k = -33; k <= 32; ++k) {
        const float timer = SweepTimer(k);
        // The first six cells are the two diagonals with the cells above and below them; the row
        // and column come last so that a shorter count leaves them out. They stay one cell wide.
        const int cells[8][2] = {{x + k, y + k}, {x + k, y + k + 1}, {x + k, y + k - 1}, {x - k, y + k},
                                 {x - k, y + k + 1}, {x - k, y + k - 1}, {x + k, y}, {x, y + k}};
        const int cellCount = type == ACTIVATE_DOUBLE_DIAGONALS ? 8 : 6;
        for (int i = 0; i < cellCount; ++i)
            if (HitPowerCell(cells[i][0], cells[i][1], timer, 4)) ++count;
    }
    AddActivationScore(count, 20, x, y);
    AddEffect(EFFECT_FLASH, BoardPos{x, y}, BoardPos{x, y}, EventParam(1.6f), EventParam(0), 0);
    AddBoardBurst(BoardBurst::Big, px, py, type == ACTIVATE_DOUBLE_DIAGONALS ? 2.0f : 2.5f, COLOUR_WHITE,
                  PARTICLE_LAYER_BOARD_TOP);
    boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
    PlayBoardSound(type == ACTIVATE_DOUBLE_DIAGONALS ? SND_BLAST : SND_COMBO_BIG);
    PlayBoardSound(SND_LINE_BLAST);
    AddActivationCounters(type);
}

void CPlayground::FireDoubleBlock(int x, int y) {
    // The blast covers the whole offset table; 16 is the activation whose counters are credited.
    FireBlockBlast(x, y, {BLAST_OFFSET_COUNT, 20, 16, 2.0f, 3.5f, SND_COMBO_BIG});
}

// The board clears in a wave from the top-left corner of the visible
// rectangle; the removed tokens hit their neighbours.
void CPlayground::FireDoubleColourBomb(int x, int y) {
    // This count starts at 0, so it holds exactly the removals that were accepted.
    int count = 0;
    for (int cx = iVisX; cx < iVisX + iVisW; ++cx) {
        for (int cy = iVisY; cy < iVisY + iVisH; ++cy) {
            BoardToken* token = GetToken(cx, cy);
            // Obstacles and locked tokens get no removal of their own. Colour bombs are not
            // obstacles, so unlocked ones go with the wave.
            if (!token || IsObstacleToken(token) || token->iLock != 0) continue;
            // Each step right or down adds 0.05 s: three columns and two rows from the corner give
            // 0.7 + 0.25 = 0.95 s. The swap position plays no part.
            const float timer = static_cast<float>(0.7 + 0.05 * ((cx - iVisX) + (cy - iVisY)));
            if (token->StartRemoval(timer, 0)) ++count;
        }
    }
    AddActivationScore(count, 20, x, y);
    AddEffect(EFFECT_BLAST, BoardPos{x, y}, BoardPos{x, y}, EventParam(0), EventParam(0), 0);
    fSettleDelay = 1.5f;
    PlayBoardSound(SND_DOUBLE_COLOUR_BOMB);
    AddActivationCounters(ACTIVATE_DOUBLE_BOMB);
}
