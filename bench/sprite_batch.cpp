// Sprites per second of our sprite batch and of SDL's own fastest ways to
// draw the same scene, all on SDL's software renderer drawing into a 1024 by
// 768 surface. Each frame draws N 32 by 32 alpha-blended sprites from one
// texture, half of them tinted, in a grid over the surface.
//   SpriteBatch        the game's path (queue, flush, device transforms)
//   RawRenderCopy      SDL_RenderCopyF per sprite, the tint set as the
//                      texture's colour and alpha modulation
//   RawGeometryRects   every sprite in one SDL_RenderGeometry call, each quad
//                      indexed the way SDL's software renderer takes for a
//                      rectangle (two triangles sharing the first corner)
// The scene moves by a dot every frame, so a renderer that draws again only
// what changed since the last frame still draws every sprite, and each frame
// is presented (the game's device draws what it recorded then).
// After the runs it prints, for each N, the sprite batch's rate divided by
// the faster of the two references: 1.0 means as fast as SDL itself.

#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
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

// How far frame n moves the scene right: a dot every other frame.
float Shift(int64_t n) { return static_cast<float>(n % 2); }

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
    int64_t frame = 0;
    for (auto _ : state) {
        const float dx = Shift(frame++);
        device->Clear(0xFF000000u);
        batch.Begin();
        for (const Placement& p : sprites) {
            const plat::Vector3 pos{p.x + dx, p.y, 0.0f};
            batch.Draw(texture.get(), nullptr, nullptr, &pos, p.colour);
        }
        batch.End();
        device->Present();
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
    // Round the quad: top-left, top-right, bottom-right, bottom-left.
    v.push_back({{p.x, p.y}, c, {0, 0}});
    v.push_back({{p.x + s, p.y}, c, {1, 0}});
    v.push_back({{p.x + s, p.y + s}, c, {1, 1}});
    v.push_back({{p.x, p.y + s}, c, {0, 1}});
    const int q[6] = {0, 1, 2, 0, 2, 3};
    for (int i : q) idx.push_back(base + i);
}

void BM_RawRenderCopy(benchmark::State& state) {
    RawRenderer raw;
    if (!raw.texture) {
        state.SkipWithError("no software renderer");
        return;
    }
    const auto sprites = Layout(static_cast<int>(state.range(0)));
    int64_t frame = 0;
    for (auto _ : state) {
        const float dx = Shift(frame++);
        SDL_SetRenderDrawColor(raw.renderer, 0, 0, 0, 255);
        SDL_RenderClear(raw.renderer);
        for (const Placement& p : sprites) {
            const SDL_Color c = ToColor(p.colour);
            SDL_SetTextureColorMod(raw.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(raw.texture, c.a);
            const SDL_FRect dst{p.x + dx, p.y, static_cast<float>(kSprite), static_cast<float>(kSprite)};
            SDL_RenderCopyF(raw.renderer, raw.texture, nullptr, &dst);
        }
        SDL_RenderFlush(raw.renderer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawGeometryRects(benchmark::State& state) {
    RawRenderer raw;
    if (!raw.texture) {
        state.SkipWithError("no software renderer");
        return;
    }
    const auto sprites = Layout(static_cast<int>(state.range(0)));
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    int64_t frame = 0;
    for (auto _ : state) {
        const float dx = Shift(frame++);
        SDL_SetRenderDrawColor(raw.renderer, 0, 0, 0, 255);
        SDL_RenderClear(raw.renderer);
        v.clear();
        idx.clear();
        for (const Placement& p : sprites) AppendQuad(v, idx, Placement{p.x + dx, p.y, p.colour});
        SDL_RenderGeometry(raw.renderer, raw.texture, v.data(), static_cast<int>(v.size()), idx.data(),
                           static_cast<int>(idx.size()));
        SDL_RenderFlush(raw.renderer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Prints the usual table, keeps each run's sprites per second, and at the end
// the ratio of the sprite batch to the faster SDL reference for each N.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const auto it = r.counters.find("items_per_second");
            if (it == r.counters.end()) continue;
            const std::string name = r.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            rates_[name.substr(slash + 1)][name.substr(0, slash)] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [n, byName] : rates_) {
            const auto batch = byName.find("BM_SpriteBatch");
            double best = 0.0;
            std::string bestName;
            for (const char* ref : {"BM_RawRenderCopy", "BM_RawGeometryRects"}) {
                const auto it = byName.find(ref);
                if (it != byName.end() && it->second > best) {
                    best = it->second;
                    bestName = ref + 3;
                }
            }
            if (batch == byName.end() || best <= 0.0) continue;
            std::printf("sprites=%s SpriteBatch / %s = %.2f\n", n.c_str(), bestName.c_str(), batch->second / best);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> rates_;
};

} // namespace

BENCHMARK(BM_SpriteBatch)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawRenderCopy)->Arg(100)->Arg(1000);
BENCHMARK(BM_RawGeometryRects)->Arg(100)->Arg(1000);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
