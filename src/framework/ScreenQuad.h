#pragma once
// Untextured screen-space quads: the pause dimmer and the black fades.

#include <cstdint>

namespace plat {
class RenderDevice;
}

// A quad of one ARGB colour over (x, y, w, h) in back-buffer dots, with the
// current blend mode and no texture.
void DrawScreenQuad(plat::RenderDevice* device, float x, float y, float w, float h, uint32_t color);
// Black over the rectangle with alpha 0..1 (clamped; NaN counts as 0).
void DrawFadeQuad(plat::RenderDevice* device, float x, float y, float w, float h, float alpha);
