#pragma once
// A timed announcement built from a string of the table: letters spinning or
// dropping in under a banner, a text popping in and shining, a wobbling timed
// text, a silent timer, and full-width banners. The manager's text-effect
// operations live in TextEffect.cpp.

#include <cstdint>
#include <vector>

class SpriteCollection;
class CCameraTransform;

enum TextEffectType : int32_t {
    TEXTFX_LETTERS_SPIN = 0,
    TEXTFX_LETTERS_DROP = 1,
    TEXTFX_POP = 2,
    TEXTFX_WOBBLE = 3,
    TEXTFX_SILENT = 4,
    TEXTFX_BANNER_ICON = 5,
    TEXTFX_BANNER = 6,
};

enum TextEffectPhase : int32_t {
    TEXTFX_PHASE_IN = 0,
    TEXTFX_PHASE_HOLD = 1,
    TEXTFX_PHASE_OUT = 2,
    TEXTFX_PHASE_HELD = 3, // held for good, until cleared
};

struct TextEffect {
    int32_t type = TEXTFX_POP;
    int32_t phase = TEXTFX_PHASE_IN;
    float x = 0.0f, y = 0.0f;
    int32_t fontIndex = 0;
    int32_t textWidth = 0;
    float progress = 0.0f;
    float scale = 1.0f;
    float hold = 0.0f;
    int32_t stringIndex = 0;
    int32_t letterCount = 0;
    uint8_t groupMask = 1;
    uint32_t colour = 0xFFFFFFFFu;
    std::vector<float> letterAlphas; // letter types only
};

struct StringEntry;

// The progress an effect is drawn with: its progress while fading in or out,
// held in 0..1 (a pop restarted below 0 by a negative hold shows nothing
// until it is back above 0), and 1 while held.
float GetTextEffectShownProgress(const TextEffect& effect);
// Letters a letter effect draws: those its stored alphas and the string's
// current text both have, as the table entry may have been rewritten since.
int GetTextEffectDrawnLetters(const TextEffect& effect, const StringEntry* text);

// Banner art and placement that belong to other screens: the interface
// sprite sheet (animations 20 and 21) and the application's camera, whose
// visible rectangle the banner spans. The game sets them at start-up; without
// them a banner shows only its text, at the virtual screen's centre.
struct TextEffectBannerSources {
    const SpriteCollection* interfaceSprites = nullptr;
    const CCameraTransform* applicationCamera = nullptr;
};

inline constexpr int TEXTFX_INTERFACE_ANIM_BANNER = 20;
inline constexpr int TEXTFX_INTERFACE_ANIM_ICON = 21;
inline constexpr int TEXTFX_INTERFACE_ICON_STEP = 5;
