#pragma once
// The drawing family of sprite collections and animation players (plain,
// trimmed to a clip, in a rectangle, tiled, tiled with an offset, along a
// line) sends every frame module to the frame's one sprite batch. Positions
// are in the units of the camera currently on the device.

#include <cstdint>

namespace plat {
class SpriteBatch;
class Texture;
class RenderDevice;
} // namespace plat

// The frame's sprite batch, made at every device reset and released at every
// loss by the frame callbacks. While it is null the drawing calls draw nothing.
extern plat::SpriteBatch* g_pSprite;

// The blending switches: each flushes g_pSprite first.
// Additive: source alpha onto one; normal: source alpha, inverse source alpha.
void SetBlendAdditive(plat::RenderDevice* device);
void SetBlendNormal(plat::RenderDevice* device);

// One source rectangle (l, t, r, b) of a texture drawn with its top-left
// corner at (x, y) into the frame's batch; nothing without a batch or a
// texture. Every sprite module and font glyph is drawn through it.
void SubmitSourceRect(const plat::Texture* texture, int32_t l, int32_t t, int32_t r, int32_t b, float x, float y,
                      uint32_t colour);

// The trimming rule shared by every clipped draw: a module at (px, py) with
// source (l, t, r, b) against the clip (left, top, right, bottom), edges
// inclusive. False when the module lies outside the clip or nothing is left.
struct TrimmedModule {
    float x, y;
    int32_t left, top, right, bottom;
};
bool TrimModuleToClip(int32_t px, int32_t py, int32_t l, int32_t t, int32_t r, int32_t b, int32_t clipLeft,
                      int32_t clipTop, int32_t clipRight, int32_t clipBottom, TrimmedModule* out);
// The same in float positions: only the adjusted source edges are truncated.
bool TrimModuleToClipF(float px, float py, int32_t l, int32_t t, int32_t r, int32_t b, int32_t clipLeft,
                       int32_t clipTop, int32_t clipRight, int32_t clipBottom, TrimmedModule* out);
