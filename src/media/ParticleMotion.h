#pragma once
// The motion particles and floating texts share: position, velocity and
// acceleration, spin and growth, and a lifetime with fades in and out.

#include "platform/Math2D.h"

#include <cstdint>

struct ParticleMotion {
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float ax = 0.0f, ay = 300.0f;
    float angle = 0.0f, angularVelocity = 0.0f;
    float scale = 1.0f, scaleVelocity = 0.0f;
    float lifetime = 2.0f, fadeOut = 0.0f, fadeIn = 0.0f;
    float age = 0.0f;
    float baseAlpha = 1.0f;  // the alpha of the starting colour, 0..1

    // Starts again at age 0; null vectors are (0, 0).
    void Start(const plat::Vector2* position, const plat::Vector2* acceleration, const plat::Vector2* velocity,
               float life, float startScale, float growth, float startAngle, float spin, float fadeInTime,
               float fadeOutTime, uint32_t colour);
    // One step of dt: the velocity by the acceleration, the position by the
    // velocity, the angle by the spin and the scale by the growth.
    void Move(float dt);
};
