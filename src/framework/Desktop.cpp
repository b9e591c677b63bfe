/*
 * Measures the desktop through the framework; g_rcDesktop keeps the last good size and starts at
 * the design size.
 */
#include "framework/Desktop.h"

#include "framework/Framework.h"

FloatRect g_rcDesign = {0.0f, 0.0f, 1024.0f, 768.0f};
FloatRect g_rcDesktop = {0.0f, 0.0f, 1024.0f, 768.0f};
uint8_t g_bWideDesktop = 0;

bool IsWideAspect(float width, float height) {
    if (!(height > 0.0f)) return false;
    // 1024 / 768 rounds to the same float as the constant, so exact 4:3 passes.
    return width / height >= 1.3333334f;
}

bool GetDesktopRect() {
    int w = 0, h = 0;
    if (!DXUTQueryDesktopSize(w, h) || w <= 0 || h <= 0) return false;
    g_rcDesktop = {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};
    return true;
}

bool IsWideDesktop(bool windowed) {
    if (windowed) return false;
    if (!GetDesktopRect()) return false;
    return IsWideAspect(g_rcDesktop.w, g_rcDesktop.h);
}
