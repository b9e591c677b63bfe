#include "platform/RendererChoice.h"

#include "platform/SdlPrivate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace plat::detail {

namespace {

constexpr unsigned kGlRenderer = 0x1F01; // GL_RENDERER

// The renderer string of the system's OpenGL, asked of a context on a small
// hidden window; empty when there is no OpenGL.
std::string OpenGlRenderer() {
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return {};
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        using GetString = const unsigned char* (*)(unsigned);
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return name;
}

bool HasOpenGlDriver() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name) continue;
        const std::string name = info.name;
        if (name.rfind("opengl", 0) == 0) return true;
    }
    return false;
}

// Whether the machine has a graphics device an OpenGL driver could use: a
// direct-rendering node or the proprietary NVIDIA device. Without one the
// system's OpenGL can only be a software one, and asking it would load it
// (and its threads) into the process for nothing.
bool HasGraphicsDevice() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
}

} // namespace

bool IsSoftwareOpenGl(const std::string& glRenderer) {
    std::string lower = glRenderer;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

RendererChoice ChooseRenderer() {
    // Asked once: the answer does not change while the program runs.
    static const RendererChoice choice = [] {
        RendererChoice c;
        const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (named && *named) {
            c.reason = std::string("named in SDL_RENDER_DRIVER (") + named + ")";
            return c;
        }
        if (!HasOpenGlDriver()) {
            c.reason = "no OpenGL renderer";
            return c;
        }
        const char* video = SDL_GetCurrentVideoDriver();
        const bool local = video && (std::string(video) == "x11" || std::string(video) == "wayland");
        if (local && !HasGraphicsDevice()) {
            c.software = true;
            c.reason = "no graphics device, so the OpenGL would be a software rasteriser";
            return c;
        }
        const std::string gl = OpenGlRenderer();
        if (!gl.empty() && IsSoftwareOpenGl(gl)) {
            c.software = true;
            c.reason = "the OpenGL renderer is " + gl + ", a software rasteriser";
        } else {
            c.reason = gl.empty() ? std::string("no OpenGL context to ask") : "the OpenGL renderer is " + gl;
        }
        return c;
    }();
    return choice;
}

} // namespace plat::detail
