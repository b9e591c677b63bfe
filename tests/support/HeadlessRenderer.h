#pragma once
// A render device on an in-memory surface (SDL's software renderer, no
// window or display), set up like the game's frame: identity world and view,
// the screen-space projection with its half-dot offset. Reads pixels back
// and saves frames as PNG.

#include "platform/RenderDevice.h"
#include "platform/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

class HeadlessRenderer {
public:
    HeadlessRenderer(int width = 1024, int height = 768);

    // False when the software renderer could not be made (why in Error()).
    bool Ok() const { return device_ != nullptr; }
    const std::string& Error() const { return error_; }
    plat::RenderDevice& Device() { return *device_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The game's screen projection: one unit per dot, y down, texel centres
    // on dot centres.
    static plat::Matrix ScreenProjection(int width, int height);
    // Restores identity world/view, the screen projection, normal blending.
    void ResetState();

    // The current frame; Pixel reads one dot (0 outside the surface).
    plat::Image Capture() const;
    uint32_t Pixel(int x, int y) const;
    bool SaveFrame(const std::string& path) const;

    // A width by height texture of one colour.
    std::unique_ptr<plat::Texture> SolidTexture(int width, int height, uint32_t argb);

private:
    int width_;
    int height_;
    std::string error_;
    std::unique_ptr<plat::RenderDevice> device_;
};
