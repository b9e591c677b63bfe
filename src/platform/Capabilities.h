#pragma once
// What the renderer offers, so the start-up checks can ask for large enough
// textures and the version question can name the graphics runtime.

#include <string>

namespace plat {

struct Capabilities {
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    std::string rendererName; // the SDL render driver ("software", "opengl", ...)
    std::string choice;       // why a window's device took that driver
    bool software = false;    // drawn by the CPU
    bool vsync = false;
};

// The graphics runtime's version (the linked SDL).
struct RuntimeVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};
RuntimeVersion QueryRuntimeVersion();

// The capabilities of the best render driver the system offers, without a
// window: probed on a small off-screen software renderer when no driver
// reports sizes. False when SDL cannot start its video or renderer at all.
bool ProbeCapabilities(Capabilities& out);

} // namespace plat
