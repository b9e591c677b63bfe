/*
 * Finds runs of equal tokens, marks them for removal and turns the outcome into powers, points,
 * stars and task progress. CollectMatches spreads from one cell through StartRemoval, and a
 * refusal there stops the spread. ResolveMatches does this across the board, while
 * ScoreSwapMatches takes such counts for the two cells of a swap; both choose powers through
 * GetPowerForMatch. AddScore leaves points pending on a cell until a call asks for a popup, so
 * layer hits are made before that call. Counters in iCounters hold the task progress, and
 * ShowScore copies the score into them.
 */
#include "board/Playground.h"

#include "core/RandomGenerator.h"
#include "core/WideFormat.h"
#include "media/SoundIndices.h"

#include <cstdint>
#include <numbers>

namespace {

constexpr int kRunScore = 150;       // a run of three, times the multiplier
constexpr int kLongRunScore = 50;    // per token of a longer run, times the multiplier
constexpr uint32_t kLayerScore = 500;
constexpr float kRemoveDelay = 0.2f;
constexpr char kScoreFont[] = "FONTID_L_V1";

bool InGrid(int x, int y) { return x >= 0 && x < BOARD_SIZE && y >= 0 && y < BOARD_SIZE; }

float RandUnit() { return static_cast<float>(Rand15()) / static_cast<float>(RAND15_MAX); }

} // namespace

// Returns true only when the token newly enters TOKEN_REMOVING, which callers rely on to count
// each token once. A protected token refuses unless it is locked.
bool BoardToken::StartRemoval(float delay, int flags) {
    if (iState > TOKEN_MOVING) return false;
    if (bProtected && iLock == 0) return false;
    iFlags |= flags;
    // A lock drops all removal flags, including ones set earlier, so a locked obstacle never
    // reaches the absorbing branch below.
    if (iLock != 0) iFlags &= ~REMOVE_FLAGS_MASK;
    // The flag is cleared again on each absorbed hit, so an unlocked obstacle gives way only to a
    // hit that comes without it, such as the one from HitNeighbours.
    if (iKind == TOKEN_OBSTACLE && (iFlags & REMOVE_SKIP_NEIGHBOURS)) {
        // The obstacle absorbs this hit.
        iFlags &= ~REMOVE_SKIP_NEIGHBOURS;
        return false;
    }
    iState = TOKEN_REMOVING;
    fRemoveTimer = delay;
    return true;
}

// Returns how many tokens were newly marked, and adds each to the count of the axis it was found
// on. The counts are never reset here, so the caller must start them at 0. An L of three across
// and three down, started at its corner, gives 5 tokens with counts 3 and 2.
int CPlayground::CollectMatches(int x, int y, int* horizontalCount, int* verticalCount) {
    const BoardToken* start = GetToken(x, y);
    if (!start || !start->bMatchable) return 0;
    const int kind = start->iKind;
    auto joins = [this, kind](int cx, int cy) {
        const BoardToken* t = InGrid(cx, cy) ? GetToken(cx, cy) : nullptr;
        // Tokens already marked do not join, which keeps the recursion from walking back over
        // them. The start cell is not tested, so a token marked just before the recursive call can
        // still find its run.
        return t && t->iKind == kind && t->iState < TOKEN_REMOVING;
    };
    int i = x, j = x, k = y, l = y;
    while (joins(i - 1, y)) --i;
    while (joins(j + 1, y)) ++j;
    while (joins(x, k - 1)) --k;
    while (joins(x, l + 1)) ++l;

    int total = 0;
    // A run of three or more through (x, y), from first to last along one
    // axis. Only a granted removal recurses: a token that refused stays
    // unmarked, and following it again would never end.
    auto removeRun = [&](int first, int last, bool horizontal) {
        if (last - first + 1 < 3) return;
        for (int p = first; p <= last; ++p) {
            const int cx = horizontal ? p : x;
            const int cy = horizontal ? y : p;
            BoardToken* t = GetToken(cx, cy);
            if (!t || t->iState >= TOKEN_REMOVING) continue;
            if (!t->StartRemoval(kRemoveDelay, 0)) continue;
            // The token must be marked before this call. The call looks along both axes from the
            // new cell, which is how crossing runs are picked up.
            const int more = CollectMatches(cx, cy, horizontalCount, verticalCount);
            *(horizontal ? horizontalCount : verticalCount) += 1;
            total += more + 1;
        }
    };
    removeRun(i, j, true);
    removeRun(k, l, false);
    return total;
}

// The counts decide the power, and a and b matter only for four tokens. Passing the same position
// twice rules out the diagonal powers.
int CPlayground::GetPowerForMatch(int tokens, int horizontalCount, int verticalCount, BoardPos a, BoardPos b) {
    if (tokens >= 7) return POWER_COLOUR_BOMB;
    if (tokens == 6) return POWER_DIAGONALS;
    if (tokens == 5) return POWER_BLOCK;
    if (tokens != 4) return POWER_NONE;
    float dx = static_cast<float>(a.x - b.x);
    float dy = static_cast<float>(a.y - b.y);
    // Flipping both signs makes the order of the cells irrelevant: (3,4) with (4,5) and (4,5) with
    // (3,4) both end as dx 1, dy 1 and give POWER_DIAGONAL_DOWN.
    if (dx < 0.0f) {
        dx = -dx;
        dy = -dy;
    }
    if (dx != 0.0f && dy != 0.0f) return dy > 0.0f ? POWER_DIAGONAL_DOWN : POWER_DIAGONAL_UP;
    if (horizontalCount >= 4) return POWER_COLUMN;
    if (verticalCount >= 4) return POWER_ROW;
    return POWER_NONE;
}

// Returns the number of start cells that led to a removal, not the number of tokens.
int CPlayground::ResolveMatches() {
    if (!ppBoard) return 0;
    int count = 0;
    // The outer ring of the visible area is not used as a starting point, though a run found from
    // inside can reach into it.
    for (int y = iVisY + 1; y <= iVisY + iVisH - 2; ++y) {
        for (int x = iVisX + 1; x <= iVisX + iVisW - 2; ++x) {
            BoardCell* cell = GetCell(x, y);
            if (!cell || !cell->IsTile()) continue;
            BoardToken* t = cell->pToken;
            if (!t || !t->bMatchable || t->iLock != 0 || t->iState >= TOKEN_REMOVING) continue;
            int h = 0, v = 0;
            const int n = CollectMatches(x, y, &h, &v);
            if (n > 0) ++count;
            if (n == 3) AddScore(static_cast<uint32_t>(kRunScore * iMultiplier), x, y, false);
            if (n > 3 && t->iPower == POWER_NONE) {
                t->SetPower(GetPowerForMatch(n, h, v, {0, 0}, {0, 0}), true);
                // The layer is hit before the popup score is added, so its 500 points are already
                // pending on the cell. Four tokens at multiplier 1 then show 700 in one popup
                // rather than 200.
                HitCellLayer(cell);
                HitNeighbours(x, y);
                AddScore(static_cast<uint32_t>(kLongRunScore * n * iMultiplier), x, y, true);
            }
        }
    }
    return count;
}

// The A counts belong to pressedCell and the B counts to targetCell. Each side is scored
// separately: 3 and 4 tokens at multiplier 1 give 150 and 200.
void CPlayground::ScoreSwapMatches(BoardPos pressedCell, BoardPos targetCell, int nA, int hA, int vA, int nB, int hB,
                                   int vB) {
    if (nA + nB < 3) return;
    BoardSound().SetFrequency(SND_CASCADE, 1.0f);
    BoardSound().Play(SND_CASCADE, 0);
    if (nA == 3) AddScore(static_cast<uint32_t>(kRunScore * iMultiplier), pressedCell.x, pressedCell.y, false);
    if (nB == 3) AddScore(static_cast<uint32_t>(kRunScore * iMultiplier), targetCell.x, targetCell.y, false);
    auto powerUp = [&](BoardPos at, int n, int h, int v) {
        BoardCell* cell = GetCell(at.x, at.y);
        BoardToken* t = cell ? cell->pToken : nullptr;
        if (n <= 3 || !t || t->iPower != POWER_NONE) return;
        // Both swap cells are passed on, so a diagonal swap that makes four yields a diagonal
        // power.
        t->SetPower(GetPowerForMatch(n, h, v, pressedCell, targetCell), true);
        HitCellLayer(cell);
        HitNeighbours(at.x, at.y);
        AddScore(static_cast<uint32_t>(n * iMultiplier * kLongRunScore), at.x, at.y, true);
    };
    powerUp(pressedCell, nA, hA, vA);
    powerUp(targetCell, nB, hB, vB);
}

// Breaks what lies directly beside a match, but not diagonally. Nothing spreads from a cell that
// is itself an obstacle.
void CPlayground::HitNeighbours(int x, int y) {
    if (InGrid(x, y) && IsObstacleCell(GetCell(x, y))) return;
    static constexpr int dx[4] = {-1, 0, 1, 0};
    static constexpr int dy[4] = {0, -1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        BoardToken* t = GetToken(x + dx[i], y + dy[i]);
        if (!t || t->iState != TOKEN_IDLE) continue;
        const int k = t->iKind;
        const bool breakable = k == TOKEN_OBSTACLE || k == TOKEN_SPREADING || k == TOKEN_FIXED ||
                               k == TOKEN_STAGE_1 || k == TOKEN_STAGE_2 || k == TOKEN_STAGE_3;
        // No flags are passed, so obstacles do not absorb this hit. Lock value 3 makes a token of
        // any kind breakable from beside it.
        if (breakable || t->iLock == 3) t->StartRemoval(kRemoveDelay, 0);
    }
}

void CPlayground::HitCellLayer(BoardCell* cell) {
    if (!cell || cell->iLayers <= 0) return;
    // Read before the layer count changes, because the last morph layer clears the flag and must
    // still count for its task.
    const bool morph = (cell->iFlags & CELL_MORPH) != 0;
    const float pi = std::numbers::pi_v<float>;
    for (int i = 0; i < 3; ++i) {
        BoardParticle p;
        p.anim = PARTICLE_ANIM_TILE_PIECES;
        p.animate = false;
        // Each layer has its own three frames: layer 2 uses 3 to 5, and a morph cell is shifted by
        // three layers, so its layer 1 uses 9 to 11. The pieces are therefore made before the
        // count drops.
        p.startFrame = 3 * (morph ? cell->iLayers + 3 : cell->iLayers) - 3 + i;
        p.x = static_cast<float>(CELL_SIZE * cell->iX) + static_cast<float>(Rand15()) / 468.1f;
        p.y = static_cast<float>(CELL_SIZE * cell->iY) + static_cast<float>(Rand15()) / 468.1f;
        p.vx = static_cast<float>(Rand15()) / 409.5875f - 40.0f;
        p.vy = static_cast<float>(Rand15()) / 409.5875f - 40.0f - 30.0f;
        p.ax = 0.0f;
        p.ay = 300.0f;
        p.lifetime = 0.6f;
        p.scale = 1.0f;
        p.scaleVelocity = -0.3f;
        p.angle = RandUnit() * 2.0f * pi - pi;
        p.spin = RandUnit() * 20.0f - 10.0f;
        p.fadeIn = 0.0f;
        p.fadeOut = 0.3f;
        p.colour = 0xFFFFFFFFu;
        p.layer = PARTICLE_LAYER_BOARD_PIECES;
        BoardParticles().AddParticle(p);
    }
    cell->iLayers -= 1;
    if (!BoardSound().IsPlaying(SND_TILE_LAYER)) BoardSound().Play(SND_TILE_LAYER, 0);
    if (morph) {
        if (cell->iLayers <= 0) cell->iFlags &= ~CELL_MORPH;
        AddTaskProgress(TASK_LAYERS, 1);
        AddTaskProgress(TASK_MORPH_LAYERS, 1);
    } else {
        AddTaskProgress(TASK_LAYERS, 1);
    }
    AddScore(kLayerScore, cell->iX, cell->iY, false);
}

// Returns the new total, or 0 when no points are given. Without a popup the points stay pending on
// the cell and appear in its next one. Negative coordinates add to the score alone.
uint32_t CPlayground::AddScore(uint32_t points, int x, int y, bool showPopup) {
    if (points == 0) return 0;
    iScore += points;
    ShowScore();
    fScorePulse = 1.0f;
    BoardCell* cell = (x >= 0 && y >= 0) ? GetCell(x, y) : nullptr;
    if (cell) {
        cell->iPendingScore += static_cast<int32_t>(points);
        if (showPopup && cell->iPendingScore > 0) {
            ShowScorePopup(cell->iPendingScore, CELL_SIZE * x + CELL_HALF, CELL_SIZE * y + CELL_HALF,
                           GetTokenColour(cell->pToken));
            cell->iPendingScore = 0;
        }
    }
    // Tested from the highest threshold down, since a score past the third also passes the other
    // two.
    if (iScore >= iStarScore3)
        iStars = 3;
    else if (iScore >= iStarScore2)
        iStars = 2;
    else if (iScore >= iStarScore1)
        iStars = 1;
    else
        iStars = 0;
    return iScore;
}

// Replaces the total and refreshes the display, but leaves iStars as it was; stars are worked out
// in AddScore.
void CPlayground::SetScore(uint32_t score) {
    iScore = score;
    ShowScore();
}

void CPlayground::ShowScore() {
    // The copy lets AreTasksComplete check a score task like any other counter.
    iCounters[TASK_SCORE] = static_cast<int32_t>(iScore);
    for (int i = 0; i < iTaskCount; ++i)
        if (tasks[i].iKind == TASK_SCORE) {
            tasks[i].fHighlight = 1.0f;
            break;
        }
    BoardStrings().SetString(STR_SCORE, WFormat(L"%d", iScore));
}

void CPlayground::ShowScorePopup(int points, int x, int y, uint32_t colour) {
    BoardFloatingText text;
    text.font = kScoreFont;
    text.text = WFormat(L"%d", points);
    text.x = static_cast<float>(x);
    text.y = static_cast<float>(y);
    text.vx = 0.0f;
    text.vy = -5.0f;
    text.ax = 0.0f;
    text.ay = -100.0f;
    text.lifetime = 0.8f;
    text.scale = 1.0f;
    text.scaleVelocity = -0.2f;
    text.angle = 0.0f;
    text.spin = (Rand15() & 1) ? 0.2f : -0.2f;
    text.fadeIn = 0.1f;
    text.fadeOut = 0.3f;
    text.colour = colour;
    text.key = 0;
    BoardParticles().AddFloatingText(text);
}

// The counter grows even when no task asks for this kind. Only the first task of the kind is
// highlighted, and the progress text and effect follow only if it is also the first visible task.
void CPlayground::AddTaskProgress(uint32_t kind, int amount) {
    if (kind >= static_cast<uint32_t>(TASK_COUNTERS)) return;
    iCounters[kind] += amount;
    int first = -1, match = -1;
    for (int i = 0; i < iTaskCount; ++i) {
        if (first < 0 && !tasks[i].bHidden) first = i;
        if (match < 0 && tasks[i].iKind == kind) match = i;
    }
    if (match < 0) return;
    tasks[match].fHighlight = 1.0f;
    if (match != first) return;
    BoardStrings().SetString(STR_TASK_PROGRESS,
                             WFormat(L"%d/%d", iCounters[kind], static_cast<int64_t>(tasks[match].iTarget)));
    // Signed, so a step past the target still completes the task.
    const int64_t remaining = static_cast<int64_t>(tasks[match].iTarget) - iCounters[kind];
    // True only on the step that crosses the target. With target 10, going from 9 to 11 gives
    // remaining -1 and -1 + 2 = 1, so the effect plays; a further step of 1 gives -2 + 1 = -1 and
    // stays silent.
    if (remaining <= 0 && remaining + amount > 0) {
        hud.PlayTaskEffect();
        BoardSound().Play(SND_PROGRESS, 0);
    }
}
