/*
 * Works out how tokens can fall across the board, then moves them. BuildFallGraph classifies the
 * cells and, through LinkCell, stores up to three outgoing and three incoming links per cell;
 * BreakFallCircles then cuts loops. ApplyGravity runs on that graph: FillCell starts at an empty
 * cell and takes a token from the cell feeding it, or makes one at a spawn cell. Links and
 * iFlowState are shared by these steps and reflect bMovable as it was when the graph was built.
 * WatchSettle ends a settle that stops making progress.
 */
#include "board/Playground.h"

#include "core/Logger.h"
#include "media/SoundIndices.h"

#include <cmath>
#include <utility>
#include <vector>

// Tells ApplyGravity which side to try first. It flips after a call that moved something, so a gap
// that both sides could feed is not filled from the same side each time.
bool g_bPullSideAFirst = false;

namespace {

// Fall offsets per gravity: straight, diagonal A, diagonal B.
constexpr int kFallDX[4][3] = {{0, -1, 1}, {1, 1, 1}, {0, -1, 1}, {-1, -1, -1}};
// The row is the gravity, the column the link slot, and y grows downwards. With gravity down,
// (5,3) leads straight to (5,4), through slot 1 to (4,4) and through slot 2 to (6,4).
constexpr int kFallDY[4][3] = {{-1, -1, -1}, {0, -1, 1}, {1, 1, 1}, {0, -1, 1}};

// Every walk over the grid is capped: a chain longer than the grid has cells
// has come round in a circle, which level data must not make the game follow.
constexpr int kMaxWalk = BOARD_SIZE * BOARD_SIZE;
// A gravity pass moves each token at most once (a moved token is no longer
// idle), so passes end long before this.
constexpr int kMaxPasses = 4 * BOARD_SIZE * BOARD_SIZE;

bool ValidGravity(int g) { return g >= GRAVITY_UP && g <= GRAVITY_LEFT; }

float GravityX(int g) { return ValidGravity(g) ? static_cast<float>(GRAVITY_DX[g]) : 0.0f; }
float GravityY(int g) { return ValidGravity(g) ? static_cast<float>(GRAVITY_DY[g]) : 0.0f; }

bool IsIdle(const BoardToken* t) { return t && t->iState == TOKEN_IDLE; }

void ClearLinks(BoardCell* cell) {
    for (int i = 0; i < 3; ++i) {
        cell->pFallTo[i] = nullptr;
        cell->pFallFrom[i] = nullptr;
        cell->bFallToPortal[i] = 0;
        cell->bFallFromPortal[i] = 0;
    }
    cell->bLinked = 0;
}

} // namespace

// Writes this cell's out links and the matching in links of its targets, then follows them if
// recurse is set. Setting bLinked first makes the recursion stop on circles and shared targets.
// The result counts this cell's own links only.
int CPlayground::LinkCell(BoardCell* cell, bool recurse) {
    if (!cell || !cell->IsTile() || cell->bLinked) return 0;
    // Only the out links are cleared; a source linked earlier may already have written the in
    // links.
    for (int i = 0; i < 3; ++i) {
        cell->pFallTo[i] = nullptr;
        cell->bFallToPortal[i] = 0;
    }
    cell->bLinked = 1;
    const int gravity = cell->iGravity;
    if (!ValidGravity(gravity)) return 0;

    int links = 0;
    int g = gravity;
    int px = cell->iX, py = cell->iY;
    bool skipped = false;
    // The straight link may pass over cells that are not tiles, turning with their gravity. From
    // (4,2) with gravity down, a non-tile at (4,3) with gravity right sends the walk on to (5,3).
    for (int step = 0; step < kMaxWalk && ValidGravity(g); ++step) {
        px += GRAVITY_DX[g];
        py += GRAVITY_DY[g];
        if (!IsInVisibleRect(px, py)) break;
        BoardCell* p = GetCell(px, py);
        if (p->IsTile() && p->iGravity == OppositeGravity(g)) break;
        if (!ValidGravity(p->iGravity) || (p->iFlags & CELL_BARRIER)) break;
        uint8_t portal = 0;
        // A portal counts only on the first step; once the walk has passed over a cell, a portal
        // entry is treated like an ordinary cell.
        if (!skipped && (p->iFlags & CELL_PORTAL_IN)) {
            BoardCell* target = GetCell(p->iPortalX, p->iPortalY);
            if (!target) break;
            p = target;
            px = p->iX;
            py = p->iY;
            portal = 2;
        }
        if (p->IsTile() && p->iFlowState != FLOW_FIXED) {
            cell->pFallTo[0] = p;
            cell->bFallToPortal[0] = portal;
            // A target has one slot for its straight source, so a later link replaces an earlier
            // one, whose own out link stays. Code that clears links must therefore compare the
            // pointer first.
            p->pFallFrom[0] = cell;
            p->bFallFromPortal[0] = portal;
            ++links;
            if (recurse) LinkCell(p, recurse);
            break;
        }
        if (p->pToken && !p->pToken->bMovable) break;
        g = p->iGravity;
        skipped = true;
    }

    for (int side = 1; side <= 2; ++side) {
        BoardCell* t = GetCell(cell->iX + kFallDX[gravity][side], cell->iY + kFallDY[gravity][side]);
        if (!t || !t->IsTile() || t->iGravity == OppositeGravity(gravity) || t->iFlowState == FLOW_FIXED ||
            !ValidGravity(t->iGravity))
            continue;
        // Seen from the target, a link from side A arrives on its side B.
        const int from = side == 1 ? 2 : 1;
        cell->pFallTo[side] = t;
        cell->bFallToPortal[side] = 0;
        t->pFallFrom[from] = cell;
        t->bFallFromPortal[from] = 0;
        ++links;
        if (recurse) LinkCell(t, recurse);
    }
    return links;
}

// Rebuilds links and flow states in steps that lean on each other: states choose the cells to link
// from, links carry the states onwards, and what is still indirect decides which cells may pull
// from the side. A cell left at FLOW_NONE is not reached by the flow, and FillCell keeps it empty.
void CPlayground::BuildFallGraph() {
    if (!ppBoard) return;
    for (int x = 1; x < BOARD_SIZE - 1; ++x) {
        for (int y = 1; y < BOARD_SIZE - 1; ++y) {
            BoardCell* cell = GetCell(x, y);
            cell->iFlowState = (cell->iFlags & CELL_SPAWN) ? FLOW_SPAWN : FLOW_NONE;
            if (cell->pToken) {
                // An immovable token overrides even a spawn cell: a fixed cell is refused as a
                // link target and is not filled.
                if (!cell->pToken->bMovable)
                    cell->iFlowState = FLOW_FIXED;
                else if (cell->iFlowState == FLOW_NONE)
                    cell->iFlowState = FLOW_INDIRECT;
            }
            ClearLinks(cell);
        }
    }

    const int x0 = iVisX, y0 = iVisY, x1 = iVisX + iVisW, y1 = iVisY + iVisH;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) {
            BoardCell* cell = GetCell(x, y);
            if (cell && (cell->iFlowState == FLOW_SPAWN || cell->iFlowState == FLOW_INDIRECT)) LinkCell(cell, true);
        }

    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) {
            BoardCell* cell = GetCell(x, y);
            if (!cell || (cell->iFlowState != FLOW_SPAWN && cell->iFlowState != FLOW_INDIRECT)) continue;
            BoardCell* c = cell->pFallTo[0];
            // Marks what lies straight downstream of a source. The walk ends at another spawn
            // cell, which starts a walk of its own, and at barriers and immovable tokens.
            for (int step = 0; c && step < kMaxWalk; ++step) {
                if (c->IsTile() && (c->iFlowState == FLOW_NONE || c->iFlowState == FLOW_INDIRECT))
                    c->iFlowState = FLOW_STRAIGHT;
                if (c->iFlowState == FLOW_SPAWN || (c->iFlags & CELL_BARRIER) || (c->pToken && !c->pToken->bMovable))
                    break;
                c = c->pFallTo[0];
            }
        }

    // Spreads the flow through all three links until a pass changes nothing. The comparison with
    // FLOW_SPAWN depends on the numeric order of the flow constants.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                BoardCell* cell = GetCell(x, y);
                if (!cell || !cell->IsTile() || cell->iFlowState < FLOW_SPAWN) continue;
                for (BoardCell* t : cell->pFallTo)
                    if (t && t->IsTile() && t->iFlowState == FLOW_NONE) {
                        t->iFlowState = FLOW_INDIRECT;
                        changed = true;
                    }
            }
        if (!changed) break;
    }

    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) {
            BoardCell* cell = GetCell(x, y);
            if (cell && cell->iFlowState == FLOW_INDIRECT) LinkCell(cell, true);
        }

    // Only the head of an indirect chain may pull from the side. With cells at y 4, 5 and 6
    // indirect and nothing feeding 4, cells 6 and 5 stay as they are because their source is
    // indirect, and 4 becomes FLOW_DIAGONAL.
    for (int y = y1 - 1; y >= y0 + 1; --y)
        for (int x = x0; x < x1; ++x) {
            BoardCell* cell = GetCell(x, y);
            if (!cell || cell->iFlowState != FLOW_INDIRECT) continue;
            const BoardCell* source = cell->pFallFrom[0];
            if (!source || (source->iFlowState != FLOW_INDIRECT && source->iFlowState != FLOW_DIAGONAL))
                cell->iFlowState = FLOW_DIAGONAL;
        }
    BreakFallCircles();
}

// A depth-first search with its own stack, so long chains use no call depth. The number beside a
// cell is the next out slot to try; after slot 2 the cell is done, and later walks skip it.
void CPlayground::BreakFallCircles() {
    // A walk along the out links from every cell; a link back to a cell of
    // the walk in progress closes a circle and is cut on both of its ends.
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state(BOARD_SIZE * BOARD_SIZE, kNew);
    auto index = [](const BoardCell* c) { return c->iX * BOARD_SIZE + c->iY; };
    std::vector<std::pair<BoardCell*, int>> path;
    int cut = 0;
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) {
            BoardCell* start = GetCell(x, y);
            if (state[index(start)] != kNew) continue;
            state[index(start)] = kOnPath;
            path.push_back({start, 0});
            while (!path.empty()) {
                // These references hold only until the push at the end of the turn, which may move
                // the vector's storage.
                auto& [cell, next] = path.back();
                if (next == 3) {
                    state[index(cell)] = kDone;
                    path.pop_back();
                    continue;
                }
                const int slot = next++;
                BoardCell* to = cell->pFallTo[slot];
                if (!to || state[index(to)] == kDone) continue;
                if (state[index(to)] == kOnPath) {
                    // The in link is cleared only where it names this cell, since another source
                    // may hold the slot. Both ends must go, because FillCell reads in links while
                    // the wave reads out links.
                    for (int from = 0; from < 3; ++from)
                        if (to->pFallFrom[from] == cell) {
                            to->pFallFrom[from] = nullptr;
                            to->bFallFromPortal[from] = 0;
                        }
                    cell->pFallTo[slot] = nullptr;
                    cell->bFallToPortal[slot] = 0;
                    ++cut;
                    continue;
                }
                state[index(to)] = kOnPath;
                path.push_back({to, 0});
            }
        }
    if (cut > 0)
        LogError(-2, __FILE__, __LINE__, L"Level %d: %d fall links that ran in a circle were cut", iLevelIndex, cut);
}

int CPlayground::CountEmptyFlowCells() const {
    int empty = 0;
    for (int x = iVisX; x < iVisX + iVisW; ++x)
        for (int y = iVisY; y < iVisY + iVisH; ++y) {
            const BoardCell* cell = GetCell(x, y);
            if (cell && cell->IsTile() && !cell->pToken && cell->iFlowState != FLOW_NONE &&
                cell->iFlowState != FLOW_FIXED)
                ++empty;
        }
    return empty;
}

// Returns true when the settle is over, because the board is still or because it was stuck too
// long. A least count of -1 means nothing is measured yet, so the first call after a reset counts
// as progress and sets the baseline.
bool CPlayground::WatchSettle(bool still, float dt) {
    if (still) {
        fSettleStall = 0.0f;
        iSettleLeastEmpty = -1;
        return true;
    }
    // Progress: the flow has fewer empty cells than ever in this settle, or
    // tokens started or finished leaving the board.
    int leaving = 0;
    for (int x = iVisX; x < iVisX + iVisW; ++x)
        for (int y = iVisY; y < iVisY + iVisH; ++y)
            if (const BoardToken* t = GetToken(x, y); t && (t->iState == TOKEN_REMOVING || t->iState == TOKEN_VANISHING))
                ++leaving;
    const int empty = CountEmptyFlowCells();
    // Returning to an old value is no progress: with leaving unchanged, counts of 5, 4, 5, 4
    // restart the clock for the first two only.
    if (iSettleLeastEmpty < 0 || empty < iSettleLeastEmpty || leaving != iSettleLeaving) {
        if (iSettleLeastEmpty < 0 || empty < iSettleLeastEmpty) iSettleLeastEmpty = empty;
        iSettleLeaving = leaving;
        fSettleStall = 0.0f;
        return false;
    }
    fSettleStall += dt;
    if (fSettleStall < SETTLE_STALL_SECONDS) return false;

    int placed = 0;
    for (int x = iVisX; x < iVisX + iVisW; ++x)
        for (int y = iVisY; y < iVisY + iVisH; ++y) {
            BoardCell* cell = GetCell(x, y);
            BoardToken* t = cell ? cell->pToken : nullptr;
            if (!t || t->iState != TOKEN_MOVING) continue;
            t->fX = cell->fCentreX;
            t->fY = cell->fCentreY;
            t->fSpeed = 0.0f;
            t->bViaPortal = 0;
            t->iState = TOKEN_IDLE;
            ++placed;
        }
    LogError(-2, __FILE__, __LINE__,
             L"Level %d: the board did not come to rest in %d s; %d moving tokens were put in their cells",
             iLevelIndex, static_cast<int>(SETTLE_STALL_SECONDS), placed);
    fSettleStall = 0.0f;
    iSettleLeastEmpty = -1;
    bFallsHeld = 1;
    return true;
}

// Returns how many tokens were created or moved, including those that refill the sources. With
// idle tokens at y 3, 4 and 5 above an empty 6 and no spawn cell, the call on 6 pulls 5, the
// recursion pulls 4 and then 3, and the result is 3.
int CPlayground::FillCell(BoardCell* cell, bool pullStraight, bool pullSideA, bool pullSideB) {
    if (!cell || cell->pToken || cell->iFlowState == FLOW_NONE || cell->iFlowState == FLOW_FIXED) return 0;

    int n = 0;
    if (cell->iFlowState == FLOW_SPAWN) {
        CreateToken(cell, -1);
        BoardToken* t = cell->pToken;
        // The new token starts one cell back against the gravity and takes the speed of a token
        // moving ahead of it, so the two keep their distance.
        t->fX = cell->fCentreX - CELL_SIZE * GravityX(cell->iGravity);
        t->fY = cell->fCentreY - CELL_SIZE * GravityY(cell->iGravity);
        t->iState = TOKEN_MOVING;
        for (const BoardCell* next : cell->pFallTo) {
            if (next && next->pToken && next->pToken->iState == TOKEN_MOVING) {
                t->fSpeed = next->pToken->fSpeed;
                break;
            }
        }
        // At most one branch marks the token, and a later counter advances only if the earlier
        // branches did not take it. With a collect period of 4 the fourth spawn is due; while
        // three collectables are on the board, it stays due for the following spawns.
        if (bHasCollectTask && iCollectPlaced < iCollectMax &&
            (++iCollectCounter >= iCollectPeriod && CountTokensOfKind(TOKEN_COLLECTABLE) < 3)) {
            iCollectCounter = 0;
            t->SetKind(TOKEN_COLLECTABLE);
            ++iCollectPlaced;
        } else if (bHasTask45 && ++iTask45Counter >= iTask45Period) {
            t->SetKind(TOKEN_OBSTACLE);
            iTask45Counter = 0;
        } else if (bHasTask43 && ++iTask43Counter >= iTask43Period) {
            t->iCountdownA = iTask43Value;
            iTask43Counter = 0;
        } else if (bHasTask44 && ++iTask44Counter >= iTask44Period) {
            t->iCountdownB = iTask44Value;
            iTask44Counter = 0;
        }
        n = 1;
    }

    // Needs a source holding a token. The token changes cells at once while fX and fY keep its old
    // place, so it still has to travel; through a portal it is put one cell before the new centre
    // instead. TOKEN_MOVING keeps it from being pulled again.
    auto pullFrom = [this, cell](int slot) {
        BoardCell* source = cell->pFallFrom[slot];
        BoardToken* t = source->pToken;
        source->pToken = nullptr;
        cell->pToken = t;
        t->pCell = cell;
        t->bViaPortal = cell->bFallFromPortal[slot];
        if (t->bViaPortal) {
            t->fX = cell->fCentreX - CELL_SIZE * GravityX(cell->iGravity);
            t->fY = cell->fCentreY - CELL_SIZE * GravityY(cell->iGravity);
            t->iPortalFromX = source->iX;
            t->iPortalFromY = source->iY;
            t->fPortalDirX = GravityX(source->iGravity);
            t->fPortalDirY = GravityY(source->iGravity);
        }
        t->iState = TOKEN_MOVING;
        return source;
    };

    // A spawn cell that just made its token takes nothing more.
    if (pullStraight && !cell->pToken && cell->pFallFrom[0] && IsIdle(cell->pFallFrom[0]->pToken)) {
        BoardCell* source = pullFrom(0);
        n += FillCell(source, pullStraight, pullSideA, pullSideB) + 1;
    }
    if (cell->iFlowState != FLOW_DIAGONAL) return n;
    // A side is tried only while nothing has arrived. The emptied source is refilled through its
    // straight link alone, so one side pull does not set off others.
    if (pullSideA && n == 0 && cell->pFallFrom[1] && IsIdle(cell->pFallFrom[1]->pToken)) {
        BoardCell* source = pullFrom(1);
        n = FillCell(source, true, false, false) + 1;
    }
    if (pullSideB && n == 0 && cell->pFallFrom[2] && IsIdle(cell->pFallFrom[2]->pToken)) {
        BoardCell* source = pullFrom(2);
        n = FillCell(source, true, false, false) + 1;
    }
    return n;
}

// Runs straight falls until none is left, and only then lets the sides fill what remains. Returns
// true when the final scan finds nothing moving or leaving, and also when there is no board.
bool CPlayground::ApplyGravity() {
    if (!ppBoard) return true;
    const int x0 = iVisX, y0 = iVisY, x1 = iVisX + iVisW, y1 = iVisY + iVisH;
    auto pass = [&](bool straight, bool sideA, bool sideB) {
        int moved = 0;
        for (int y = y1 - 1; y >= y0 + 1; --y)
            for (int x = x0; x < x1; ++x) moved += FillCell(GetCell(x, y), straight, sideA, sideB);
        return moved;
    };
    auto repeat = [&](bool straight, bool sideA, bool sideB) {
        int total = 0;
        for (int i = 0; i < kMaxPasses; ++i) {
            const int moved = pass(straight, sideA, sideB);
            if (moved == 0) break;
            total += moved;
        }
        return total;
    };
    int moved = repeat(true, false, false);
    const bool firstA = g_bPullSideAFirst;
    moved += repeat(false, firstA, !firstA);
    moved += repeat(false, !firstA, firstA);
    if (moved > 0) g_bPullSideAFirst = !g_bPullSideAFirst;

    bool settled = true;
    for (int y = y1 - 1; y >= y0 + 1; --y) {
        for (int x = x0; x <= x1 - 2; ++x) {
            BoardCell* cell = GetCell(x, y);
            if (!cell) continue;
            if (bHasCollectTask && (cell->iFlags & CELL_EXIT)) {
                static constexpr int sides[4] = {DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT};
                for (int side : sides) {
                    if (!(cell->iExitSides & side)) continue;
                    int dx = 0, dy = 0;
                    GetConveyorVector(side, &dx, &dy);
                    BoardCell* n = GetCell(x + dx, y + dy);
                    BoardToken* t = n ? n->pToken : nullptr;
                    if (!IsIdle(t) || t->iKind != TOKEN_COLLECTABLE) continue;
                    t->bProtected = 0;
                    if (t->iLock != 0) t->iFlags &= ~REMOVE_FLAGS_MASK;
                    t->fRemoveTimer = 0.2f;
                    t->iState = TOKEN_REMOVING;
                    BoardSound().Play(SND_PROGRESS, 0);
                    settled = false;
                }
            }
            BoardToken* t = cell->pToken;
            if (!t) continue;
            // Comes before the idle branch clears the speed, so the offset keeps the strength of
            // the last fall: a speed of 500 gives 1.0, and from 1250 on it stays at 2.5.
            if (std::fabs(t->fSpeed) > 0.1f) t->fLandOffset = std::fmin(std::fabs(t->fSpeed * 0.002f), 2.5f);
            if (t->iState != TOKEN_IDLE)
                settled = false;
            else
                t->fSpeed = 0.0f;
        }
    }
    return settled;
}

// Gives rising values to straight chains that begin at a spawn or diagonal cell: 1.0 at the head,
// 1.3 one link on, 1.9 three links on. Where chains meet, the last one visited wins.
void CPlayground::StartGravityWave() {
    if (ppBoard) {
        for (int x = iVisX; x < iVisX + iVisW; ++x)
            for (int y = iVisY; y < iVisY + iVisH; ++y) {
                BoardCell* cell = GetCell(x, y);
                if (!cell || (cell->iFlowState != FLOW_SPAWN && cell->iFlowState != FLOW_DIAGONAL)) continue;
                cell->fWave = 1.0f;
                BoardCell* c = cell->pFallTo[0];
                for (int k = 1; c && k <= kMaxWalk; ++k, c = c->pFallTo[0])
                    if (c->IsTile() && c->iFlowState != FLOW_NONE) c->fWave = 1.0f + 0.3f * static_cast<float>(k);
            }
    }
    fWaveTimer = 10.0f;
}
