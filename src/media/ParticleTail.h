#pragma once
// One ribbon tail: the last points of a moving head, each segment fading on
// its own so the band shortens behind the head. The manager holds a fixed
// set of them; its tail operations live in ParticleTail.cpp.

#include <cstdint>

inline constexpr int PARTICLE_TAIL_COUNT = 200;
inline constexpr int PARTICLE_TAIL_POINTS = 15;
// Segments drawn at most, however many points are visible.
inline constexpr int PARTICLE_TAIL_MAX_SEGMENTS = 13;

struct ParticleTail {
    int32_t active = 0;
    float points[PARTICLE_TAIL_POINTS][2] = {}; // point 0 is the head
    float alphas[PARTICLE_TAIL_POINTS] = {};    // 0 invisible, negative not laid yet
    float halfWidth = 0.0f;
    float timer = 0.0f;     // counts down from 1; a point is laid when it ran out
    float pointRate = 0.0f; // timer decrease per second
    float fadeSpeed = 0.0f; // alpha decrease per second
    float uLeft = 0.0f, vTop = 0.0f, uRight = 1.0f, vBottom = 1.0f;
    uint32_t colour = 0xFFFFFFFFu;

    void Clear() { *this = ParticleTail(); }
};
