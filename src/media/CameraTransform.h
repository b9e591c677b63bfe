#pragma once
// The one 2-D camera of the program: maps a world rectangle onto a screen
// rectangle (its viewport) with a uniform scale, keeps the visible area inside
// optional bounds and size limits, moves toward a target (at once, by a
// spring, or by drag scrolling with inertia and elastic margins), shakes, and
// converts points and extents between screen and world. Every screen object
// owns one and puts it on the device with SetViewCamera before it draws.

#include "core/Utils.h"
#include "platform/Math2D.h"

#include <cstdint>

namespace plat {
class RenderDevice;
}

enum CameraMoveMode : int32_t {
    CAMMOVE_NONE = 0,
    CAMMOVE_SPRING = 1,
    CAMMOVE_DRAG = 2,
};

enum CameraLimitMode : int32_t {
    CAMLIMIT_NONE = 0,
    CAMLIMIT_WIDTH = 1,
    CAMLIMIT_HEIGHT = 2,
};

class CCameraTransform {
public:
    CCameraTransform();

    // viewport := (x, y, w, h); view height := |viewHeight| (0 = take the
    // viewport height at the next update); position and target := (px, py,
    // zoom); velocity := 0.
    void Setup(float x, float y, float w, float h, int32_t viewHeight, float px, float py, float zoom);
    void Setup(const FloatRect& viewport, int32_t viewHeight, float px, float py, float zoom) {
        Setup(viewport.x, viewport.y, viewport.w, viewport.h, viewHeight, px, py, zoom);
    }
    void SetViewport(float x, float y, float w, float h);
    void SetViewport(const FloatRect& viewport) { SetViewport(viewport.x, viewport.y, viewport.w, viewport.h); }
    // Bounds stay off when w or h is not positive, whatever bEnable says.
    void SetBounds(float x, float y, float w, float h, bool bEnable, int32_t limitMode, float minSize, float maxSize);
    void SetBounds(const FloatRect& rect, bool bEnable, int32_t limitMode, float minSize, float maxSize) {
        SetBounds(rect.x, rect.y, rect.w, rect.h, bEnable, limitMode, minSize, maxSize);
    }
    // Target x, y from target when given; the target zoom always.
    void SetTarget(const plat::Vector2* target, float zoom);
    void StopMove();
    void StartSpringMove(float stiffness, float damping);
    void StartDragMove(float marginX, float marginY, float friction, float springBack, float minZoom, float maxZoom);
    void Shake(float amplitude, float decayPerSecond);
    // Advances the camera and rebuilds the view matrix; true when settled.
    bool Update(float dt, bool bDragging, float dx, float dy, float dzoom);

    // viewportCamera: whose viewport the screen point refers to (null: this one).
    void ScreenToWorld(plat::Vector2* out, float sx, float sy, const CCameraTransform* viewportCamera = nullptr) const;
    void WorldToScreen(plat::Vector2* out, float wx, float wy, const CCameraTransform* viewportCamera = nullptr) const;
    void ScreenToWorldSize(plat::Vector2* out, float dx, float dy) const;
    void WorldToScreenSize(plat::Vector2* out, float w, float h) const;
    // The world point of other that lies under the same screen point as this
    // camera's world point (wx, wy).
    void WorldToCamera(plat::Vector2* out, float wx, float wy, const CCameraTransform* other) const;

    // The world rectangle shown after the last update.
    FloatRect GetVisibleRect() const { return {fVisibleX, fVisibleY, fVisibleW, fVisibleH}; }
    FloatRect GetViewport() const { return {fViewportX, fViewportY, fViewportW, fViewportH}; }
    plat::Vector2 GetPosition() const { return {fPosX, fPosY}; }

    // The record, in the order of the design; owners read it directly.
    float fViewportX, fViewportY, fViewportW, fViewportH;
    float fTime;
    alignas(16) plat::Matrix mView;
    int32_t iMoveMode;
    float fStiffness; // spring: pull per unit of distance; drag: friction
    float fDamping;   // spring: velocity damping; drag: spring-back strength
    float fMarginX, fMarginY;
    float fMinZoom, fMaxZoom;
    float fBoundsX, fBoundsY, fBoundsW, fBoundsH;
    float fTargetX, fTargetY, fTargetZoom;
    float fPosX, fPosY, fPosZoom;
    float fVelX, fVelY, fVelZoom;
    float fHalfW, fCrossA, fCrossB, fHalfH; // the screen matrix
    float fVisibleX, fVisibleY, fVisibleW, fVisibleH;
    int32_t iViewHeight;
    bool bBoundsOn;
    int32_t iLimitMode;
    float fMinSize, fMaxSize;
    float fShakeAmplitude;
    float fShakeDecay;
};

// Puts camera's view matrix on the device as the view transform and remembers
// it; the caller flushes the sprite batch first. A null device or camera logs
// a warning and changes nothing.
void SetViewCamera(plat::RenderDevice* device, CCameraTransform* camera);
CCameraTransform* GetViewCamera();
extern CCameraTransform* g_pViewCamera;

// The virtual screen the front screens and displays are laid out on.
extern const FloatRect g_rcVirtualScreen;
extern const plat::Vector2 g_vVirtualCenter;
