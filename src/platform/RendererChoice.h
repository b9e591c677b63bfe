#pragma once
// Which SDL renderer draws into a window. A GPU's renderer when there is a
// GPU; when the only accelerated renderers would run on a software OpenGL
// (Mesa's llvmpipe, softpipe or swrast, as on a machine or X server without a
// GPU), SDL's own software renderer, presented without an OpenGL framebuffer:
// it draws the same frames for a fraction of the processor time. Without a
// graphics device the OpenGL can only be a software one; with one, the
// OpenGL's renderer string tells. A renderer the user names in
// SDL_RENDER_DRIVER is left to SDL. Private to src/platform.

#include <cstdint>
#include <string>

namespace plat::detail {

struct RendererChoice {
    bool software = false;   // SDL's software renderer on the window surface
    std::string reason;      // for the log
};

RendererChoice ChooseRenderer();

// A software OpenGL implementation, by its renderer string.
bool IsSoftwareOpenGl(const std::string& glRenderer);

} // namespace plat::detail
