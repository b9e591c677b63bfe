#pragma once
// Animation positions in Data/particles.bsx that the code addresses: the
// contract between the particle sheet and every screen that adds or draws
// particles. tools/mkdata/particles.cpp builds the sheet from this table and
// a test checks the generated file against it. The prefix keeps these apart
// from the board's own local names for the same positions.

#include <cstdint>

inline constexpr int PANIM_DEFAULT = 0;        // fresh records
inline constexpr int PANIM_SPARKLE_SMALL = 1;  // flash burst sparkles
inline constexpr int PANIM_SPARK = 2;          // star burst sparks, menu glows, map and board sparks
inline constexpr int PANIM_STAR_SPARKLE = 3;   // level-end star sparkles
inline constexpr int PANIM_GLOW_SOFT = 4;      // glitter centre, current map node glow
inline constexpr int PANIM_GLOW_TRAIL = 5;     // streak and bonus flight heads (step 5)
inline constexpr int PANIM_RAY = 6;            // ring burst rays (step 2)
inline constexpr int PANIM_RING = 7;           // rings and blasts (steps 0, 1)
inline constexpr int PANIM_HALO = 10;          // star burst ring, level-end rays
inline constexpr int PANIM_RAYS = 11;          // sparkles, praise rays, map marker (steps 1, 3, 5)
inline constexpr int PANIM_FLASH = 13;         // flashes (steps 0, 1)
inline constexpr int PANIM_LETTER_BANNER = 14; // banner under letter text effects
inline constexpr int PANIM_MAP_LIGHT = 15;     // map ambient lights (steps 6 to 9)
inline constexpr int PANIM_GLOW = 16;          // glows (steps 0 to 5)
inline constexpr int PANIM_BUBBLE = 17;        // bubbles, random start of 10, looped
inline constexpr int PANIM_SPARK_LONG = 24;    // glitter sparks, level-end sparks, bonus sparks
inline constexpr int PANIM_TILE_PIECES = 25;   // tile-layer pieces, three per layer count
inline constexpr int PANIM_TAIL = 26;          // ribbon tail texture (steps 0 to 3, image 0)
inline constexpr int PANIM_COVER_PIECES = 28;
inline constexpr int PANIM_LOCK_PIECES = 29;
inline constexpr int PANIM_STREAK_SPARK = 30;  // animated, looped
inline constexpr int PANIM_FIXED_PIECES = 31;  // steps 0 to 3
inline constexpr int PANIM_STAGE_1_PIECES = 35;
inline constexpr int PANIM_STAGE_2_PIECES = 36;    // steps 0 to 2
inline constexpr int PANIM_OBSTACLE_PIECES = 37;   // steps 0 to 2
inline constexpr int PANIM_LEAF = 40;          // map falling leaves, random start of 5
inline constexpr int PANIM_SHOCKWAVE = 41;     // big burst, animated once
inline constexpr int PANIM_STAR = 42;          // stars, random start of 5, looped
inline constexpr int PANIM_SPREADING_PIECES = 43;

// The sheet holds at least this many animations (0 to 43).
inline constexpr int PANIM_COUNT = 44;

// Steps each used animation needs: the highest step any caller starts at,
// plus one. Random starts (rand() mod n) need n steps.
struct ParticleAnimNeed {
    int anim;
    int steps;
    bool looped; // started at a random step and animated
};
inline constexpr ParticleAnimNeed PANIM_NEEDS[] = {
    {PANIM_DEFAULT, 1, false},
    {PANIM_SPARKLE_SMALL, 2, false},
    {PANIM_SPARK, 7, true},
    {PANIM_STAR_SPARKLE, 1, false},
    {PANIM_GLOW_SOFT, 1, false},
    {PANIM_GLOW_TRAIL, 6, false},
    {PANIM_RAY, 3, false},
    {PANIM_RING, 2, false},
    {PANIM_HALO, 1, false},
    {PANIM_RAYS, 6, true},
    {PANIM_FLASH, 2, false},
    {PANIM_LETTER_BANNER, 1, false},
    {PANIM_MAP_LIGHT, 10, false},
    {PANIM_GLOW, 6, false},
    {PANIM_BUBBLE, 10, true},
    {PANIM_SPARK_LONG, 1, false},
    {PANIM_TILE_PIECES, 18, false},
    {PANIM_TAIL, 4, false},
    {PANIM_COVER_PIECES, 1, false},
    {PANIM_LOCK_PIECES, 1, false},
    {PANIM_STREAK_SPARK, 4, true},
    {PANIM_FIXED_PIECES, 4, false},
    {PANIM_STAGE_1_PIECES, 1, false},
    {PANIM_STAGE_2_PIECES, 3, false},
    {PANIM_OBSTACLE_PIECES, 3, false},
    {PANIM_LEAF, 5, false},
    {PANIM_SHOCKWAVE, 1, false},
    {PANIM_STAR, 5, true},
    {PANIM_SPREADING_PIECES, 1, false},
};

// The ribbon tails divide texture coordinates by the size of this image, so
// it must have power-of-two sides.
inline constexpr int PARTICLE_TAIL_IMAGE = 0;
