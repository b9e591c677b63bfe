#include "platform/RenderDevice.h"

#include "platform/DotRows.h"
#include "platform/FrameDamage.h"
#include "platform/QuadRaster.h"
#include "platform/RendererChoice.h"
#include "platform/SdlPrivate.h"
#include "platform/TexelRegion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {
namespace detail {
namespace {
std::vector<RenderDevice*>& Devices() {
    static std::vector<RenderDevice*> devices;
    return devices;
}
} // namespace

void RegisterDevice(RenderDevice* device) { Devices().push_back(device); }

void UnregisterDevice(RenderDevice* device) {
    auto& list = Devices();
    list.erase(std::remove(list.begin(), list.end(), device), list.end());
}

void MarkAllDevicesLost() {
    for (RenderDevice* d : Devices()) d->MarkLost();
}

} // namespace detail

struct RenderDevice::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // headless target
    Window* window = nullptr;
    DeviceParams params;
    Capabilities caps;
    bool lost = false;
    bool inScene = false;

    Viewport viewport;
    Matrix world = MatrixIdentity();
    Matrix view = MatrixIdentity();
    Matrix projection = MatrixIdentity();
    BlendMode blend = BlendMode::Normal;
    const Texture* texture[2] = {nullptr, nullptr};
    TextureFilter filter[2] = {TextureFilter::Linear, TextureFilter::Linear};

    // back buffer -> renderer output: out = offset + scale * dot
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // the renderer output size the letterbox above was worked out for
    int letterboxW = 0;
    int letterboxH = 0;

    DrawCallObserver observer;
    std::vector<Texture*> textures;

    bool timing = false;
    double rendererSeconds = 0.0;

    // Presents on a window with vsync asked are paced to the display: a
    // renderer that does not wait for it (the software one, or a virtual X
    // server's) would otherwise draw as fast as it can. The frame waits,
    // sleeping, until a display period has passed since the last one.
    std::chrono::steady_clock::duration presentPeriod{};
    std::chrono::steady_clock::time_point nextPresent{};

    // SDL's software renderer: sprites take its blitter (a plain copy where
    // the texels are opaque), turned sprites are rasterised by us into the
    // scratch texture first, and draws that cannot change a dot are left out.
    bool software = false;
    SDL_Texture* scratch = nullptr;
    int scratchWidth = 0, scratchHeight = 0;
    uint32_t* scratchTexels = nullptr; // as last locked (the software renderer's own memory)
    int scratchPitch = 0;
    std::vector<uint8_t> tiles;
    // Turned additive sprites are summed (saturating, so in any order) in
    // the accumulator, held locked, and blitted once, before the next draw
    // that does not add: overlapping glows cost one blit instead of many.
    SDL_Texture* accumulator = nullptr;
    int accumulatorWidth = 0, accumulatorHeight = 0;
    uint32_t* accumulated = nullptr; // the locked texels while summing
    int accumulatedPitch = 0;
    std::vector<uint8_t> accumulatedTiles;
    // The target the device writes dots into itself (null: only through
    // SDL) and the dots drawing may change, asked of SDL once while the clip
    // stays: a frame's many small sprites would otherwise ask each time.
    struct DirectTargetCache {
        bool known = false;
        SDL_Surface* target = nullptr;
        detail::DotRect drawable;
    };
    mutable DirectTargetCache direct;
    // A whole-target clear waits for the next draw, which may cover it.
    bool clearPending = false;
    uint32_t clearColour = 0;

    // Sprites drawn at another size frame after frame (the board at its
    // zoom) are kept stretched to that size, so SDL does a plain blit. A size
    // is kept from its second request in a frame or in the next one, and let
    // go when unused for a while.
    struct ScaledKey {
        const Texture* texture;
        uint64_t rect; // packed texel rectangle
        uint32_t size; // width << 16 | height
        SDL_ScaleMode mode;
        bool operator==(const ScaledKey& o) const {
            return texture == o.texture && rect == o.rect && size == o.size && mode == o.mode;
        }
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const {
            return std::hash<const void*>()(k.texture) ^ (k.rect * 0x9E3779B97F4A7C15ull) ^ (size_t(k.size) << 7) ^
                   size_t(k.mode);
        }
    };
    struct ScaledEntry {
        SDL_Texture* texture = nullptr;
        const uint32_t* texels = nullptr; // the texture's surface, read in place
        int pitch = 0;
        std::vector<detail::TileKind> tiles;
        uint64_t lastUsed = 0;
        size_t bytes = 0;
    };
    std::unordered_map<ScaledKey, ScaledEntry, ScaledKeyHash> scaled;
    std::unordered_map<ScaledKey, uint64_t, ScaledKeyHash> scaledSeen; // last frame asked for, not kept
    // A stretch made for one draw alone (see StretchOnce).
    SDL_Texture* once = nullptr;
    int onceWidth = 0, onceHeight = 0;
    std::vector<detail::TileKind> onceTiles;
    size_t scaledBytes = 0;
    uint64_t frame = 0; // presents so far

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // On a target the device writes into itself, a frame is drawn at its
    // present: its draws are recorded as they come, and only the tiles whose
    // draws differ from last frame's are drawn again, each cut to the
    // changed tiles; the target still holds the rest. An idle menu, whose
    // turning rays and drifting dust change a third of the screen, costs a
    // third of a whole redraw.
    struct Recorded {
        enum class Kind : uint8_t { Clear, Quads, Strip, Triangles };
        Kind kind = Kind::Quads;
        const Texture* texture = nullptr;
        BlendMode blend = BlendMode::Normal;
        TextureFilter filter = TextureFilter::Linear;
        Viewport viewport;
        Matrix worldViewProjection = MatrixIdentity(); // of a triangle list
        uint32_t colour = 0;                           // of a clear
        size_t first = 0, count = 0; // quads, strip vertices or triangle-list vertices
        detail::DotRect bounds;      // the dots it may change
    };
    struct FrameRecord {
        bool recording = false;
        bool coversFrame = false; // the recording began with the frame
        bool frameStart = true;   // nothing drawn since the last present
        bool kept = false;        // the target holds what damage's last account says
        int outW = 0, outH = 0;
        std::vector<Recorded> draws;
        std::vector<ScreenQuad> quads;
        std::vector<detail::DotRect> quadBounds;
        std::vector<uint8_t> quadUpright; // the blitter draws it upright
        std::vector<ScreenVertex> strip;
        std::vector<ColorVertex> triangles;
        detail::FrameDamage damage;
        // The target the account is of, and how the back buffer lay on it.
        SDL_Surface* surface = nullptr;
        void* pixels = nullptr;
        int width = 0, height = 0;
        float scale = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
        // While a recorded frame is drawn again over changed tiles: the
        // rectangle of them being drawn, which every draw is cut to.
        bool clipOn = false;
        SDL_Rect clip{};
        std::vector<detail::DotRect> changed;
        std::vector<const detail::DotRect*> reached;
        size_t quadsFrom = 0, quadsTo = 0; // the recorded quads a cut draw draws
        std::vector<ScreenQuad> within;
    };
    FrameRecord record;
};

void detail::ForgetKeptFrames() {
    for (RenderDevice* d : detail::Devices()) d->impl()->record.kept = false;
}

// How the device holds a texture's texels with the renderer's copy of it.
struct RenderDeviceTextures {
    // Lets go of the renderer's texture. Texels that only it held are copied
    // back into the texture first, so nothing is lost.
    static void Drop(Texture& t) {
        Texture::Native& n = *t.native_;
        if (n.texels && t.pixels_.empty()) {
            t.pixels_.resize(size_t(t.width_) * t.height_);
            for (int y = 0; y < t.height_; ++y)
                std::copy(n.texels + size_t(y) * n.texelPitch, n.texels + size_t(y) * n.texelPitch + t.width_,
                          t.pixels_.data() + size_t(y) * t.width_);
        }
        n.texels = nullptr;
        n.texelPitch = 0;
        n.regions.clear();
        if (n.texture) SDL_DestroyTexture(n.texture);
        n.texture = nullptr;
    }

    // The renderer's texture made from width by height texels (stride apart;
    // the rest of the texture transparent black). On the software renderer
    // it is a surface the CPU reads in place, so the texture keeps no copy of
    // its own.
    static bool Make(SDL_Renderer* renderer, bool software, Texture& t, const uint32_t* texels, int width,
                     int height, int stride) {
        Texture::Native& n = *t.native_;
        if (!texels || width > t.width_ || height > t.height_) return false;
        SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                              software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                              t.width_, t.height_);
        if (!made) return false;
        if (software) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(made, nullptr, &pixels, &pitch) != 0) {
                SDL_DestroyTexture(made);
                return false;
            }
            auto* out = static_cast<uint32_t*>(pixels);
            const int outPitch = pitch / 4;
            for (int y = 0; y < t.height_; ++y) {
                uint32_t* row = out + size_t(y) * outPitch;
                if (y < height) std::copy(texels + size_t(y) * stride, texels + size_t(y) * stride + width, row);
                std::fill(row + (y < height ? width : 0), row + t.width_, 0u);
            }
            SDL_UnlockTexture(made);
            n.texels = out;
            n.texelPitch = outPitch;
            std::vector<uint32_t>().swap(t.pixels_);
        } else {
            if (width != t.width_ || height != t.height_ || stride != t.width_ ||
                SDL_UpdateTexture(made, nullptr, texels, t.width_ * 4) != 0) {
                SDL_DestroyTexture(made);
                return false;
            }
        }
        SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
        n.texture = made;
        n.blend = SDL_BLENDMODE_BLEND;
        n.scale = SDL_ScaleModeLinear;
        return true;
    }
};

namespace {

using detail::GroupTiles;
using detail::TileRect;

SDL_Color ToSdlColor(uint32_t argb) {
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                     static_cast<Uint8>(argb >> 24)};
}

SDL_BlendMode ToSdlBlend(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Letterboxes the back buffer onto what the renderer really draws into:
// scaled evenly, centred, and the window's pointer positions mapped back.
void Letterbox(RenderDevice::Impl& d) {
    const DeviceParams& params = d.params;
    int outW = params.backBufferWidth, outH = params.backBufferHeight;
    if (d.renderer) SDL_GetRendererOutputSize(d.renderer, &outW, &outH);
    if (outW <= 0 || outH <= 0) {
        outW = params.backBufferWidth;
        outH = params.backBufferHeight;
    }
    d.letterboxW = outW;
    d.letterboxH = outH;
    const float sx = float(outW) / float(params.backBufferWidth);
    const float sy = float(outH) / float(params.backBufferHeight);
    d.scale = std::min(sx, sy);
    d.offsetX = std::floor((float(outW) - d.scale * params.backBufferWidth) * 0.5f);
    d.offsetY = std::floor((float(outH) - d.scale * params.backBufferHeight) * 0.5f);
    if (d.window) {
        int winW = 0, winH = 0;
        d.window->ClientSize(winW, winH);
        const float toWinX = winW > 0 ? float(winW) / float(outW) : 1.0f;
        const float toWinY = winH > 0 ? float(winH) / float(outH) : 1.0f;
        d.window->SetClientMapping(d.scale * toWinX, d.scale * toWinY, d.offsetX * toWinX, d.offsetY * toWinY);
    }
}

// The renderer's own textures of the software shortcuts go with the renderer.
void DropScratch(RenderDevice::Impl& d) {
    if (d.scratch) SDL_DestroyTexture(d.scratch);
    d.scratch = nullptr;
    d.scratchTexels = nullptr;
    d.scratchWidth = d.scratchHeight = 0;
    if (d.accumulator) SDL_DestroyTexture(d.accumulator);
    d.accumulator = nullptr;
    d.accumulated = nullptr;
    d.accumulatorWidth = d.accumulatorHeight = 0;
    if (d.once) SDL_DestroyTexture(d.once);
    d.once = nullptr;
    d.onceWidth = d.onceHeight = 0;
    for (auto& [key, entry] : d.scaled) SDL_DestroyTexture(entry.texture);
    d.scaled.clear();
    d.scaledSeen.clear();
    d.scaledBytes = 0;
}

void FillCaps(SDL_Renderer* renderer, Capabilities& caps) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return;
    caps.rendererName = info.name ? info.name : "";
    caps.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    caps.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    caps.maxTextureWidth = info.max_texture_width > 0 ? info.max_texture_width : detail::kSoftwareMaxTextureSide;
    caps.maxTextureHeight = info.max_texture_height > 0 ? info.max_texture_height : detail::kSoftwareMaxTextureSide;
}

void ApplyClip(const RenderDevice::Impl& d);
bool RecordClear(RenderDevice::Impl& d, uint32_t colour);
void DrawRecorded(RenderDevice::Impl& d);
void ForgetUnusedScaled(RenderDevice::Impl& d);
void FlushAccumulated(RenderDevice::Impl& d);
SDL_Surface* DirectTarget(RenderDevice::Impl& d);
detail::DotRect DrawableDots(const RenderDevice::Impl& d);

// Adds the time of one renderer call to the device's account while timing is on.
class RendererTimer {
public:
    explicit RendererTimer(RenderDevice::Impl& d) : d_(d) {
        if (d_.timing) start_ = std::chrono::steady_clock::now();
    }
    ~RendererTimer() {
        if (d_.timing)
            d_.rendererSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    RendererTimer(const RendererTimer&) = delete;
    RendererTimer& operator=(const RendererTimer&) = delete;

private:
    RenderDevice::Impl& d_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace

RenderDevice::RenderDevice() : impl_(std::make_unique<Impl>()) {}

RenderDevice::~RenderDevice() {
    detail::UnregisterDevice(this);
    // Textures may outlive the device: they keep their pixels and forget it.
    for (Texture* t : impl_->textures) {
        RenderDeviceTextures::Drop(*t);
        t->device_ = nullptr;
    }
    impl_->textures.clear();
    DropScratch(*impl_);
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
    if (impl_->window) {
        impl_->window->SetClientMapping(1.0f, 1.0f, 0.0f, 0.0f);
        impl_->window->impl()->device = nullptr;
    }
}

namespace detail {
void ReleaseDeviceWindow(RenderDevice* device) {
    RenderDevice::Impl& d = *device->impl();
    for (Texture* t : d.textures) RenderDeviceTextures::Drop(*t);
    DropScratch(d);
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    d.renderer = nullptr;
    d.window = nullptr;
    d.direct.known = false;
    d.lost = true;
}
} // namespace detail

std::unique_ptr<RenderDevice> RenderDevice::Create(Window& window, const DeviceParams& params, std::string* error) {
    if (!window.IsOpen()) {
        if (error) *error = "the window is not open";
        return nullptr;
    }
    if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0) {
        if (error) *error = "back-buffer size must be positive";
        return nullptr;
    }
    if (window.impl()->device) {
        if (error) *error = "the window already has a device";
        return nullptr;
    }
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    Impl& d = *device->impl_;
    d.window = &window;
    SDL_Window* sdlWindow = window.impl()->window;
    const detail::RendererChoice choice = detail::ChooseRenderer();
    if (choice.software) {
        // The window surface in plain memory, not in an OpenGL texture that
        // the same software OpenGL would draw again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        d.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!d.renderer) {
        const Uint32 flags = SDL_RENDERER_ACCELERATED | (params.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        d.renderer = SDL_CreateRenderer(sdlWindow, -1, flags);
    }
    if (!d.renderer) d.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!d.renderer) {
        if (error) *error = std::string("SDL renderer: ") + SDL_GetError();
        return nullptr;
    }
    FillCaps(d.renderer, d.caps);
    d.caps.choice = choice.reason;
    d.software = d.caps.software;
    window.impl()->device = device.get();
    detail::RegisterDevice(device.get());
    if (!device->Reset(params)) {
        if (error) *error = "cannot apply the device settings";
        return nullptr;
    }
    return device;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateHeadless(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "surface size must be positive";
        return nullptr;
    }
    detail::EnsureEvents();
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    Impl& d = *device->impl_;
    d.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!d.surface) {
        if (error) *error = std::string("SDL surface: ") + SDL_GetError();
        return nullptr;
    }
    d.renderer = SDL_CreateSoftwareRenderer(d.surface);
    if (!d.renderer) {
        if (error) *error = std::string("SDL software renderer: ") + SDL_GetError();
        return nullptr;
    }
    FillCaps(d.renderer, d.caps);
    d.software = d.caps.software;
    d.params.backBufferWidth = width;
    d.params.backBufferHeight = height;
    d.params.windowed = true;
    d.params.vsync = false;
    d.viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
    detail::RegisterDevice(device.get());
    return device;
}

DeviceState RenderDevice::TestState() const { return impl_->lost ? DeviceState::NotReset : DeviceState::Ok; }

void RenderDevice::MarkLost() {
    // What was recorded goes as it would have gone had it been drawn at once;
    // what the target holds is not trusted after.
    if (!impl_->lost) DrawRecorded(*impl_);
    impl_->lost = true;
    impl_->record.kept = false;
}

bool RenderDevice::IsLost() const { return impl_->lost; }

bool RenderDevice::Reset(const DeviceParams& asked) {
    Impl& d = *impl_;
    d.direct.known = false;
    d.record.recording = false;
    d.record.kept = false;
    d.record.frameStart = true;
    DeviceParams params = asked;
    if (!d.renderer || params.backBufferWidth <= 0 || params.backBufferHeight <= 0) return false;
    if (d.surface) {
        // Headless: the surface is the back buffer; a new size needs a new one.
        if (params.backBufferWidth != d.surface->w || params.backBufferHeight != d.surface->h) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, params.backBufferWidth, params.backBufferHeight,
                                                                  32, SDL_PIXELFORMAT_ARGB8888);
            if (!surface) return false;
            SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
            if (!renderer) {
                SDL_FreeSurface(surface);
                return false;
            }
            for (Texture* t : d.textures) RenderDeviceTextures::Drop(*t);
            DropScratch(d);
            SDL_DestroyRenderer(d.renderer);
            SDL_FreeSurface(d.surface);
            d.renderer = renderer;
            d.surface = surface;
            d.lost = true; // textures must be made again on the new renderer
        }
    } else if (d.window) {
        if (params.windowed) {
            if (!d.window->SetMode(WindowMode::Windowed, params.backBufferWidth, params.backBufferHeight))
                return false;
        } else {
            DesktopInfo desk;
            const bool atDesktop = QueryDesktop(d.window, desk) && desk.width == params.backBufferWidth &&
                                   desk.height == params.backBufferHeight;
            if (!d.window->SetMode(atDesktop ? WindowMode::FullscreenDesktop : WindowMode::FullscreenAtSize,
                                   params.backBufferWidth, params.backBufferHeight))
                return false;
            if (d.window->Mode() == WindowMode::Windowed) {
                // The window system kept a window (no window manager to carry
                // out the request): the back buffer takes the size the window
                // really has, so nothing is laid out for a screen it did not get.
                int w = 0, h = 0;
                d.window->ClientSize(w, h);
                if (w > 0 && h > 0) {
                    params.backBufferWidth = w;
                    params.backBufferHeight = h;
                }
            }
        }
        SDL_RenderSetVSync(d.renderer, params.vsync ? 1 : 0);
        // 60 a second when the display does not say.
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(d.window->impl()->window);
        const int hz = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0
                           ? mode.refresh_rate
                           : 60;
        d.presentPeriod = params.vsync ? std::chrono::steady_clock::duration(std::chrono::nanoseconds(1000000000 / hz))
                                       : std::chrono::steady_clock::duration::zero();
        d.nextPresent = {};
    }
    d.params = params;
    if (d.surface) d.params.vsync = false;

    Letterbox(d);
    d.viewport = Viewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};

    if (d.lost) {
        // The renderer's textures are gone: make them again from the kept pixels.
        DropScratch(d);
        for (Texture* t : d.textures) {
            RenderDeviceTextures::Drop(*t);
            if (!RealizeTexture(*t)) return false;
        }
        d.lost = false;
    }
    d.inScene = false;
    ApplyClip(d);
    return true;
}

const DeviceParams& RenderDevice::Params() const { return impl_->params; }
int RenderDevice::BackBufferWidth() const { return impl_->params.backBufferWidth; }
int RenderDevice::BackBufferHeight() const { return impl_->params.backBufferHeight; }
const Capabilities& RenderDevice::Caps() const { return impl_->caps; }

namespace {
SDL_Rect OutputRect(const RenderDevice::Impl& d, int x, int y, int w, int h) {
    const float x0 = d.offsetX + d.scale * float(x);
    const float y0 = d.offsetY + d.scale * float(y);
    const float x1 = d.offsetX + d.scale * float(x + w);
    const float y1 = d.offsetY + d.scale * float(y + h);
    SDL_Rect r;
    r.x = static_cast<int>(std::lround(x0));
    r.y = static_cast<int>(std::lround(y0));
    r.w = static_cast<int>(std::lround(x1)) - r.x;
    r.h = static_cast<int>(std::lround(y1)) - r.y;
    return r;
}

bool ViewportIsWhole(const RenderDevice::Impl& d) {
    return d.viewport.x == 0 && d.viewport.y == 0 && d.viewport.width == d.params.backBufferWidth &&
           d.viewport.height == d.params.backBufferHeight;
}

void ApplyClip(const RenderDevice::Impl& d) {
    SDL_Rect r = OutputRect(d, d.viewport.x, d.viewport.y, d.viewport.width, d.viewport.height);
    if (d.record.clipOn && !SDL_IntersectRect(&r, &d.record.clip, &r)) r = SDL_Rect{d.record.clip.x, d.record.clip.y, 0, 0};
    SDL_RenderSetClipRect(d.renderer, &r);
    // The target stays; the dots drawing may change are these now.
    if (d.direct.known) d.direct.drawable = DrawableDots(d);
}

// Carries out a clear of the whole target that is still waiting.
void FlushClear(RenderDevice::Impl& d) {
    if (!d.clearPending) return;
    d.clearPending = false;
    RendererTimer timer(d);
    const SDL_Color c = ToSdlColor(d.clearColour);
    SDL_SetRenderDrawColor(d.renderer, c.r, c.g, c.b, c.a);
    SDL_RenderSetClipRect(d.renderer, nullptr);
    if (d.record.clipOn) {
        // Only the tiles being drawn again: the others hold this frame.
        SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(d.renderer, &d.record.clip);
    } else {
        SDL_RenderClear(d.renderer);
    }
    ApplyClip(d);
}

// Before the device writes into the target's dots itself: a waiting clear,
// then what SDL has queued, go onto the target first.
void FlushQueued(RenderDevice::Impl& d) {
    FlushClear(d);
    RendererTimer timer(d);
    SDL_RenderFlush(d.renderer);
}
} // namespace

namespace {
void ClearNow(RenderDevice::Impl& d, uint32_t color) {
    FlushAccumulated(d);
    if (ViewportIsWhole(d)) {
        // The whole target, letterbox bars included; done by the next draw
        // unless an opaque image covering the target comes first.
        d.clearPending = true;
        d.clearColour = color;
    } else {
        FlushClear(d);
        RendererTimer timer(d);
        const SDL_Color c = ToSdlColor(color);
        SDL_SetRenderDrawColor(d.renderer, c.r, c.g, c.b, c.a);
        const SDL_Rect r = OutputRect(d, d.viewport.x, d.viewport.y, d.viewport.width, d.viewport.height);
        SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(d.renderer, &r);
    }
}
} // namespace

void RenderDevice::Clear(uint32_t color) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost) return;
    if (RecordClear(d, color)) return;
    ClearNow(d, color);
}

bool RenderDevice::BeginScene() {
    Impl& d = *impl_;
    if (d.inScene || !d.renderer) return false;
    if (d.window && !d.lost) {
        // A window system may give a fullscreen window its real size only
        // after the device was set up on it (or change it later): the frame
        // follows the size the window has now, instead of sitting in a corner.
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(d.renderer, &outW, &outH);
        if (outW > 0 && outH > 0 && (outW != d.letterboxW || outH != d.letterboxH)) Letterbox(d);
    }
    d.inScene = true;
    ApplyClip(d);
    return true;
}

void RenderDevice::EndScene() { impl_->inScene = false; }

bool RenderDevice::InScene() const { return impl_->inScene; }

bool RenderDevice::Present() {
    Impl& d = *impl_;
    if (!d.renderer || d.lost) return false;
    DrawRecorded(d);
    d.record.frameStart = true;
    FlushAccumulated(d);
    FlushClear(d);
    if (d.presentPeriod.count() > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now < d.nextPresent) std::this_thread::sleep_until(d.nextPresent);
        // A frame that came late starts the count again rather than being
        // followed by hurried ones.
        d.nextPresent = std::max(d.nextPresent, now) + d.presentPeriod;
    }
    {
        RendererTimer timer(d);
        SDL_RenderPresent(d.renderer);
    }
    d.direct.known = false; // the window's surface may be made anew before the next frame
    ForgetUnusedScaled(d);
    return !d.lost;
}

void RenderDevice::SetViewport(const Viewport& viewport) {
    Impl& d = *impl_;
    Viewport v = viewport;
    const int bw = d.params.backBufferWidth, bh = d.params.backBufferHeight;
    v.x = std::clamp(v.x, 0, bw);
    v.y = std::clamp(v.y, 0, bh);
    v.width = std::clamp(v.width, 0, bw - v.x);
    v.height = std::clamp(v.height, 0, bh - v.y);
    d.viewport = v;
    if (d.renderer) ApplyClip(d);
}

const Viewport& RenderDevice::GetViewport() const { return impl_->viewport; }

void RenderDevice::SetTransform(TransformKind kind, const Matrix& matrix) {
    switch (kind) {
    case TransformKind::World: impl_->world = matrix; break;
    case TransformKind::View: impl_->view = matrix; break;
    case TransformKind::Projection: impl_->projection = matrix; break;
    }
}

const Matrix& RenderDevice::GetTransform(TransformKind kind) const {
    switch (kind) {
    case TransformKind::World: return impl_->world;
    case TransformKind::View: return impl_->view;
    default: return impl_->projection;
    }
}

Matrix RenderDevice::WorldViewProjection() const { return impl_->world * impl_->view * impl_->projection; }

Vector2 RenderDevice::ProjectToScreen(const Vector3& point) const {
    return ProjectToScreen(point, WorldViewProjection());
}

namespace {
Vector2 ProjectThroughViewport(const RenderDevice::Impl& d, const Vector3& point, const Matrix& wvp) {
    const Vector3 ndc = Vec3TransformCoord(point, wvp);
    const Viewport& v = d.viewport;
    return {float(v.x) + (ndc.x + 1.0f) * 0.5f * float(v.width), float(v.y) + (1.0f - ndc.y) * 0.5f * float(v.height)};
}
} // namespace

Vector2 RenderDevice::ProjectToScreen(const Vector3& point, const Matrix& wvp) const {
    return ProjectThroughViewport(*impl_, point, wvp);
}

void RenderDevice::SetBlendMode(BlendMode mode) { impl_->blend = mode; }
BlendMode RenderDevice::GetBlendMode() const { return impl_->blend; }

void RenderDevice::SetTexture(int stage, const Texture* texture) {
    if (stage >= 0 && stage < 2) impl_->texture[stage] = texture;
}

const Texture* RenderDevice::GetTexture(int stage) const {
    return (stage >= 0 && stage < 2) ? impl_->texture[stage] : nullptr;
}

void RenderDevice::SetFilter(int stage, TextureFilter filter) {
    if (stage >= 0 && stage < 2) impl_->filter[stage] = filter;
}

namespace {

// Back-buffer dots (dot centres on integers) to the renderer's output, whose
// dot centres sit at +0.5.
// Positions that land within a rounding error of a whole dot are snapped to
// it: the software renderer truncates rectangle edges, and 9.9999995 must
// not become 9.
float Snap(float v) {
    // Floats this large are whole already (and a NaN stays as it is).
    if (!(std::fabs(v) < 8388608.0f)) return v;
    // The nearest whole number, where it matters (within the slack of one),
    // without the library's call: every quad's corners come through here.
    const float r = static_cast<float>(static_cast<int>(v + (v < 0.0f ? -0.5f : 0.5f)));
    return std::fabs(v - r) < 1e-3f ? r : v;
}

SDL_FPoint ToOutput(const RenderDevice::Impl& d, float x, float y) {
    return SDL_FPoint{Snap(d.offsetX + d.scale * (x + 0.5f)), Snap(d.offsetY + d.scale * (y + 0.5f))};
}

// Prepares the renderer for a draw with texture under the current blend
// mode and filter; returns the SDL texture (null for untextured) or false
// when the texture cannot be drawn.
bool PrepareDraw(RenderDevice::Impl& d, const Texture* texture, SDL_Texture*& out) {
    out = nullptr;
    if (!texture) {
        SDL_SetRenderDrawBlendMode(d.renderer, ToSdlBlend(d.blend));
        return true;
    }
    Texture::Native* n = texture->native();
    if (!n || !n->texture) return false;
    const SDL_BlendMode blend = ToSdlBlend(d.blend);
    if (n->blend != blend) {
        SDL_SetTextureBlendMode(n->texture, blend);
        n->blend = blend;
    }
    const SDL_ScaleMode scale = d.filter[0] == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    if (n->scale != scale) {
        SDL_SetTextureScaleMode(n->texture, scale);
        n->scale = scale;
    }
    out = n->texture;
    return true;
}

bool IsAxisAlignedUniform(const ScreenQuad& q) {
    const ScreenVertex* c = q.corner;
    return c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[2].x && c[1].x == c[3].x && c[0].u == c[2].u &&
           c[1].u == c[3].u && c[0].v == c[1].v && c[2].v == c[3].v && c[0].color == c[1].color &&
           c[0].color == c[2].color && c[0].color == c[3].color;
}

// The software renderer truncates rectangle edges, while a dot is covered
// when its centre lies inside the quad. Shifting an axis-aligned quad so its
// top-left edge sits on the first covered dot makes both agree, and keeps its
// size (so a 1:1 sprite stays a plain copy rather than a stretch).
SDL_FPoint AlignToDots(const SDL_FPoint& topLeft) {
    constexpr float kSlack = 1e-4f;
    return SDL_FPoint{std::ceil(topLeft.x - 0.5f - kSlack) - topLeft.x,
                      std::ceil(topLeft.y - 0.5f - kSlack) - topLeft.y};
}

void AppendQuad(RenderDevice::Impl& d, const ScreenQuad& q, bool alignToDots = false) {
    const int base = static_cast<int>(d.vertices.size());
    SDL_FPoint shift{0.0f, 0.0f};
    if (alignToDots) {
        const SDL_FPoint a = ToOutput(d, q.corner[0].x, q.corner[0].y);
        const SDL_FPoint b = ToOutput(d, q.corner[3].x, q.corner[3].y);
        shift = AlignToDots(SDL_FPoint{std::min(a.x, b.x), std::min(a.y, b.y)});
    }
    // Corners go round the quad (top-left, top-right, bottom-right,
    // bottom-left) and the two triangles share the first corner: the only
    // arrangement SDL's software renderer recognises as a rectangle (others
    // measured ten times slower).
    static constexpr int kRound[4] = {0, 1, 3, 2};
    for (int k : kRound) {
        const ScreenVertex& v = q.corner[k];
        SDL_Vertex sv;
        sv.position = ToOutput(d, v.x, v.y);
        sv.position.x += shift.x;
        sv.position.y += shift.y;
        sv.color = ToSdlColor(v.color);
        sv.tex_coord = SDL_FPoint{v.u, v.v};
        d.vertices.push_back(sv);
    }
    const int idx[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    d.indices.insert(d.indices.end(), idx, idx + 6);
}

void SubmitPending(RenderDevice::Impl& d, const Texture* texture, SDL_Texture* sdlTexture, int quads,
                   bool axisAligned) {
    if (d.indices.empty()) return;
    if (d.blend != BlendMode::Additive) FlushAccumulated(d);
    FlushClear(d);
    if (sdlTexture && d.software) {
        // The blitter sets a texture's blend for each sprite it copies (none
        // for an opaque copy) behind PrepareDraw's back, and SDL draws
        // geometry in the blend the texture holds: a glow drawn after an
        // opaque copy from the same sheet came out a solid rectangle.
        SDL_SetTextureBlendMode(sdlTexture, ToSdlBlend(d.blend));
    }
    {
        RendererTimer timer(d);
        SDL_RenderGeometry(d.renderer, sdlTexture, d.vertices.data(), static_cast<int>(d.vertices.size()),
                           d.indices.data(), static_cast<int>(d.indices.size()));
    }
    if (d.observer) {
        DrawCallRecord r;
        r.texture = texture;
        r.blend = d.blend;
        r.quads = quads;
        r.triangles = static_cast<int>(d.indices.size() / 3);
        r.axisAligned = axisAligned;
        d.observer(r);
    }
    d.vertices.clear();
    d.indices.clear();
}

// An untextured rectangle of one colour. SDL 2.26's software renderer
// blends the rectangles it finds in geometry normally whatever the draw
// blend mode, so additive fills would come out wrong: fill it directly.
void FillRectangle(RenderDevice::Impl& d, const ScreenQuad& q) {
    // Without alpha it changes no dot in either blend mode.
    if ((q.corner[0].color >> 24) == 0) return;
    if (d.blend != BlendMode::Additive) FlushAccumulated(d);
    FlushClear(d);
    const SDL_FPoint a = ToOutput(d, q.corner[0].x, q.corner[0].y);
    const SDL_FPoint b = ToOutput(d, q.corner[3].x, q.corner[3].y);
    SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    const SDL_FPoint shift = AlignToDots(SDL_FPoint{r.x, r.y});
    r.x += shift.x;
    r.y += shift.y;
    const SDL_Color c = ToSdlColor(q.corner[0].color);
    SDL_SetRenderDrawColor(d.renderer, c.r, c.g, c.b, c.a);
    SDL_SetRenderDrawBlendMode(d.renderer, ToSdlBlend(d.blend));
    {
        RendererTimer timer(d);
        SDL_RenderFillRectF(d.renderer, &r);
    }
    if (d.observer) {
        DrawCallRecord rec;
        rec.blend = d.blend;
        rec.quads = 1;
        rec.triangles = 2;
        rec.axisAligned = true;
        d.observer(rec);
    }
}

// What follows draws sprites on SDL's software renderer, whose blitter copies
// and blends axis-aligned rectangles several times faster than its triangle
// path fills a quad.

constexpr float kDotSlack = 1e-4f;

// The first dot whose centre lies at or right of edge.
int FirstDotFrom(float edge) { return static_cast<int>(std::ceil(edge - 0.5f - kDotSlack)); }

// The texel rectangle the quad samples: whole texels of an unflipped
// rectangle inside the texture, the same at corners that share an edge.
bool QuadTexels(const Texture& texture, const ScreenQuad& q, int& left, int& top, int& right, int& bottom) {
    const ScreenVertex* c = q.corner;
    if (c[0].u != c[2].u || c[1].u != c[3].u || c[0].v != c[1].v || c[2].v != c[3].v) return false;
    const float w = static_cast<float>(texture.Width()), h = static_cast<float>(texture.Height());
    const float edges[4] = {c[0].u * w, c[0].v * h, c[1].u * w, c[2].v * h};
    int whole[4];
    for (int i = 0; i < 4; ++i) {
        const float r = std::round(edges[i]);
        if (std::fabs(edges[i] - r) > 1e-2f) return false;
        whole[i] = static_cast<int>(r);
    }
    left = whole[0];
    top = whole[1];
    right = whole[2];
    bottom = whole[3];
    return left >= 0 && top >= 0 && right > left && bottom > top && right <= texture.Width() &&
           bottom <= texture.Height();
}

uint64_t PackRect(int left, int top, int right, int bottom) {
    return (uint64_t(uint16_t(left)) << 48) | (uint64_t(uint16_t(top)) << 32) | (uint64_t(uint16_t(right)) << 16) |
           uint64_t(uint16_t(bottom));
}

Texture::Native::Region& RegionOf(const Texture& texture, int left, int top, int right, int bottom) {
    Texture::Native& n = *texture.native();
    const uint64_t key = PackRect(left, top, right, bottom);
    auto it = n.regions.find(key);
    if (it == n.regions.end()) {
        Texture::Native::Region region;
        region.stats = detail::MeasureTexelRegion(texture.Texels(), texture.TexelPitch(), left, top, right, bottom);
        it = n.regions.emplace(key, region).first;
    }
    return it->second;
}

// Whether drawing the region with that colour can change any dot: SDL's
// blitters scale each texel by the modulation and round down, so a faint
// enough sprite adds nothing at all.
bool CanShow(const detail::TexelRegionStats& stats, uint32_t colour, BlendMode blend) {
    const uint32_t alpha = colour >> 24;
    if (blend == BlendMode::Normal) return detail::MulDiv255(stats.maxAlpha, alpha) > 0;
    const uint32_t rgb = std::max({(colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu});
    return uint64_t(stats.maxPremultiplied) * rgb * alpha >= 255ull * 255ull * 255ull;
}

void Record(RenderDevice::Impl& d, const Texture* texture, bool axisAligned) {
    if (!d.observer) return;
    DrawCallRecord r;
    r.texture = texture;
    r.blend = d.blend;
    r.quads = 1;
    r.triangles = 2;
    r.axisAligned = axisAligned;
    d.observer(r);
}

// Texels as the CPU sees them: a texture's kept pixels or a scaled copy's.
struct TexelSource {
    SDL_Texture* texture = nullptr;
    const uint32_t* texels = nullptr; // null: only the renderer reads them
    int stride = 0;
    const std::vector<detail::TileKind>* tiles = nullptr; // of a scaled copy
};

// An opaque copy or a blend of texels at their own size without modulation,
// or an additive one with or without, done straight into the target's dots
// as SDL's blitter does it (see DotRows.h); false leaves it to SDL.
bool BlitDirect(RenderDevice::Impl& d, const TexelSource& from, const SDL_Rect& src, const SDL_Rect& dst,
                SDL_BlendMode blend, uint32_t colour) {
    if (!from.texels || src.w != dst.w || src.h != dst.h) return false;
    if (blend != SDL_BLENDMODE_ADD && (colour != 0xFFFFFFFFu || (blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_BLEND)))
        return false;
    if (!d.direct.known) {
        d.direct.target = DirectTarget(d);
        d.direct.drawable = DrawableDots(d);
        d.direct.known = true;
    }
    SDL_Surface* target = d.direct.target;
    if (!target) return false;
    const detail::DotRect& drawable = d.direct.drawable;
    const int x0 = std::max(dst.x, drawable.x0), y0 = std::max(dst.y, drawable.y0);
    const int x1 = std::min(dst.x + dst.w, drawable.x1), y1 = std::min(dst.y + dst.h, drawable.y1);
    FlushQueued(d);
    RendererTimer timer(d);
    const bool keepAlpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
    auto rowOf = [&](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y) * target->pitch) + x0;
    };
    auto texelsOf = [&](int y) { return from.texels + size_t(src.y + y - dst.y) * from.stride + (src.x + x0 - dst.x); };
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = rowOf(y);
        const uint32_t* texels = texelsOf(y);
        // The next row is asked for while this one is done.
        if (y + 1 < y1) {
            detail::PrefetchDots(rowOf(y + 1), x1 - x0);
            detail::PrefetchDots(texelsOf(y + 1), x1 - x0);
        }
        if (blend == SDL_BLENDMODE_NONE) detail::CopyRow(row, texels, x1 - x0, keepAlpha);
        else if (blend == SDL_BLENDMODE_BLEND) detail::BlendRow(row, texels, x1 - x0);
        else detail::AddModulatedRow(row, texels, x1 - x0, colour, keepAlpha);
    }
    return true;
}

// One blit: the texels src onto the dots dst (scaled when the sizes differ).
// A plain copy that covers the whole target does away with a waiting clear.
void Blit(RenderDevice::Impl& d, const TexelSource& from, const SDL_Rect& src, const SDL_Rect& dst,
          SDL_BlendMode blend, uint32_t colour) {
    if (blend != SDL_BLENDMODE_ADD) FlushAccumulated(d);
    if (d.clearPending && blend == SDL_BLENDMODE_NONE) {
        // The dots the clear would reach: the output, or while a frame is
        // drawn again over changed tiles, those tiles.
        SDL_Rect area{0, 0, 0, 0};
        if (d.record.clipOn) area = d.record.clip;
        else SDL_GetRendererOutputSize(d.renderer, &area.w, &area.h);
        SDL_Rect clip;
        SDL_RenderGetClipRect(d.renderer, &clip);
        auto covers = [&area](const SDL_Rect& r) {
            return r.x <= area.x && r.y <= area.y && r.x + r.w >= area.x + area.w && r.y + r.h >= area.y + area.h;
        };
        if ((!SDL_RenderIsClipEnabled(d.renderer) || covers(clip)) && covers(dst)) d.clearPending = false;
    }
    if (BlitDirect(d, from, src, dst, blend, colour)) return;
    SDL_Texture* texture = from.texture;
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour));
    SDL_SetTextureAlphaMod(texture, Uint8(colour >> 24));
    FlushClear(d);
    RendererTimer timer(d);
    SDL_RenderCopy(d.renderer, texture, &src, &dst);
}

bool EnsureScratch(RenderDevice::Impl& d, int width, int height) {
    if (d.scratch && d.scratchWidth >= width && d.scratchHeight >= height) return true;
    if (d.scratch) SDL_DestroyTexture(d.scratch);
    d.scratch = nullptr;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.renderer, &w, &h);
    w = std::max(w, width);
    h = std::max(h, height);
    d.scratch = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!d.scratch) return false;
    d.scratchWidth = w;
    d.scratchHeight = h;
    return true;
}

// The dots drawing may change: the output within the renderer's clip.
detail::DotRect DrawableDots(const RenderDevice::Impl& d) {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(d.renderer, &outW, &outH);
    SDL_Rect clip;
    SDL_RenderGetClipRect(d.renderer, &clip);
    detail::DotRect bounds{0, 0, outW, outH};
    if (SDL_RenderIsClipEnabled(d.renderer)) {
        bounds.x0 = std::max(0, clip.x);
        bounds.y0 = std::max(0, clip.y);
        bounds.x1 = std::min(outW, clip.x + clip.w);
        bounds.y1 = std::min(outH, clip.y + clip.h);
    }
    return bounds;
}

// The top-left area.Width() by area.Height() of the scratch texture, for the
// caller to fill; null when it cannot be had.
uint32_t* LockScratch(RenderDevice::Impl& d, const detail::DotRect& area, int& pitch) {
    if (!EnsureScratch(d, area.Width(), area.Height())) return nullptr;
    const SDL_Rect lockRect{0, 0, area.Width(), area.Height()};
    void* pixels = nullptr;
    RendererTimer timer(d);
    if (SDL_LockTexture(d.scratch, &lockRect, &pixels, &pitch) != 0) return nullptr;
    pitch /= 4;
    d.scratchTexels = static_cast<uint32_t*>(pixels);
    d.scratchPitch = pitch;
    return d.scratchTexels;
}

// Blits the filled scratch, which holds area from its top-left corner, onto
// the dots of drawn (within area) where it is not empty (d.tiles as the
// scratch's filler left them, tiles from area's corner).
void BlitScratch(RenderDevice::Impl& d, const detail::DotRect& area, const detail::DotRect& drawn,
                 SDL_BlendMode blend) {
    SDL_UnlockTexture(d.scratch);
    constexpr int T = detail::kRasterTile;
    const int tilesX = (area.Width() + T - 1) / T, tilesY = (area.Height() + T - 1) / T;
    static thread_local std::vector<TileRect> rects;
    GroupTiles(tilesX, tilesY, [&](int tx, int ty) { return int(d.tiles[size_t(ty) * tilesX + tx]); }, rects);
    for (const TileRect& r : rects) {
        const int x0 = std::max(drawn.x0, area.x0 + r.x0 * T), y0 = std::max(drawn.y0, area.y0 + r.y0 * T);
        const int x1 = std::min(drawn.x1, area.x0 + r.x1 * T), y1 = std::min(drawn.y1, area.y0 + r.y1 * T);
        if (x1 <= x0 || y1 <= y0) continue;
        const SDL_Rect src{x0 - area.x0, y0 - area.y0, x1 - x0, y1 - y0};
        const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        Blit(d, TexelSource{d.scratch, d.scratchTexels, d.scratchPitch}, src, dst, blend, 0xFFFFFFFFu);
    }
}

// Locks the accumulator (the size of the output) for summing, empty.
bool OpenAccumulator(RenderDevice::Impl& d) {
    if (d.accumulated) return true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.renderer, &w, &h);
    if (w <= 0 || h <= 0) return false;
    if (!d.accumulator || d.accumulatorWidth != w || d.accumulatorHeight != h) {
        if (d.accumulator) SDL_DestroyTexture(d.accumulator);
        d.accumulator = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!d.accumulator) return false;
        d.accumulatorWidth = w;
        d.accumulatorHeight = h;
    }
    void* pixels = nullptr;
    int pitch = 0;
    {
        RendererTimer timer(d);
        if (SDL_LockTexture(d.accumulator, nullptr, &pixels, &pitch) != 0) return false;
    }
    d.accumulated = static_cast<uint32_t*>(pixels);
    d.accumulatedPitch = pitch / 4;
    const int tilesX = (w + detail::kRasterTile - 1) / detail::kRasterTile;
    const int tilesY = (h + detail::kRasterTile - 1) / detail::kRasterTile;
    d.accumulatedTiles.assign(size_t(tilesX) * tilesY, 0);
    return true;
}

// The software renderer's target when the device can add to its dots
// itself: an ARGB or XRGB surface in plain memory that output dots map onto
// one to one. Null otherwise.
SDL_Surface* DirectTarget(RenderDevice::Impl& d) {
    if (!d.software || SDL_GetRenderTarget(d.renderer)) return nullptr;
    SDL_Surface* s = d.surface;
    if (!s && d.window && d.window->impl()->window) s = SDL_GetWindowSurface(d.window->impl()->window);
    if (!s || !s->pixels || SDL_MUSTLOCK(s)) return nullptr;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888) return nullptr;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.renderer, &w, &h);
    SDL_Rect viewport;
    SDL_RenderGetViewport(d.renderer, &viewport);
    float sx = 0.0f, sy = 0.0f;
    SDL_RenderGetScale(d.renderer, &sx, &sy);
    if (s->w != w || s->h != h || viewport.x != 0 || viewport.y != 0 || sx != 1.0f || sy != 1.0f) return nullptr;
    return s;
}

// Adds what the accumulator summed to the target, over the whole output
// (each sprite was clipped when it was summed): straight into the target's
// dots where the device can (SDL's additive blit costs several times more),
// through SDL otherwise.
void FlushAccumulated(RenderDevice::Impl& d) {
    if (!d.accumulated) return;
    constexpr int T = detail::kRasterTile;
    const int tilesX = (d.accumulatorWidth + T - 1) / T, tilesY = (d.accumulatorHeight + T - 1) / T;
    static thread_local std::vector<TileRect> rects;
    GroupTiles(tilesX, tilesY, [&](int tx, int ty) { return int(d.accumulatedTiles[size_t(ty) * tilesX + tx]); },
               rects);
    auto rectOf = [&d](const TileRect& r) {
        const int x0 = r.x0 * T, y0 = r.y0 * T;
        const int x1 = std::min(d.accumulatorWidth, r.x1 * T), y1 = std::min(d.accumulatorHeight, r.y1 * T);
        return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    };
    SDL_Surface* target = DirectTarget(d);
    if (target && target->w >= d.accumulatorWidth && target->h >= d.accumulatorHeight) {
        FlushQueued(d);
        const bool keepAlpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
        for (const TileRect& r : rects) {
            const SDL_Rect rect = rectOf(r);
            for (int y = rect.y; y < rect.y + rect.h; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y) * target->pitch);
                detail::AddRow(row + rect.x, d.accumulated + size_t(y) * d.accumulatedPitch + rect.x, rect.w, keepAlpha);
            }
        }
        d.accumulated = nullptr;
        SDL_UnlockTexture(d.accumulator);
        return;
    }
    d.accumulated = nullptr;
    SDL_UnlockTexture(d.accumulator);
    SDL_RenderSetClipRect(d.renderer, nullptr);
    for (const TileRect& r : rects) {
        const SDL_Rect rect = rectOf(r);
        Blit(d, TexelSource{d.accumulator}, rect, rect, SDL_BLENDMODE_ADD, 0xFFFFFFFFu);
    }
    ApplyClip(d);
}

// A turned or skewed sprite: rasterised by us, with its colour applied, into
// the scratch texture; SDL then blits the parts that are not empty.
bool DrawTurned(RenderDevice::Impl& d, const Texture& texture, Texture::Native::Region& region, int left, int top,
                int right, int bottom, const SDL_FPoint corner[4], uint32_t colour) {
    if (region.visibleCounts.empty())
        region.visibleCounts =
            detail::CountVisibleTexels(texture.Texels(), texture.TexelPitch(), left, top, right, bottom);
    detail::RasterSprite sprite;
    sprite.visibleCounts = region.visibleCounts.data();
    sprite.texels = texture.Texels();
    sprite.stride = texture.TexelPitch();
    sprite.left = left;
    sprite.top = top;
    sprite.right = right;
    sprite.bottom = bottom;
    // SDL's triangle path puts the corners on whole dots (cut towards zero);
    // so do we, for the same sampling.
    auto snap = [](SDL_FPoint p) { return detail::RasterPoint{std::trunc(p.x), std::trunc(p.y)}; };
    sprite.topLeft = snap(corner[0]);
    sprite.topRight = snap(corner[1]);
    sprite.bottomLeft = snap(corner[2]);
    sprite.bottomRight = snap(corner[3]);
    sprite.colour = colour;
    sprite.texelsId = texture.native()->serial;
    sprite.additive = d.blend == BlendMode::Additive;
    sprite.linear = d.filter[0] == TextureFilter::Linear;
    const detail::DotRect area = detail::RasterBounds(sprite, DrawableDots(d));
    if (area.Empty()) return true;
    if (sprite.additive) {
        if (SDL_Surface* output = DirectTarget(d)) {
            // Added straight onto the output's dots: sums saturate the same
            // in any order, so nothing needs to wait for the sprites after.
            FlushQueued(d);
            detail::RasterTarget target;
            target.pixels = static_cast<uint32_t*>(output->pixels);
            target.pitch = output->pitch / 4;
            target.width = output->w;
            target.height = output->h;
            target.accumulate = true;
            target.onto = true;
            detail::RasterizeSprite(sprite, area, target);
            Record(d, &texture, false);
            return true;
        }
        if (!OpenAccumulator(d)) return false;
        detail::RasterTarget target;
        target.pixels = d.accumulated;
        target.pitch = d.accumulatedPitch;
        target.width = d.accumulatorWidth;
        target.height = d.accumulatorHeight;
        target.tilesX = (d.accumulatorWidth + detail::kRasterTile - 1) / detail::kRasterTile;
        target.tiles = &d.accumulatedTiles;
        target.accumulate = true;
        detail::RasterizeSprite(sprite, area, target);
        Record(d, &texture, false);
        return true;
    }
    // The scratch's tiles lie on the output's grid of tiles, as the
    // accumulator's do: the raster starts its rows at tile edges, so a sprite
    // cut at a tile's edge (a frame drawn again over changed tiles) gets the
    // dots it gets when drawn whole.
    constexpr int T = detail::kRasterTile;
    const detail::DotRect grid{area.x0 - area.x0 % T, area.y0 - area.y0 % T, area.x1, area.y1};
    int pitch = 0;
    uint32_t* pixels = LockScratch(d, grid, pitch);
    if (!pixels) return false;
    detail::RasterTarget target;
    target.pixels = pixels;
    target.pitch = pitch;
    target.originX = grid.x0;
    target.originY = grid.y0;
    target.width = grid.Width();
    target.height = grid.Height();
    target.tilesX = (grid.Width() + T - 1) / T;
    d.tiles.assign(size_t(target.tilesX) * ((grid.Height() + T - 1) / T), 0);
    target.tiles = &d.tiles;
    detail::RasterizeSprite(sprite, area, target);
    BlitScratch(d, grid, area, SDL_BLENDMODE_BLEND);
    Record(d, &texture, false);
    return true;
}

// A large sprite at its own size, white, in runs of tiles: empty tiles are
// left out and, in normal blending, opaque ones copied without blending.
void BlitTiled(RenderDevice::Impl& d, const TexelSource& from, const std::vector<detail::TileKind>& kinds,
               const SDL_Rect& src, const SDL_Rect& dst, uint32_t colour) {
    using detail::TileKind;
    constexpr int T = detail::kRegionTile;
    const int tilesX = (src.w + T - 1) / T, tilesY = (src.h + T - 1) / T;
    const bool copyOpaque = d.blend == BlendMode::Normal && (colour >> 24) == 0xFF;
    enum { kNone = 0, kCopy = 1, kBlend = 2 };
    static thread_local std::vector<TileRect> rects;
    GroupTiles(tilesX, tilesY,
               [&](int tx, int ty) {
                   const TileKind k = kinds[size_t(ty) * tilesX + tx];
                   return k == TileKind::Empty ? kNone : k == TileKind::Opaque && copyOpaque ? kCopy : kBlend;
               },
               rects);
    for (const TileRect& r : rects) {
        const int x0 = r.x0 * T, y0 = r.y0 * T;
        const int w = std::min(src.w, r.x1 * T) - x0, h = std::min(src.h, r.y1 * T) - y0;
        Blit(d, from, SDL_Rect{src.x + x0, src.y + y0, w, h}, SDL_Rect{dst.x + x0, dst.y + y0, w, h},
             r.cls == kCopy ? SDL_BLENDMODE_NONE : ToSdlBlend(d.blend), colour);
    }
}

// A tinted or faded sprite at its own size in normal blending: SDL's
// blitter blends modulated texels several times slower than plain ones, so
// the visible part is modulated by us into the scratch and blitted plainly.
bool DrawModulated(RenderDevice::Impl& d, const uint32_t* texels, int stride, const SDL_Rect& src, const SDL_Rect& dst,
                   uint32_t colour, bool opaque) {
    const detail::DotRect drawable = DrawableDots(d);
    detail::DotRect area{std::max(dst.x, drawable.x0), std::max(dst.y, drawable.y0),
                         std::min(dst.x + dst.w, drawable.x1), std::min(dst.y + dst.h, drawable.y1)};
    if (area.Empty()) return true;
    int pitch = 0;
    uint32_t* pixels = LockScratch(d, area, pitch);
    if (!pixels) return false;
    detail::ModulateTexels(texels, stride, src.x + area.x0 - dst.x, src.y + area.y0 - dst.y, area.Width(),
                           area.Height(), colour, false, pixels, pitch, d.tiles);
    BlitScratch(d, area, area, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return true;
}

constexpr uint64_t kScaledKeepFrames = 30;
constexpr size_t kScaledBudgetBytes = size_t(24) << 20;

// The texel rectangle stretched to width by height as SDL's own scaled blit
// stretches it (the same routine), in a texture of its own; empty when that
// size is not kept (yet).
// Stretches the texel rectangle src to width by height into pixels (pitch
// bytes a row) as SDL's own scaled blit stretches it (the same routine).
bool Stretch(const Texture& texture, const SDL_Rect& src, void* pixels, int pitch, int width, int height) {
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(texture.Texels()), texture.Width(),
                                                           texture.Height(), 32, texture.TexelPitch() * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    int rc = -1;
    if (from && to)
        rc = texture.native()->scale == SDL_ScaleModeNearest ? SDL_SoftStretch(from, &src, to, nullptr)
                                                             : SDL_SoftStretchLinear(from, &src, to, nullptr);
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    return rc == 0;
}

// The texel rectangle stretched to width by height for this draw alone, in
// the device's one texture for that (grown as needed); empty when it cannot
// be had.
TexelSource StretchOnce(RenderDevice::Impl& d, const Texture& texture, const SDL_Rect& src, int width, int height) {
    if (!d.once || d.onceWidth < width || d.onceHeight < height) {
        if (d.once) SDL_DestroyTexture(d.once);
        d.onceWidth = std::max(d.onceWidth, width);
        d.onceHeight = std::max(d.onceHeight, height);
        d.once = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, d.onceWidth,
                                   d.onceHeight);
        if (!d.once) {
            d.onceWidth = d.onceHeight = 0;
            return {};
        }
    }
    const SDL_Rect area{0, 0, width, height};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(d.once, &area, &pixels, &pitch) != 0) return {};
    const bool ok = Stretch(texture, src, pixels, pitch, width, height);
    SDL_UnlockTexture(d.once);
    if (!ok) return {};
    d.onceTiles = detail::ClassifyTiles(static_cast<const uint32_t*>(pixels), pitch / 4, 0, 0, width, height);
    return {d.once, static_cast<const uint32_t*>(pixels), pitch / 4, &d.onceTiles};
}

// The texel rectangle stretched to width by height as SDL's own scaled blit
// stretches it, in a texture of its own that is kept; empty when that size
// is not kept (yet). cut: the draw is cut by the clip, where SDL's own
// stretch would sample other texels, so it is stretched here whole even when
// that size is not kept.
TexelSource ScaledCopy(RenderDevice::Impl& d, const Texture& texture, const SDL_Rect& src, int width, int height,
                       bool cut) {
    const Texture::Native& n = *texture.native();
    if (width > 0xFFFF || height > 0xFFFF || !texture.Texels()) return {};
    const RenderDevice::Impl::ScaledKey key{&texture, PackRect(src.x, src.y, src.x + src.w, src.y + src.h),
                                            (uint32_t(width) << 16) | uint32_t(height), n.scale};
    if (auto it = d.scaled.find(key); it != d.scaled.end()) {
        it->second.lastUsed = d.frame;
        return {it->second.texture, it->second.texels, it->second.pitch, &it->second.tiles};
    }
    // A small copy costs about what SDL's own stretch does, so it is made at
    // once; a large one only once its size is asked for again.
    constexpr int kCopyAtOnceDots = 256 * 256;
    auto seen = d.scaledSeen.find(key);
    const size_t bytes = size_t(width) * height * 4;
    const bool again = seen != d.scaledSeen.end() && seen->second + 1 >= d.frame;
    if ((!again && width * height > kCopyAtOnceDots) || d.scaledBytes + bytes > kScaledBudgetBytes) {
        d.scaledSeen[key] = d.frame;
        return cut ? StretchOnce(d, texture, src, width, height) : TexelSource{};
    }
    if (seen != d.scaledSeen.end()) d.scaledSeen.erase(seen);
    // The copy is a surface of the renderer's that the stretch writes into
    // and the CPU reads in place.
    RenderDevice::Impl::ScaledEntry entry;
    entry.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    void* pixels = nullptr;
    int pitch = 0;
    if (!entry.texture || SDL_LockTexture(entry.texture, nullptr, &pixels, &pitch) != 0) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        return {};
    }
    const bool ok = Stretch(texture, src, pixels, pitch, width, height);
    SDL_UnlockTexture(entry.texture);
    if (!ok) {
        SDL_DestroyTexture(entry.texture);
        return {};
    }
    entry.texels = static_cast<const uint32_t*>(pixels);
    entry.pitch = pitch / 4;
    entry.tiles = detail::ClassifyTiles(entry.texels, entry.pitch, 0, 0, width, height);
    entry.lastUsed = d.frame;
    entry.bytes = bytes;
    d.scaledBytes += bytes;
    auto& kept = d.scaled[key] = std::move(entry);
    return {kept.texture, kept.texels, kept.pitch, &kept.tiles};
}

// At each present: sizes not drawn for a while are let go.
void ForgetUnusedScaled(RenderDevice::Impl& d) {
    ++d.frame;
    if (d.frame % 8 != 0) return;
    for (auto it = d.scaled.begin(); it != d.scaled.end();) {
        if (it->second.lastUsed + kScaledKeepFrames < d.frame) {
            SDL_DestroyTexture(it->second.texture);
            d.scaledBytes -= it->second.bytes;
            it = d.scaled.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(d.scaledSeen, [&d](const auto& kv) { return kv.second + 2 < d.frame; });
}

constexpr int kTiledFromDots = 128 * 128; // smaller sprites go in one call

// A quad of one colour that is the image of a texel rectangle: the rectangle
// and the corners on the output (only parallelograms are images of one).
bool RectangleImage(const RenderDevice::Impl& d, const Texture& texture, const ScreenQuad& q, int& left, int& top,
                    int& right, int& bottom, SDL_FPoint o[4]) {
    const ScreenVertex* c = q.corner;
    if (c[1].color != c[0].color || c[2].color != c[0].color || c[3].color != c[0].color) return false;
    if (!QuadTexels(texture, q, left, top, right, bottom)) return false;
    for (int i = 0; i < 4; ++i) o[i] = ToOutput(d, c[i].x, c[i].y);
    return std::fabs(o[0].x + o[3].x - o[1].x - o[2].x) <= 1e-2f && std::fabs(o[0].y + o[3].y - o[1].y - o[2].y) <= 1e-2f;
}

// Where a white quad of the texture lands when it is an axis-aligned copy of
// whole texels at their own size: its texel rectangle and its first dot.
bool PlainCopy(const RenderDevice::Impl& d, const Texture& texture, const ScreenQuad& q, SDL_Rect& texels, int& x,
               int& y) {
    int left, top, right, bottom;
    SDL_FPoint o[4];
    if (q.corner[0].color != 0xFFFFFFFFu || !RectangleImage(d, texture, q, left, top, right, bottom, o)) return false;
    const float ex = o[1].x - o[0].x, ey = o[1].y - o[0].y, fx = o[2].x - o[0].x, fy = o[2].y - o[0].y;
    if (!(std::fabs(ey) < 1e-3f && std::fabs(fx) < 1e-3f && ex > 0.0f && fy > 0.0f)) return false;
    if (std::fabs(ex - float(right - left)) >= 1e-2f || std::fabs(fy - float(bottom - top)) >= 1e-2f) return false;
    texels = SDL_Rect{left, top, right - left, bottom - top};
    x = FirstDotFrom(o[0].x);
    y = FirstDotFrom(o[0].y);
    return true;
}

// A row of copies of one small texel rectangle side by side at their own
// size, white, in normal blending (an interface panel's fill is drawn so,
// well over a thousand copies of a few texels): the row goes straight into
// the target's dots, one line of copies at a time, where one blit a copy
// would cost SDL's call and our bookkeeping each time. Each dot gets what the
// copy over it would have given it. Returns how many quads were drawn: none
// when they are not such a row (the one-sprite path takes them).
int DrawSoftwareRow(RenderDevice::Impl& d, const Texture& texture, const ScreenQuad* quads, int count) {
    if (count < 2 || d.blend != BlendMode::Normal || !texture.Texels()) return 0;
    SDL_Rect texels{};
    int x = 0, y = 0;
    if (!PlainCopy(d, texture, quads[0], texels, x, y) || texels.w * texels.h >= kTiledFromDots) return 0;
    int n = 1;
    for (SDL_Rect t{}; n < count; ++n) {
        int nx = 0, ny = 0;
        if (!PlainCopy(d, texture, quads[n], t, nx, ny) || !SDL_RectEquals(&t, &texels) || ny != y ||
            nx != x + n * texels.w)
            break;
    }
    if (n < 2) return 0;
    Texture::Native::Region& region = RegionOf(texture, texels.x, texels.y, texels.x + texels.w, texels.y + texels.h);
    if (!CanShow(region.stats, 0xFFFFFFFFu, d.blend)) return n;
    const bool opaque = region.stats.opaque;
    // A plain copy that covers the whole target would drop a waiting clear.
    if (opaque && d.clearPending) return 0;
    if (!d.direct.known) {
        d.direct.target = DirectTarget(d);
        d.direct.drawable = DrawableDots(d);
        d.direct.known = true;
    }
    SDL_Surface* target = d.direct.target;
    if (!target) return 0;
    FlushAccumulated(d);
    const detail::DotRect& drawable = d.direct.drawable;
    const int x0 = std::max(x, drawable.x0), x1 = std::min(x + n * texels.w, drawable.x1);
    const int y0 = std::max(y, drawable.y0), y1 = std::min(y + texels.h, drawable.y1);
    FlushQueued(d);
    RendererTimer timer(d);
    const bool keepAlpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
    static thread_local std::vector<uint32_t> line;
    for (int ty = y0; ty < y1; ++ty) {
        if (x1 <= x0) break;
        const uint32_t* from = texture.Texels() + size_t(texels.y + ty - y) * texture.TexelPitch() + texels.x;
        line.resize(size_t(x1 - x0));
        for (int cx = x + (x0 - x) / texels.w * texels.w; cx < x1; cx += texels.w) {
            const int a = std::max(cx, x0), b = std::min(cx + texels.w, x1);
            std::copy(from + (a - cx), from + (b - cx), line.begin() + (a - x0));
        }
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(ty) * target->pitch) + x0;
        if (opaque) detail::CopyRow(row, line.data(), x1 - x0, keepAlpha);
        else detail::BlendRow(row, line.data(), x1 - x0);
    }
    for (int i = 0; i < n; ++i) Record(d, &texture, true);
    return n;
}

// Whether a quad's corners on the output (as RectangleImage gives them) make
// an upright rectangle, neither turned nor flipped.
bool IsUpright(const SDL_FPoint o[4]) {
    const float ex = o[1].x - o[0].x, ey = o[1].y - o[0].y, fx = o[2].x - o[0].x, fy = o[2].y - o[0].y;
    return std::fabs(ey) < 1e-3f && std::fabs(fx) < 1e-3f && ex > 0.0f && fy > 0.0f;
}

// The dots an upright image of w by h from (x0, y0) of srcW by srcH texels
// covers: those whose centres lie inside; an image at its own size keeps its
// size (a plain copy rather than a stretch).
SDL_Rect UprightDots(float x0, float y0, float w, float h, int srcW, int srcH) {
    SDL_Rect dst;
    dst.x = FirstDotFrom(x0);
    dst.y = FirstDotFrom(y0);
    dst.w = std::fabs(w - float(srcW)) < 1e-2f ? srcW : FirstDotFrom(x0 + w) - dst.x;
    dst.h = std::fabs(h - float(srcH)) < 1e-2f ? srcH : FirstDotFrom(y0 + h) - dst.y;
    return dst;
}

// A quad the software renderer's blitter draws upright: its texel rectangle
// src and the dots dst it lands on, all its dots depend on besides its
// colour, texture and the device's state.
bool AxisAlignedImage(const RenderDevice::Impl& d, const Texture& texture, const ScreenQuad& q, SDL_Rect& src,
                      SDL_Rect& dst) {
    int left, top, right, bottom;
    SDL_FPoint o[4];
    if (!RectangleImage(d, texture, q, left, top, right, bottom, o) || !IsUpright(o)) return false;
    src = SDL_Rect{left, top, right - left, bottom - top};
    dst = UprightDots(o[0].x, o[0].y, o[1].x - o[0].x, o[2].y - o[0].y, src.w, src.h);
    return true;
}

// Draws a textured quad of one colour through the software renderer's
// blitter when it is the image of a texel rectangle; false leaves it to the
// general triangle path.
bool DrawSoftwareSprite(RenderDevice::Impl& d, const Texture& texture, SDL_Texture* sdlTexture, const ScreenQuad& q) {
    const uint32_t colour = q.corner[0].color;
    int left, top, right, bottom;
    SDL_FPoint o[4];
    if (!RectangleImage(d, texture, q, left, top, right, bottom, o)) return false;
    Texture::Native::Region& region = RegionOf(texture, left, top, right, bottom);
    if (!CanShow(region.stats, colour, d.blend)) return true;

    const float ex = o[1].x - o[0].x, ey = o[1].y - o[0].y; // along the top edge
    const float fx = o[2].x - o[0].x, fy = o[2].y - o[0].y; // down the left edge
    const bool axisAligned = IsUpright(o);
    float x0 = o[0].x, y0 = o[0].y, w = ex, h = fy;
    if (!axisAligned) {
        // A turn the texels cannot show (a round glow, a star turned by its
        // own symmetry, a turn smaller than half a dot at the corners) is
        // left out: the sprite stays axis-aligned.
        const float lenE = std::sqrt(ex * ex + ey * ey), lenF = std::sqrt(fx * fx + fy * fy);
        const float srcW = float(right - left), srcH = float(bottom - top);
        const bool similar = lenE > 0.0f && lenF > 0.0f && std::fabs(ex * fx + ey * fy) < 1e-3f * lenE * lenF &&
                             ex * fy - ey * fx > 0.0f && std::fabs(lenE * srcH - lenF * srcW) < 1e-3f * lenE * srcH;
        bool keepTurn = true;
        if (similar) {
            const float angle = std::atan2(ey, ex);
            const float radius = 0.5f * std::sqrt(lenE * lenE + lenF * lenF);
            if (detail::InvisibleTurnDistance(angle, 1) * radius < 0.5f) {
                keepTurn = false;
            } else if (right - left == bottom - top) {
                if (region.symmetry == 0)
                    region.symmetry = detail::MeasureRotationalSymmetry(texture.Texels(), texture.TexelPitch(), left,
                                                                        top, right, bottom);
                keepTurn = detail::InvisibleTurnDistance(angle, region.symmetry) * radius >= 0.5f;
            }
            if (!keepTurn) {
                const float cx = 0.5f * (o[0].x + o[3].x), cy = 0.5f * (o[0].y + o[3].y);
                w = lenE;
                h = lenF;
                x0 = cx - 0.5f * w;
                y0 = cy - 0.5f * h;
            }
        }
        if (keepTurn) return DrawTurned(d, texture, region, left, top, right, bottom, o, colour);
    }

    const int srcW = right - left, srcH = bottom - top;
    const SDL_Rect dst = UprightDots(x0, y0, w, h, srcW, srcH);
    if (dst.w <= 0 || dst.h <= 0) return true;
    SDL_Rect src{left, top, srcW, srcH};
    const bool opaque = d.blend == BlendMode::Normal && region.stats.opaque && (colour >> 24) == 0xFF;
    TexelSource from{sdlTexture, texture.Texels(), texture.TexelPitch()};
    if (dst.w != srcW || dst.h != srcH) {
        // Cut by the clip (the viewport, the output's edge, the changed tiles
        // being drawn), SDL's own stretch would sample the piece from other
        // texels than the whole: a background scrolled past the edge would
        // shift under its own edge, and pieces drawn in different frames
        // would not meet.
        const detail::DotRect drawable = DrawableDots(d);
        const bool cut = dst.x < drawable.x0 || dst.y < drawable.y0 || dst.x + dst.w > drawable.x1 ||
                         dst.y + dst.h > drawable.y1;
        const TexelSource copy = ScaledCopy(d, texture, src, dst.w, dst.h, cut);
        if (copy.texture) {
            from = copy;
            src = SDL_Rect{0, 0, dst.w, dst.h};
        }
    }
    constexpr int kModulateFromDots = 1024; // below this SDL's own call costs more than the saving
    const bool stretched = src.w != dst.w || src.h != dst.h;
    if (!stretched && colour != 0xFFFFFFFFu && d.blend == BlendMode::Normal && dst.w * dst.h >= kModulateFromDots &&
        DrawModulated(d, from.texels, from.stride, src, dst, colour, opaque)) {
        Record(d, &texture, true);
        return true;
    }
    if (!stretched && !opaque && dst.w * dst.h >= kTiledFromDots) {
        const std::vector<detail::TileKind>* kinds = from.tiles;
        if (!kinds) {
            if (region.tiles.empty())
                region.tiles =
                    detail::ClassifyTiles(texture.Texels(), texture.TexelPitch(), left, top, right, bottom);
            kinds = &region.tiles;
        }
        BlitTiled(d, from, *kinds, src, dst, colour);
    } else {
        Blit(d, from, src, dst, opaque ? SDL_BLENDMODE_NONE : ToSdlBlend(d.blend), colour);
    }
    Record(d, &texture, true);
    return true;
}
} // namespace

namespace {
void DrawQuadsNow(RenderDevice::Impl& d, const Texture* texture, const ScreenQuad* quads, int count) {
    SDL_Texture* sdlTexture = nullptr;
    if (!PrepareDraw(d, texture, sdlTexture)) return;
    d.vertices.clear();
    d.indices.clear();
    int pending = 0;
    for (int i = 0; i < count; ++i) {
        if (d.software && texture) {
            // Drawn at once, so whatever waits goes first.
            SubmitPending(d, texture, sdlTexture, pending, false);
            pending = 0;
            if (const int drawn = DrawSoftwareRow(d, *texture, quads + i, count - i); drawn > 0) {
                i += drawn - 1;
                continue;
            }
            if (DrawSoftwareSprite(d, *texture, sdlTexture, quads[i])) continue;
        }
        if (IsAxisAlignedUniform(quads[i])) {
            // Alone in its call, so the renderer takes its rectangle path.
            SubmitPending(d, texture, sdlTexture, pending, false);
            pending = 0;
            if (!texture) {
                FillRectangle(d, quads[i]);
                continue;
            }
            AppendQuad(d, quads[i], true);
            SubmitPending(d, texture, sdlTexture, 1, true);
        } else {
            AppendQuad(d, quads[i]);
            ++pending;
        }
    }
    SubmitPending(d, texture, sdlTexture, pending, false);
}

void DrawStripNow(RenderDevice::Impl& d, const ScreenVertex* vertices, int count) {
    SDL_Texture* sdlTexture = nullptr;
    if (!PrepareDraw(d, d.texture[0], sdlTexture)) return;
    d.vertices.clear();
    d.indices.clear();
    for (int i = 0; i < count; ++i) {
        SDL_Vertex sv;
        sv.position = ToOutput(d, vertices[i].x, vertices[i].y);
        sv.color = ToSdlColor(vertices[i].color);
        sv.tex_coord = SDL_FPoint{vertices[i].u, vertices[i].v};
        d.vertices.push_back(sv);
    }
    for (int i = 0; i + 2 < count; ++i) {
        d.indices.push_back(i);
        d.indices.push_back(i + 1);
        d.indices.push_back(i + 2);
    }
    SubmitPending(d, d.texture[0], sdlTexture, 0, false);
}

void DrawTrianglesNow(RenderDevice::Impl& d, const ColorVertex* vertices, int triangleCount, const Matrix& wvp) {
    SDL_Texture* sdlTexture = nullptr;
    if (!PrepareDraw(d, d.texture[0], sdlTexture)) return;
    d.vertices.clear();
    d.indices.clear();
    const int n = triangleCount * 3;
    for (int i = 0; i < n; ++i) {
        const Vector2 p = ProjectThroughViewport(d, Vector3{vertices[i].x, vertices[i].y, vertices[i].z}, wvp);
        SDL_Vertex sv;
        sv.position = ToOutput(d, p.x, p.y);
        sv.color = ToSdlColor(vertices[i].color);
        sv.tex_coord = SDL_FPoint{vertices[i].u, vertices[i].v};
        d.vertices.push_back(sv);
        d.indices.push_back(i);
    }
    SubmitPending(d, d.texture[0], sdlTexture, 0, false);
}

// Recording a frame's draws and drawing them at its present (see
// RenderDevice::Impl::FrameRecord).

using Recorded = RenderDevice::Impl::Recorded;

// Whether this draw is recorded: a recording starts at a frame's first draw
// where the device writes into the target itself, the back buffer lies on the
// output dot for dot and no observer wants each call as it comes. (On a
// letterbox that scales the back buffer, pieces of soft effects cut at tile
// edges came out a few levels off the same effects drawn whole: such frames
// are drawn whole.) A draw made at once leaves the target holding something
// the account does not know.
bool Recording(RenderDevice::Impl& d) {
    RenderDevice::Impl::FrameRecord& r = d.record;
    if (r.recording) return true;
    const bool frameStart = r.frameStart;
    r.frameStart = false;
    if (!d.software || d.observer || d.scale != 1.0f || !DirectTarget(d)) {
        r.kept = false;
        return false;
    }
    r.recording = true;
    r.coversFrame = frameStart;
    r.draws.clear();
    r.quads.clear();
    r.quadBounds.clear();
    r.quadUpright.clear();
    r.strip.clear();
    r.triangles.clear();
    SDL_GetRendererOutputSize(d.renderer, &r.outW, &r.outH);
    r.damage.Begin(r.outW, r.outH);
    return true;
}

// The output's dots the current viewport lets a draw change.
detail::DotRect ViewportDots(const RenderDevice::Impl& d) {
    const SDL_Rect v = OutputRect(d, d.viewport.x, d.viewport.y, d.viewport.width, d.viewport.height);
    detail::DotRect r{std::max(0, v.x), std::max(0, v.y), std::min(d.record.outW, v.x + v.w),
                      std::min(d.record.outH, v.y + v.h)};
    if (r.Empty()) r = detail::DotRect{};
    return r;
}

// The dots around output points a draw through them may change (filtering,
// the rounding of edges and the shift onto whole dots all stay within two),
// within the viewport's.
template <class PointAt>
detail::DotRect PointBounds(const detail::DotRect& viewport, int count, PointAt pointAt) {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint p = pointAt(i);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return viewport;
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    constexpr float kMargin = 2.0f;
    const float limit = 1e8f;
    detail::DotRect r;
    r.x0 = std::max(viewport.x0, int(std::floor(std::max(-limit, minX - kMargin))));
    r.y0 = std::max(viewport.y0, int(std::floor(std::max(-limit, minY - kMargin))));
    r.x1 = std::min(viewport.x1, int(std::ceil(std::min(limit, maxX + kMargin))));
    r.y1 = std::min(viewport.y1, int(std::ceil(std::min(limit, maxY + kMargin))));
    if (r.Empty()) r = detail::DotRect{};
    return r;
}

detail::DotRect Union(const detail::DotRect& a, const detail::DotRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return detail::DotRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool Meets(const detail::DotRect& a, const detail::DotRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// A new recorded draw with the device's state, and the fingerprint of what
// besides its vertices decides its dots.
Recorded& NewDraw(RenderDevice::Impl& d, Recorded::Kind kind, const Texture* texture, uint64_t& state) {
    Recorded& draw = d.record.draws.emplace_back();
    draw.kind = kind;
    draw.texture = texture;
    draw.blend = d.blend;
    draw.filter = d.filter[0];
    draw.viewport = d.viewport;
    const Viewport& v = d.viewport;
    const uint64_t words[5] = {
        uint64_t(kind), texture && texture->native() ? texture->native()->serial : 0,
        uint64_t(draw.blend) | uint64_t(draw.filter) << 8,
        uint64_t(uint32_t(v.x)) | uint64_t(uint32_t(v.y)) << 32,
        uint64_t(uint32_t(v.width)) | uint64_t(uint32_t(v.height)) << 32};
    state = detail::Fingerprint(words, sizeof words);
    return draw;
}

bool RecordClear(RenderDevice::Impl& d, uint32_t colour) {
    if (!Recording(d)) return false;
    uint64_t state = 0;
    Recorded& draw = NewDraw(d, Recorded::Kind::Clear, nullptr, state);
    draw.colour = colour;
    // A clear of the whole viewport reaches the letterbox's bars too.
    draw.bounds = ViewportIsWhole(d) ? detail::DotRect{0, 0, d.record.outW, d.record.outH} : ViewportDots(d);
    d.record.damage.Add(draw.bounds, detail::Fingerprint(&colour, sizeof colour, state));
    return true;
}

bool RecordQuads(RenderDevice::Impl& d, const Texture* texture, const ScreenQuad* quads, int count) {
    if (!Recording(d)) return false;
    RenderDevice::Impl::FrameRecord& r = d.record;
    uint64_t state = 0;
    Recorded& draw = NewDraw(d, Recorded::Kind::Quads, texture, state);
    draw.first = r.quads.size();
    draw.count = size_t(count);
    const detail::DotRect viewport = ViewportDots(d);
    r.quads.insert(r.quads.end(), quads, quads + count);
    for (int i = 0; i < count; ++i) {
        const ScreenQuad& q = quads[i];
        detail::DotRect bounds;
        uint64_t fingerprint = 0;
        SDL_Rect src{}, dst{};
        const bool upright = texture && AxisAlignedImage(d, *texture, q, src, dst);
        if (upright) {
            // Its dots follow from the dots it lands on and its texels alone:
            // a layer drifting by a fraction of a dot a frame changes nothing
            // until it reaches the next dot.
            bounds = detail::DotRect{std::max(viewport.x0, dst.x), std::max(viewport.y0, dst.y),
                                     std::min(viewport.x1, dst.x + dst.w), std::min(viewport.y1, dst.y + dst.h)};
            if (bounds.Empty()) bounds = detail::DotRect{};
            const int32_t words[9] = {src.x, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h,
                                      int32_t(q.corner[0].color)};
            fingerprint = detail::Fingerprint(words, sizeof words, state);
        } else {
            bounds = PointBounds(viewport, 4, [&](int k) { return ToOutput(d, q.corner[k].x, q.corner[k].y); });
            fingerprint = detail::Fingerprint(&q, sizeof q, state ^ 1);
        }
        r.quadBounds.push_back(bounds);
        r.quadUpright.push_back(upright);
        draw.bounds = Union(draw.bounds, bounds);
        r.damage.Add(bounds, fingerprint);
    }
    return true;
}

bool RecordStrip(RenderDevice::Impl& d, const ScreenVertex* vertices, int count) {
    if (!Recording(d)) return false;
    RenderDevice::Impl::FrameRecord& r = d.record;
    uint64_t state = 0;
    Recorded& draw = NewDraw(d, Recorded::Kind::Strip, d.texture[0], state);
    draw.first = r.strip.size();
    draw.count = size_t(count);
    r.strip.insert(r.strip.end(), vertices, vertices + count);
    draw.bounds =
        PointBounds(ViewportDots(d), count, [&](int k) { return ToOutput(d, vertices[k].x, vertices[k].y); });
    r.damage.Add(draw.bounds, detail::Fingerprint(vertices, sizeof(ScreenVertex) * size_t(count), state));
    return true;
}

bool RecordTriangles(RenderDevice::Impl& d, const ColorVertex* vertices, int triangleCount, const Matrix& wvp) {
    if (!Recording(d)) return false;
    RenderDevice::Impl::FrameRecord& r = d.record;
    uint64_t state = 0;
    Recorded& draw = NewDraw(d, Recorded::Kind::Triangles, d.texture[0], state);
    draw.worldViewProjection = wvp;
    draw.first = r.triangles.size();
    draw.count = size_t(triangleCount) * 3;
    r.triangles.insert(r.triangles.end(), vertices, vertices + draw.count);
    draw.bounds = PointBounds(ViewportDots(d), int(draw.count), [&](int k) {
        const Vector2 p = ProjectThroughViewport(d, Vector3{vertices[k].x, vertices[k].y, vertices[k].z}, wvp);
        return ToOutput(d, p.x, p.y);
    });
    state = detail::Fingerprint(&wvp, sizeof wvp, state);
    r.damage.Add(draw.bounds, detail::Fingerprint(vertices, sizeof(ColorVertex) * draw.count, state));
    return true;
}

// Draws one recorded draw with the state it was recorded with, over the
// whole output or, cut to it, over one rectangle of changed tiles.
void DrawOne(RenderDevice::Impl& d, const Recorded& draw, const detail::DotRect* area) {
    RenderDevice::Impl::FrameRecord& r = d.record;
    d.blend = draw.blend;
    d.filter[0] = draw.filter;
    d.viewport = draw.viewport;
    r.clipOn = area != nullptr;
    if (area) r.clip = SDL_Rect{area->x0, area->y0, area->Width(), area->Height()};
    ApplyClip(d);
    switch (draw.kind) {
    case Recorded::Kind::Clear:
        ClearNow(d, draw.colour);
        // Cut to a rectangle, at once: the next draw comes for another one.
        if (area) FlushClear(d);
        break;
    case Recorded::Kind::Quads: {
        const size_t first = area ? r.quadsFrom : draw.first;
        const size_t end = area ? r.quadsTo : draw.first + draw.count;
        const ScreenQuad* quads = r.quads.data() + first;
        size_t count = end - first;
        if (area) {
            // Only the quads that reach the tiles; the rest cannot change a
            // dot of them.
            r.within.clear();
            for (size_t i = first; i < end; ++i)
                if (Meets(r.quadBounds[i], *area)) r.within.push_back(r.quads[i]);
            quads = r.within.data();
            count = r.within.size();
        }
        if (count > 0) DrawQuadsNow(d, draw.texture, quads, int(count));
        break;
    }
    case Recorded::Kind::Strip:
        d.texture[0] = draw.texture;
        DrawStripNow(d, r.strip.data() + draw.first, int(draw.count));
        break;
    case Recorded::Kind::Triangles:
        d.texture[0] = draw.texture;
        DrawTrianglesNow(d, r.triangles.data() + draw.first, int(draw.count / 3), draw.worldViewProjection);
        break;
    }
}

// Whether a recorded draw begins with an opaque copy over the whole output:
// what was drawn before it (a clear) cannot show.
bool CoversOutput(const RenderDevice::Impl& d, const Recorded& draw) {
    const RenderDevice::Impl::FrameRecord& r = d.record;
    if (draw.kind != Recorded::Kind::Quads || draw.count == 0 || !draw.texture || !draw.texture->Texels() ||
        draw.blend != BlendMode::Normal || !r.quadUpright[draw.first])
        return false;
    const ScreenQuad& q = r.quads[draw.first];
    SDL_Rect src{}, dst{};
    if ((q.corner[0].color >> 24) != 0xFF || !AxisAlignedImage(d, *draw.texture, q, src, dst)) return false;
    const SDL_Rect view = OutputRect(d, draw.viewport.x, draw.viewport.y, draw.viewport.width, draw.viewport.height);
    auto covers = [&r](const SDL_Rect& a) { return a.x <= 0 && a.y <= 0 && a.x + a.w >= r.outW && a.y + a.h >= r.outH; };
    return covers(dst) && covers(view) &&
           RegionOf(*draw.texture, src.x, src.y, src.x + src.w, src.y + src.h).stats.opaque;
}

// Draws what was recorded: over the tiles whose draws changed since the
// last frame when the target still holds it, over everything otherwise. The
// rectangles of changed tiles do not overlap, so each draw is drawn over all
// the rectangles it reaches before the next: each dot still gets its draws in
// their order, and a sprite's set-up is done once for all its pieces. The
// device's state is as it was before.
void DrawRecorded(RenderDevice::Impl& d) {
    RenderDevice::Impl::FrameRecord& r = d.record;
    if (!r.recording) return;
    r.recording = false;
    SDL_Surface* target = DirectTarget(d);
    const bool kept = r.kept && r.coversFrame && target && target == r.surface &&
                      target->pixels == r.pixels && target->w == r.width && target->h == r.height &&
                      r.outW == target->w && r.outH == target->h && d.scale == r.scale && d.offsetX == r.offsetX &&
                      d.offsetY == r.offsetY;
    r.damage.Finish(kept, r.changed);
    const BlendMode blend = d.blend;
    const TextureFilter filter = d.filter[0];
    const Viewport viewport = d.viewport;
    const Texture* texture = d.texture[0];
    for (size_t n = 0; n < r.draws.size(); ++n) {
        const Recorded& draw = r.draws[n];
        if (!kept) {
            DrawOne(d, draw, nullptr);
            continue;
        }
        // Drawn whole, a clear waits for the next draw, which leaves it out
        // when it covers the output; cut to rectangles, it would be done in
        // each before the next draw came.
        if (draw.kind == Recorded::Kind::Clear && n + 1 < r.draws.size() && CoversOutput(d, r.draws[n + 1])) continue;
        r.reached.clear();
        for (const detail::DotRect& area : r.changed)
            if (Meets(draw.bounds, area)) r.reached.push_back(&area);
        if (r.reached.empty()) continue;
        if (draw.kind != Recorded::Kind::Quads) {
            for (const detail::DotRect* area : r.reached) DrawOne(d, draw, area);
            continue;
        }
        // Runs of upright quads over each rectangle in turn (a row of copies
        // stays one row); a turned quad over each of its rectangles before
        // the next quad, so what its set-up worked out serves every piece.
        const size_t end = draw.first + draw.count;
        for (size_t i = draw.first; i < end;) {
            size_t j = i + 1;
            if (r.quadUpright[i])
                while (j < end && r.quadUpright[j]) ++j;
            r.quadsFrom = i;
            r.quadsTo = j;
            for (const detail::DotRect* area : r.reached)
                if (j > i + 1 || Meets(r.quadBounds[i], *area)) DrawOne(d, draw, area);
            i = j;
        }
    }
    FlushAccumulated(d);
    FlushClear(d);
    r.clipOn = false;
    d.blend = blend;
    d.filter[0] = filter;
    d.viewport = viewport;
    d.texture[0] = texture;
    ApplyClip(d);
    r.draws.clear();
    // A frame recorded from its start is what the target holds now.
    r.kept = r.coversFrame && target;
    r.surface = target;
    r.pixels = target ? target->pixels : nullptr;
    r.width = target ? target->w : 0;
    r.height = target ? target->h : 0;
    r.scale = d.scale;
    r.offsetX = d.offsetX;
    r.offsetY = d.offsetY;
}
} // namespace

void RenderDevice::DrawScreenQuads(const Texture* texture, const ScreenQuad* quads, int count) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost || !quads || count <= 0) return;
    if (RecordQuads(d, texture, quads, count)) return;
    DrawQuadsNow(d, texture, quads, count);
}

void RenderDevice::DrawScreenStrip(const ScreenVertex* vertices, int count) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost || !vertices || count < 3) return;
    if (count == 4) {
        ScreenQuad q;
        for (int i = 0; i < 4; ++i) q.corner[i] = vertices[i];
        DrawScreenQuads(d.texture[0], &q, 1);
        return;
    }
    if (RecordStrip(d, vertices, count)) return;
    DrawStripNow(d, vertices, count);
}

void RenderDevice::DrawTriangleList(const ColorVertex* vertices, int triangleCount) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost || !vertices || triangleCount <= 0) return;
    const Matrix wvp = WorldViewProjection();
    if (RecordTriangles(d, vertices, triangleCount, wvp)) return;
    DrawTrianglesNow(d, vertices, triangleCount, wvp);
}

bool RenderDevice::ReadPixels(Image& out) const {
    const Impl& d = *impl_;
    if (!d.renderer) return false;
    DrawRecorded(const_cast<Impl&>(d));
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(d.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    std::vector<uint32_t> pixels(size_t(w) * h);
    FlushAccumulated(const_cast<Impl&>(d));
    FlushClear(const_cast<Impl&>(d));
    SDL_RenderSetClipRect(d.renderer, nullptr);
    const int rc = SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    ApplyClip(d);
    if (rc != 0) return false;
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return true;
}

void RenderDevice::SetDrawCallObserver(DrawCallObserver observer) {
    // The draws recorded so far go as they would have gone; an observed
    // device draws each call as it comes.
    DrawRecorded(*impl_);
    impl_->observer = std::move(observer);
}

void RenderDevice::SetRendererTiming(bool on) { impl_->timing = on; }
double RenderDevice::RendererSeconds() const { return impl_->rendererSeconds; }

void RenderDevice::AttachTexture(Texture* texture) {
    if (texture && std::find(impl_->textures.begin(), impl_->textures.end(), texture) == impl_->textures.end())
        impl_->textures.push_back(texture);
}

void RenderDevice::DetachTexture(Texture* texture) {
    // A recorded draw of the texture is drawn while the texture is still there.
    const auto& draws = impl_->record.draws;
    if (impl_->record.recording &&
        std::any_of(draws.begin(), draws.end(), [texture](const Impl::Recorded& d) { return d.texture == texture; }))
        DrawRecorded(*impl_);
    auto& list = impl_->textures;
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
    for (const Texture*& t : impl_->texture)
        if (t == texture) t = nullptr;
    // A later texture may come at the same address.
    for (auto it = impl_->scaled.begin(); it != impl_->scaled.end();) {
        if (it->first.texture == texture) {
            SDL_DestroyTexture(it->second.texture);
            impl_->scaledBytes -= it->second.bytes;
            it = impl_->scaled.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(impl_->scaledSeen, [texture](const auto& kv) { return kv.first.texture == texture; });
}

size_t RenderDevice::TextureCount() const { return impl_->textures.size(); }

bool RenderDevice::RealizeTexture(Texture& texture) {
    Impl& d = *impl_;
    if (!d.renderer || !texture.native_) return false;
    if (texture.native_->texture) return true;
    if (texture.width_ > d.caps.maxTextureWidth || texture.height_ > d.caps.maxTextureHeight) return false;
    if (texture.pixels_.empty()) return false;
    return RenderDeviceTextures::Make(d.renderer, d.software, texture, texture.pixels_.data(), texture.width_,
                                      texture.height_, texture.width_);
}

bool RenderDevice::RealizeTexture(Texture& texture, const Image& image) {
    Impl& d = *impl_;
    if (!d.renderer || !texture.native_ || texture.native_->texture || !d.software) return false;
    if (image.pixels.size() != size_t(image.width) * image.height) return false;
    if (texture.width_ > d.caps.maxTextureWidth || texture.height_ > d.caps.maxTextureHeight) return false;
    return RenderDeviceTextures::Make(d.renderer, true, texture, image.pixels.data(), image.width, image.height,
                                      image.width);
}

} // namespace plat
