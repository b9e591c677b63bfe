// Camera placement and stepping shared by the heads-up displays.

#include "ui/CustomInterface.h"

#include "ui/FrameState.h"

#include <cmath>

bool (*g_pfnHudStartTutorial)(int tutorial, bool force) = nullptr;
void (*g_pfnHudSetTutorialPointer)(int x1, int y1, int x2, int y2) = nullptr;

void CCustomInterface::SetupCamera() {
    camera.SetBounds(g_rcVirtualScreen, true, CAMLIMIT_HEIGHT, 768.0f, 768.0f);
    camera.StopMove();
    camera.Setup(g_rcLayout, 768, 683.0f, 384.0f, 1.0f);
}

void CCustomInterface::StepCamera(float elapsed, int* mx, int* my) {
    camera.SetViewport(g_rcLayout);
    camera.Update(elapsed, false, 0.0f, 0.0f, 0.0f);
    plat::Vector2 w{};
    camera.ScreenToWorld(&w, static_cast<float>(g_iMouseX), static_cast<float>(g_iMouseY));
    *mx = static_cast<int>(std::trunc(w.x));
    *my = static_cast<int>(std::trunc(w.y));
}
