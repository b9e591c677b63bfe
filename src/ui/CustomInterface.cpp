// Camera placement and stepping shared by the heads-up displays.

#include "ui/CustomInterface.h"

#include "ui/CustomButton.h"
#include "ui/FrameState.h"
#include "ui/MenuBar.h"

#include <cmath>

// Sets up the displays' camera and, each frame, moves it and turns the mouse into display units.
// StepCamera has to run before UpdateMenuBar, which needs both the new view and the converted
// mouse.
bool (*g_pfnHudStartTutorial)(int tutorial, bool force) = nullptr;
void (*g_pfnHudSetTutorialPointer)(int x1, int y1, int x2, int y2) = nullptr;

void CCustomInterface::SetupCamera() {
    camera.SetBounds(g_rcVirtualScreen, true, CAMLIMIT_HEIGHT, 768.0f, 768.0f);
    camera.StopMove();
    camera.Setup(g_rcLayout, 768, 683.0f, 384.0f, 1.0f);
}

bool CCustomInterface::UpdateMenuBar(float elapsed, int mx, int my) {
    const FloatRect v = camera.GetVisibleRect();
    g_HudOriginX = static_cast<int>(std::trunc(v.x));
    g_HudOriginY = static_cast<int>(std::trunc(v.y + v.h));
    const bool consumed = menuBar ? menuBar->Update(elapsed, mx, my) : false;
    // Also set when there is no bar, since the level display's slot hit tests read this origin
    // afterwards.
    g_HudOriginX = static_cast<int>(std::trunc(v.x));
    g_HudOriginY = static_cast<int>(std::trunc(v.y));
    return consumed;
}

void CCustomInterface::StepCamera(float elapsed, int* mx, int* my) {
    camera.SetViewport(g_rcLayout);
    camera.Update(elapsed, false, 0.0f, 0.0f, 0.0f);
    plat::Vector2 w{};
    // Done after the camera step, so the position fits this frame's view.
    camera.ScreenToWorld(&w, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
    *mx = static_cast<int>(std::trunc(w.x));
    *my = static_cast<int>(std::trunc(w.y));
}
