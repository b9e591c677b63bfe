// Sprites per second of our sprite batch and of raw SDL_RenderGeometry, both
// on SDL's software renderer drawing into a 1024 by 768 surface. Each frame
// draws N 32 by 32 alpha-blended sprites from one texture, half of them
// tinted, in a grid over the surface. Compare the items-per-second columns:
//   SpriteBatch            the game's path (queue, flush, device transforms)
//   RawGeometryPerSprite   one SDL_RenderGeometry call per sprite (what the
//                          platform sends for each axis-aligned quad)
//   RawGeometryOneCall     every sprite in one SDL_RenderGeometry call

#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSprite = 32;

plat::Image SpriteImage() {
    plat::Image img;
    img.width = img.height = kSprite;
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const int dx = x - kSprite / 2, dy = y - kSprite / 2;
            const bool inside = dx * dx + dy * dy < (kSprite / 2) * (kSprite / 2);
            img.pixels.push_back(inside ? 0xE0FFC040u : 0x00000000u);
        }
    return img;
}

struct Placement {
    float x, y;
    uint32_t colour;
};

std::vector<Placement> Layout(int n) {
    std::vector<Placement> out;
    for (int i = 0; i < n; ++i)
        out.push_back({static_cast<float>((i * 37) % (kWidth - kSprite)), static_cast<float>((i * 53) % (kHeight - kSprite)),
                       (i & 1) ? 0xFFFFFFFFu : 0xC080FF80u});
    return out;
}

void BM_SpriteBatch(benchmark::State& state) {
    auto device = plat::RenderDevice::CreateHeadless(kWidth, kHeight);
    if (!device) {
        state.SkipWithError("no software renderer");
        return;
    }
    device->SetTransform(plat::TransformKind::Projection,
                         plat::MatrixOrthoOffCenterLH(0.5f, kWidth + 0.5f, kHeight + 0.5f, 0.5f, 0.0f, 1.0f));
    auto texture = plat::Texture::FromImage(*device, SpriteImage());
    plat::SpriteBatch batch(*device);
    const auto sprites = Layout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        device->Clear(0xFF000000u);
        batch.Begin();
        for (const Placement& p : sprites) {
            const plat::Vector3 pos{p.x, p.y, 0.0f};
            batch.Draw(texture.get(), nullptr, nullptr, &pos, p.colour);
        }
        batch.End();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct RawRenderer {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    RawRenderer() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) return;
        const plat::Image img = SpriteImage();
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        SDL_UpdateTexture(texture, nullptr, img.pixels.data(), img.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    ~RawRenderer() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

SDL_Color ToColor(uint32_t argb) {
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                     static_cast<Uint8>(argb >> 24)};
}

void AppendQuad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, const Placement& p) {
    const int base = static_cast<int>(v.size());
    const SDL_Color c = ToColor(p.colour);
    const float s = static_cast<float>(kSprite);
    v.push_back({{p.x, p.y}, c, {0, 0}});
    v.push_back({{p.x + s, p.y}, c, {1, 0}});
    v.push_back({{p.x, p.y + s}, c, {0, 1}});
    v.push_back({{p.x + s, p.y + s}, c, {1, 1}});
    const int q[6] = {0, 1, 2, 1, 3, 2};
    for (int i : q) idx.push_back(base + i);
}

void BM_RawGeometryPerSprite(benchmark::State& state) {
    RawRenderer raw;
    if (!raw.texture) {
        state.SkipWithError("no software renderer");
        return;
    }
    const auto sprites = Layout(static_cast<int>(state.range(0)));
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(raw.renderer, 0, 0, 0, 255);
        SDL_RenderClear(raw.renderer);
        for (const Placement& p : sprites) {
            v.clear();
            idx.clear();
            AppendQuad(v, idx, p);
            SDL_RenderGeometry(raw.renderer, raw.texture, v.data(), 4, idx.data(), 6);
        }
        SDL_RenderFlush(raw.renderer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawGeometryOneCall(benchmark::State& state) {
    RawRenderer raw;
    if (!raw.texture) {
        state.SkipWithError("no software renderer");
        return;
    }
    const auto sprites = Layout(static_cast<int>(state.range(0)));
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(raw.renderer, 0, 0, 0, 255);
        SDL_RenderClear(raw.renderer);
        v.clear();
        idx.clear();
        for (const Placement& p : sprites) AppendQuad(v, idx, p);
        SDL_RenderGeometry(raw.renderer, raw.texture, v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
        SDL_RenderFlush(raw.renderer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_SpriteBatch)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawGeometryPerSprite)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawGeometryOneCall)->Arg(100)->Arg(1000);
BENCHMARK_MAIN();
