#pragma once
// A free text that moves, spins, scales and fades like a particle (the
// board's score pop-ups). The manager's floating-text operations live in
// FloatingText.cpp.

#include "media/StringsManager.h"

#include <cstdint>

class CTexturedFont;

struct FloatingText {
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    float angle = 0.0f, angularVelocity = 0.0f;
    float lifetime = 2.0f, fadeOut = 0.0f, fadeIn = 0.0f;
    float ax = 0.0f, ay = 300.0f;
    float scale = 1.0f, scaleVelocity = 0.0f;
    StringEntry text;
    CTexturedFont* font = nullptr;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t key = 0;
    float age = 0.0f;
    float baseAlpha = 1.0f;
};
