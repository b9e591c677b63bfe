#pragma once
// The desktop measurement shared by the start-up, the mode switch and the
// layout: the design size, the monitor's size and whether it is wide.

#include "core/Utils.h"

#include <cstdint>

extern FloatRect g_rcDesign;   // (0, 0, 1024, 768): the design and windowed size
extern FloatRect g_rcDesktop;  // (0, 0, monitor width, height); g_rcDesign when unknown
extern uint8_t g_bWideDesktop; // the desktop is at least 4:3

// width / height in single precision >= 1.3333334 (4:3 itself counts).
bool IsWideAspect(float width, float height);
// Fills g_rcDesktop from the monitor of the framework's window; false when
// the video system cannot tell (g_rcDesktop then stays as it was).
bool GetDesktopRect();
// False when windowed or when the desktop cannot be measured.
bool IsWideDesktop(bool windowed);
