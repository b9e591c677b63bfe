/*
 * Turns a world position and zoom into a view matrix and maps points between screen and world. The
 * viewport has to be set first; then one of the move modes decides how Update carries the position
 * towards the target or along with a drag. Update sizes the visible area, moves, shakes, clamps to
 * the bounds and builds the matrix, in that order. The mapping methods read the position and half
 * sizes Update leaves behind, so they need at least one Update to give useful results.
 * SetViewCamera passes the finished matrix to the device and records the camera globally.
 */
#include "media/CameraTransform.h"

#include "core/Logger.h"
#include "platform/RenderDevice.h"

#include <cmath>

CCameraTransform* g_pViewCamera = nullptr;
const FloatRect g_rcVirtualScreen = {0.0f, 0.0f, 1366.0f, 768.0f};
const plat::Vector2 g_vVirtualCenter = {683.0f, 384.0f};

// Zoom and half sizes start at 1 because they are used as divisors.
CCameraTransform::CCameraTransform()
    : fViewportX(0), fViewportY(0), fViewportW(0), fViewportH(0), fTime(0), mView(plat::MatrixIdentity()),
      iMoveMode(CAMMOVE_NONE), fStiffness(0), fDamping(0), fMarginX(0), fMarginY(0), fMinZoom(0), fMaxZoom(0),
      fBoundsX(0), fBoundsY(0), fBoundsW(0), fBoundsH(0), fTargetX(0), fTargetY(0), fTargetZoom(1), fPosX(0),
      fPosY(0), fPosZoom(1), fVelX(0), fVelY(0), fVelZoom(0), fHalfW(1), fCrossA(0), fCrossB(0), fHalfH(1),
      fVisibleX(0), fVisibleY(0), fVisibleW(0), fVisibleH(0), iViewHeight(0), bBoundsOn(false),
      iLimitMode(CAMLIMIT_NONE), fMinSize(0), fMaxSize(0), fShakeAmplitude(0), fShakeDecay(0) {}

// Position and target are set together and the velocity cleared, so no mode starts with a pull.
// The move mode and bounds stay as they were. A view height of 0 is replaced by the viewport
// height at the next Update.
void CCameraTransform::Setup(float x, float y, float w, float h, int32_t viewHeight, float px, float py, float zoom) {
    SetViewport(x, y, w, h);
    iViewHeight = viewHeight < 0 ? -viewHeight : viewHeight;
    fPosX = fTargetX = px;
    fPosY = fTargetY = py;
    fPosZoom = fTargetZoom = zoom;
    fVelX = fVelY = fVelZoom = 0.0f;
}

void CCameraTransform::SetViewport(float x, float y, float w, float h) {
    fViewportX = x;
    fViewportY = y;
    fViewportW = w;
    fViewportH = h;
}

void CCameraTransform::SetBounds(float x, float y, float w, float h, bool bEnable, int32_t limitMode, float minSize,
                                 float maxSize) {
    fBoundsX = x;
    fBoundsY = y;
    fBoundsW = w;
    fBoundsH = h;
    // An empty rectangle turns the bounds off, since fitting the view into it would shrink the
    // view to nothing.
    bBoundsOn = bEnable && w > 0.0f && h > 0.0f;
    iLimitMode = limitMode;
    fMinSize = minSize;
    fMaxSize = maxSize;
}

// A null target keeps the old target point and changes the zoom alone. Drag mode ignores the
// target.
void CCameraTransform::SetTarget(const plat::Vector2* target, float zoom) {
    if (target) {
        fTargetX = target->x;
        fTargetY = target->y;
    }
    fTargetZoom = zoom;
}

// Without a move mode the next Update puts the camera on its target, not where the move left it.
void CCameraTransform::StopMove() { iMoveMode = CAMMOVE_NONE; }

void CCameraTransform::StartSpringMove(float stiffness, float damping) {
    iMoveMode = CAMMOVE_SPRING;
    fStiffness = stiffness;
    fDamping = damping;
}

// Friction and spring-back share the fields of the spring's stiffness and damping, so changing
// modes needs the matching start call with its own values.
void CCameraTransform::StartDragMove(float marginX, float marginY, float friction, float springBack, float minZoom,
                                     float maxZoom) {
    iMoveMode = CAMMOVE_DRAG;
    fMarginX = marginX;
    fMarginY = marginY;
    fStiffness = friction;
    fDamping = springBack;
    fMinZoom = minZoom;
    fMaxZoom = maxZoom;
}

// The amplitude is in world units and falls linearly: 10 with a decay of 20 is gone after half a
// second.
void CCameraTransform::Shake(float amplitude, float decayPerSecond) {
    fShakeAmplitude = amplitude;
    fShakeDecay = decayPerSecond;
}

namespace {

// The visible span [pos, pos + size] kept inside [bounds, bounds + boundsSize]
// on one axis; hitting either edge stops the motion along it.
void KeepInBounds(float& pos, float size, float bounds, float boundsSize, float& velocity) {
    if (pos < bounds) {
        pos = bounds;
        velocity = 0.0f;
    } else if (pos + size > bounds + boundsSize) {
        pos = bounds + boundsSize - size;
        velocity = 0.0f;
    }
}

// Overshoot past a soft limit as a fraction of the margin (negative below
// low, positive above high); 0 inside or without a margin.
float Overshoot(float pos, float low, float high, float margin) {
    // With a low limit of 100 and a margin of 50, position 75 gives -0.5.
    if (margin <= 0.0f) return 0.0f;
    if (pos < low) return -(low - pos) / margin;
    if (pos > high) return (pos - high) / margin;
    return 0.0f;
}

// Velocity pointing further out while inside a margin is cut by the overshoot.
void DampOutward(float* velocity, float overshoot) {
    if (overshoot == 0.0f) return;
    const bool sameSign = (*velocity >= 0.0f) == (overshoot >= 0.0f);
    // At overshoot 0.5 an outward velocity of 40 becomes 20, and at the full margin it becomes 0;
    // motion back inward is left alone.
    if (sameSign) *velocity *= 1.0f - std::fabs(overshoot);
}

} // namespace

bool CCameraTransform::Update(float dt, bool bDragging, float dx, float dy, float dzoom) {
    fTime += dt;
    bool settled = true;

    const float aspect = fViewportW / fViewportH;
    if (iViewHeight == 0) iViewHeight = static_cast<int32_t>(fViewportH);

    // Zoom divides the view: a height of 768 in a 1366 by 768 viewport at zoom 2 gives half sizes
    // 341.5 and 192.
    float halfW = static_cast<float>(iViewHeight) * aspect * 0.5f / fPosZoom;
    float halfH = static_cast<float>(iViewHeight) * 0.5f / fPosZoom;

    // Both halves take the same factor to keep the aspect ratio: a size of 500 under a minimum of
    // 600 scales by 1.2. The stored zoom does not change.
    if (iLimitMode != CAMLIMIT_NONE && fMinSize > 0.0f) {
        const float size = iLimitMode == CAMLIMIT_WIDTH ? 2.0f * halfW : 2.0f * halfH;
        float s = 1.0f;
        if (size < fMinSize) s = fMinSize / size;
        else if (size > fMaxSize) s = fMaxSize / size;
        halfW *= s;
        halfH *= s;
    }

    // A view larger than the bounds shrinks until it fits, otherwise KeepInBounds could not
    // satisfy both edges. This runs after the size limit and so wins over the minimum size. The
    // height test uses the halves already reduced for the width.
    if (bBoundsOn) {
        if (fBoundsW < 2.0f * halfW) {
            const float s = fBoundsW / (2.0f * halfW);
            halfW *= s;
            halfH *= s;
        }
        if (fBoundsH < 2.0f * halfH) {
            const float s = fBoundsH / (2.0f * halfH);
            halfW *= s;
            halfH *= s;
        }
    }
    // The halves are fixed before the move below, so a zoom change made there shows at the next
    // Update.
    fHalfW = halfW;
    fCrossA = fCrossB = 0.0f;
    fHalfH = halfH;

    switch (iMoveMode) {
    case CAMMOVE_SPRING: {
        const float d[3] = {fTargetX - fPosX, fTargetY - fPosY, fTargetZoom - fPosZoom};
        const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A camera already on its target has no direction to pull in: the
        // normalised zero vector stays zero instead of becoming NaN.
        float n[3] = {0.0f, 0.0f, 0.0f};
        if (dist > 0.0f)
            for (int i = 0; i < 3; ++i) n[i] = d[i] / dist;
        float* vel[3] = {&fVelX, &fVelY, &fVelZoom};
        float* pos[3] = {&fPosX, &fPosY, &fPosZoom};
        // Velocity is updated before position: from rest, at distance 100 with stiffness 10 and dt
        // 0.1, the velocity becomes 100 and the position moves 10.
        for (int i = 0; i < 3; ++i) {
            *vel[i] += (n[i] * dist * fStiffness - fDamping * *vel[i]) * dt;
            *pos[i] += *vel[i] * dt;
        }
        // Distance is taken before this step, and speed plays no part in it.
        if (dist > 1.0f) settled = false;
        break;
    }
    case CAMMOVE_DRAG: {
        // A frame of zero length has no velocity to measure; dividing by it
        // would put infinities into the position.
        if (bDragging && dt > 0.0f) {
            // Dividing by zoom turns the drag into world units: 20 in 0.02 s at zoom 2 gives 500
            // per second.
            fVelX = dx / dt / fPosZoom;
            fVelY = dy / dt / fPosZoom;
            fVelZoom = dzoom / dt;
        }
        // The soft limits lie one margin inside the hard ones. With bounds 0 to 2000, half width
        // 683 and margin 100 they are 783 and 1217; at 733 the overshoot is -0.5, and at 683,
        // where the view touches the edge, it is -1.
        const float left = fBoundsX + halfW + fMarginX;
        const float right = fBoundsX + fBoundsW - halfW - fMarginX;
        const float top = fBoundsY + halfH + fMarginY;
        const float bottom = fBoundsY + fBoundsH - halfH - fMarginY;
        const float ox = Overshoot(fPosX, left, right, fMarginX);
        const float oy = Overshoot(fPosY, top, bottom, fMarginY);
        DampOutward(&fVelX, ox);
        DampOutward(&fVelY, oy);
        if (!bDragging) {
            const float friction = fStiffness, springBack = fDamping;
            // The overshoot's sign makes this push inward: -0.5 with spring-back 10, margin 100
            // and dt 0.02 adds 10 to the velocity. It waits for the release so as not to fight the
            // drag.
            fVelX -= springBack * fMarginX * dt * ox;
            fVelY -= springBack * fMarginY * dt * oy;
            fVelX -= friction * fVelX * dt;
            fVelY -= friction * fVelY * dt;
            fVelZoom -= friction * fVelZoom * dt;
        }
        fPosX += fVelX * dt;
        fPosY += fVelY * dt;
        fPosZoom += fVelZoom * dt;
        if (fPosZoom < fMinZoom) {
            fPosZoom = fMinZoom;
            fVelZoom = 0.0f;
        } else if (fPosZoom > fMaxZoom) {
            fPosZoom = fMaxZoom;
            fVelZoom = 0.0f;
        }
        if (fVelX * fVelX + fVelY * fVelY + fVelZoom * fVelZoom > 1.0f) settled = false;
        break;
    }
    default:
        fPosX = fTargetX;
        fPosY = fTargetY;
        fPosZoom = fTargetZoom;
        break;
    }

    // Shaking comes before the bounds check, so it cannot show anything outside enabled bounds.
    if (fShakeAmplitude > 0.0f) {
        fPosX += std::sin(131.0f * fTime) * fShakeAmplitude;
        fPosY += std::cos(71.0f * fTime) * fShakeAmplitude;
        fShakeAmplitude -= fShakeDecay * dt;
        if (fShakeAmplitude < 0.0f) fShakeAmplitude = 0.0f;
    }

    fVisibleX = fPosX - halfW;
    fVisibleY = fPosY - halfH;
    fVisibleW = 2.0f * halfW;
    fVisibleH = 2.0f * halfH;

    if (bBoundsOn) {
        KeepInBounds(fVisibleX, fVisibleW, fBoundsX, fBoundsW, fVelX);
        KeepInBounds(fVisibleY, fVisibleH, fBoundsY, fBoundsH, fVelY);
    }

    // The centre is read back from the clamped rectangle, so the matrix, the mapping methods and
    // the next move agree with what is visible.
    fPosX = fVisibleX + fVisibleW * 0.5f;
    fPosY = fVisibleY + fVisibleH * 0.5f;

    const float scale = fViewportH / fVisibleH;
    // The centre goes to the origin, is scaled, then moves to the viewport's middle; another order
    // would scale the offsets too. One scale serves both axes because the halves keep the
    // viewport's aspect: 768 pixels showing 384 units give 2.
    mView = plat::MatrixTranslation(-fPosX, -fPosY, 0.0f) * plat::MatrixScaling(scale, scale, 1.0f) *
            plat::MatrixTranslation(fViewportX + fViewportW / 2.0f, fViewportY + fViewportH / 2.0f, 0.0f);
    return settled;
}

void CCameraTransform::ScreenToWorld(plat::Vector2* out, float sx, float sy,
                                     const CCameraTransform* viewportCamera) const {
    // Another camera may supply the screen rectangle, while position and half sizes remain this
    // camera's own.
    const CCameraTransform& vp = viewportCamera ? *viewportCamera : *this;
    // The viewport maps to -1..1 with 0 in the middle: 1024.5 in a 1366-wide viewport at 0 gives
    // 0.5, half of fHalfW right of the centre.
    const float u = ((sx - vp.fViewportX) / vp.fViewportW - 0.5f) * 2.0f;
    const float v = ((sy - vp.fViewportY) / vp.fViewportH - 0.5f) * 2.0f;
    out->x = fPosX + u * fHalfW;
    out->y = fPosY + v * fHalfH;
}

void CCameraTransform::WorldToScreen(plat::Vector2* out, float wx, float wy,
                                     const CCameraTransform* viewportCamera) const {
    const CCameraTransform& vp = viewportCamera ? *viewportCamera : *this;
    out->x = (wx - fPosX) / fHalfW * 0.5f * vp.fViewportW + vp.fViewportW * 0.5f + vp.fViewportX;
    out->y = (wy - fPosY) / fHalfH * 0.5f * vp.fViewportH + vp.fViewportH * 0.5f + vp.fViewportY;
}

// A size ignores position and viewport origin: 100 pixels of 1366 at half width 341.5 are 50
// units.
void CCameraTransform::ScreenToWorldSize(plat::Vector2* out, float dx, float dy) const {
    out->x = dx / fViewportW * 2.0f * fHalfW;
    out->y = dy / fViewportH * 2.0f * fHalfH;
}

void CCameraTransform::WorldToScreenSize(plat::Vector2* out, float w, float h) const {
    out->x = w / fHalfW * 0.5f * fViewportW;
    out->y = h / fHalfH * 0.5f * fViewportH;
}

// The point passes through screen space, each camera using its own viewport, so the result appears
// at the same screen place under the other camera. That camera must not be null.
void CCameraTransform::WorldToCamera(plat::Vector2* out, float wx, float wy, const CCameraTransform* other) const {
    plat::Vector2 screen;
    WorldToScreen(&screen, wx, wy);
    other->ScreenToWorld(out, screen.x, screen.y);
}

// On a null argument the previous view camera stays. The global keeps the pointer itself, so the
// camera must outlive that use.
void SetViewCamera(plat::RenderDevice* device, CCameraTransform* camera) {
    if (!device || !camera) {
        LogError(-2, __FILE__, __LINE__, L"SetViewCamera: Device or Camera is NULL!");
        return;
    }
    device->SetTransform(plat::TransformKind::View, camera->mView);
    g_pViewCamera = camera;
}

// Null until a SetViewCamera call succeeds.
CCameraTransform* GetViewCamera() { return g_pViewCamera; }
