// SDL's software renderer gets sprites through its blitter, turned sprites
// rasterised by us and draws that cannot show left out: each shortcut must
// draw what SDL's own general path draws for the same sprite (enlarged turned
// sprites asking for filtering are filtered, where SDL's path is not).

#include "platform/QuadRaster.h"
#include "platform/RenderDevice.h"
#include "platform/TexelRegion.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using namespace plat;

namespace {

constexpr int kSize = 96;
constexpr uint32_t kBackground = 0xFF302040u;

int Ch(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// A size by size image whose texel is texel(x, y, d), d the distance of the
// texel's centre from the image's centre in half sizes.
template <class Texel>
Image RadialImage(int size, Texel texel) {
    Image img;
    img.width = img.height = size;
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.pixels.push_back(texel(x, y, std::hypot(x + 0.5f - c, y + 0.5f - c) / c));
    return img;
}

// Texels that change smoothly, so a sampling difference of one texel shows
// as a small colour difference only, with soft alpha and empty corners.
Image SmoothImage(int size) {
    return RadialImage(size, [size](int x, int y, float d) {
        const uint32_t a = d >= 1.0f ? 0u : uint32_t(255.0f * (1.0f - d * d));
        return (a << 24) | (uint32_t(x * 255 / size) << 16) | (uint32_t(y * 255 / size) << 8) | 160u;
    });
}

Image RoundGlow(int size) {
    return RadialImage(size, [](int, int, float d) {
        const uint32_t a = d >= 1.0f ? 0u : uint32_t(255.0f * (1.0f - d) * (1.0f - d));
        return (a << 24) | 0x00FFFFFFu;
    });
}

// A quad of the whole texture turned by angle about (cx, cy) and scaled.
ScreenQuad Turned(float cx, float cy, float angle, float scale, uint32_t colour, float texW, float texH,
                  const Image& img) {
    const float hw = img.width * 0.5f * scale, hh = img.height * 0.5f * scale;
    const float c = std::cos(angle), s = std::sin(angle);
    const float xs[4] = {-hw, hw, -hw, hw}, ys[4] = {-hh, -hh, hh, hh};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    ScreenQuad q;
    for (int i = 0; i < 4; ++i) {
        ScreenVertex& v = q.corner[i];
        v.x = cx + xs[i] * c - ys[i] * s;
        v.y = cy + xs[i] * s + ys[i] * c;
        v.color = colour;
        v.u = us[i] * img.width / texW;
        v.v = vs[i] * img.height / texH;
    }
    return q;
}

// SDL's own software renderer drawing the same texels, for reference.
class SdlReference {
public:
    SdlReference(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        Clear();
    }
    ~SdlReference() {
        for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SDL_Texture* Upload(const Texture& t) {
        SDL_Texture* tex =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.Width(), t.Height());
        SDL_UpdateTexture(tex, nullptr, t.Texels(), t.TexelPitch() * 4);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        textures_.push_back(tex);
        return tex;
    }
    void Clear() {
        SDL_SetRenderDrawColor(renderer_, Ch(kBackground, 16), Ch(kBackground, 8), Ch(kBackground, 0), 255);
        SDL_RenderClear(renderer_);
    }
    // The quad through SDL's general geometry path (dots centred at +0.5).
    void Geometry(SDL_Texture* tex, const ScreenQuad& q, SDL_BlendMode blend) {
        SDL_SetTextureBlendMode(tex, blend);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_Vertex v[4];
        const int order[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) {
            const ScreenVertex& c = q.corner[order[i]];
            v[i].position = {c.x + 0.5f, c.y + 0.5f};
            v[i].color = {Uint8(c.color >> 16), Uint8(c.color >> 8), Uint8(c.color), Uint8(c.color >> 24)};
            v[i].tex_coord = {c.u, c.v};
        }
        // Two triangles that are not one rectangle, so SDL takes its triangle path.
        const int idx[6] = {0, 1, 2, 2, 3, 0};
        SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
    }
    void Copy(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, SDL_BlendMode blend, uint32_t colour) {
        SDL_SetTextureBlendMode(tex, blend);
        SDL_SetTextureColorMod(tex, Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour));
        SDL_SetTextureAlphaMod(tex, Uint8(colour >> 24));
        SDL_RenderCopy(renderer_, tex, &src, &dst);
    }
    uint32_t Pixel(int x, int y) const {
        return static_cast<const uint32_t*>(surface_->pixels)[size_t(y) * (surface_->pitch / 4) + x];
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::vector<SDL_Texture*> textures_;
};

struct Difference {
    int worst = 0;      // largest channel difference
    int over = 0;       // dots with a channel off by more than the tolerance
    double mean = 0.0;  // mean of each dot's largest channel difference
};

Difference Compare(const HeadlessRenderer& ours, const SdlReference& ref, int w, int h, int tolerance) {
    Difference d;
    double total = 0.0;
    const Image img = ours.Capture();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = img.pixels[size_t(y) * img.width + x], b = ref.Pixel(x, y);
            int worst = 0;
            for (int shift : {16, 8, 0}) worst = std::max(worst, std::abs(Ch(a, shift) - Ch(b, shift)));
            d.worst = std::max(d.worst, worst);
            if (worst > tolerance) ++d.over;
            total += worst;
        }
    d.mean = total / (double(w) * h);
    return d;
}

// A sprite's texture on our headless device and the same texels on SDL's
// own renderer, over the same background.
struct Pair {
    Pair(int w, int h, const Image& img) : screen(w, h), ref(w, h), width(w), height(h) {
        if (screen.Ok()) texture = Texture::FromImage(screen.Device(), img);
        if (texture) refTexture = ref.Upload(*texture);
        if (screen.Ok()) screen.Device().Clear(kBackground);
    }
    bool Ok() const { return refTexture != nullptr; }
    RenderDevice& Device() { return screen.Device(); }
    Difference Compare(int tolerance) const { return ::Compare(screen, ref, width, height, tolerance); }
    // The quad of the whole sprite turned about (cx, cy) and scaled.
    ScreenQuad Quad(const Image& img, float cx, float cy, float angle, float scale, uint32_t colour) const {
        return Turned(cx, cy, angle, scale, colour, float(texture->Width()), float(texture->Height()), img);
    }

    HeadlessRenderer screen;
    SdlReference ref;
    int width, height;
    std::unique_ptr<Texture> texture;
    SDL_Texture* refTexture = nullptr;
};

SDL_BlendMode SdlBlend(BlendMode b) { return b == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

} // namespace

TEST(TexelRegion, MeasuresOpaqueFaintAndEmptyRegions) {
    const struct {
        const char* name;
        std::vector<uint32_t> texels; // 2 by 2
        bool opaque;
        int maxAlpha;
        uint32_t maxPremultiplied;
    } cases[] = {
        {"opaque", {0xFF102030, 0xFF000000, 0xFFFFFFFF, 0xFF808080}, true, 255, 255u * 255u},
        {"one texel with a little alpha missing", {0xFF102030, 0xFE000000, 0xFFFFFFFF, 0xFF808080}, false, 255,
         255u * 255u},
        {"faint", {0x10FF0000, 0x00FFFFFF, 0x0800FF00, 0x00000000}, false, 16, 255u * 16u},
        {"empty with colour", {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF}, false, 0, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = detail::MeasureTexelRegion(c.texels.data(), 2, 0, 0, 2, 2);
        EXPECT_EQ(s.opaque, c.opaque);
        EXPECT_EQ(s.maxAlpha, c.maxAlpha);
        EXPECT_EQ(s.maxPremultiplied, c.maxPremultiplied);
    }
}

TEST(TexelRegion, FindsTheTurnsUnderWhichASpriteLooksTheSame) {
    const int n = 32;
    auto make = [n](auto alphaAt) {
        std::vector<uint32_t> t;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) t.push_back((uint32_t(alphaAt(x, y)) << 24) | 0x00FFFFFFu);
        return t;
    };
    const Image glow = RoundGlow(n);
    const auto cross = make([](int x, int y) { return (x >= 13 && x < 19) || (y >= 13 && y < 19) ? 255 : 0; });
    const auto bar = make([](int x, int y) { return x >= 13 && x < 19 && y < 16 ? 255 : 0; });
    const auto stripe = make([](int x, int) { return x >= 13 && x < 19 ? 255 : 0; });
    const struct {
        const char* name;
        const std::vector<uint32_t>* texels;
        int symmetry;
    } cases[] = {
        {"a round glow, any turn", &glow.pixels, detail::kRoundSymmetry},
        {"a plus sign, quarter turns", &cross, 4},
        {"an upright stripe, half turns", &stripe, 2},
        {"a bar on one side, none", &bar, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::MeasureRotationalSymmetry(c.texels->data(), n, 0, 0, n, n), c.symmetry);
    }
    EXPECT_EQ(detail::MeasureRotationalSymmetry(glow.pixels.data(), n, 0, 0, n, n - 2), 1) << "not square";

    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(detail::InvisibleTurnDistance(1.3f, detail::kRoundSymmetry), 0.0f);
    EXPECT_NEAR(detail::InvisibleTurnDistance(pi / 2 + 0.01f, 4), 0.01f, 1e-5f);
    EXPECT_NEAR(detail::InvisibleTurnDistance(-pi / 2 - 0.01f, 4), 0.01f, 1e-5f);
    EXPECT_NEAR(detail::InvisibleTurnDistance(0.3f, 1), 0.3f, 1e-6f);
    EXPECT_NEAR(detail::InvisibleTurnDistance(2 * pi - 0.2f, 1), 0.2f, 1e-5f);
}


namespace {

// A turned sprite of a table of cases, and how its raster is made.
struct TurnedCase {
    const char* name;
    float angle, scale;
    bool additive, linear, accumulate;
    uint32_t colour;
};

// The case's sprite of a whole n by n image, turned about (cx, cy) and
// scaled, its corners on whole dots (as the device puts them) or not.
detail::RasterSprite TurnedSprite(const std::vector<uint32_t>& texels, int n, float cx, float cy, const TurnedCase& c,
                                  bool wholeDots) {
    const float angle = c.angle, scale = c.scale;
    detail::RasterSprite s;
    s.colour = c.colour;
    s.additive = c.additive;
    s.linear = c.linear;
    s.texels = texels.data();
    s.stride = n;
    s.right = s.bottom = n;
    const float hw = n * 0.5f * scale, cs = std::cos(angle), sn = std::sin(angle);
    auto corner = [&](float x, float y) {
        const detail::RasterPoint p{cx + x * cs - y * sn, cy + x * sn + y * cs};
        return wholeDots ? detail::RasterPoint{std::trunc(p.x), std::trunc(p.y)} : p;
    };
    s.topLeft = corner(-hw, -hw);
    s.topRight = corner(hw, -hw);
    s.bottomRight = corner(hw, hw);
    s.bottomLeft = corner(-hw, hw);
    return s;
}

// What a raster of the sprite within clip on a w by h target shows: the dots
// of the tiles it flagged within the area it was given (the rest of a
// flagged tile is not written), 0 elsewhere.
std::vector<uint32_t> Rasterized(const detail::RasterSprite& s, const detail::DotRect& clip, int w, int h,
                                 bool accumulate) {
    constexpr int T = detail::kRasterTile;
    const int tilesX = (w + T - 1) / T, tilesY = (h + T - 1) / T;
    const detail::DotRect area = detail::RasterBounds(s, clip);
    std::vector<uint32_t> dots(size_t(w) * h, 0xDEADBEEFu);
    std::vector<uint8_t> tiles(size_t(tilesX) * tilesY, 0);
    detail::RasterTarget target;
    target.pixels = dots.data();
    target.pitch = target.width = w;
    target.height = h;
    target.tilesX = tilesX;
    target.tiles = &tiles;
    target.accumulate = accumulate;
    detail::RasterizeSprite(s, area, target);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
            if (!inside || !tiles[size_t(y / T) * tilesX + x / T]) dots[size_t(y) * w + x] = 0;
        }
    return dots;
}

} // namespace

// Thin spokes out of a centre with nothing between them, as the menu's rays:
// most blocks of dots under a turned copy meet only empty texels and are
// passed over. Passing them over must not change a dot: the raster with the
// counts of visible texels is the raster without them.
TEST(QuadRaster, BlocksPassedOverForEmptyTexelsChangeNoDot) {
    const int n = 64;
    std::vector<uint32_t> spokes(size_t(n) * n, 0u);
    for (int k = 0; k < 8; ++k) {
        const float a = 0.26f + k * 3.14159265f / 4.0f;
        for (float r = 2.0f; r < 30.0f; r += 0.25f) {
            const int x = int(32.0f + r * std::cos(a)), y = int(32.0f + r * std::sin(a));
            spokes[size_t(y) * n + x] = (uint32_t(255 - int(r) * 7) << 24) | 0x00F0E0FFu;
        }
    }
    const std::vector<uint32_t> counts = detail::CountVisibleTexels(spokes.data(), n, 0, 0, n, n);
    const TurnedCase cases[] = {
        {"enlarged about six times, added, filtered", 0.15f, 5.6f, true, true, true, 0x88FFFFFF},
        {"enlarged, added into a fresh raster", -2.9f, 4.1f, true, true, false, 0xFFFFFFFF},
        {"enlarged, blended, filtered", 1.1f, 3.3f, false, true, false, 0xC0FF8040},
        {"enlarged, nearest texels", 0.7f, 5.0f, true, false, true, 0xFFFFFFFF},
        {"at about its own size", 2.3f, 1.1f, false, true, false, 0xFFFFFFFF},
        {"shrunk", -0.4f, 0.45f, true, true, true, 0xFFFFFFFF},
    };
    constexpr int kW = 500, kH = 420;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const detail::RasterSprite s = TurnedSprite(spokes, n, 250.5f, 210.5f, c, true);
        ASSERT_FALSE(detail::RasterBounds(s, detail::DotRect{0, 0, kW, kH}).Empty());
        auto raster = [&](const uint32_t* visible) {
            detail::RasterSprite sprite = s;
            sprite.visibleCounts = visible;
            return Rasterized(sprite, detail::DotRect{0, 0, kW, kH}, kW, kH, c.accumulate);
        };
        const std::vector<uint32_t> skipping = raster(counts.data()), everything = raster(nullptr);
        // A row's texel steps start from the same dot wherever its run of
        // blocks starts, so no dot may go, come or change.
        int lit = 0, lost = 0, added = 0, worst = 0;
        for (size_t i = 0; i < everything.size(); ++i) {
            const uint32_t a = skipping[i], b = everything[i];
            lit += b != 0;
            lost += b != 0 && a == 0;
            added += a != 0 && b == 0;
            for (int shift : {24, 16, 8, 0}) worst = std::max(worst, std::abs(Ch(a, shift) - Ch(b, shift)));
        }
        EXPECT_GT(lit, 50) << "the spokes show";
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(added, 0);
        EXPECT_EQ(worst, 0);
    }
}

// A frame is drawn again only over rectangles of changed dots, whose edges
// may cut a turned sprite: each piece, wherever it starts and however narrow,
// must get exactly the dots the sprite gets drawn whole.
TEST(QuadRaster, TurnedSpritesDrawnInPiecesGetTheDotsTheyGetWhole) {
    const Image smooth = SmoothImage(40);
    const std::vector<uint32_t> counts =
        detail::CountVisibleTexels(smooth.pixels.data(), smooth.width, 0, 0, smooth.width, smooth.height);
    const TurnedCase cases[] = {
        {"enlarged, added, filtered", 0.35f, 4.3f, true, true, true, 0x90FFFFFF},
        {"enlarged, blended, filtered", -2.2f, 3.1f, false, true, false, 0xFFFFC080},
        {"enlarged, nearest texels, tinted", 1.3f, 2.6f, false, false, false, 0xC080FFFF},
        {"shrunk, nearest texels", 0.8f, 0.7f, false, false, false, 0xFFFFFFFF},
    };
    constexpr int kW = 300, kH = 260, kPiece = detail::kRasterTile / 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Corners off whole dots, as a sprite drifting by fractions of a dot.
        detail::RasterSprite s = TurnedSprite(smooth.pixels, smooth.width, 150.37f, 131.81f, c, false);
        s.visibleCounts = counts.data();
        auto raster = [&](const detail::DotRect& clip) { return Rasterized(s, clip, kW, kH, c.accumulate); };
        const std::vector<uint32_t> whole = raster(detail::DotRect{0, 0, kW, kH});
        std::vector<uint32_t> pieces(whole.size(), 0u);
        // Pieces of one and of three half tiles, so they start both on and
        // between the raster's tile edges, and narrow ones starting anywhere,
        // whose rows are too short for the widest steps of dots.
        const int widths[] = {kPiece, 3 * kPiece, 4, 3, kPiece + 5, 7, 1, 2 * kPiece - 3};
        int next = 0;
        for (int y = 0; y < kH; y += kPiece)
            for (int x = 0; x < kW;) {
                const int w = widths[next++ % std::size(widths)];
                const detail::DotRect clip{x, y, std::min(kW, x + w), std::min(kH, y + kPiece)};
                const std::vector<uint32_t> piece = raster(clip);
                for (int py = clip.y0; py < clip.y1; ++py)
                    for (int px = clip.x0; px < clip.x1; ++px)
                        pieces[size_t(py) * kW + px] = piece[size_t(py) * kW + px];
                x = clip.x1;
            }
        int lit = 0, differ = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            lit += whole[i] != 0;
            differ += whole[i] != pieces[i];
        }
        EXPECT_GT(lit, 400) << "the sprite shows";
        EXPECT_EQ(differ, 0);
    }
}

TEST(SoftwareDraw, TurnedSpritesLookAsSdlsTrianglePathDrawsThem) {
    const struct {
        const char* name;
        float angle, scale;
        BlendMode blend;
        uint32_t colour;
        bool enlarged;
    } cases[] = {
        {"a slight turn", 0.2f, 1.0f, BlendMode::Normal, 0xFFFFFFFF, false},
        {"tinted and faded, stretched", 1.0f, 2.5f, BlendMode::Normal, 0x90FF8040, true},
        {"upside down, shrunk", 3.0f, 0.6f, BlendMode::Normal, 0xFFFFFFFF, false},
        {"additive, stretched", 0.7f, 3.0f, BlendMode::Additive, 0xC0FFFFFF, true},
        {"additive, tinted", -2.2f, 1.5f, BlendMode::Additive, 0xFF40C0FF, true},
    };
    const Image img = SmoothImage(kSize);
    for (const auto& c : cases)
        for (TextureFilter filter : {TextureFilter::Point, TextureFilter::Linear}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(filter == TextureFilter::Point ? "point" : "linear");
            Pair p(400, 400, img);
            ASSERT_TRUE(p.Ok());
            const ScreenQuad q = p.Quad(img, 200, 200, c.angle, c.scale, c.colour);
            p.Device().SetFilter(0, filter);
            p.Device().SetBlendMode(c.blend);
            p.Device().DrawScreenQuads(p.texture.get(), &q, 1);
            p.ref.Geometry(p.refTexture, q, SdlBlend(c.blend));
            if (filter == TextureFilter::Linear && c.enlarged) {
                // Filtered between texels where SDL's path takes the nearest
                // one: the same dots covered and coloured, apart by at most
                // about one texel's step of these smoothly changing texels.
                const Difference d = p.Compare(4);
                EXPECT_LT(d.mean, 1.5);
                EXPECT_LE(d.worst, 16);
                continue;
            }
            // Rounding may pick the neighbouring texel at a few edge dots, and
            // SDL's plain blend rounds a level apart from its modulating one.
            const Difference d = p.Compare(4);
            EXPECT_LT(d.mean, 0.15);
            EXPECT_LT(d.over, 60) << "worst " << d.worst;
        }
}

// A 2 by 2 checker of opaque black and white texels, turned and enlarged 40
// times: filtered, the dots between texel centres go over from one texel's
// value to the other's; with nearest sampling they are two flat blocks.
TEST(SoftwareDraw, EnlargedTurnedSpritesAreFilteredBetweenTexelCentres) {
    const Image checker{2, 2, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}};
    const float angle = 0.3f, scale = 40.0f, cx = 100.0f, cy = 100.0f;
    // The dot under the texel-space point (tu, tv) (0..2 across the sprite).
    auto dotAt = [&](float tu, float tv) {
        const float lx = (tu - 1.0f) * scale, ly = (tv - 1.0f) * scale;
        const float c = std::cos(angle), s = std::sin(angle);
        return std::pair<int, int>{int(std::floor(cx + lx * c - ly * s)), int(std::floor(cy + lx * s + ly * c))};
    };
    for (TextureFilter filter : {TextureFilter::Linear, TextureFilter::Point}) {
        SCOPED_TRACE(filter == TextureFilter::Point ? "point" : "linear");
        Pair p(200, 200, checker);
        ASSERT_TRUE(p.Ok());
        p.Device().SetFilter(0, filter);
        const ScreenQuad q = p.Quad(checker, cx, cy, angle, scale, 0xFFFFFFFF);
        p.Device().DrawScreenQuads(p.texture.get(), &q, 1);
        auto green = [&](float tu, float tv) {
            const auto [x, y] = dotAt(tu, tv);
            return Ch(p.screen.Pixel(x, y), 8);
        };
        // From the white texel's centre to the black one's beside it.
        std::vector<int> line;
        for (int k = 0; k <= 40; ++k) line.push_back(green(0.5f + k / 40.0f, 0.5f));
        if (filter == TextureFilter::Point) {
            for (int g : line) EXPECT_TRUE(g == 0 || g == 255) << g;
            continue;
        }
        EXPECT_GE(line.front(), 240);
        EXPECT_LE(line.back(), 15);
        int between = 0;
        for (size_t k = 1; k < line.size(); ++k) {
            EXPECT_LE(line[k], line[k - 1] + 2) << "at " << k;
            if (line[k] > 0 && line[k] < 255) ++between;
        }
        EXPECT_GE(between, int(line.size()) - 4) << "flat blocks";
        EXPECT_NEAR(green(1.0f, 1.0f), 128, 12) << "the four texels weigh alike at the centre";
        EXPECT_NEAR(green(1.0f, 0.5f), 128, 12) << "halfway between two texel centres";
        EXPECT_GE(green(1.5f, 1.5f), 240) << "the other white texel's centre";
        EXPECT_GE(green(0.1f, 0.1f), 240) << "clamped at the sprite's edge, not faded";
    }
}

// Where a turned sprite is not enlarged the nearest texel already looks
// right: asking for filtering leaves every dot as it was.
TEST(SoftwareDraw, TurnedSpritesNotEnlargedKeepTheirDotsWhenFiltered) {
    const struct {
        const char* name;
        float angle, scale;
        BlendMode blend;
        uint32_t colour;
    } cases[] = {
        {"at its own size", 0.5f, 1.0f, BlendMode::Normal, 0xFFFFFFFF},
        {"shrunk, tinted", -1.2f, 0.7f, BlendMode::Normal, 0xC080FF40},
        {"additive, shrunk", 2.0f, 0.5f, BlendMode::Additive, 0xFFFFFFFF},
    };
    const Image img = SmoothImage(kSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessRenderer point(300, 300), linear(300, 300);
        ASSERT_TRUE(point.Ok() && linear.Ok());
        std::vector<Image> shots;
        for (HeadlessRenderer* screen : {&point, &linear}) {
            auto texture = Texture::FromImage(screen->Device(), img);
            ASSERT_TRUE(texture);
            screen->Device().Clear(kBackground);
            screen->Device().SetFilter(0, screen == &point ? TextureFilter::Point : TextureFilter::Linear);
            screen->Device().SetBlendMode(c.blend);
            const ScreenQuad q = Turned(150, 150, c.angle, c.scale, c.colour, float(texture->Width()),
                                        float(texture->Height()), img);
            screen->Device().DrawScreenQuads(texture.get(), &q, 1);
            shots.push_back(screen->Capture());
        }
        EXPECT_TRUE(shots[0].pixels == shots[1].pixels);
    }
}

TEST(SoftwareDraw, OverlappingAdditiveTurnsSumBeforeWhatIsDrawnOverThem) {
    const Image img = SmoothImage(kSize);
    Pair p(300, 300, img);
    ASSERT_TRUE(p.Ok());
    auto solid = p.screen.SolidTexture(40, 40, 0xFF20A020);
    ASSERT_TRUE(solid);
    SDL_Texture* refSolid = p.ref.Upload(*solid);
    const ScreenQuad first = p.Quad(img, 150, 150, 0.4f, 2.0f, 0xFFFFFFFF);
    const ScreenQuad second = p.Quad(img, 160, 140, 2.0f, 1.8f, 0xA0FFFFFF);
    const ScreenQuad square = Turned(150, 150, 0.0f, 1.0f, 0xFFFFFFFF, float(solid->Width()), float(solid->Height()),
                                     Image{40, 40, {}});

    // Nearest texels, as SDL's triangle path takes them, so the sums compare
    // dot for dot.
    p.Device().SetFilter(0, TextureFilter::Point);
    p.Device().SetBlendMode(BlendMode::Additive);
    p.Device().DrawScreenQuads(p.texture.get(), &first, 1);
    p.Device().DrawScreenQuads(p.texture.get(), &second, 1);
    // Normal blending over the glows: drawn after both, as submitted.
    p.Device().SetBlendMode(BlendMode::Normal);
    p.Device().DrawScreenQuads(solid.get(), &square, 1);

    p.ref.Geometry(p.refTexture, first, SDL_BLENDMODE_ADD);
    p.ref.Geometry(p.refTexture, second, SDL_BLENDMODE_ADD);
    p.ref.Copy(refSolid, SDL_Rect{0, 0, 40, 40}, SDL_Rect{130, 130, 40, 40}, SDL_BLENDMODE_BLEND, 0xFFFFFFFF);

    const Difference diff = p.Compare(4);
    EXPECT_LT(diff.mean, 0.05);
    EXPECT_LT(diff.over, 60) << "worst " << diff.worst;
    EXPECT_EQ(p.screen.Pixel(150, 150), 0xFF20A020u) << "the square lies on top of the sum";
}

TEST(SoftwareDraw, StretchedSpritesLookTheSameFromTheFirstFrameOn) {
    const struct {
        const char* name;
        int w, h;
        uint32_t colour;
        int tolerance;
    } cases[] = {
        {"the board's zoom", 88, 88, 0xFFFFFFFF, 0},
        {"grown and faded", 150, 120, 0x80FFFFFF, 2},
        {"tinted", 64, 64, 0xFFFF8040, 2},
    };
    const Image img = SmoothImage(kSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(200, 200, img);
        ASSERT_TRUE(p.Ok());
        p.ref.Copy(p.refTexture, SDL_Rect{0, 0, kSize, kSize}, SDL_Rect{20, 30, c.w, c.h}, SDL_BLENDMODE_BLEND,
                   c.colour);
        ScreenQuad q;
        const float xs[4] = {20, 20.0f + c.w, 20, 20.0f + c.w}, ys[4] = {30, 30, 30.0f + c.h, 30.0f + c.h};
        for (int i = 0; i < 4; ++i) {
            q.corner[i].x = xs[i];
            q.corner[i].y = ys[i];
            q.corner[i].color = c.colour;
            q.corner[i].u = (i & 1) ? float(kSize) / p.texture->Width() : 0.0f;
            q.corner[i].v = (i & 2) ? float(kSize) / p.texture->Height() : 0.0f;
        }
        // The first frames draw straight from the texture, the later ones
        // from the copy kept at that size.
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            p.Device().Clear(kBackground);
            p.Device().DrawScreenQuads(p.texture.get(), &q, 1);
            const Difference d = p.Compare(c.tolerance);
            EXPECT_EQ(d.over, 0) << "worst " << d.worst;
            p.Device().Present();
        }
    }
}

TEST(SoftwareDraw, DrawsThatCannotChangeADotAreLeftOutAndOthersAreNot) {
    const struct {
        const char* name;
        uint32_t texel;
        uint32_t colour;
        BlendMode blend;
        bool drawn;
    } cases[] = {
        {"faint texels faded out", 0x64FFFFFF, 0x02FFFFFF, BlendMode::Normal, false},
        {"opaque texels at the least alpha", 0xFFFFFFFF, 0x01FFFFFF, BlendMode::Normal, true},
        {"additive, half bright at the least alpha", 0xFF808080, 0x01FFFFFF, BlendMode::Additive, false},
        {"additive, white at the least alpha", 0xFFFFFFFF, 0x01FFFFFF, BlendMode::Additive, true},
        {"additive, without alpha", 0xFFFFFFFF, 0x00FFFFFF, BlendMode::Additive, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Image img{16, 16, std::vector<uint32_t>(16 * 16, c.texel)};
        Pair p(64, 64, img);
        ASSERT_TRUE(p.Ok());
        p.ref.Copy(p.refTexture, SDL_Rect{0, 0, 16, 16}, SDL_Rect{8, 8, 16, 16}, SdlBlend(c.blend), c.colour);
        int calls = 0;
        p.Device().SetDrawCallObserver([&](const DrawCallRecord&) { ++calls; });
        p.Device().SetBlendMode(c.blend);
        const ScreenQuad q = p.Quad(img, 16, 16, 0.0f, 1.0f, c.colour);
        p.Device().DrawScreenQuads(p.texture.get(), &q, 1);
        EXPECT_EQ(calls, c.drawn ? 1 : 0);
        // Left out or not, the dots are what SDL itself draws.
        EXPECT_EQ(p.Compare(0).over, 0);
    }
}

TEST(SoftwareDraw, ARoundGlowTurnedStaysOnTheBlitterAndLooksTheSame) {
    const Image img = RoundGlow(kSize);
    Pair p(300, 300, img);
    ASSERT_TRUE(p.Ok());
    std::vector<DrawCallRecord> calls;
    p.Device().SetDrawCallObserver([&](const DrawCallRecord& r) { calls.push_back(r); });
    const ScreenQuad q = p.Quad(img, 150, 150, 1.1f, 2.0f, 0x99FFFFFF);
    p.Device().DrawScreenQuads(p.texture.get(), &q, 1);
    p.ref.Geometry(p.refTexture, q, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].axisAligned);
    // The blitter stretches smoothly where the triangle path takes the
    // nearest texel: a little softer, nowhere visibly different.
    const Difference d = p.Compare(12);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_EQ(d.over, 0) << "worst " << d.worst;
}

TEST(SoftwareDraw, OpaqueImagesAndTheClearUnderThem) {
    HeadlessRenderer screen(64, 64);
    ASSERT_TRUE(screen.Ok());
    auto opaque = screen.SolidTexture(64, 64, 0xFF0080FF);
    auto half = screen.SolidTexture(64, 32, 0xFF0080FF);
    ASSERT_TRUE(opaque && half);
    auto draw = [&](const Texture& t, int h) {
        ScreenQuad q = Turned(32, h * 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, float(t.Width()), float(t.Height()),
                              Image{64, h, {}});
        screen.Device().DrawScreenQuads(&t, &q, 1);
    };
    // A full-screen opaque image leaves nothing of the clear.
    screen.Device().Clear(0xFFFF0000);
    draw(*opaque, 64);
    EXPECT_EQ(screen.Pixel(0, 0), 0xFF0080FFu);
    EXPECT_EQ(screen.Pixel(63, 63), 0xFF0080FFu);
    // One that covers half of it still has the clear around it.
    screen.Device().Clear(0xFFFF0000);
    draw(*half, 32);
    EXPECT_EQ(screen.Pixel(10, 10), 0xFF0080FFu);
    EXPECT_EQ(screen.Pixel(10, 40), 0xFFFF0000u);
    // A clear with nothing drawn after it still clears.
    screen.Device().Clear(0xFF00FF00);
    screen.Device().Present();
    EXPECT_EQ(screen.Pixel(10, 10), 0xFF00FF00u);
}

TEST(SoftwareDraw, LargeSpritesInTilesLookAsOneBlit) {
    // Opaque at the bottom, soft in the middle, empty at the top.
    Image img;
    img.width = 260;
    img.height = 220;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint32_t a = y < 70 ? 0u : y > 150 ? 255u : uint32_t((y - 70) * 3);
            img.pixels.push_back((a << 24) | (uint32_t(x) << 16) | 0x4000u | uint32_t(y));
        }
    for (BlendMode blend : {BlendMode::Normal, BlendMode::Additive}) {
        SCOPED_TRACE(blend == BlendMode::Normal ? "normal" : "additive");
        Pair p(300, 260, img);
        ASSERT_TRUE(p.Ok());
        p.ref.Copy(p.refTexture, SDL_Rect{0, 0, 260, 220}, SDL_Rect{17, 21, 260, 220}, SdlBlend(blend), 0xFFFFFFFF);
        p.Device().SetBlendMode(blend);
        const ScreenQuad q = p.Quad(img, 17 + 130, 21 + 110, 0.0f, 1.0f, 0xFFFFFFFF);
        p.Device().DrawScreenQuads(p.texture.get(), &q, 1);
        EXPECT_EQ(p.Compare(0).over, 0);
    }
}

namespace {

// A particle sheet: cells by cells soft coloured glows, cell texels square.
Image GlowSheet(int cell, int cells) {
    Image img;
    img.width = img.height = cell * cells;
    img.pixels.assign(size_t(img.width) * img.height, 0u);
    const uint32_t tints[] = {0x00FFFFFFu, 0x00FF80E0u, 0x0080C0FFu, 0x00FFE060u};
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx) {
            // Brighter to the right, so a turn shows and is rasterised.
            const Image glow = RadialImage(cell, [&](int x, int, float d) {
                const uint32_t a = d >= 1.0f ? 0u : uint32_t(255.0f * (1.0f - d) * float(x + 1) / float(cell));
                return (a << 24) | tints[(cy * cells + cx) % 4];
            });
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x)
                    img.pixels[size_t(cy * cell + y) * img.width + cx * cell + x] = glow.pixels[size_t(y) * cell + x];
        }
    return img;
}

// Whether dot (x, y) lies inside the quad or within a dot of its edges.
bool NearQuad(const ScreenQuad& q, int x, int y) {
    const int order[4] = {0, 1, 3, 2};
    const float px = x + 0.5f, py = y + 0.5f;
    for (int i = 0; i < 4; ++i) {
        const ScreenVertex& a = q.corner[order[i]];
        const ScreenVertex& b = q.corner[order[(i + 1) % 4]];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = std::hypot(ex, ey);
        // The corners go clockwise on screen (y down): inside is to the right.
        if ((ex * (py - a.y) - ey * (px - a.x)) / len < -2.0f) return false;
    }
    return true;
}

} // namespace

TEST(SoftwareDraw, OverlappingAdditiveGlowsOfASheetAddAsSdlAddsThemOneByOne) {
    constexpr int kCell = 32, kCells = 2;
    const Image sheet = GlowSheet(kCell, kCells);
    // Blast and bonus glows: cells of one sheet, grown, turned, tinted,
    // piled on each other, some reaching past the target's edges.
    const struct {
        int cell;
        float cx, cy, angle, scale;
        uint32_t colour;
    } glows[] = {
        {0, 150, 120, 0.3f, 4.0f, 0xFFFFFFFF}, {1, 170, 130, 1.2f, 3.0f, 0xC0FFFFFF},
        {2, 140, 150, 2.5f, 5.0f, 0xFFFFC0FF}, {3, 160, 110, -0.8f, 2.5f, 0x80FFFFFF},
        {0, 180, 140, 0.9f, 6.0f, 0xFFFF8080}, {1, 20, 20, 0.5f, 3.5f, 0xFFFFFFFF},
        {2, 290, 230, -1.7f, 4.5f, 0xA0FFFFFF}, {3, 150, 130, 3.0f, 1.5f, 0xFFFFFFFF},
        // Line and cross blasts: a trail stretched across the whole target.
        {0, 150, 125, 0.0f, 12.0f, 0xFFFFFFFF}, {1, 150, 125, 1.5707964f, 12.0f, 0xC0FFFFFF},
        {2, 150, 125, 0.7853982f, 12.0f, 0xFFFFFFFF},
    };
    Pair p(300, 250, sheet);
    ASSERT_TRUE(p.Ok());
    const float texW = float(p.texture->Width()), texH = float(p.texture->Height());
    std::vector<ScreenQuad> quads;
    for (const auto& g : glows) {
        const Image cellSize{kCell, kCell, {}};
        ScreenQuad q = Turned(g.cx, g.cy, g.angle, g.scale, g.colour, texW, texH, cellSize);
        const float u0 = float((g.cell % kCells) * kCell) / texW, v0 = float((g.cell / kCells) * kCell) / texH;
        for (ScreenVertex& v : q.corner) {
            v.u += u0;
            v.v += v0;
        }
        quads.push_back(q);
    }
    // Two frames: the sums of the first must not show in the second.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        p.Device().Clear(kBackground);
        p.ref.Clear();
        p.Device().SetBlendMode(BlendMode::Additive);
        const size_t from = frame == 0 ? 0 : 3;
        for (size_t i = from; i < quads.size(); ++i) {
            // Turned glows take the nearest texel, as SDL's triangle path
            // does, so the sums compare with its own (enlarged, they would be
            // filtered otherwise); the upright trail keeps the smooth stretch.
            p.Device().SetFilter(0, glows[i].angle == 0.0f ? TextureFilter::Linear : TextureFilter::Point);
            p.Device().DrawScreenQuads(p.texture.get(), &quads[i], 1);
            p.ref.Geometry(p.refTexture, quads[i], SDL_BLENDMODE_ADD);
        }
        p.Device().SetBlendMode(BlendMode::Normal);
        const Image shot = p.screen.Capture();
        int outside = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                bool near = false;
                for (size_t i = from; i < quads.size() && !near; ++i) near = NearQuad(quads[i], x, y);
                if (!near && (shot.pixels[size_t(y) * shot.width + x] & 0xFFFFFFu) != (kBackground & 0xFFFFFFu))
                    ++outside;
            }
        EXPECT_EQ(outside, 0) << "dots changed outside every glow";
        // The upright trail is stretched smoothly by the blitter where SDL's
        // triangle path takes the nearest texel: a little softer, no more.
        const Difference d = p.Compare(12);
        EXPECT_LT(d.mean, 1.0);
        EXPECT_LT(d.over, 150) << "worst " << d.worst;
        p.Device().Present();
    }
}

TEST(SoftwareDraw, ASheetDrawnThroughTheBlitterKeepsItsBlendForLaterQuads) {
    // Left half opaque, right half a soft glow whose empty texels are white.
    Image img;
    img.width = 64;
    img.height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::min(1.0f, std::hypot(x - 47.5f, y - 15.5f) / 16.0f);
            img.pixels.push_back(x < 32 ? 0xFF2060C0u : (uint32_t(255.0f * (1.0f - d)) << 24) | 0x00FFFFFFu);
        }
    // A sprite of the sheet through the blitter, then the glow on a quad
    // whose corners fade across (so SDL's geometry path draws it).
    const struct {
        const char* name;
        BlendMode blend;
        int firstU;
        uint32_t firstColour;
    } cases[] = {
        {"after an opaque copy", BlendMode::Normal, 0, 0xFFFFFFFF},
        {"after a faint tinted glow", BlendMode::Additive, 32, 0x30FF8040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(200, 100, img);
        ASSERT_TRUE(p.Ok());
        const float tw = float(p.texture->Width()), th = float(p.texture->Height());
        auto quad = [&](float x, float y, int u0, uint32_t colour) {
            ScreenQuad q;
            for (int i = 0; i < 4; ++i) {
                q.corner[i].x = x + ((i & 1) ? 32.0f : 0.0f);
                q.corner[i].y = y + ((i & 2) ? 32.0f : 0.0f);
                q.corner[i].color = colour;
                q.corner[i].u = (float(u0) + ((i & 1) ? 32.0f : 0.0f)) / tw;
                q.corner[i].v = ((i & 2) ? 32.0f : 0.0f) / th;
            }
            return q;
        };
        const ScreenQuad first = quad(10, 10, c.firstU, c.firstColour);
        ScreenQuad glow = quad(100, 40, 32, 0xFFFFFFFF);
        glow.corner[1].color = glow.corner[3].color = 0x80FFFFFF;
        p.Device().SetBlendMode(c.blend);
        p.Device().DrawScreenQuads(p.texture.get(), &first, 1);
        p.Device().DrawScreenQuads(p.texture.get(), &glow, 1);
        p.ref.Copy(p.refTexture, SDL_Rect{c.firstU, 0, 32, 32}, SDL_Rect{10, 10, 32, 32}, SdlBlend(c.blend),
                   c.firstColour);
        p.ref.Geometry(p.refTexture, glow, SdlBlend(c.blend));
        EXPECT_EQ(p.screen.Pixel(100, 40) & 0xFFFFFFu, kBackground & 0xFFFFFFu) << "an empty corner of the glow";
        const Difference d = p.Compare(4);
        EXPECT_EQ(d.over, 0) << "worst " << d.worst;
    }
}

TEST(SoftwareDraw, AFaintTrailStretchedLargeAddsAsSdlStretchesIt) {
    // A soft trail in a cell of a larger sheet, grown about six times.
    Image sheet;
    sheet.width = sheet.height = 512;
    sheet.pixels.assign(512 * 512, 0x00FFFFFFu);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::min(1.0f, std::hypot((x + 0.5f - 32.0f) / 32.0f, (y + 0.5f - 16.0f) / 16.0f));
            sheet.pixels[size_t(134 + y) * 512 + 70 + x] = (uint32_t(255.0f * (1.0f - d)) << 24) | 0x00FFFFFFu;
        }
    Pair p(500, 260, sheet);
    ASSERT_TRUE(p.Ok());
    const float tw = float(p.texture->Width()), th = float(p.texture->Height());
    ScreenQuad q;
    for (int i = 0; i < 4; ++i) {
        q.corner[i].x = 60.0f + ((i & 1) ? 373.0f : 0.0f);
        q.corner[i].y = 40.0f + ((i & 2) ? 187.0f : 0.0f);
        q.corner[i].color = 0x24FFFFFF;
        q.corner[i].u = (70.0f + ((i & 1) ? 64.0f : 0.0f)) / tw;
        q.corner[i].v = (134.0f + ((i & 2) ? 32.0f : 0.0f)) / th;
    }
    p.ref.Copy(p.refTexture, SDL_Rect{70, 134, 64, 32}, SDL_Rect{60, 40, 373, 187}, SDL_BLENDMODE_ADD, 0x24FFFFFF);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        p.Device().Clear(kBackground);
        p.Device().SetBlendMode(BlendMode::Additive);
        p.Device().DrawScreenQuads(p.texture.get(), &q, 1);
        p.Device().SetBlendMode(BlendMode::Normal);
        const Difference d = p.Compare(3);
        EXPECT_EQ(d.over, 0) << "worst " << d.worst;
        p.Device().Present();
    }
}

namespace {

// A quad of the texel rectangle src at its own size with its top-left corner
// on dot (x, y).
ScreenQuad CopyQuad(const Texture& t, const SDL_Rect& src, int x, int y, uint32_t colour) {
    ScreenQuad q;
    for (int i = 0; i < 4; ++i) {
        ScreenVertex& v = q.corner[i];
        const int right = i & 1, down = i >> 1;
        v.x = float(x + right * src.w);
        v.y = float(y + down * src.h);
        v.color = colour;
        v.u = float(src.x + right * src.w) / float(t.Width());
        v.v = float(src.y + down * src.h) / float(t.Height());
    }
    return q;
}

} // namespace

TEST(SoftwareDraw, RowsOfCopiesOfASmallRectangleLookAsSdlBlitsEachCopy) {
    // A translucent rectangle (empty, soft and opaque texels) and an opaque one.
    Image img;
    img.width = 16;
    img.height = 6;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint32_t a = x < 8 ? uint32_t((x * 6 + y) * 255 / 47) : 255u;
            img.pixels.push_back((a << 24) | (uint32_t(x * 15) << 16) | (uint32_t(y * 40) << 8) | 0x60u);
        }
    const SDL_Rect soft{0, 0, 7, 5}, solid{8, 1, 5, 4};
    struct Copy {
        int x, y;
    };
    const struct {
        const char* name;
        SDL_Rect src;
        uint32_t colour;
        std::vector<Copy> at;
    } cases[] = {
        {"a row inside the screen", soft, 0xFFFFFFFF, {{10, 10}, {17, 10}, {24, 10}, {31, 10}}},
        {"an opaque row", solid, 0xFFFFFFFF, {{3, 20}, {8, 20}, {13, 20}}},
        {"a row from off the left edge", soft, 0xFFFFFFFF, {{-10, 30}, {-3, 30}, {4, 30}}},
        {"a row past the right and bottom edges", soft, 0xFFFFFFFF, {{50, 61}, {57, 61}, {64, 61}}},
        {"a row with a gap: two rows", soft, 0xFFFFFFFF, {{0, 40}, {7, 40}, {20, 40}, {27, 40}}},
        {"copies overlapping", soft, 0xFFFFFFFF, {{0, 50}, {4, 50}, {8, 50}}},
        {"a staircase is no row", soft, 0xFFFFFFFF, {{30, 40}, {37, 41}, {44, 42}}},
        {"a faded row", soft, 0x80FFFFFF, {{5, 2}, {12, 2}, {19, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(64, 64, img);
        ASSERT_TRUE(p.Ok());
        std::vector<ScreenQuad> quads;
        for (const Copy& at : c.at) {
            quads.push_back(CopyQuad(*p.texture, c.src, at.x, at.y, c.colour));
            p.ref.Copy(p.refTexture, c.src, SDL_Rect{at.x, at.y, c.src.w, c.src.h}, SDL_BLENDMODE_BLEND, c.colour);
        }
        // Twice, so the second row meets dots the first one drew.
        for (int pass = 0; pass < 2; ++pass) {
            p.Device().DrawScreenQuads(p.texture.get(), quads.data(), int(quads.size()));
            if (pass == 0)
                for (const Copy& at : c.at)
                    p.ref.Copy(p.refTexture, c.src, SDL_Rect{at.x, at.y, c.src.w, c.src.h}, SDL_BLENDMODE_BLEND,
                               c.colour);
        }
        EXPECT_EQ(p.Compare(0).over, 0);
    }
}
