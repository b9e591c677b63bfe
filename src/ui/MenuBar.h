#pragma once
// The expanding bar both heads-up displays show: the menu button, and the
// sounds, music, options and exit buttons that grow out of a panel once the
// bar is open. Its art is on the interface layers' sheet.

#include "core/GrowableArray.h"
#include "ui/CustomButton.h"
#include "ui/Volumes.h"

#include <cstdint>

// Animation indices of the interface layers' sheet the bar draws.
inline constexpr int MENUBAR_ANIM_PANEL = 22;
inline constexpr int MENUBAR_ANIM_MENU = 23;
inline constexpr int MENUBAR_ANIM_SOUNDS = 24;
inline constexpr int MENUBAR_ANIM_MUSIC = 25;
inline constexpr int MENUBAR_ANIM_OPTIONS = 26;
inline constexpr int MENUBAR_ANIM_EXIT = 27;

class CMenuBar {
public:
    CMenuBar();
    ~CMenuBar() { Release(); }
    CMenuBar(const CMenuBar&) = delete;
    CMenuBar& operator=(const CMenuBar&) = delete;

    bool Update(float elapsed, int mx, int my);
    void Render();
    void Release();
    void Toggle() { direction = -direction; }
    void Close() {
        if (direction == 1) direction = -1;
    }

    int32_t direction = -1;
    float openProgress = 0.0f;
    float buttonProgress = 0.0f;
    int32_t panelAnimation = MENUBAR_ANIM_PANEL;
    GrowableArray<CCustomButton*> buttons;
};
