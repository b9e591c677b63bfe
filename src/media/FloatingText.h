#pragma once
// A free text that moves, spins, scales and fades like a particle (the
// board's score pop-ups). The manager's floating-text operations live in
// FloatingText.cpp.

#include "media/ParticleMotion.h"
#include "media/StringsManager.h"

#include <cstdint>

class CTexturedFont;

struct FloatingText : ParticleMotion {
    StringEntry text;
    CTexturedFont* font = nullptr;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t key = 0;
};
