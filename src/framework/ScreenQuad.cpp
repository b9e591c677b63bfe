/*
 * Turns a rectangle into four flat-coloured vertices and draws them as one strip; a fade is the
 * same quad in black with the given alpha.
 */
#include "framework/ScreenQuad.h"

#include "platform/RenderDevice.h"

void DrawScreenQuad(plat::RenderDevice* device, float x, float y, float w, float h, uint32_t color) {
    if (!device) return;
    plat::ScreenVertex v[4];
    const float xs[4] = {x, x + w, x, x + w};
    const float ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].color = color;
    }
    device->SetTexture(0, nullptr);
    device->DrawScreenStrip(v, 4);
}

void DrawFadeQuad(plat::RenderDevice* device, float x, float y, float w, float h, float alpha) {
    // The negated test also catches NaN, which fails every ordered comparison.
    if (!(alpha > 0.0f)) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    const auto a = static_cast<uint32_t>(alpha * 255.0f);
    DrawScreenQuad(device, x, y, w, h, a << 24);
}
