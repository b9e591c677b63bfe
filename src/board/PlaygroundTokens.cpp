// Token life: the per-frame update of every token (landing bounce, motion,
// the end of a removal with locks, obstacle stages, score, hits and powers,
// and the vanish before deletion), the obstacle bursts, and the two
// end-of-turn obstacle phases (spreading obstacles and countdowns).

#include "board/BoardEffect.h"
#include "board/Playground.h"

#include "board/BoardServices.h"
#include "core/EventParam.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "media/SoundIndices.h"

#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr float PI = std::numbers::pi_v<float>;

// The removal of a token finishes once its timer has fallen to this many
// seconds; the rest of the timer is the vanish.
constexpr double REMOVAL_FINISH_TIME = 0.2;

// Particle animations of token life.
constexpr int PARTICLE_ANIM_EDGE_SPARK = 2;
constexpr int PARTICLE_ANIM_PORTAL_SWIRL = 11;
constexpr int PARTICLE_ANIM_LOCK_PIECES = 29;
constexpr int PARTICLE_ANIM_COVER_PIECES = 28;
constexpr int PARTICLE_ANIM_STAGE_1_PIECES = 35;
constexpr int PARTICLE_ANIM_STAGE_2_PIECES = 36;
constexpr int PARTICLE_ANIM_SPREADING_PIECES = 43;
constexpr int PARTICLE_ANIM_OBSTACLE_PIECES = 37;
constexpr int PARTICLE_ANIM_FIXED_PIECES = 31;

constexpr int PARTICLE_LAYER_BOARD_SPARKS = 3;
constexpr int PARTICLE_LAYER_BOARD_DEBRIS = 4;

// Pieces of a broken lock or obstacle thrown out from (x, y): frames are
// startFrames[i % frameCount]; gravity > 0 lets them fall.
void ThrowPieces(int anim, int count, const int* startFrames, int frameCount, float x, float y, float gravity,
                 int layer) {
    // The offset from (x, y) and the velocity share one direction, so a piece starts 10 to 35
    // units out and keeps flying away from the centre.
    for (int i = 0; i < count; ++i) {
        const float direction = BoardRandRange(-PI, PI);
        const float distance = BoardRandRange(10.0f, 35.0f);
        const float speed = BoardRandRange(40.0f, 70.0f);
        BoardParticle p;
        p.anim = anim;
        // A null startFrames gives frame 0 and skips the modulo, which is why callers without a
        // frame list may pass a frameCount of 0. With a list, frameCount must be at least 1 and no
        // larger than the list.
        p.startFrame = startFrames ? startFrames[i % frameCount] : 0;
        p.x = x + std::cos(direction) * distance;
        p.y = y + std::sin(direction) * distance;
        p.vx = std::cos(direction) * speed;
        p.vy = std::sin(direction) * speed;
        p.ay = gravity;
        p.lifetime = BoardRandRange(0.5f, 0.8f);
        p.scale = 1.0f;
        p.angle = BoardRandRange(-PI, PI);
        p.spin = BoardRandRange(-6.0f, 6.0f);
        p.fadeOut = 0.2f;
        p.layer = layer;
        BoardParticles().AddParticle(p);
    }
}

} // namespace

bool CPlayground::IsRemovalDue(float removeTimer) {
    // The float timer against the double threshold: a timer set to 0.2 is
    // still above it, so a 0.2 s removal finishes at the second update.
    return static_cast<double>(removeTimer) <= REMOVAL_FINISH_TIME;
}

// Rows run from the bottom up and leave out the outermost ring of the visible area: with iVisY 0
// and iVisH 10 they are 8 down to 1. When tokens fall down the screen, the lower one is therefore
// updated first, and the one behind it compares itself with a speed from this same frame.
void CPlayground::UpdateTokens(float dt) {
    if (!ppBoard) return;
    // One answer for the whole scan: while a cover or turn-blocker effect exists, the hard
    // spreading and fixed tokens glow fully, otherwise their glow is set back to 0.
    const bool covering = FindEffect(EFFECT_COVER) || FindEffect(EFFECT_TURN_BLOCKER);
    // The ticks are read once before the loops so that the cells share one result for this frame.
    const bool sparkTick = g_TickBank.Fired(50);
    const bool portalTick = g_TickBank.Fired(100);
    bool rebuild = false;
    for (int y = iVisY + iVisH - 2; y >= iVisY + 1; --y) {
        for (int x = iVisX + 1; x <= iVisX + iVisW - 2; ++x) {
            BoardCell* cell = GetCell(x, y);
            if (!cell) continue;
            if (bOddGravity && cell->IsTile() && cell->fWave > 0.0f)
                cell->fWave = std::fmax(cell->fWave - 7.0f * dt, 0.0f);
            // This stands before the tile test below, so a cell that is no tile can still show the
            // spark of its opposed edge.
            if (sparkTick && (cell->iOpposedEdge == 1 || cell->iOpposedEdge == 2)) EmitEdgeSpark(cell);
            BoardToken* token = cell->pToken;
            if (!cell->IsTile() || !token) continue;
            if (tilesSprites.IsAnimLooped(token->sprite.iAnim)) token->sprite.Update(&tilesSprites, dt, false);
            if (token->iKind == TOKEN_SPREADING_HARD || token->iKind == TOKEN_FIXED)
                token->fGlow = covering ? 1.0f : 0.0f;
            if (bHasPortals && token->iState == TOKEN_MOVING && token->bViaPortal && portalTick)
                EmitPortalTravel(cell, token);
            // One state is handled per token and frame: a token that changes state here meets its
            // next handler in the following update. UpdateVanish may delete the token, so nothing
            // after this switch may use the pointer.
            switch (token->iState) {
            case TOKEN_IDLE: UpdateLanding(token, dt); break;
            case TOKEN_MOVING: UpdateMotion(cell, token, dt); break;
            case TOKEN_REMOVING:
                // The timer is tested before it is lowered. The update that takes it to the
                // threshold does not finish the removal; the next one does.
                if (!IsRemovalDue(token->fRemoveTimer))
                    token->fRemoveTimer -= dt;
                else
                    FinishRemoval(cell, token, rebuild);
                break;
            case TOKEN_VANISHING: UpdateVanish(cell, token, dt, rebuild); break;
            default: break;
            }
        }
    }
    // The handlers only raise the flag, so several changes in one frame cost a single rebuild
    // here, after the scan.
    if (rebuild) BuildFallGraph();
}

// The caller lets through only edge values 1 and 2; in here everything except 2 is treated as the
// right edge.
void CPlayground::EmitEdgeSpark(BoardCell* cell) {
    // Where two gravities meet: along the bottom edge (2) or the right edge (1).
    const bool bottom = cell->iOpposedEdge == 2;
    const float along = BoardRandRange(-CELL_HALF, CELL_HALF);
    BoardParticle p;
    p.anim = PARTICLE_ANIM_EDGE_SPARK;
    p.animate = true;
    p.x = cell->fCentreX + (bottom ? along : CELL_HALF);
    p.y = cell->fCentreY + (bottom ? CELL_HALF : along);
    // The larger range goes along the edge and the small one across it, so sparks slide along the
    // border between the two gravities.
    const float drift = BoardRandRange(-20.0f, 20.0f), across = BoardRandRange(-5.0f, 5.0f);
    p.vx = bottom ? drift : across;
    p.vy = bottom ? across : drift;
    p.lifetime = BoardRandRange(0.5f, 1.1f);
    p.scale = BoardRandRange(1.0f, 1.4f);
    p.fadeIn = 0.1f;
    p.fadeOut = 0.3f;
    p.layer = PARTICLE_LAYER_BOARD_SPARKS;
    BoardParticles().AddParticle(p);
}

void CPlayground::EmitPortalTravel(BoardCell* cell, BoardToken* token) {
    // A gravity outside 0 to 3 falls back to down, which keeps the index inside the direction
    // tables.
    const int g = cell->iGravity >= 0 && cell->iGravity < 4 ? cell->iGravity : GRAVITY_DOWN;
    const float gx = static_cast<float>(GRAVITY_DX[g]), gy = static_cast<float>(GRAVITY_DY[g]);
    const float angle = std::atan2(gy, gx);
    BoardCell* from = GetCell(token->iPortalFromX, token->iPortalFromY);
    // The edge where the token enters this cell, and the edge of the entry it left.
    const float edges[2][2] = {
        {cell->fCentreX - gx * CELL_HALF, cell->fCentreY - gy * CELL_HALF},
        {from ? from->fCentreX + gx * CELL_HALF : 0.0f, from ? from->fCentreY + gy * CELL_HALF : 0.0f}};
    // Without an entry cell the second pair holds only zeros, so the loop stops after the first.
    // With a fall direction of (0, 1), the first pair is the middle of this cell's top edge and
    // the second the middle of the entry's bottom edge.
    for (int i = 0; i < (from ? 2 : 1); ++i) {
        BoardParticle swirl;
        swirl.anim = PARTICLE_ANIM_PORTAL_SWIRL;
        swirl.animate = true;
        swirl.x = edges[i][0];
        swirl.y = edges[i][1];
        swirl.lifetime = 0.4f;
        swirl.angle = angle;
        swirl.fadeIn = 0.05f;
        swirl.fadeOut = 0.2f;
        swirl.layer = PARTICLE_LAYER_BOARD_TOP;
        BoardParticles().AddParticle(swirl);
        BoardParticle spark;
        spark.anim = PARTICLE_ANIM_EDGE_SPARK;
        spark.animate = true;
        spark.x = edges[i][0];
        spark.y = edges[i][1];
        const float speed = BoardRandRange(60.0f, 80.0f);
        spark.vx = gx * speed;
        spark.vy = gy * speed;
        spark.lifetime = 0.4f;
        spark.fadeOut = 0.2f;
        spark.layer = PARTICLE_LAYER_BOARD_TOP;
        BoardParticles().AddParticle(spark);
    }
}

// A damped spring: the velocity grows with the offset and pulls it back, while a second term
// shrinks the offset by 5 times its size per second. With offset 6 and dt 0.01, the first update
// leaves offset 5.7 and velocity 0.057; the second first takes off 300 * 0.057 * 0.01 = 0.171.
void CPlayground::UpdateLanding(BoardToken* token, float dt) {
    // Velocity is exactly 0 with a positive offset at the start of a bounce, so this plays the
    // sound on the first update, before the velocity changes below.
    if (token->fLandVelocity == 0.0f && token->fLandOffset > 0.0f) PlayBoardSound(SND_TOKEN_LANDED);
    token->fLandOffset -= 300.0f * token->fLandVelocity * dt;
    token->fLandOffset -= 5.0f * token->fLandOffset * dt;
    token->fLandVelocity += token->fLandOffset * dt;
    // Both values must be small, because the offset also passes through 0 in mid-swing. The snap
    // to exact zeros matters: a leftover velocity would silence the sound test of the next
    // landing.
    if (std::fabs(token->fLandOffset) < 0.01f && std::fabs(token->fLandVelocity) < 0.01f) {
        token->fLandOffset = 0.0f;
        token->fLandVelocity = 0.0f;
    }
}

void CPlayground::UpdateMotion(BoardCell* cell, BoardToken* token, float dt) {
    // A token that is not yet opaque fades in while it moves, at 1 per second or faster: a speed
    // of 200 gives 200 * 0.02 = 4 per second.
    if (token->fAlpha < 1.0f)
        token->fAlpha = std::fmin(token->fAlpha + std::fmax(1.0f, token->fSpeed * 0.02f) * dt, 1.0f);
    // A token never overtakes the one it follows.
    BoardCell* next = cell->pFallTo[0];
    if (next && next->pToken && next->pToken->iState == TOKEN_MOVING && next->pToken->fSpeed < token->fSpeed)
        token->fSpeed = next->pToken->fSpeed;
    if (token->fSpeed < MAX_FALL_SPEED)
        token->fSpeed = std::fmin(token->fSpeed + FALL_ACCELERATION * dt, MAX_FALL_SPEED);
    const float step = token->fSpeed * dt;
    bool arrived = true;
    // Each axis advances by the full step on its own, and the token has arrived only when neither
    // axis had distance left to cover.
    for (float* axis : {&token->fX, &token->fY}) {
        const float centre = axis == &token->fX ? cell->fCentreX : cell->fCentreY;
        const float d = centre - *axis;
        if (d == 0.0f) continue;
        // Strictly greater: with 5 units left and a step of 5, the token is moved by the step but
        // still counts as moving, and the arrival is noticed in the next update, when the distance
        // is 0.
        if (step > std::fabs(d)) {
            *axis = centre;
        } else {
            *axis += d > 0.0f ? step : -step;
            arrived = false;
        }
    }
    // Once idle, the token is handled by UpdateLanding from the next update on.
    if (arrived) {
        token->iState = TOKEN_IDLE;
        token->bViaPortal = 0;
    }
}

// The end of a removal: a lock loses a level, an obstacle passes a stage, or
// the token scores, starts vanishing, hits its neighbours and its tile layer
// and fires its power.
void CPlayground::FinishRemoval(BoardCell* cell, BoardToken* token, bool& rebuild) {
    const int x = cell->iX, y = cell->iY;
    // A locked token survives its removal. Lock 2 drops to 1 and stays locked; lock 1 drops to 0
    // and the token can move again. The return keeps neighbours, tile layer and power out of it,
    // so those wait for a later removal of the unlocked token.
    if (token->iLock == 1 || token->iLock == 2) {
        PlayBoardSound(SND_LOCK_BROKEN);
        AddBoardBurst(BoardBurst::Swirl, token->fX, token->fY, 1.0f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        ThrowPieces(PARTICLE_ANIM_LOCK_PIECES, 4, nullptr, 0, token->fX, token->fY, 0.0f, PARTICLE_LAYER_BOARD_DEBRIS);
        token->iLock -= 1;
        token->iState = TOKEN_IDLE;
        AddScore(200, x, y, true);
        if (token->iLock <= 0) token->bMovable = 1;
        rebuild = true;
        return;
    }
    // Lock 3 is a separate kind of lock, not a third level: it goes straight to 0 instead of 2.
    // Breaking it also sets bSkipSpread, as does removing a spreading or fixed token further down.
    if (token->iLock == 3) {
        PlayBoardSound(SND_LOCK_BROKEN);
        AddBoardBurst(BoardBurst::Swirl, token->fX, token->fY, 1.0f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        ThrowPieces(PARTICLE_ANIM_COVER_PIECES, 6, nullptr, 0, token->fX, token->fY, 300.0f,
                    PARTICLE_LAYER_BOARD_DEBRIS);
        token->iLock = 0;
        token->iState = TOKEN_IDLE;
        token->bMovable = 1;
        AddScore(200, x, y, true);
        rebuild = true;
        bSkipSpread = 1;
        return;
    }
    if (token->iKind == TOKEN_STAGE_1 || token->iKind == TOKEN_STAGE_2) {
        const bool first = token->iKind == TOKEN_STAGE_1;
        // The two flags are written after SetKind, so they hold whatever SetKind does to them. The
        // token turns into the next stage and remains an immovable obstacle, which is why this
        // branch asks for no rebuild. Stage 3 is not caught here and goes on to vanish below.
        token->SetKind(first ? TOKEN_STAGE_2 : TOKEN_STAGE_3);
        token->bMatchable = 0;
        token->bMovable = 0;
        token->iState = TOKEN_IDLE;
        AddScore(200, x, y, true);
        PlayBoardSound(SND_OBSTACLE_BURST);
        ThrowPieces(first ? PARTICLE_ANIM_STAGE_1_PIECES : PARTICLE_ANIM_STAGE_2_PIECES, first ? 2 : 5, nullptr, 0,
                    token->fX, token->fY, 300.0f, PARTICLE_LAYER_BOARD_DEBRIS);
        AddBoardBurst(BoardBurst::Swirl, token->fX, token->fY, 1.0f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        return;
    }
    // No return here: this token goes on to score and vanish with the rest. Its sound and pieces
    // are made at this point because BurstObstacle has no row for its kind.
    if (token->iKind == TOKEN_SPREADING) {
        PlayBoardSound(SND_LOCK_BROKEN);
        ThrowPieces(PARTICLE_ANIM_SPREADING_PIECES, 6, nullptr, 0, token->fX, token->fY, 300.0f,
                    PARTICLE_LAYER_BOARD_DEBRIS);
        rebuild = true;
        bSkipSpread = 1;
    }
    if (token->iKind == TOKEN_COLLECTABLE) {
        AddScore(3000, x, y, false);
    } else if (IsObstacleToken(token)) {
        if (token->iKind == TOKEN_FIXED) bSkipSpread = 1;
        AddScore(200, x, y, false);
    }
    // Added on top of the score above, for a token whose countdown was still running when it was
    // removed.
    if (token->iCountdownA > 0 || token->iCountdownB > 0) AddScore(250, x, y, false);
    // The state changes before the hits and the power below, so whatever they reach finds this
    // token already vanishing and no longer under removal.
    token->iState = TOKEN_VANISHING;
    if (!(token->iFlags & REMOVE_SKIP_NEIGHBOURS)) HitNeighbours(x, y);
    if (!IsObstacleCell(cell)) HitCellLayer(cell);
    BurstObstacle(token);
    if (token->iPower != POWER_NONE) {
        // Cleared before it fires, so each token fires at most once.
        const int power = token->iPower;
        token->iPower = POWER_NONE;
        // The token is still on the board while its power runs; UpdateVanish deletes it once the
        // rest of the timer is used up.
        ActivatePower(power, x, y, 0, 0, 0);
    }
}

void CPlayground::UpdateVanish(BoardCell* cell, BoardToken* token, float dt, bool& rebuild) {
    // The cell's collected score is shown once and cleared. It has to happen while the token still
    // exists, because the popup takes its colour from it.
    if (cell->iPendingScore > 0) {
        ShowScorePopup(cell->iPendingScore, static_cast<int>(cell->fCentreX), static_cast<int>(cell->fCentreY),
                       GetTokenColour(token));
        cell->iPendingScore = 0;
    }
    // The countdown continues from what the removal left: 0.19 s at 0.016 s per update takes
    // twelve updates.
    token->fRemoveTimer -= dt;
    if (token->fRemoveTimer > 0.0f) return;
    if (!token->bMovable) rebuild = true;  // a token that blocked falls is gone
    // Progress and charge are booked at deletion, not when the removal begins, so a staged
    // obstacle counts under the last kind it had.
    const int kind = token->iKind;
    AddTaskProgress(static_cast<uint32_t>(kind), 1);
    hud.AddCharge(kind, 1);
    // The cell's pointer must be cleared along with the delete, since the scan and the fall code
    // tell an empty cell by its null pToken.
    delete token;
    cell->pToken = nullptr;
}

void CPlayground::BurstObstacle(BoardToken* token) {
    if (!token) return;
    AddBoardBurst(BoardBurst::Swirl, token->fX, token->fY, 1.0f, GetTokenColour(token), PARTICLE_LAYER_BOARD_TOP);
    static const int obstacleFrames[3] = {0, 1, 2};
    static const int fixedFrames[4] = {0, 1, 2, 3};
    // The sound, the white burst (if any) and the pieces of each obstacle.
    struct ObstacleBurst {
        // A token matches at most one row. Kinds without a row get just the coloured swirl above.
        int kind;
        int sound;
        bool whiteBurst;
        // When this is false, the burst type in the next field is not used.
        BoardBurst burst;
        int piecesAnim;
        int pieces;
        const int* frames;
        // Must equal the length of frames, because ThrowPieces wraps its index with it: six pieces
        // over four frames start at 0, 1, 2, 3, 0, 1.
        int frameCount;
    };
    static const ObstacleBurst bursts[] = {
        {TOKEN_OBSTACLE, SND_LOCK_BROKEN, false, BoardBurst::Swirl, PARTICLE_ANIM_OBSTACLE_PIECES, 6, obstacleFrames, 3},
        {TOKEN_FIXED, SND_OBSTACLE_STAGE, true, BoardBurst::Debris, PARTICLE_ANIM_FIXED_PIECES, 6, fixedFrames, 4},
        {TOKEN_STAGE_3, SND_OBSTACLE_BURST, true, BoardBurst::Swirl, PARTICLE_ANIM_STAGE_2_PIECES, 3, obstacleFrames, 3},
    };
    for (const ObstacleBurst& b : bursts) {
        if (token->iKind != b.kind) continue;
        PlayBoardSound(b.sound);
        if (b.whiteBurst) AddBoardBurst(b.burst, token->fX, token->fY, 1.0f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        ThrowPieces(b.piecesAnim, b.pieces, b.frames, b.frameCount, token->fX, token->fY, 300.0f,
                    PARTICLE_LAYER_BOARD_DEBRIS);
        break;
    }
}

namespace {

// Fixed tokens are left out on purpose of the marking that uses this: they spread covers through
// FloodBlockerArea instead of turning their neighbours.
bool IsSpreadingToken(const BoardToken* token) {
    return token && (token->iKind == TOKEN_SPREADING || token->iKind == TOKEN_SPREADING_HARD);
}

const int NEIGHBOURS[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};  // left, up, right, down

} // namespace

// Marks the cells that could be covered or turned, picks one of them at random and starts a single
// effect there. The result tells whether a spreading or fixed token is on the board, not whether
// an effect was started: it can be true with no cell to spread to.
bool CPlayground::SpreadBlockers() {
    if (!ppBoard) return false;
    // Indexed [x][y] with board coordinates, so these must stay below SPREAD_GRID_SIZE on both
    // axes.
    int32_t grid[SPREAD_GRID_SIZE][SPREAD_GRID_SIZE] = {};
    bool found = false;
    for (int y = iVisY; y < iVisY + iVisH; ++y) {
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            BoardCell* cell = GetCell(x, y);
            if (!cell || !cell->IsTile() || !cell->pToken) continue;
            const BoardToken* token = cell->pToken;
            // Tested before the lock filter, so a locked spreader still counts for the result,
            // although the neighbour test below accepts only unlocked ones.
            if (token->iKind == TOKEN_SPREADING || token->iKind == TOKEN_SPREADING_HARD || token->iKind == TOKEN_FIXED)
                found = true;
            if (token->iLock != 0 || IsObstacleToken(token)) continue;
            for (const auto& n : NEIGHBOURS) {
                const BoardToken* other = GetToken(x + n[0], y + n[1]);
                if (IsSpreadingToken(other) && other->iLock == 0) {
                    grid[x][y] |= SPREAD_CAN_TURN;
                    break;
                }
            }
        }
    }
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            const BoardToken* token = GetToken(x, y);
            if (token && token->iKind == TOKEN_FIXED) FloodBlockerArea(grid, x, y);
        }
    int count = 0;
    // Counts cells, not marks: a cell that can be both covered and turned counts once and is as
    // likely to be picked as the others.
    for (int y = iVisY; y < iVisY + iVisH; ++y)
        for (int x = iVisX; x < iVisX + iVisW; ++x)
            if (GetCell(x, y) && (grid[x][y] & (SPREAD_CAN_COVER | SPREAD_CAN_TURN))) ++count;
    if (count == 0) return found;
    // k marked cells are skipped in the same order and under the same condition as the count. With
    // a count of 5 and a draw of 12, k is 2 and the third marked cell is taken.
    int k = Rand15() % count;
    for (int y = iVisY; y < iVisY + iVisH; ++y) {
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            if (!GetCell(x, y) || !(grid[x][y] & (SPREAD_CAN_COVER | SPREAD_CAN_TURN))) continue;
            if (k-- > 0) continue;
            int options[2];
            int optionCount = 0;
            if (grid[x][y] & SPREAD_CAN_COVER) options[optionCount++] = EFFECT_COVER;
            if (grid[x][y] & SPREAD_CAN_TURN) options[optionCount++] = EFFECT_TURN_BLOCKER;
            // A cell with both marks gets either effect with about equal chance; with one mark the
            // index is 0.
            const int type = options[Rand15() % optionCount];
            AddEffect(type, BoardPos{x, y}, BoardPos{x, y}, EventParam(0), EventParam(0), 0);
            return found;
        }
    }
    return found;
}

// Walks from a fixed token through side-by-side tokens with lock 3 and marks the plain tokens at
// the rim. With a fixed token at (3,3), a lock 3 at (4,3) and a plain token at (5,3), the walk
// enters (4,3) and marks (5,3). Tokens with a running countdown are not marked.
void CPlayground::FloodBlockerArea(int32_t (*grid)[SPREAD_GRID_SIZE], int x, int y) {
    // Set on entry, before the recursion, or two neighbouring locked tokens would call each other
    // without end. The grid is shared by all starts, so a joined area is not walked again.
    grid[x][y] |= SPREAD_VISITED;
    for (const auto& n : NEIGHBOURS) {
        const int nx = x + n[0], ny = y + n[1];
        const BoardToken* token = GetToken(nx, ny);
        if (!token) continue;
        if (token->iLock == 0 && !IsObstacleToken(token) && token->iCountdownA == 0 && token->iCountdownB == 0)
            grid[nx][ny] |= SPREAD_CAN_COVER;
        else if (token->iLock == 3 && !(grid[nx][ny] & (SPREAD_CAN_COVER | SPREAD_VISITED)))
            FloodBlockerArea(grid, nx, ny);
    }
}

// Lowers counters by one per call, so it must run once per turn; StepSettle guards its phase with
// bCountdownsDone. The result tells whether an effect was started.
bool CPlayground::UpdateCountdowns() {
    if (!ppBoard) return false;
    bool fired = false;
    for (int y = iVisY; y < iVisY + iVisH; ++y) {
        for (int x = iVisX; x < iVisX + iVisW; ++x) {
            BoardCell* cell = GetCell(x, y);
            if (!cell || !cell->IsTile() || !cell->pToken) continue;
            BoardToken* token = cell->pToken;
            if (token->iCountdownA >= 1) {
                // A counter of 2 drops to 1 and nothing happens; the next call takes it to 0 and
                // fires. At 0 it is inert, so it does not fire twice.
                if (--token->iCountdownA < 1) {
                    AddEffect(EFFECT_COVER, BoardPos{x, y}, BoardPos{x, y}, EventParam(0), EventParam(0), 0);
                    fired = true;
                }
            } else if (token->iCountdownB >= 1) {
                // Reached only while counter A is not running, so a token carrying both starts on
                // B the turn after A has fired.
                if (--token->iCountdownB < 1) {
                    AddEffect(EFFECT_TURN_BLOCKER, BoardPos{x, y}, BoardPos{x, y}, EventParam(0), EventParam(0), 0);
                    fired = true;
                }
            }
        }
    }
    return fired;
}
