/*
 * Reports the linked SDL's version and the renderer's name, flags and largest texture size. The
 * first driver that answers supplies name and flags; if it gives no sizes, a temporary software
 * renderer supplies those alone.
 */
#include "platform/Capabilities.h"

#include "platform/SdlPrivate.h"

namespace plat {

RuntimeVersion QueryRuntimeVersion() {
    SDL_version v;
    SDL_GetVersion(&v);
    return RuntimeVersion{v.major, v.minor, v.patch};
}

bool ProbeCapabilities(Capabilities& out) {
    const int drivers = SDL_GetNumRenderDrivers();
    for (int i = 0; i < drivers; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) != 0) continue;
        out.rendererName = info.name ? info.name : "";
        out.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        out.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        if (info.max_texture_width > 0 && info.max_texture_height > 0) {
            out.maxTextureWidth = info.max_texture_width;
            out.maxTextureHeight = info.max_texture_height;
            return true;
        }
        break;
    }
    // No driver names its limit before it runs: ask a software renderer on a
    // tiny surface, which draws wherever no GPU driver can.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        SDL_FreeSurface(surface);
        return false;
    }
    SDL_RendererInfo info{};
    const bool ok = SDL_GetRendererInfo(renderer, &info) == 0;
    if (ok) {
        // Name and flag are filled in only when SDL lists no drivers, so what the loop stored
        // stays.
        if (drivers <= 0) {
            out.rendererName = info.name ? info.name : "software";
            out.software = true;
        }
        // A size of 0 means the renderer states no limit, so the fixed side length stands in.
        out.maxTextureWidth = info.max_texture_width > 0 ? info.max_texture_width : detail::kSoftwareMaxTextureSide;
        out.maxTextureHeight = info.max_texture_height > 0 ? info.max_texture_height : detail::kSoftwareMaxTextureSide;
    }
    // The renderer draws into the surface and must go first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace plat
