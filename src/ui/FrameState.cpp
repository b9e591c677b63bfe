/*
 * Gives the shared frame globals their start values: a 1024 by 768 layout, buttons up.
 */
#include "ui/FrameState.h"

float g_fMouseDeltaX = 0.0f;
float g_fMouseDeltaY = 0.0f;
int32_t g_iLeftState = 0;
int32_t g_iRightState = 0;
uint8_t g_bTransitionActive = 0;
FloatRect g_rcLayout = {0.0f, 0.0f, 1024.0f, 768.0f};
plat::Vector2 g_vScreenCenter = {512.0f, 384.0f};
