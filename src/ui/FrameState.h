#pragma once
// The shell's per-frame state that the controls read and the frame callbacks
// write (the mouse position is core's, in core/Utils.h).

#include "core/Utils.h"
#include "platform/Math2D.h"

#include <cstdint>

extern int32_t g_iLeftState, g_iRightState;  // 0 up, 1 pressed this frame, 2 held, 3 released this frame
extern float g_fMouseDeltaX, g_fMouseDeltaY;  // pointer movement since the previous frame move
extern uint8_t g_bTransitionActive;           // a game-state fade runs: buttons take no input
extern FloatRect g_rcLayout;
extern plat::Vector2 g_vScreenCenter;
