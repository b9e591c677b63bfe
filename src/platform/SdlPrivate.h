#pragma once
// Private to src/platform: what the platform's own sources share about SDL.
// Never included by a public platform header, so no SDL type leaks out.

#include "platform/Cursor.h"
#include "platform/TexelRegion.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/Window.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

struct Window::Impl {
    SDL_Window* window = nullptr;
    std::wstring title;
    WindowMode mode = WindowMode::Windowed;
    int windowedWidth = 0;
    int windowedHeight = 0;
    // back-buffer dot = (client dot - offset) / scale
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // The device drawing into this window; told when the window goes first.
    RenderDevice* device = nullptr;
};

namespace detail {
// A number no other texture of this run has: a frame's account of its draws
// tells textures apart by it, where a new texture may take a freed one's
// address.
inline uint64_t NextTextureSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
} // namespace detail

struct Texture::Native {
    const uint64_t serial = detail::NextTextureSerial();
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    // On the software renderer the texture is a surface in memory: its
    // texels, read in place.
    const uint32_t* texels = nullptr;
    int texelPitch = 0;

    // What the software renderer measured of the source rectangles drawn so
    // far (the texels never change), keyed by the packed rectangle.
    struct Region {
        detail::TexelRegionStats stats;
        int symmetry = 0; // 0 until a turned draw needs it
        std::vector<uint32_t> visibleCounts; // made by the first turned draw
        std::vector<detail::TileKind> tiles;  // made by the first large draw
    };
    std::unordered_map<uint64_t, Region> regions;
};

struct Cursor::Native {
    SDL_Cursor* cursor = nullptr;
    SDL_Surface* surface = nullptr;
};

namespace detail {

// Starts SDL's video (and with it the event queue) once; false with the
// reason when it cannot start.
bool EnsureVideo(std::string* error);
// Starts SDL's event queue alone (headless devices and tests).
bool EnsureEvents();

// The open window with that SDL id, or null.
Window* FindWindow(uint32_t windowId);
void RegisterWindow(Window* window);
void UnregisterWindow(Window* window);

// The event pump tells every device when SDL reports a reset renderer.
void RegisterDevice(RenderDevice* device);
void UnregisterDevice(RenderDevice* device);
void MarkAllDevicesLost();
// A window may have been given a new surface (its size or state changed):
// no device trusts what its target held from the frames before.
void ForgetKeptFrames();
// The window under a device is being destroyed: the device lets go of its
// renderer (which SDL ties to the window) and stays lost from then on.
void ReleaseDeviceWindow(RenderDevice* device);

// The largest texture side the image loader accepts; also what a software
// renderer (which names no limit of its own) is said to support.
inline constexpr int kSoftwareMaxTextureSide = 16384;

} // namespace detail
} // namespace plat
