#include "platform/RenderDevice.h"

#include "platform/SdlPrivate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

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

    DrawCallObserver observer;
    std::vector<Texture*> textures;

    bool timing = false;
    double rendererSeconds = 0.0;

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

namespace {

SDL_Color ToSdlColor(uint32_t argb) {
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                     static_cast<Uint8>(argb >> 24)};
}

SDL_BlendMode ToSdlBlend(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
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
        if (t->native_ && t->native_->texture) SDL_DestroyTexture(t->native_->texture);
        if (t->native_) t->native_->texture = nullptr;
        t->device_ = nullptr;
    }
    impl_->textures.clear();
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
    for (Texture* t : d.textures) {
        if (t->native() && t->native()->texture) SDL_DestroyTexture(t->native()->texture);
        if (t->native()) t->native()->texture = nullptr;
    }
    if (d.renderer) SDL_DestroyRenderer(d.renderer);
    d.renderer = nullptr;
    d.window = nullptr;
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
    Uint32 flags = SDL_RENDERER_ACCELERATED | (params.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    d.renderer = SDL_CreateRenderer(sdlWindow, -1, flags);
    if (!d.renderer) d.renderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!d.renderer) {
        if (error) *error = std::string("SDL renderer: ") + SDL_GetError();
        return nullptr;
    }
    FillCaps(d.renderer, d.caps);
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
    d.params.backBufferWidth = width;
    d.params.backBufferHeight = height;
    d.params.windowed = true;
    d.params.vsync = false;
    d.viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
    detail::RegisterDevice(device.get());
    return device;
}

DeviceState RenderDevice::TestState() const { return impl_->lost ? DeviceState::NotReset : DeviceState::Ok; }

void RenderDevice::MarkLost() { impl_->lost = true; }

bool RenderDevice::IsLost() const { return impl_->lost; }

bool RenderDevice::Reset(const DeviceParams& asked) {
    Impl& d = *impl_;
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
            for (Texture* t : d.textures) {
                if (t->native_->texture) SDL_DestroyTexture(t->native_->texture);
                t->native_->texture = nullptr;
            }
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
    }
    d.params = params;
    if (d.surface) d.params.vsync = false;

    // Letterbox the back buffer onto what the renderer really draws into.
    int outW = params.backBufferWidth, outH = params.backBufferHeight;
    if (d.renderer) SDL_GetRendererOutputSize(d.renderer, &outW, &outH);
    if (outW <= 0 || outH <= 0) {
        outW = params.backBufferWidth;
        outH = params.backBufferHeight;
    }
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
    d.viewport = Viewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};

    if (d.lost) {
        // The renderer's textures are gone: make them again from the kept pixels.
        for (Texture* t : d.textures) {
            if (t->native_->texture) SDL_DestroyTexture(t->native_->texture);
            t->native_->texture = nullptr;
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
bool RenderDevice::IsHeadless() const { return impl_->surface != nullptr; }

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
    const SDL_Rect r = OutputRect(d, d.viewport.x, d.viewport.y, d.viewport.width, d.viewport.height);
    SDL_RenderSetClipRect(d.renderer, &r);
}
} // namespace

void RenderDevice::Clear(uint32_t color) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost) return;
    RendererTimer timer(d);
    const SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawColor(d.renderer, c.r, c.g, c.b, c.a);
    if (ViewportIsWhole(d)) {
        // The whole target, letterbox bars included.
        SDL_RenderSetClipRect(d.renderer, nullptr);
        SDL_RenderClear(d.renderer);
        ApplyClip(d);
    } else {
        const SDL_Rect r = OutputRect(d, d.viewport.x, d.viewport.y, d.viewport.width, d.viewport.height);
        SDL_SetRenderDrawBlendMode(d.renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(d.renderer, &r);
    }
}

bool RenderDevice::BeginScene() {
    Impl& d = *impl_;
    if (d.inScene || !d.renderer) return false;
    d.inScene = true;
    ApplyClip(d);
    return true;
}

void RenderDevice::EndScene() { impl_->inScene = false; }

bool RenderDevice::InScene() const { return impl_->inScene; }

bool RenderDevice::Present() {
    Impl& d = *impl_;
    if (!d.renderer || d.lost) return false;
    {
        RendererTimer timer(d);
        SDL_RenderPresent(d.renderer);
    }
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

Vector2 RenderDevice::ProjectToScreen(const Vector3& point, const Matrix& wvp) const {
    const Vector3 ndc = Vec3TransformCoord(point, wvp);
    const Viewport& v = impl_->viewport;
    return {float(v.x) + (ndc.x + 1.0f) * 0.5f * float(v.width), float(v.y) + (1.0f - ndc.y) * 0.5f * float(v.height)};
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

TextureFilter RenderDevice::GetFilter(int stage) const {
    return (stage >= 0 && stage < 2) ? impl_->filter[stage] : TextureFilter::Linear;
}

namespace {

// Back-buffer dots (dot centres on integers) to the renderer's output, whose
// dot centres sit at +0.5.
// Positions that land within a rounding error of a whole dot are snapped to
// it: the software renderer truncates rectangle edges, and 9.9999995 must
// not become 9.
float Snap(float v) {
    const float r = std::round(v);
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

} // namespace

void RenderDevice::DrawScreenQuads(const Texture* texture, const ScreenQuad* quads, int count) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost || !quads || count <= 0) return;
    SDL_Texture* sdlTexture = nullptr;
    if (!PrepareDraw(d, texture, sdlTexture)) return;
    d.vertices.clear();
    d.indices.clear();
    int pending = 0;
    for (int i = 0; i < count; ++i) {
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

void RenderDevice::DrawScreenStrip(const ScreenVertex* vertices, int count) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost || !vertices || count < 3) return;
    if (count == 4) {
        ScreenQuad q;
        for (int i = 0; i < 4; ++i) q.corner[i] = vertices[i];
        DrawScreenQuads(d.texture[0], &q, 1);
        return;
    }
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

void RenderDevice::DrawTriangleList(const ColorVertex* vertices, int triangleCount) {
    Impl& d = *impl_;
    if (!d.renderer || d.lost || !vertices || triangleCount <= 0) return;
    SDL_Texture* sdlTexture = nullptr;
    if (!PrepareDraw(d, d.texture[0], sdlTexture)) return;
    const Matrix wvp = WorldViewProjection();
    d.vertices.clear();
    d.indices.clear();
    const int n = triangleCount * 3;
    for (int i = 0; i < n; ++i) {
        const Vector2 p = ProjectToScreen(Vector3{vertices[i].x, vertices[i].y, vertices[i].z}, wvp);
        SDL_Vertex sv;
        sv.position = ToOutput(d, p.x, p.y);
        sv.color = ToSdlColor(vertices[i].color);
        sv.tex_coord = SDL_FPoint{vertices[i].u, vertices[i].v};
        d.vertices.push_back(sv);
        d.indices.push_back(i);
    }
    SubmitPending(d, d.texture[0], sdlTexture, 0, false);
}

bool RenderDevice::ReadPixels(Image& out) const {
    const Impl& d = *impl_;
    if (!d.renderer) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(d.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    std::vector<uint32_t> pixels(size_t(w) * h);
    SDL_RenderSetClipRect(d.renderer, nullptr);
    const int rc = SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    ApplyClip(d);
    if (rc != 0) return false;
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return true;
}

void RenderDevice::SetDrawCallObserver(DrawCallObserver observer) { impl_->observer = std::move(observer); }

void RenderDevice::SetRendererTiming(bool on) { impl_->timing = on; }
double RenderDevice::RendererSeconds() const { return impl_->rendererSeconds; }

void RenderDevice::AttachTexture(Texture* texture) {
    if (texture && std::find(impl_->textures.begin(), impl_->textures.end(), texture) == impl_->textures.end())
        impl_->textures.push_back(texture);
}

void RenderDevice::DetachTexture(Texture* texture) {
    auto& list = impl_->textures;
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
    for (const Texture*& t : impl_->texture)
        if (t == texture) t = nullptr;
}

size_t RenderDevice::TextureCount() const { return impl_->textures.size(); }

bool RenderDevice::RealizeTexture(Texture& texture) {
    Impl& d = *impl_;
    if (!d.renderer || !texture.native_) return false;
    if (texture.native_->texture) return true;
    if (texture.width_ > d.caps.maxTextureWidth || texture.height_ > d.caps.maxTextureHeight) return false;
    SDL_Texture* t = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texture.width_,
                                       texture.height_);
    if (!t) return false;
    if (SDL_UpdateTexture(t, nullptr, texture.pixels_.data(), texture.width_ * 4) != 0) {
        SDL_DestroyTexture(t);
        return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texture.native_->texture = t;
    texture.native_->blend = SDL_BLENDMODE_BLEND;
    texture.native_->scale = SDL_ScaleModeLinear;
    return true;
}

} // namespace plat
