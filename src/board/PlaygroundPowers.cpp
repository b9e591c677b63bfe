// Single powers: the entry of every activation (the rules all types share)
// and the line, diagonal, block, colour-bomb and plus blasts.

#include "board/Playground.h"

#include "board/BoardEffect.h"
#include "core/EventParam.h"
#include "media/SoundIndices.h"

// Carries out one power activation: it schedules token removals, adds the visuals and sound, then
// books score and task progress. ActivatePower picks a handler by type, and the handlers reach the
// tokens through HitPowerCell or, for the colour bomb, by a scan of the visible area. Removals run
// before scoring because the number of accepted removals feeds AddActivationScore. The block and
// plus share FireBlockBlast and differ in the values passed to it.
const int CPlayground::s_LineDirections[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};

// The order is a contract: FireBlockBlast takes the first n entries, so 5 gives the plus, 9 the 3
// by 3 block, 13 the diamond and 21 the largest shape. Inserting an entry changes every longer
// shape.
const int CPlayground::s_BlastOffsets[BLAST_OFFSET_COUNT][2] = {
    {0, 0},  {1, 0},  {0, 1},  {-1, 0}, {0, -1},                                  // plus
    {1, -1}, {1, 1},  {-1, 1}, {-1, -1},                                          // 3 by 3
    {0, -2}, {2, 0},  {0, 2},  {-2, 0},                                           // diamond
    {1, -2}, {2, -1}, {2, 1},  {1, 2},  {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2},     // 5 by 5 without corners
};

// Task counters raised by one activation of each type, in the order they are
// added; amount 0 ends a row.
const CPlayground::CounterStep CPlayground::s_ActivationCounters[20][6] = {
    {},
    {{21, 1}, {22, 1}, {23, 1}, {24, 1}},
    {{21, 1}, {22, 1}, {23, 1}, {24, 1}},
    {{21, 1}, {22, 1}, {23, 1}, {24, 1}},
    {{21, 1}, {22, 1}, {23, 1}, {24, 1}},
    {{25, 1}, {23, 1}, {24, 1}},
    {{26, 1}},
    {{29, 1}, {27, 1}},
    {{28, 1}, {23, 1}, {24, 1}},
    {{29, 1}, {27, 1}},
    {{30, 1}, {30, 1}, {26, 1}, {21, 1}, {22, 1}},
    {{31, 1}, {21, 1}, {22, 1}, {27, 1}},
    {{32, 1}, {26, 1}, {27, 1}},
    {{33, 1}, {23, 1}, {24, 1}},
    {{34, 1}, {25, 1}, {26, 1}},
    {{35, 1}, {25, 1}, {27, 1}},
    {{36, 1}, {26, 2}},
    {{37, 1}, {27, 2}},
    {{38, 1}, {25, 2}},
    {{39, 1}},
};

// Gives false both for an empty cell and for a token that refuses removal, so callers can count
// the accepted removals directly.
bool CPlayground::HitPowerCell(int x, int y, float timer, int flags) {
    BoardToken* token = GetToken(x, y);
    return token && token->StartRemoval(timer, flags);
}

void CPlayground::AddStreak(float startX, float startY, float velX, float velY, uint32_t colour) {
    // Both positions are in pixels here, the second holding a velocity, while the flash and flight
    // effects below pass cell indices. Fractions are cut off, and the colour travels as an int.
    AddEffect(EFFECT_STREAK, BoardPos{static_cast<int>(startX), static_cast<int>(startY)},
              BoardPos{static_cast<int>(velX), static_cast<int>(velY)}, EventParam(static_cast<int>(colour)),
              EventParam(0), 0);
}

void CPlayground::AddActivationCounters(int type) {
    // The type indexes the 20-row table directly, so anything outside 1 to 19 must stop here.
    // Unused entries of a row are zero-filled, which gives the loop its end mark.
    if (type < 1 || type > 19) return;
    for (const CounterStep& step : s_ActivationCounters[type]) {
        if (step.amount == 0) break;
        AddTaskProgress(step.kind, step.amount);
    }
}

void CPlayground::AddActivationScore(int count, int base, int x, int y) {
    // The multiplier scales the tokens but not the base: multiplier 2, count 9 and base 10 give
    // (18 + 10) * 50 = 1400.
    AddScore(static_cast<uint32_t>((iMultiplier * count + base) * 50), x, y, false);
}

float CPlayground::SweepTimer(int k) {
    // The delay grows with distance, so a blast runs outward: the centre gets 0.2, four cells away
    // 0.32, and the last step at 32 gets 1.16.
    return static_cast<float>(0.2 + 0.03 * (k < 0 ? -k : k));
}

// kindA, kindB and lineIndex matter to the combined types alone; single powers ignore them, and an
// unlisted type does nothing.
void CPlayground::ActivatePower(int type, int x, int y, int kindA, int kindB, int lineIndex) {
    switch (type) {
    case ACTIVATE_ROW:
    case ACTIVATE_COLUMN:
    case ACTIVATE_DIAGONAL_DOWN:
    case ACTIVATE_DIAGONAL_UP: FireLine(type, x, y); break;
    case ACTIVATE_DIAGONALS:
    case ACTIVATE_ROW_AND_COLUMN: FireCross(type, x, y); break;
    case ACTIVATE_BLOCK: FireBlock(x, y); break;
    case ACTIVATE_COLOUR_BOMB: FireColourBomb(x, y); break;
    case ACTIVATE_PLUS: FirePlus(x, y); break;
    case ACTIVATE_BOMB_PLAIN:
    case ACTIVATE_BLOCK_LINE:
    case ACTIVATE_BOMB_LINE:
    case ACTIVATE_BOMB_BLOCK:
    case ACTIVATE_DIAGONALS_LINE:
    case ACTIVATE_BLOCK_DIAGONALS:
    case ACTIVATE_BOMB_DIAGONALS:
    case ACTIVATE_DOUBLE_BLOCK:
    case ACTIVATE_DOUBLE_BOMB:
    case ACTIVATE_DOUBLE_DIAGONALS: FireCombo(type, x, y, kindA, kindB, lineIndex); break;
    default: break;
    }
}

void CPlayground::FireLine(int type, int x, int y) {
    // The type doubles as a table index, so it must be 1 to 4: row, column, then the two
    // diagonals.
    const int dx = s_LineDirections[type - 1][0];
    const int dy = s_LineDirections[type - 1][1];
    const float px = CellCentre(x), py = CellCentre(y);
    AddBoardBurst(BoardBurst::Flash, px, py, 1.0f, COLOUR_WHITE, PARTICLE_LAYER_BOARD_TOP);
    const uint32_t colour = GetTokenColour(GetToken(x, y));
    AddStreak(px, py, STREAK_SPEED * dx, STREAK_SPEED * dy, colour);
    AddStreak(px, py, -STREAK_SPEED * dx, -STREAK_SPEED * dy, colour);
    int count = 1;
    // Both arms advance together from the cell. Nothing breaks the loop, so a gap or a refused
    // removal does not stop the sweep from reaching tokens beyond it.
    for (int k = 0; k <= 32; ++k) {
        const float timer = SweepTimer(k);
        if (HitPowerCell(x + k * dx, y + k * dy, timer, 5)) ++count;
        if (HitPowerCell(x - k * dx, y - k * dy, timer, 5)) ++count;
    }
    PlayBoardSound(SND_LINE_BLAST);
    AddActivationScore(count, 10, x, y);
    boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
    AddActivationCounters(type);
    fSettleDelay = 0.5f;
}

// Both diagonals (type 5) or the row and column (type 8) through the cell.
void CPlayground::FireCross(int type, int x, int y) {
    // One pair (a, b) yields four arms: (-a, -b), (a, b), (-b, a) and (b, -a). With b = 1 these
    // are the diagonals, with b = 0 the row and column.
    const int a = 1, b = type == ACTIVATE_DIAGONALS ? 1 : 0;
    const float px = CellCentre(x), py = CellCentre(y);
    AddBoardBurst(BoardBurst::Flash, px, py, 1.0f, COLOUR_WHITE, PARTICLE_LAYER_BOARD_TOP);
    AddStreak(px, py, -STREAK_SPEED * a, -STREAK_SPEED * b, COLOUR_WHITE);
    AddStreak(px, py, STREAK_SPEED * a, STREAK_SPEED * b, COLOUR_WHITE);
    AddStreak(px, py, -STREAK_SPEED * b, STREAK_SPEED * a, COLOUR_WHITE);
    AddStreak(px, py, STREAK_SPEED * b, -STREAK_SPEED * a, COLOUR_WHITE);
    int count = 1;
    for (int k = 0; k <= 32; ++k) {
        const float timer = SweepTimer(k);
        if (HitPowerCell(x - a * k, y - b * k, timer, 5)) ++count;
        if (HitPowerCell(x + a * k, y + b * k, timer, 5)) ++count;
        if (HitPowerCell(x - b * k, y + a * k, timer, 5)) ++count;
        if (HitPowerCell(x + b * k, y - a * k, timer, 5)) ++count;
    }
    PlayBoardSound(SND_LINE_BLAST);
    AddActivationScore(count, 20, x, y);
    boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
    AddActivationCounters(type);
}

void CPlayground::FireBlockBlast(int x, int y, const BlockBlast& blast) {
    // Starts at 0, unlike the line and cross, which start at 1; the centre is entry 0 of the
    // offsets and is counted if its removal is accepted.
    int count = 0;
    for (int i = 0; i < blast.cells; ++i)
        if (HitPowerCell(x + s_BlastOffsets[i][0], y + s_BlastOffsets[i][1], 0.2f, 5)) ++count;
    AddActivationScore(count, blast.scoreBase, x, y);
    AddActivationCounters(blast.activation);
    // A flash time of 0, as the plus passes, leaves out the shock wave that pushes nearby tokens
    // when the board is drawn.
    if (blast.flashTime > 0.0f)
        AddEffect(EFFECT_FLASH, BoardPos{x, y}, BoardPos{x, y}, EventParam(blast.flashTime), EventParam(0), 0);
    AddBoardBurst(BoardBurst::Big, CellCentre(x), CellCentre(y), blast.burstSize, COLOUR_WHITE,
                  PARTICLE_LAYER_BOARD_TOP);
    boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
    PlayBoardSound(blast.sound);
}

void CPlayground::FireBlock(int x, int y) { FireBlockBlast(x, y, {9, 10, ACTIVATE_BLOCK, 1.0f, 2.5f, SND_BLAST}); }

int CPlayground::FireColourTargets(int x, int y, int target) {
    int count = 0;
    for (int cx = iVisX; cx < iVisX + iVisW; ++cx) {
        for (int cy = iVisY; cy < iVisY + iVisH; ++cy) {
            BoardToken* token = GetToken(cx, cy);
            // Tokens that are already moving or being removed are left alone, even if their kind
            // matches.
            if (!token || token->iState != TOKEN_IDLE || token->iKind != target) continue;
            // The flight is added whether or not the removal is accepted; the count takes accepted
            // ones alone. The removal timer of 0.7 is slightly longer than the 0.6 given to the
            // flight.
            if (token->StartRemoval(0.7f, 4)) ++count;
            AddEffect(EFFECT_FLIGHT, BoardPos{x, y}, BoardPos{cx, cy}, EventParam(0.6f), EventParam(0), 0);
        }
    }
    return count;
}

void CPlayground::FireColourBomb(int x, int y) {
    PlayBoardSound(SND_COLOUR_BOMB);
    AddBoardBurst(BoardBurst::Flash, CellCentre(x), CellCentre(y), 0.5f, COLOUR_WHITE, PARTICLE_LAYER_BOARD_TOP);
    // The colour must be chosen before any removal starts, since the choice depends on what is on
    // the board.
    const int target = FindMostFrequentColour();
    const int count = FireColourTargets(x, y, target);
    AddActivationScore(count, 10, x, y);
    AddActivationCounters(ACTIVATE_COLOUR_BOMB);
}

void CPlayground::FirePlus(int x, int y) { FireBlockBlast(x, y, {5, 0, ACTIVATE_PLUS, 0.0f, 1.5f, SND_PLUS_BLAST}); }

int CPlayground::FindMostFrequentColour() const {
    int counts[16] = {};
    for (int cy = iVisY; cy < iVisY + iVisH; ++cy) {
        for (int cx = iVisX; cx < iVisX + iVisW; ++cx) {
            BoardToken* token = GetToken(cx, cy);
            // Obstacles are left out, but tokens in any state count, so the total for a kind can
            // exceed the idle tokens FireColourTargets then hits.
            if (!token || IsObstacleToken(token)) continue;
            if (token->iKind >= 0 && token->iKind < 16) ++counts[token->iKind];
        }
    }
    int best = 0, result = 0;
    for (int kind = 0; kind < 16; ++kind) {
        // With >= a tie goes to the higher kind: counts of 4, 6 and 6 for kinds 0, 1 and 2, with
        // none above, give 2.
        if (counts[kind] >= best) {
            best = counts[kind];
            result = kind;
        }
    }
    return result;
}
