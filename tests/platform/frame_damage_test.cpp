// A frame on the software renderer is drawn at its present, and only the
// tiles whose draws changed since the last frame are drawn again. Whatever
// moves, turns, fades, appears or goes, each frame must come out dot for dot
// as the same frame drawn whole on a device that never drew before.

#include "platform/FrameDamage.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plat;
using plat::detail::DotRect;
using plat::detail::FrameDamage;

namespace {

// ---- the account of tiles ----

constexpr int T = FrameDamage::kTile;

// The tiles the rectangles cover, as "x,y" of each tile, sorted.
std::vector<std::string> TilesOf(const std::vector<DotRect>& rects) {
    std::vector<std::string> tiles;
    for (const DotRect& r : rects)
        for (int y = r.y0; y < r.y1; y += T)
            for (int x = r.x0; x < r.x1; x += T) tiles.push_back(std::to_string(x / T) + "," + std::to_string(y / T));
    std::sort(tiles.begin(), tiles.end());
    return tiles;
}

struct Draw {
    DotRect bounds;
    uint64_t fingerprint;
};

std::vector<DotRect> Frame(FrameDamage& damage, bool kept, const std::vector<Draw>& draws, int w = 4 * T,
                           int h = 3 * T) {
    damage.Begin(w, h);
    for (const Draw& d : draws) damage.Add(d.bounds, d.fingerprint);
    std::vector<DotRect> changed;
    damage.Finish(kept, changed);
    return changed;
}

TEST(FrameDamage, TilesWhoseDrawsChangedAreTheOnesToDrawAgain) {
    const Draw background{{0, 0, 4 * T, 3 * T}, 1};
    const Draw sprite{{T + 4, 4, T + 20, 20}, 2};             // inside tile (1, 0)
    const Draw moved{{T + 20, 4, 2 * T + 4, 20}, 4};           // now across tiles (1, 0) and (2, 0)
    const Draw other{{3 * T - 1, 2 * T, 3 * T + 1, 2 * T + 5}, 3}; // on the edge of (2, 2) and (3, 2)
    const Draw over{{T + 10, 10, T + 30, 30}, 5};               // over the sprite, in tile (1, 0)
    struct Case {
        const char* name;
        std::vector<Draw> before, after;
        std::vector<std::string> tiles;
    };
    const Case cases[] = {
        {"the same draws", {background, sprite}, {background, sprite}, {}},
        {"a sprite moved: where it was and where it is", {background, sprite}, {background, moved}, {"1,0", "2,0"}},
        {"a sprite gone", {background, sprite}, {background}, {"1,0"}},
        {"a sprite come", {background}, {background, other}, {"2,2", "3,2"}},
        {"overlapping draws the other way round", {background, sprite, over}, {background, over, sprite}, {"1,0"}},
        {"draws apart the other way round", {background, sprite, other}, {background, other, sprite}, {}},
        {"a draw off the output changes nothing", {background}, {background, Draw{{-50, -50, -10, -10}, 9}}, {}},
        {"an empty draw changes nothing", {background}, {background, Draw{{10, 10, 10, 30}, 9}}, {}},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        Frame(damage, false, c.before);
        EXPECT_EQ(TilesOf(Frame(damage, true, c.after)), c.tiles) << c.name;
    }
}

TEST(FrameDamage, EverythingWhenTheTargetDoesNotHoldLastFrame) {
    const std::vector<Draw> draws{{{0, 0, 100, 70}, 1}};
    FrameDamage damage;
    // The first frame, a target not kept, a target of another size: all of
    // it, in one rectangle cut at the output's edges.
    std::vector<DotRect> all = Frame(damage, true, draws, 100, 70);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].x0, 0);
    EXPECT_EQ(all[0].y0, 0);
    EXPECT_EQ(all[0].x1, 100);
    EXPECT_EQ(all[0].y1, 70);
    EXPECT_TRUE(Frame(damage, true, draws, 100, 70).empty());
    EXPECT_EQ(Frame(damage, false, draws, 100, 70).size(), 1u);
    all = Frame(damage, true, draws, 120, 70);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].x1, 120);
}

TEST(FrameDamage, ChangedTilesComeInRectanglesThatDoNotOverlapAndHoldFewOthers) {
    FrameDamage damage;
    std::vector<Draw> before, after;
    // A diagonal of changed tiles and a block of them.
    for (int i = 0; i < 6; ++i) after.push_back(Draw{{i * T + 1, i * T + 1, i * T + 2, i * T + 2}, uint64_t(10 + i)});
    after.push_back(Draw{{2 * T, 4 * T, 5 * T, 6 * T}, 99});
    Frame(damage, false, before, 8 * T, 8 * T);
    const std::vector<DotRect> rects = Frame(damage, true, after, 8 * T, 8 * T);
    const std::vector<std::string> tiles = TilesOf(rects);
    EXPECT_EQ(std::adjacent_find(tiles.begin(), tiles.end()), tiles.end()) << "a tile in two rectangles";
    std::vector<std::string> changed;
    for (int i = 0; i < 6; ++i) changed.push_back(std::to_string(i) + "," + std::to_string(i));
    for (int y = 4; y < 6; ++y)
        for (int x = 2; x < 5; ++x) changed.push_back(std::to_string(x) + "," + std::to_string(y));
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    EXPECT_TRUE(std::includes(tiles.begin(), tiles.end(), changed.begin(), changed.end())) << "a changed tile left out";
    // Neighbours are drawn together where that costs a few tiles more in
    // each rectangle, not more: the diagonal does not become one block.
    EXPECT_LE(tiles.size(), changed.size() + 4 * rects.size());
    EXPECT_GE(rects.size(), 2u);
}

// ---- frames on the device ----

constexpr int kW = 320, kH = 240;

Image MakeImage(int w, int h, const std::function<uint32_t(int, int)>& texel) {
    Image img;
    img.width = w;
    img.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels.push_back(texel(x, y));
    return img;
}

// The textures a scene draws with, made on the device it draws on.
struct Textures {
    std::unique_ptr<Texture> sky;   // opaque, every dot different
    std::unique_ptr<Texture> glow;  // soft round glow
    std::unique_ptr<Texture> chip;  // soft-edged coloured chip
    std::unique_ptr<Texture> strip; // a band of layers with holes

    explicit Textures(RenderDevice& device) {
        sky = Texture::FromImage(device, MakeImage(kW, kH, [](int x, int y) {
            return 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
        }));
        glow = Texture::FromImage(device, MakeImage(32, 32, [](int x, int y) {
            const float d = std::hypot(x + 0.5f - 16.0f, y + 0.5f - 16.0f) / 16.0f;
            const uint32_t a = d >= 1.0f ? 0u : uint32_t(255.0f * (1.0f - d) * (1.0f - d));
            return a << 24 | 0x00FFE0A0u;
        }));
        chip = Texture::FromImage(device, MakeImage(24, 16, [](int x, int y) {
            const uint32_t a = (x == 0 || y == 0 || x == 23 || y == 15) ? 0x60u : 0xFFu;
            return a << 24 | uint32_t(x * 10) << 16 | uint32_t(y * 15) << 8 | 0x40u;
        }));
        strip = Texture::FromImage(device, MakeImage(kW, 40, [](int x, int y) {
            const bool hole = ((x / 9) + (y / 7)) % 3 == 0;
            return hole ? 0u : (0xC0u << 24 | uint32_t(y * 6) << 16 | 0x3000u | uint32_t(x & 0xFF));
        }));
    }
};

// An upright quad of the whole texture from (x, y), w by h.
ScreenQuad Upright(const Texture& t, float x, float y, float w, float h, uint32_t colour = 0xFFFFFFFFu) {
    ScreenQuad q;
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        // Corners at dot edges: the projection's dot centres sit on integers.
        q.corner[i] = ScreenVertex{xs[i] - 0.5f, ys[i] - 0.5f, 0.0f, 1.0f, colour,
                                   us[i] * t.ImageWidth() / t.Width(), vs[i] * t.ImageHeight() / t.Height()};
    }
    return q;
}

// The whole texture turned by angle about (cx, cy), scale times its size.
ScreenQuad Turned(const Texture& t, float cx, float cy, float angle, float scale, uint32_t colour) {
    ScreenQuad q = Upright(t, 0, 0, 1, 1, colour);
    const float hw = t.ImageWidth() * 0.5f * scale, hh = t.ImageHeight() * 0.5f * scale;
    const float c = std::cos(angle), s = std::sin(angle);
    const float xs[4] = {-hw, hw, -hw, hw}, ys[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        q.corner[i].x = cx + xs[i] * c - ys[i] * s;
        q.corner[i].y = cy + xs[i] * s + ys[i] * c;
    }
    return q;
}

using Scene = std::function<void(RenderDevice&, const Textures&, int frame)>;

void Quads(RenderDevice& d, const Texture& t, std::vector<ScreenQuad> quads, BlendMode blend = BlendMode::Normal) {
    d.SetBlendMode(blend);
    d.DrawScreenQuads(&t, quads.data(), int(quads.size()));
    d.SetBlendMode(BlendMode::Normal);
}

// Draws one frame as the game does: clear, scene, present.
void DrawFrame(HeadlessRenderer& screen, const Textures& textures, const Scene& scene, int frame) {
    RenderDevice& d = screen.Device();
    d.Clear(0xFF000000u);
    ASSERT_TRUE(d.BeginScene());
    scene(d, textures, frame);
    d.EndScene();
    d.Present();
}

// The frame drawn whole, on a device that never drew before.
Image DrawnAlone(const Scene& scene, int frame) {
    HeadlessRenderer screen(kW, kH);
    const Textures textures(screen.Device());
    DrawFrame(screen, textures, scene, frame);
    return screen.Capture();
}

// How two frames differ, for the failure message: the dots that differ
// and the first of them.
std::string Difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return "sizes differ";
    size_t count = 0, first = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i] && count++ == 0) first = i;
    if (count == 0) return "";
    char text[160];
    std::snprintf(text, sizeof text, "%zu dots differ, first at (%zu, %zu): %08x, drawn whole %08x", count,
                  first % a.width, first / a.width, a.pixels[first], b.pixels[first]);
    return text;
}

void ExpectEveryFrameAsDrawnAlone(const char* name, const Scene& scene, int frames) {
    HeadlessRenderer screen(kW, kH);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    const Textures textures(screen.Device());
    for (int f = 0; f < frames; ++f) {
        DrawFrame(screen, textures, scene, f);
        EXPECT_EQ(Difference(screen.Capture(), DrawnAlone(scene, f)), "") << name << ", frame " << f;
    }
}

void Sky(RenderDevice& d, const Textures& t) { Quads(d, *t.sky, {Upright(*t.sky, 0, 0, kW, kH)}); }

TEST(FrameDamageOnDevice, EveryFrameComesOutAsTheSameFrameDrawnWhole) {
    struct Case {
        const char* name;
        Scene scene;
    };
    const Case cases[] = {
        {"a chip crossing tile edges over a still one",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             Quads(d, *t.chip, {Upright(*t.chip, 20, 20, 24, 16), Upright(*t.chip, 5.0f + f * 13, 40, 24, 16)});
         }},
        {"an additive glow turning and growing (summed, filtered)",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             Quads(d, *t.glow,
                   {Turned(*t.glow, 90, 70, 0.37f * f, 2.5f + 0.2f * f, 0xC0FFFFFFu),
                    Turned(*t.glow, 110 - 3.3f * f, 60, -0.2f * f, 1.3f, 0x80FF8080u)},
                   BlendMode::Additive);
         }},
        {"a turned chip in normal blending moving by fractions of a dot",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             Quads(d, *t.chip,
                   {Turned(*t.chip, 60 + 5.3f * f, 75 + 2.7f * f, 0.5f + 0.11f * f, 2.2f, 0xFFFFFFFFu),
                    Turned(*t.chip, 120 - 3.1f * f, 70, 1.1f - 0.07f * f, 5.5f, 0xFFFFFFFFu),
                    Turned(*t.chip, 100, 40 + 1.9f * f, 2.0f + 0.05f * f, 0.6f, 0xFFFFFFFFu)});
         }},
        {"a tinted turned chip cut by the viewport",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             d.SetViewport(Viewport{33, 17, 120, 90});
             Quads(d, *t.chip, {Turned(*t.chip, 40 + 9.0f * f, 60, 0.3f * f, 3.0f, 0xA0FF60FFu)});
             d.SetViewport(Viewport{0, 0, kW, kH});
         }},
        {"a layer with holes drifting by fractions of a dot",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             Quads(d, *t.strip, {Upright(*t.strip, 0, 90.3f + 0.3f * f, kW, 40)});
         }},
        {"a stretched, fading chip",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             const uint32_t alpha = uint32_t(255 - 30 * f);
             Quads(d, *t.chip, {Upright(*t.chip, 70, 30, 24 * 2.6f, 16 * 2.6f, alpha << 24 | 0xFFFFFF)});
         }},
        {"a large layer growing a little each frame (a size stretched once) under a moving chip",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             // Many sizes kept stretched (drawn off the output): no room is
             // left for keeping more, so the layer is stretched anew for each
             // frame.
             std::vector<ScreenQuad> kept;
             for (int i = 0; i < 192; ++i) {
                 const float w = float(160 + i % 96), h = float(250 + i / 96 * 6);
                 kept.push_back(Upright(*t.chip, -8.0f - w, 0, w, h));
             }
             Quads(d, *t.chip, kept);
             Quads(d, *t.strip, {Upright(*t.strip, 4.0f + f, 2, 280.0f + 3 * f, 230.0f - 2 * f)});
             // Sticking out of the layer's side: the changed tiles of its rows
             // reach further, so the layer is drawn in several rectangles.
             Quads(d, *t.chip, {Upright(*t.chip, 270.0f + 6 * f, 100, 24, 16)});
         }},
        {"a chip there in the first frames only, a glow from the fourth",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             if (f < 3) Quads(d, *t.chip, {Upright(*t.chip, 100, 100, 24, 16)});
             if (f >= 3) Quads(d, *t.glow, {Upright(*t.glow, 10, 10, 32, 32)}, BlendMode::Additive);
         }},
        {"a chip moving over a layer with holes that covers the output",
         [](RenderDevice& d, const Textures& t, int f) {
             Quads(d, *t.strip, {Upright(*t.strip, 0, 0, kW, kH)});
             Quads(d, *t.chip, {Upright(*t.chip, 30.0f + 17 * f, 50, 24, 16)});
         }},
        {"clears of a viewport that moves, without a background",
         [](RenderDevice& d, const Textures& t, int f) {
             d.SetViewport(Viewport{10 + 11 * f, 20, 60, 50});
             d.Clear(0xFF2040A0u + uint32_t(f));
             Quads(d, *t.chip, {Upright(*t.chip, 30.0f + 11 * f, 40, 24, 16)});
             d.SetViewport(Viewport{0, 0, kW, kH});
         }},
        {"untextured quads and a strip of vertex colours",
         [](RenderDevice& d, const Textures& t, int f) {
             Sky(d, t);
             ScreenQuad fill = Upright(*t.chip, 50.0f + 7 * f, 20, 40, 30, 0x8000FF00u);
             d.DrawScreenQuads(nullptr, &fill, 1);
             ScreenVertex v[6];
             for (int i = 0; i < 6; ++i)
                 v[i] = ScreenVertex{20.0f + 25 * (i / 2) + 4.0f * f, 100.0f + 30 * (i % 2), 0, 1,
                                     uint32_t(0x80 + 20 * i) << 24 | 0x00FF00FFu, 0, 0};
             d.SetTexture(0, nullptr);
             d.DrawScreenStrip(v, 6);
         }},
    };
    for (const Case& c : cases) ExpectEveryFrameAsDrawnAlone(c.name, c.scene, 7);
}

TEST(FrameDamageOnDevice, ATextureMadeWhereAReleasedOneWasShowsItsOwnTexels) {
    HeadlessRenderer screen(kW, kH);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    const Textures textures(screen.Device());
    RenderDevice& d = screen.Device();
    // Two textures of one size and different texels, drawn by the same quad
    // frame after frame; the first released between frames, so the second
    // may well come at its address.
    auto solid = [&](uint32_t argb) { return screen.SolidTexture(24, 16, argb); };
    std::unique_ptr<Texture> red = solid(0xFFFF0000u);
    auto frame = [&](const Texture& t) {
        d.Clear(0xFF000000u);
        d.BeginScene();
        Sky(d, textures);
        Quads(d, t, {Upright(t, 40, 40, 24, 16)});
        d.EndScene();
        d.Present();
    };
    frame(*red);
    frame(*red);
    EXPECT_EQ(screen.Pixel(50, 45), 0xFFFF0000u);
    red.reset();
    std::unique_ptr<Texture> blue = solid(0xFF0000FFu);
    frame(*blue);
    EXPECT_EQ(screen.Pixel(50, 45), 0xFF0000FFu);
    // Released in the middle of a frame that drew it: what was drawn stays.
    d.Clear(0xFF000000u);
    d.BeginScene();
    Sky(d, textures);
    Quads(d, *blue, {Upright(*blue, 40, 40, 24, 16)});
    blue.reset();
    d.EndScene();
    d.Present();
    EXPECT_EQ(screen.Pixel(50, 45), 0xFF0000FFu);
}

TEST(FrameDamageOnDevice, AFrameReadBackHalfWayIsDrawnAsItCame) {
    const Scene scene = [](RenderDevice& d, const Textures& t, int f) {
        Sky(d, t);
        Quads(d, *t.chip, {Upright(*t.chip, 10.0f + 9 * f, 30, 24, 16)});
    };
    HeadlessRenderer screen(kW, kH);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    const Textures textures(screen.Device());
    RenderDevice& d = screen.Device();
    for (int f = 0; f < 4; ++f) {
        d.Clear(0xFF000000u);
        d.BeginScene();
        scene(d, textures, f);
        // A screenshot of what is drawn so far, then more on top.
        EXPECT_EQ(Difference(screen.Capture(), DrawnAlone(scene, f)), "") << "read half-way, frame " << f;
        Quads(d, *textures.glow, {Upright(*textures.glow, 100, 60, 32, 32)}, BlendMode::Additive);
        d.EndScene();
        d.Present();
        const Scene whole = [&scene](RenderDevice& dd, const Textures& t, int ff) {
            scene(dd, t, ff);
            Quads(dd, *t.glow, {Upright(*t.glow, 100, 60, 32, 32)}, BlendMode::Additive);
        };
        EXPECT_EQ(Difference(screen.Capture(), DrawnAlone(whole, f)), "") << "after the present, frame " << f;
    }
}

} // namespace
