#pragma once
// The shell's per-frame state that the controls read, declared here with the
// frame callbacks' own types (they are defined with the frame callbacks), so
// the interface layer does not include the game layer's headers.

#include "core/Utils.h"
#include "platform/Math2D.h"

#include <cstdint>

extern int g_iMouseX, g_iMouseY;
extern int32_t g_iLeftState, g_iRightState;  // 0 up, 1 pressed this frame, 2 held, 3 released this frame
extern float g_fMouseDeltaX, g_fMouseDeltaY;  // pointer movement since the previous frame move
extern uint8_t g_bTransitionActive;           // a game-state fade runs: buttons take no input
extern FloatRect g_rcLayout;
extern plat::Vector2 g_vScreenCenter;
