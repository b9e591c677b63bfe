#pragma once
// The board's short animations that run beside its tokens (swaps, hints,
// streaks and flights of powers, covers, morphs, boosters, bonus flights, the
// praise banner): the effect record, its sixteen types, the activation types
// a combo swap carries, and the seam of the ribbon tails, which the effects
// need beyond the board services.

#include "board/Playground.h"
#include "core/Utils.h"

#include <cstdint>

enum BoardEffectType : int32_t {
    EFFECT_SWAP = 0,
    EFFECT_HINT = 1,
    EFFECT_FLASH = 2,
    EFFECT_COMBO_SWAP = 3,
    EFFECT_STREAK = 4,
    EFFECT_FLIGHT = 5,
    EFFECT_BLAST = 6,
    EFFECT_COVER = 7,
    EFFECT_TURN_BLOCKER = 8,
    EFFECT_SHUFFLE_MORPH = 9,
    EFFECT_TILE_MORPH = 10,
    EFFECT_BOOSTER_SINGLE = 11,
    EFFECT_BOOSTER_AREA = 12,
    EFFECT_BOOSTER_SHUFFLE = 13,
    EFFECT_BONUS_FLIGHT = 14,
    EFFECT_PRAISE = 15,
};
inline constexpr int BOARD_EFFECT_TYPE_COUNT = 16;

// What CPlayground::ActivatePower fires; a power code fires the type of the
// same number, the others come from two powers swapped together.
enum ActivationType : int32_t {
    ACTIVATE_NONE = 0,
    ACTIVATE_ROW = 1,
    ACTIVATE_COLUMN = 2,
    ACTIVATE_DIAGONAL_DOWN = 3,
    ACTIVATE_DIAGONAL_UP = 4,
    ACTIVATE_DIAGONALS = 5,
    ACTIVATE_BLOCK = 6,
    ACTIVATE_COLOUR_BOMB = 7,
    ACTIVATE_ROW_AND_COLUMN = 8,
    ACTIVATE_BOMB_PLAIN = 9,
    ACTIVATE_BLOCK_LINE = 10,
    ACTIVATE_BOMB_LINE = 11,
    ACTIVATE_BOMB_BLOCK = 12,
    ACTIVATE_DIAGONALS_LINE = 13,
    ACTIVATE_BLOCK_DIAGONALS = 14,
    ACTIVATE_BOMB_DIAGONALS = 15,
    ACTIVATE_DOUBLE_BLOCK = 16,
    ACTIVATE_DOUBLE_BOMB = 17,
    ACTIVATE_DOUBLE_DIAGONALS = 18,
    ACTIVATE_PLUS = 19,
};
inline constexpr int ACTIVATION_TYPE_COUNT = 20;

// One running effect, owned by the board's effect list.
struct BoardEffect {
    int32_t iLayer = 0;  // 0 under the board camera, 1 above the HUD
    int32_t iType = EFFECT_SWAP;
    float fX = 0.0f;
    float fY = 0.0f;
    BoardPos cellA;  // streaks, praise and bonus flights carry points here
    BoardPos cellB;
    float fTime = 0.0f;
    float fDuration = 0.0f;
    float fAlpha = 0.0f;
    float fSpin = 0.0f;
    int32_t iPhase = 0;
    SpriteAnimInstance sprite;  // never advanced: shows one frame
    float fFromX = 0.0f;  // a streak's velocity
    float fFromY = 0.0f;
    float fToX = 0.0f;
    float fToY = 0.0f;
    int32_t iParam1 = 0;  // activation type, new kind, praise number or ribbon tail
    int32_t iParam2 = 0;  // line index of a combo swap
    float fParam = 0.0f;
    uint32_t dwColour = 0xFFFFFFFFu;
};

// The ribbon tails of the particle manager that streaks and bonus flights
// drag behind them. The default has no tails (index -1), which only leaves
// the ribbons undrawn.
class IBoardTails {
public:
    virtual ~IBoardTails() = default;
    // A free tail, or -1 when none is free.
    virtual int GetFreeTail(int /*anim*/, int /*frame*/, float /*pointRate*/, float /*fadeSpeed*/,
                            uint32_t /*colour*/) {
        return -1;
    }
    // Called with -1 as well when GetFreeTail had no tail; that call does nothing.
    virtual void SetTailHead(int /*tail*/, float /*x*/, float /*y*/, float /*halfWidth*/) {}
};

// The seam in use; never null. Set* with nullptr restores the default.
IBoardTails& BoardTails();
void SetBoardTails(IBoardTails* service);

// Small helpers of the board's cosmetic calls, shared by the token, effect,
// power and combo sources.
inline void PlayBoardSound(int index) {
    BoardSound().Play(index, 0);
}
inline void AddBoardBurst(BoardBurst kind, float x, float y, float size, uint32_t colour, int layer) {
    BoardBurstArgs args;
    args.kind = kind;
    args.x = x;
    args.y = y;
    args.size = size;
    args.colour = colour;
    args.layer = layer;
    BoardParticles().AddBurst(args);
}
// A cosmetic random value in lo..hi from the 15-bit rand.
float BoardRandRange(float lo, float hi);
