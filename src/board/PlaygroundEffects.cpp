// The update half of the board effects: the list, each type's set-up, its
// timing and motion, and what it does to the board when it ends.

#include "board/BoardEffect.h"
#include "board/Playground.h"

#include "board/BoardServices.h"
#include "core/EventParam.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "core/Utils.h"
#include "media/SoundIndices.h"

#include <cmath>
#include <numbers>

namespace {

IBoardTails g_DefaultTails;
// This pointer is never null: it starts on the default service, and SetBoardTails puts that back
// when given null, so BoardTails can dereference it without a check.
IBoardTails* g_pTails = &g_DefaultTails;

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr float TAIL_HALF_WIDTH = 30.0f;
constexpr float PI = std::numbers::pi_v<float>;

// Sprite animations the effects show (tiles sheet unless said).
constexpr int TILES_ANIM_COVER = 12;
constexpr int TILES_ANIM_TURN_BLOCKER = 14;
constexpr int TILES_ANIM_BLAST = 42;
constexpr int TILES_ANIM_BOOSTER_AREA = 43;
constexpr int TILES_ANIM_BOOSTER_SINGLE = 44;
constexpr int UI_ANIM_PRAISE = 39;
// Particle animations of the effects' trails.
constexpr int PARTICLE_ANIM_BUBBLE = 17;
constexpr int PARTICLE_ANIM_GLOW = 16;
constexpr int PARTICLE_ANIM_SPARK = 30;
constexpr int PARTICLE_ANIM_BONUS_SPARK = 24;
constexpr int PARTICLE_ANIM_TAIL = 26;

// Cell 0 gives CELL_HALF and each further cell adds CELL_SIZE. The same formula serves both axes,
// and the index is not range checked.
float Centre(int cell) {
    return static_cast<float>(CELL_HALF + CELL_SIZE * cell);
}

// The clamp comes before the conversion because callers pass alphas that a last fade step has
// pushed below 0. The colour's own top byte is dropped: an alpha of 0.5 becomes 127, so white
// turns into 0x7FFFFFFF.
uint32_t WithAlpha(uint32_t colour, float alpha) {
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    return (static_cast<uint32_t>(alpha * 255.0f) << 24) | (colour & 0x00FFFFFFu);
}

// A small fading particle near (x, y): the trails of swaps, streaks, morphs
// and bonus flights.
void TrailParticle(int anim, bool animate, int frame, float x, float y, float spread, uint32_t colour) {
    BoardParticle p;
    p.anim = anim;
    p.animate = animate;
    p.startFrame = frame;
    // A spread of 0 puts the particle exactly on (x, y), which the swap trail uses; other trails
    // scatter it in a square around the point.
    p.x = x + BoardRandRange(-spread, spread);
    p.y = y + BoardRandRange(-spread, spread);
    p.vx = BoardRandRange(-20.0f, 20.0f);
    p.vy = BoardRandRange(-20.0f, 20.0f);
    p.lifetime = 0.5f;
    p.scale = BoardRandRange(0.6f, 1.0f);
    p.scaleVelocity = -0.5f;
    p.angle = BoardRandRange(-PI, PI);
    p.spin = BoardRandRange(-2.0f, 2.0f);
    p.fadeOut = 0.3f;
    p.colour = colour;
    p.layer = PARTICLE_LAYER_BOARD_TOP;
    BoardParticles().AddParticle(p);
}

// Decides which running effects stop UpdateEffects from reporting idle. A type that is not listed
// blocks by default, so a new purely decorative effect has to be added here or the board will wait
// for it.
bool IsBlocking(const BoardEffect& e) {
    switch (e.iType) {
    case EFFECT_HINT:
    case EFFECT_FLASH:
    case EFFECT_COVER:
    case EFFECT_TURN_BLOCKER: return false;
    // Blocks only until the hit has landed. The swing back and the fade-out in phases 2 and 3 run
    // while the board goes on.
    case EFFECT_BOOSTER_SINGLE: return e.iPhase <= 1;
    default: return true;
    }
}

} // namespace

// Maps the raw random number linearly onto the range: 0 gives lo and RAND15_MAX gives hi, so for
// -20 to 20 a raw value of half the maximum gives 0.
float BoardRandRange(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(Rand15()) / RAND15_MAX;
}

IBoardTails& BoardTails() {
    return *g_pTails;
}

// Only the pointer is stored and it is never deleted here, so the service must outlive its use or
// be replaced by passing null.
void SetBoardTails(IBoardTails* service) {
    g_pTails = service ? service : &g_DefaultTails;
}

// The meaning of a, b, first and second depends on the type. Most types take board cells, but
// streaks, bonus flights and praise banners pass raw world positions, or even a velocity, through
// BoardPos. Check the case for a type before adding a call.
void CPlayground::AddEffect(int type, BoardPos a, BoardPos b, EventParam first, EventParam second, int layer) {
    BoardEffect* e = new BoardEffect;
    e->iType = type;
    e->cellA = a;
    e->cellB = b;
    e->iLayer = layer;
    const float ax = Centre(a.x), ay = Centre(a.y);
    const float bx = Centre(b.x), by = Centre(b.y);
    switch (type) {
    case EFFECT_SWAP:
    case EFFECT_COMBO_SWAP:
        e->fFromX = ax;
        e->fFromY = ay;
        e->fToX = bx;
        e->fToY = by;
        // A swap keeps its progress in the board's own timer, not in the effect, and StepConveyors
        // uses the same timer for its slide. It must therefore restart from 0 here, and
        // AdvanceSwap relies on one swap running at a time.
        fPhaseTimer = 0.0f;
        if (type == EFFECT_COMBO_SWAP) {
            // Both values are only stored here; AdvanceSwap hands them to ActivatePower once the
            // tokens have met.
            e->iParam1 = first.GetInt();
            e->iParam2 = second.GetInt();
        }
        PlayBoardSound(SND_SWAP);
        break;
    case EFFECT_HINT: break;
    case EFFECT_FLASH:
        e->fDuration = 0.6f;
        e->fParam = first.GetFloat();
        e->fX = ax;
        e->fY = ay;
        break;
    case EFFECT_STREAK:
        // Here a is a world position and b a velocity in units per second. The velocity is kept in
        // fFromX and fFromY, which for other types hold a start point.
        e->fX = static_cast<float>(a.x);
        e->fY = static_cast<float>(a.y);
        e->fFromX = static_cast<float>(b.x);
        e->fFromY = static_cast<float>(b.y);
        e->dwColour = first.value;
        // iParam1 keeps the tail's index, which AdvanceStreak needs on each step to move the head
        // along with the streak.
        e->iParam1 = BoardTails().GetFreeTail(PARTICLE_ANIM_TAIL, 3, 10.0f, 2.0f, WHITE);
        BoardTails().SetTailHead(e->iParam1, e->fX, e->fY, TAIL_HALF_WIDTH);
        break;
    case EFFECT_FLIGHT:
        e->fFromX = ax;
        e->fFromY = ay;
        e->fToX = bx;
        e->fToY = by;
        e->fDuration = first.GetFloat();
        // The flash appears at the target cell when the flight starts, not when it arrives.
        AddBoardBurst(BoardBurst::Flash, bx, by, 1.0f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        break;
    case EFFECT_BLAST: e->sprite.StartAtFrame(TILES_ANIM_BLAST, 0.0f, 0.0f, 0, WHITE); break;
    case EFFECT_COVER:
    case EFFECT_TURN_BLOCKER:
        // Several covers can start together, so the sound is played only when it is not already
        // running.
        if (!BoardSound().IsPlaying(SND_COVER)) PlayBoardSound(SND_COVER);
        e->fDuration = 1.0f;
        e->fX = ax;
        e->fY = ay;
        e->sprite.StartAtFrame(type == EFFECT_COVER ? TILES_ANIM_COVER : TILES_ANIM_TURN_BLOCKER, 0.0f, 0.0f, 0,
                               WHITE);
        break;
    case EFFECT_SHUFFLE_MORPH:
    case EFFECT_TILE_MORPH: {
        // The second parameter is the start value of a countdown. AdvanceMorph animates only the
        // stretch from 1 down to 0, so whatever exceeds 1 is a waiting time that lets tiles change
        // one after another.
        e->fTime = second.GetFloat();
        e->iParam1 = first.GetInt();
        BoardToken* token = GetToken(a.x, a.y);
        if (token) {
            // The old picture and colour have to be taken before SetKind changes the token. From
            // then on the board already holds the new kind, while bDrawn = 0 hides the token and
            // the effect shows the old picture until AdvanceMorph turns it back on.
            e->sprite.StartAtFrame(token->sprite.iAnim, 0.0f, 0.0f, token->sprite.iFrame, WHITE);
            e->dwColour = GetTokenColour(token);
            token->SetKind(first.GetInt());
            token->bDrawn = 0;
        }
        e->fX = ax;
        e->fY = ay;
        e->fParam = 1.0f;
        break;
    }
    case EFFECT_BOOSTER_SINGLE:
    case EFFECT_BOOSTER_AREA:
        e->fX = ax;
        e->fY = ay;
        // The sprite starts fully transparent because the advance methods fade it in and rewrite
        // its colour on each step.
        e->sprite.StartAtFrame(type == EFFECT_BOOSTER_SINGLE ? TILES_ANIM_BOOSTER_SINGLE : TILES_ANIM_BOOSTER_AREA,
                               0.0f, 0.0f, 0, WithAlpha(WHITE, 0.0f));
        AddBoardBurst(BoardBurst::Flash, ax, ay, 1.2f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        break;
    case EFFECT_BOOSTER_SHUFFLE: PlayBoardSound(SND_SHUFFLE); break;
    case EFFECT_BONUS_FLIGHT:
        // The start is a world position but the target is a board cell, since the flight ends on a
        // token. The cell stays in cellB for the score and the power given on arrival.
        e->fFromX = static_cast<float>(a.x);
        e->fFromY = static_cast<float>(a.y);
        e->fToX = bx;
        e->fToY = by;
        e->fX = e->fFromX;
        e->fY = e->fFromY;
        e->fDuration = first.GetFloat();
        e->iParam1 = BoardTails().GetFreeTail(PARTICLE_ANIM_TAIL, 0, 4.0f, 2.0f, second.value);
        BoardTails().SetTailHead(e->iParam1, e->fX, e->fY, TAIL_HALF_WIDTH);
        AddBoardBurst(BoardBurst::Flash, bx, by, 1.2f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        PlayBoardSound(SND_SLOT_CHARGED);
        break;
    case EFFECT_PRAISE:
        // Both ends are world positions here, so neither goes through Centre.
        e->fFromX = static_cast<float>(a.x);
        e->fFromY = static_cast<float>(a.y);
        e->fToX = static_cast<float>(b.x);
        e->fToY = static_cast<float>(b.y);
        e->fX = e->fFromX;
        e->fY = e->fFromY;
        e->fDuration = first.GetFloat();
        e->iParam1 = second.GetInt();
        // The sign of the second parameter picks the frame: -1 shows frame 1, while 0 or more
        // shows frame 0.
        e->sprite.StartAtFrame(UI_ANIM_PRAISE, 0.0f, 0.0f, second.GetInt() < 0 ? 1 : 0, WHITE);
        break;
    default: break;
    }
    // The list owns the effect once Add succeeds; when Add fails nobody else holds it, so it is
    // deleted here.
    if (FAILED(effects.Add(e))) delete e;
}

// Returns the first match in list order, or null when none is running. SettleWhenEffectsEnd uses
// it purely as a test for whether a type is still active.
BoardEffect* CPlayground::FindEffect(int type) const {
    for (BoardEffect* e : effects)
        if (e->iType == type) return e;
    return nullptr;
}

// Deletes the effects without running their end actions, so whatever an effect would have done to
// the board on ending does not happen. Walking downward keeps the indices still to be visited
// valid after each removal.
void CPlayground::RemoveEffects(int type) {
    for (int i = effects.GetSize() - 1; i >= 0; --i) {
        if (effects[i]->iType != type) continue;
        delete effects[i];
        effects.Remove(i);
    }
}

void CPlayground::FreeEffects() {
    for (BoardEffect* e : effects) delete e;
    effects.RemoveAll();
}

// Steps each effect through AdvanceEffect, then unlinks and deletes those that report their end.
// The result is true only when nothing ended in this call and no blocking effect is left. An
// effect that ends still counts as busy for that call, because its end action may just have
// changed the board.
bool CPlayground::UpdateEffects(float dt) {
    bool idle = true;
    // Downward from the last index taken now: effects added by an end action
    // are first advanced in the next call.
    for (int i = effects.GetSize() - 1; i >= 0; --i) {
        BoardEffect* e = effects[i];
        if (AdvanceEffect(e, dt)) {
            // End actions only ever append, so the effect is still at i.
            int at = effects[i] == e ? i : effects.IndexOf(e);
            if (at >= 0) effects.Remove(at);
            delete e;
            idle = false;
        } else if (IsBlocking(*e)) {
            idle = false;
        }
    }
    return idle;
}

// Advances one effect by dt; true when it ended (its end action has run).
bool CPlayground::AdvanceEffect(BoardEffect* e, float dt) {
    switch (e->iType) {
    case EFFECT_SWAP:
    case EFFECT_COMBO_SWAP: return AdvanceSwap(e, dt);
    case EFFECT_HINT:
        // A hint fades in within half a second and never ends by itself; it stays until
        // RemoveEffects or FreeEffects takes it away.
        e->fAlpha = std::fmin(e->fAlpha + 2.0f * dt, 1.0f);
        e->fTime += 5.0f * dt;
        return false;
    case EFFECT_FLASH:
        e->fTime += dt;
        return e->fTime >= e->fDuration;
    case EFFECT_STREAK: return AdvanceStreak(e, dt);
    case EFFECT_FLIGHT:
        // Fades in over the first quarter second and out over the last. With a duration of 1,
        // alpha is 0.4 at 0.1 s, 1 in the middle and 0.4 again at 0.9 s.
        e->fTime += dt;
        if (e->fTime < 0.25f)
            e->fAlpha = 4.0f * e->fTime;
        else if (e->fTime > e->fDuration - 0.25f)
            e->fAlpha = 4.0f * (e->fDuration - e->fTime);
        else
            e->fAlpha = 1.0f;
        return e->fTime >= e->fDuration;
    case EFFECT_BLAST:
        // The clock runs at double speed, so the limit of 4 is reached after two seconds. The
        // position is set here because AddEffect leaves it out for this type.
        e->fTime += 2.0f * dt;
        e->fX = Centre(e->cellA.x);
        e->fY = Centre(e->cellA.y);
        return e->fTime >= 4.0f;
    case EFFECT_COVER:
    case EFFECT_TURN_BLOCKER: return AdvanceCover(e, dt);
    case EFFECT_SHUFFLE_MORPH:
    case EFFECT_TILE_MORPH: return AdvanceMorph(e, dt);
    case EFFECT_BOOSTER_SINGLE: return AdvanceBoosterSingle(e, dt);
    case EFFECT_BOOSTER_AREA: return AdvanceBoosterArea(e, dt);
    case EFFECT_BOOSTER_SHUFFLE: return AdvanceBoosterShuffle(e, dt);
    case EFFECT_BONUS_FLIGHT: return AdvanceBonusFlight(e, dt);
    case EFFECT_PRAISE: {
        // The praise clock runs twice per frame, so a banner of d seconds
        // is gone after about d / 2.
        e->fTime = std::fmin(e->fTime + dt, e->fDuration);
        e->fTime += dt;
        float alpha = 1.0f;
        if (e->fTime < 0.5f)
            alpha = 2.0f * e->fTime;
        else if (e->fTime > e->fDuration - 0.5f)
            alpha = 2.0f * (e->fDuration - e->fTime);
        // The clamp is needed at the end, where the clock can pass the duration and make the
        // fade-out value negative.
        e->fAlpha = std::fmax(0.0f, std::fmin(alpha, 1.0f));
        // A duration of 0 counts as already arrived, which avoids dividing by zero.
        const float q = e->fDuration > 0.0f ? e->fTime / e->fDuration : 1.0f;
        e->fX = e->fFromX + (e->fToX - e->fFromX) * q;
        e->fY = e->fFromY + (e->fToY - e->fFromY) * q;
        e->sprite.dwColor = WithAlpha(WHITE, e->fAlpha);
        return e->fTime >= e->fDuration;
    }
    // An unknown type ends on its first step, so it cannot stay in the list and block the board.
    default: return true;
    }
}

// Slides the tokens between the two cell centres for a quarter of a second, the timer gaining 4
// per second. Only the drawn positions change on the way; the cells keep their tokens until the
// timer reaches 1, when a plain swap exchanges them and a combo swap removes both and fires the
// combined power.
bool CPlayground::AdvanceSwap(BoardEffect* e, float dt) {
    BoardCell* cellA = GetCell(e->cellA.x, e->cellA.y);
    BoardCell* cellB = GetCell(e->cellB.x, e->cellB.y);
    BoardToken* tokenA = cellA ? cellA->pToken : nullptr;
    BoardToken* tokenB = cellB ? cellB->pToken : nullptr;
    fPhaseTimer += 4.0f * dt;
    if (fPhaseTimer >= 1.0f) {
        fPhaseTimer = 1.0f;
        if (e->iType == EFFECT_SWAP) {
            if (cellA && cellB) {
                cellA->pToken = tokenB;
                cellB->pToken = tokenA;
                for (BoardCell* cell : {cellA, cellB}) {
                    // One of the cells may be empty, in which case the swap simply moves the
                    // single token across.
                    if (!cell->pToken) continue;
                    cell->pToken->pCell = cell;
                    cell->pToken->fX = cell->fCentreX;
                    cell->pToken->fY = cell->fCentreY;
                }
            }
        } else {
            // The kinds are read before the removals start, since ActivatePower needs them
            // afterwards. An empty cell counts as kind 0.
            const int kindA = tokenA ? tokenA->iKind : 0;
            const int kindB = tokenB ? tokenB->iKind : 0;
            for (BoardToken* token : {tokenA, tokenB}) {
                if (!token) continue;
                // The power is cleared first, so both tokens go into removal with POWER_NONE and
                // the combined power comes from the ActivatePower call below.
                token->iPower = POWER_NONE;
                token->StartRemoval(0.2f, 0);
            }
            ActivatePower(e->iParam1, e->cellB.x, e->cellB.y, kindA, kindB, e->iParam2);
            AddBoardBurst(BoardBurst::Flash, e->fToX, e->fToY, 0.8f, WHITE, PARTICLE_LAYER_BOARD_TOP);
        }
        return true;
    }
    const float s = SmoothStep(fPhaseTimer);
    const float dx = (e->fToX - e->fFromX) * s, dy = (e->fToY - e->fFromY) * s;
    if (tokenA) {
        tokenA->fX = e->fFromX + dx;
        tokenA->fY = e->fFromY + dy;
    }
    // In a combo swap only the first token slides; the second waits in its cell for the first to
    // arrive on top of it.
    if (tokenB && e->iType == EFFECT_SWAP) {
        tokenB->fX = e->fToX - dx;
        tokenB->fY = e->fToY - dy;
    }
    if (g_TickBank.Fired(50)) {
        for (BoardToken* token : {tokenA, tokenB})
            if (token)
                TrailParticle(PARTICLE_ANIM_BUBBLE, true, Rand15() % 10, token->fX, token->fY, 0.0f,
                              GetTokenColour(token));
    }
    return false;
}

bool CPlayground::AdvanceStreak(BoardEffect* e, float dt) {
    // The streak ends once the point it started this frame from is off screen.
    plat::Vector2 screen;
    // The effect lives in world coordinates and the layout rectangle in screen coordinates, so the
    // point has to go through the camera before the test.
    boardCamera.WorldToScreen(&screen, e->fX, e->fY);
    FloatRect layout;
    BoardScreen().GetLayoutRect(&layout.x, &layout.y, &layout.w, &layout.h);
    if (!IsPointInRectF(screen.x, screen.y, &layout)) return true;
    e->fX += e->fFromX * dt;
    e->fY += e->fFromY * dt;
    e->fAlpha = std::fmin(e->fAlpha + 3.0f * dt, 1.0f);
    BoardTails().SetTailHead(e->iParam1, e->fX, e->fY, TAIL_HALF_WIDTH);
    if (g_TickBank.Fired(25)) {
        TrailParticle(PARTICLE_ANIM_GLOW, false, 0, e->fX, e->fY, 10.0f, e->dwColour);
        TrailParticle(PARTICLE_ANIM_GLOW, false, 0, e->fX, e->fY, 10.0f, e->dwColour);
        TrailParticle(PARTICLE_ANIM_SPARK, true, 0, e->fX, e->fY, 15.0f, WHITE);
    }
    return false;
}

// The clock runs at double speed, so the duration of 1 set in AddEffect lasts half a second. Only
// then is the token changed: a cover locks it in place, while a turn blocker turns it into a
// spreading obstacle.
bool CPlayground::AdvanceCover(BoardEffect* e, float dt) {
    e->fTime += 2.0f * dt;
    BoardToken* token = GetToken(e->cellA.x, e->cellA.y);
    // A cover is opaque from the first step, whereas a turn blocker fades out the token beneath
    // it: at a clock of 0.25 the token's alpha is 0.75.
    if (e->iType == EFFECT_COVER)
        e->fAlpha = 1.0f;
    else if (token && e->fDuration > 0.0f)
        token->fAlpha = 1.0f - e->fTime / e->fDuration;
    if (e->fTime < e->fDuration) return false;
    if (token) {
        if (e->iType == EFFECT_COVER) {
            token->iLock = 3;
            token->bMovable = 0;
            token->iCountdownA = 0;
            token->iCountdownB = 0;
        } else {
            // The fade has left the token at about 0, so without this the new obstacle would be
            // invisible.
            token->fAlpha = 1.0f;
            token->SetKind(TOKEN_SPREADING);
            token->iPower = POWER_NONE;
            token->iCountdownA = 0;
            token->iCountdownB = 0;
            token->bMatchable = 0;
            token->bMovable = 0;
        }
    }
    if (e->iType == EFFECT_TURN_BLOCKER && token) bSpreadDone = 1;
    // The tokens' bMovable flag has just changed, so the fall graph is built again before anything
    // falls.
    BuildFallGraph();
    return true;
}

bool CPlayground::AdvanceMorph(BoardEffect* e, float dt) {
    BoardToken* token = GetToken(e->cellA.x, e->cellA.y);
    const float before = e->fTime;
    const bool shuffle = e->iType == EFFECT_SHUFFLE_MORPH;
    e->fTime -= shuffle ? dt : 2.0f * dt;
    // True once, on the step that crosses 0.5. The comparison includes 0.5 itself because the
    // first tile of a reshuffle starts with exactly that value.
    if (before >= 0.5f && e->fTime < 0.5f) {
        // Half-way the picture of the old token becomes the new one.
        const int anim = shuffle ? e->iParam1 : (token ? token->sprite.iAnim : e->sprite.iAnim);
        e->sprite.StartAtFrame(anim, 0.0f, 0.0f, 0, WHITE);
    }
    const float v = std::fmax(0.0f, std::fmin(1.0f - e->fTime, 1.0f));
    const float cx = Centre(e->cellA.x), cy = Centre(e->cellA.y);
    if (shuffle) {
        // The radius grows from 0 to 60 and shrinks back while the angle makes two full turns, so
        // the tile spirals out and returns to its centre. At v = 0.25 the radius is about 42 and
        // the angle half a turn.
        const float r = 60.0f * std::sin(PI * v);
        const float angle = 4.0f * PI * v;
        e->fX = cx + r * std::sin(angle);
        e->fY = cy + r * std::cos(angle);
    } else {
        // Falls from 1 to 0 at half-way, just when the picture is replaced, and climbs back to 1.
        e->fParam = std::fabs(std::cos(PI * v));
        if (g_TickBank.Fired(50)) TrailParticle(PARTICLE_ANIM_BUBBLE, true, 0, cx, cy, 25.0f, e->dwColour);
    }
    if (e->fTime > 0.0f) return false;
    if (token) {
        // Undoes the hiding done in AddEffect; without it the token would stay on the board
        // unseen.
        token->bDrawn = 1;
        if (!shuffle) token->sprite.iFrame = 0;
    }
    return true;
}

// Phase 0 fades in, phase 1 lasts 0.2 s and ends with the hit, phase 2 runs fTime back from 1 to 0
// in a quarter second, and phase 3 fades out in half a second.
bool CPlayground::AdvanceBoosterSingle(BoardEffect* e, float dt) {
    switch (e->iPhase) {
    case 0:
        e->fAlpha += 2.0f * dt;
        if (e->fAlpha >= 1.0f) {
            e->fAlpha = 1.0f;
            e->iPhase = 1;
            e->fTime = 0.0f;
        }
        break;
    case 1:
        e->fTime += 5.0f * dt;
        if (e->fTime >= 1.0f) {
            PlayBoardSound(SND_BOOSTER_HIT);
            e->iPhase = 2;
            BoardToken* token = GetToken(e->cellA.x, e->cellA.y);
            // A token that is already being removed is left alone, so it is neither removed nor
            // scored a second time.
            if (token && token->iState < TOKEN_REMOVING) {
                token->StartRemoval(0.2f, 0);
                AddScore(static_cast<uint32_t>(50 * iMultiplier), e->cellA.x, e->cellA.y, false);
                AddBoardBurst(BoardBurst::Swirl, e->fX, e->fY, 1.0f, GetTokenColour(token), PARTICLE_LAYER_BOARD_TOP);
            }
        }
        break;
    case 2:
        e->fTime -= 4.0f * dt;
        if (e->fTime <= 0.0f) e->iPhase = 3;
        break;
    default:
        e->fAlpha -= 2.0f * dt;
        break;
    }
    e->sprite.dwColor = WithAlpha(WHITE, e->fAlpha);
    // The phase is tested too, because alpha is also close to 0 at the start of the fade-in.
    return e->iPhase == 3 && e->fAlpha <= 0.0f;
}

bool CPlayground::AdvanceBoosterArea(BoardEffect* e, float dt) {
    if (e->iPhase == 0) {
        e->fTime += dt;
        e->fAlpha = std::fmin(e->fAlpha + 4.0f * dt, 1.0f);
        if (e->fTime >= 1.0f) {
            e->iPhase = 1;
            int started = 0;
            for (int i = 0; i < 9; ++i) {
                BoardToken* token = GetToken(e->cellA.x + s_BlastOffsets[i][0], e->cellA.y + s_BlastOffsets[i][1]);
                // Counts only idle tokens whose removal really started; positions without a token
                // are skipped.
                if (token && token->iState == TOKEN_IDLE && token->StartRemoval(0.2f, 5)) ++started;
            }
            // The 10 guarantees a base score. With a multiplier of 1, nine removed tokens give (9
            // + 10) * 50 = 950, and none still gives 500.
            AddScore(static_cast<uint32_t>((iMultiplier * started + 10) * 50), e->cellA.x, e->cellA.y, false);
            AddEffect(EFFECT_FLASH, e->cellA, e->cellA, EventParam(1.0f), EventParam(0), 0);
            AddBoardBurst(BoardBurst::Big, e->fX, e->fY, 2.5f, WHITE, PARTICLE_LAYER_BOARD_TOP);
            boardCamera.Shake(SHAKE_AMPLITUDE, SHAKE_DECAY);
            PlayBoardSound(SND_BLAST);
        }
    } else {
        e->fAlpha -= 8.0f * dt;
    }
    e->sprite.dwColor = WithAlpha(WHITE, e->fAlpha);
    return e->iPhase == 1 && e->fAlpha <= 0.0f;
}

// Phase 0 lasts half a second and ends by starting the reshuffle, phase 1 holds for one second and
// phase 2 fades out in half a second. fParam runs through all phases without being reset.
bool CPlayground::AdvanceBoosterShuffle(BoardEffect* e, float dt) {
    e->fParam += dt;
    switch (e->iPhase) {
    case 0:
        e->fTime += 2.0f * dt;
        e->fAlpha = std::fmin(e->fAlpha + 2.0f * dt, 1.0f);
        if (e->fTime >= 1.0f) {
            e->fTime = 0.0f;
            e->iPhase = 1;
            // Hands the board to StepReshuffle. Sub-state 7 tells it that a booster asked, so it
            // leaves out the banner texts and uses tile morphs.
            iBoardState = BOARD_RESHUFFLE;
            iSubState = 7;
        }
        return false;
    case 1:
        e->fTime += dt;
        if (e->fTime >= 1.0f) {
            e->fTime = 0.0f;
            e->iPhase = 2;
        }
        return false;
    default:
        e->fAlpha = std::fmax(e->fAlpha - 2.0f * dt, 0.0f);
        e->fTime += 2.0f * dt;
        return e->fTime >= 1.0f;
    }
}

bool CPlayground::AdvanceBonusFlight(BoardEffect* e, float dt) {
    if (e->iPhase == 0) {
        e->fTime += dt;
        e->fAlpha = std::fmin(e->fAlpha + 3.0f * dt, 1.0f);
        const float q = e->fDuration > 0.0f ? e->fTime / e->fDuration : 1.0f;
        e->fX = e->fFromX + (e->fToX - e->fFromX) * q;
        e->fY = e->fFromY + (e->fToY - e->fFromY) * q;
        BoardTails().SetTailHead(e->iParam1, e->fX, e->fY, TAIL_HALF_WIDTH);
        if (g_TickBank.Fired(60)) {
            TrailParticle(PARTICLE_ANIM_BUBBLE, true, 0, e->fX, e->fY, 15.0f, WHITE);
            TrailParticle(PARTICLE_ANIM_BONUS_SPARK, true, 0, e->fX, e->fY, 15.0f, WHITE);
        }
        if (e->fTime >= e->fDuration) {
            e->fParam = 0.0f;
            e->iPhase = 1;
            AddBoardBurst(BoardBurst::Star, e->fToX, e->fToY, 1.0f, WHITE, PARTICLE_LAYER_BOARD_TOP);
            AddScore(2000, e->cellB.x, e->cellB.y, true);
            BoardToken* token = GetToken(e->cellB.x, e->cellB.y);
            if (token) {
                // The mask keeps two bits, so the power is one of 1 to 4 and never 0; a raw value
                // of 7 gives 4.
                token->SetPower((Rand15() & 3) + 1, true);
                PlayBoardSound(SND_BOOSTER_POWER);
            }
        }
        return false;
    }
    e->fAlpha = std::fmax(e->fAlpha - 2.0f * dt, 0.0f);
    e->fParam += 2.0f * dt;
    return e->fParam >= 1.0f;
}
