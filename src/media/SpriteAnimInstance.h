#pragma once
// The animation player: steps through an animation of a sprite collection by
// elapsed time. It holds no collection pointer (every call passes the one it
// is used with), so it is a small value embedded in tokens, effects, map
// nodes, particles, backgrounds and controls.

#include <cstdint>

class SpriteCollection;

enum AnimState : int32_t {
    ANIMSTATE_NEW = 0,
    ANIMSTATE_RUNNING = 1,
    ANIMSTATE_NEXT_FRAME = 2,
    ANIMSTATE_FINISHED = 3,
    ANIMSTATE_LOOPED = 4,
};

class SpriteAnimInstance {
public:
    SpriteAnimInstance() = default;

    void Start(int anim, float x, float y);
    void StartAtFrame(int anim, float x, float y, int step, uint32_t colour);
    // Takes at most one step per call; returns the new state.
    int Update(const SpriteCollection* collection, float dt, bool bApplyOffset);

    // Drawing (SpriteDraw.cpp), of the current step at (fX, fY) with dwColor.
    void Draw(const SpriteCollection* collection) const;
    void DrawClipped(const SpriteCollection* collection, int left, int top, int right, int bottom) const;
    void DrawInRect(const SpriteCollection* collection, int x, int y, int w, int h) const;
    void DrawTiled(const SpriteCollection* collection, int w, int h);
    void DrawTiledOffset(const SpriteCollection* collection, int w, int h, int offsetX, int offsetY);
    void DrawAlongLine(const SpriteCollection* collection, float x0, float y0, float x1, float y1, int offset);

    int32_t iAnim = 0;
    float fX = 0.0f;
    float fY = 0.0f;
    float fTime = 0.0f;
    int32_t iFrame = 0;
    int32_t iState = ANIMSTATE_NEW;
    uint32_t dwColor = 0xFFFFFFFFu;
};
