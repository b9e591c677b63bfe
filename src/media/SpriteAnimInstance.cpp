/*
 * Advances an animation by elapsed time: a start method resets the clock and state, then each
 * Update adds dt and moves on by one step at most, reading durations and the loop flag from the
 * collection it is given.
 */
#include "media/SpriteAnimInstance.h"

#include "media/SpriteCollection.h"

void SpriteAnimInstance::Start(int anim, float x, float y) {
    iAnim = anim;
    fX = x;
    fY = y;
    fTime = 0.0f;
    iFrame = 0;
    iState = ANIMSTATE_NEW;
    dwColor = 0xFFFFFFFFu;
}

void SpriteAnimInstance::StartAtFrame(int anim, float x, float y, int step, uint32_t colour) {
    iAnim = anim;
    fX = x;
    fY = y;
    fTime = 0.0f;
    iFrame = step;
    iState = ANIMSTATE_NEW;
    dwColor = colour;
}

int SpriteAnimInstance::Update(const SpriteCollection* collection, float dt, bool bApplyOffset) {
    if (iState == ANIMSTATE_FINISHED) return ANIMSTATE_FINISHED;
    iState = ANIMSTATE_RUNNING;
    const int steps = collection ? collection->GetFramesCount(iAnim) : 0;
    if (steps <= 0) return iState; // nothing to step through
    const SpriteAnimFrame& s = collection->GetAnimFrame(iAnim, iFrame);
    fTime += dt;
    const float duration = static_cast<float>(s.Duration) / 100.0f;
    if (fTime >= duration) {
        iState = ANIMSTATE_NEXT_FRAME;
        if (bApplyOffset) {
            fX += static_cast<float>(s.DX);
            fY += static_cast<float>(s.DY);
        }
        // The excess is kept so that uneven dt does not stretch the animation: with Duration 10
        // (0.1 s) and fTime 0.13, 0.03 s already counts towards the next step.
        fTime -= duration;
        iFrame += 1;
        if (iFrame >= steps) {
            if (collection->IsAnimLooped(iAnim)) {
                iFrame = 0;
                iState = ANIMSTATE_LOOPED;
            } else {
                // Stays on the last valid step; an index equal to steps would make GetAnimFrame
                // return its empty step.
                iFrame = steps - 1;
                iState = ANIMSTATE_FINISHED;
            }
        }
    }
    return iState;
}
