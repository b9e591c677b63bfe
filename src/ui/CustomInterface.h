#pragma once
// The hand-coded heads-up displays' common base: a sheet, an own camera over
// the 1366 by 768 virtual screen and a menu bar. The map's and the level's
// displays derive from it.

#include "media/CameraTransform.h"
#include "ui/CustomButton.h"
#include "ui/MenuBar.h"

class SpriteCollection;
namespace plat {
class RenderDevice;
}

// The tutorial player sits above this layer; the in-game display starts the
// booster tutorial through these hooks. Not installed: no tutorial starts.
extern bool (*g_pfnHudStartTutorial)(int tutorial, bool force);
extern void (*g_pfnHudSetTutorialPointer)(int x1, int y1, int x2, int y2);

class CCustomInterface {
public:
    virtual bool Update(float elapsed) = 0;
    virtual void Render(plat::RenderDevice* device) = 0;
    virtual void Release() = 0;

    float time = 0.0f;
    SpriteCollection* sheet = nullptr;
    CCameraTransform camera;
    CMenuBar* menuBar = nullptr;

protected:
    CCustomInterface() = default;
    ~CCustomInterface() = default;
    // Bounds, stop and placement shared by both displays' Init.
    void SetupCamera();
    // Viewport := layout, one camera step; the mouse in display units.
    void StepCamera(float elapsed, int* mx, int* my);
    // The menu bar's frame, anchored at the bottom-left corner of the visible
    // rectangle; true when it took the mouse. Leaves the display origin at
    // the top-left corner.
    bool UpdateMenuBar(float elapsed, int mx, int my);
};
