/*
 * Sets up and advances the motion state that particles and floating texts share; the owners
 * advance age and work out the fades themselves.
 */
#include "media/ParticleMotion.h"

void ParticleMotion::Start(const plat::Vector2* position, const plat::Vector2* acceleration,
                           const plat::Vector2* velocity, float life, float startScale, float growth,
                           float startAngle, float spin, float fadeInTime, float fadeOutTime, uint32_t colour) {
    x = position ? position->x : 0.0f;
    y = position ? position->y : 0.0f;
    ax = acceleration ? acceleration->x : 0.0f;
    ay = acceleration ? acceleration->y : 0.0f;
    vx = velocity ? velocity->x : 0.0f;
    vy = velocity ? velocity->y : 0.0f;
    lifetime = life;
    scale = startScale;
    scaleVelocity = growth;
    angle = startAngle;
    angularVelocity = spin;
    fadeIn = fadeInTime;
    fadeOut = fadeOutTime;
    age = 0.0f;
    // Only the top byte matters here: 0x80 gives 128 / 255, about 0.5.
    baseAlpha = static_cast<float>(colour >> 24) / 255.0f;
}

void ParticleMotion::Move(float dt) {
    // Velocity changes first, so the position already uses the new one: from rest, 300
    // acceleration and dt 0.1 give velocity 30 and a move of 3.
    vx += ax * dt;
    vy += ay * dt;
    x += vx * dt;
    y += vy * dt;
    angle += angularVelocity * dt;
    scale += scaleVelocity * dt;
}
