#pragma once
// A sprite button of the heads-up displays, driven by a small step script:
// a press plays the click sound and pulses, a release inside posts
// CONTROLS_CLICK with the button's name hash, and each click advances the
// sprite to its next step (on/off buttons show their other state that way).

#include "core/GrowableArray.h"
#include "core/HashedString.h"
#include "media/StringsManager.h"

#include <cstdint>

class SpriteCollection;

enum CustomButtonOp : int32_t {
    BUTOP_IDLE = 0,
    BUTOP_PULSE = 1,
    BUTOP_NEXT_FRAME = 2,
    BUTOP_WAIT_RELEASE = 3,
};

struct CustomButtonStep {
    int32_t op;
    int32_t next;
    uint8_t stay;  // 1: stay until an event moves on; 0: go to next after one run
};

inline constexpr int CUSTOM_BUTTON_SCRIPT_STEPS = 4;
extern const CustomButtonStep g_CustomButtonScript[CUSTOM_BUTTON_SCRIPT_STEPS];

// Display origin of the buttons and the menu bar, in display units; whoever
// updates or draws them sets it first.
extern int g_HudOriginX;
extern int g_HudOriginY;

// The tutorial input lock, asked through this hook because the tutorial
// player lives above this layer; not installed means no tutorial is running.
extern bool (*g_pfnHudInputLocked)();

class CCustomButton {
public:
    CCustomButton(SpriteCollection* sheet, int animation, int step, const char* name);

    bool Update(float elapsed, int mx, int my, const float* offset);
    void Render(const float* offset, uint32_t colour);

    SpriteCollection* sheet = nullptr;
    StringEntry labelEntry;
    int32_t iconAnim = -1;
    int32_t iconStep = -1;
    int32_t lockOverlay = -1;
    int32_t animation = 0;
    int32_t step = 0;
    int32_t labelString = -1;
    int32_t labelFont = -1;
    int32_t scriptPos = 0;
    const CustomButtonStep* script = g_CustomButtonScript;
    float highlight = 0.0f;
    HashedString name;
    float pulse = 0.0f;
    uint8_t locked = 0;
    uint8_t disabled = 0;
    float disabledFade = 0.0f;
};

// The button whose name hash is that of name, or null.
CCustomButton* FindCustomButton(GrowableArray<CCustomButton*>& buttons, const char* name);
