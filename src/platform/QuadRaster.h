#pragma once
// The software renderer's own drawing of a turned or skewed sprite: the
// parallelogram that is the image of a texture rectangle is rasterised into
// a scratch image with the sprite's colour already applied, the way SDL's
// software triangle path samples it (the nearest texel, dot centres), so
// SDL only has to blit the result without modulation, and only where it is
// not empty. An enlarged sprite whose scale mode asks for filtering is
// sampled between its four nearest texels instead, as the blitter's linear
// stretch does for sprites that are not turned. SDL's triangle path costs several times more per dot. Private to
// src/platform; no SDL in here.

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::detail {

struct RasterPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// Dots of the output, [x0, x1) by [y0, y1).
struct DotRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

// The sprite: texels [left, right) x [top, bottom) of an ARGB image, stride
// texels a row, mapped onto the quad with corners topLeft, topRight,
// bottomRight and bottomLeft (output coordinates: dot (i, j) covers
// [i, i + 1)) as two triangles that share the diagonal from topLeft to
// bottomRight, each with its own affine map, as SDL's triangle path does.
struct RasterSprite {
    const uint32_t* texels = nullptr;
    int stride = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    RasterPoint topLeft, topRight, bottomRight, bottomLeft;
    uint32_t colour = 0xFFFFFFFFu; // ARGB modulation
    bool additive = false;
    // The scale mode asks for filtering: where the sprite is enlarged (a
    // texel over more than a dot), each dot weighs the four texels nearest
    // its centre; elsewhere the nearest texel looks the same and is cheaper.
    bool linear = false;
    // Optional: counts of texels with some alpha, summed from the
    // rectangle's top-left corner ((width + 1) by (height + 1), see
    // CountVisibleTexels), so tiles that can only meet empty texels are passed
    // over.
    const uint32_t* visibleCounts = nullptr;
    // Optional: a number that stands for these texels and no others (0:
    // none). The values a sprite's texels are worked out to are then kept
    // for the next sprite of the same texels, rectangle and colour: a sprite
    // drawn in pieces (over several rectangles of the output) works them out
    // once.
    uint64_t texelsId = 0;
};

// The summed counts RasterSprite::visibleCounts wants for the rectangle.
std::vector<uint32_t> CountVisibleTexels(const uint32_t* texels, int stride, int left, int top, int right,
                                         int bottom);

inline constexpr int kRasterTile = 32;

// The dots the sprite can cover, within clip.
DotRect RasterBounds(const RasterSprite& sprite, const DotRect& clip);

// Where a sprite is rasterised: dot (x, y) of the output is
// pixels[(y - originY) * pitch + (x - originX)], in tiles of kRasterTile dots
// from the origin, tilesX a row. tiles holds one flag per tile.
struct RasterTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int originX = 0, originY = 0;
    int width = 0, height = 0; // dots the pixels hold from the origin
    int tilesX = 0;
    std::vector<uint8_t>* tiles = nullptr;
    // false: each tile whose dots may meet a visible texel is written afresh
    // and flagged (its dots may still all come out 0); the caller cleared the
    // flags, and dots of unflagged tiles are left undefined.
    // true: the sprite's contributions are added (saturating) to what the
    // flagged tiles hold; a tile the sprite reaches first is cleared and
    // flagged. For additive sprites, whose sum does not depend on the order.
    bool accumulate = false;
    // With accumulate: the pixels are the output itself, holding what lies
    // under the sprite; its contributions are added onto every dot (alpha
    // saturating too), nothing is cleared, and no tile is flagged (tiles may
    // be null).
    bool onto = false;
};

// Rasterises the sprite's dots of area (from RasterBounds, inside the
// target). For normal blending a dot is the modulated texel with straight
// alpha; for additive blending it is what the dot adds, premultiplied, with
// alpha 255. Tiles whose dots can only meet empty texels are passed over.
void RasterizeSprite(const RasterSprite& sprite, const DotRect& area, const RasterTarget& target);

// Writes texels [left, left + width) x [top, top + height) of an ARGB image
// (stride texels a row) modulated by colour into out (pitch texels a row),
// as RasterizeSprite would for an axis-aligned sprite at its own size, with
// the same tile flags.
void ModulateTexels(const uint32_t* texels, int stride, int left, int top, int width, int height, uint32_t colour,
                    bool additive, uint32_t* out, int pitch, std::vector<uint8_t>& tiles);

// x * y / 255 rounded down, for bytes, as SDL's blitters compute it.
inline uint32_t MulDiv255(uint32_t x, uint32_t y) {
    const uint32_t p = x * y;
    return (p + 1 + (p >> 8)) >> 8;
}

#if defined(__SSE2__)
// MulDiv255 in each 16-bit lane: for bytes x * y stays below 65536, and so
// does the rounding's p + 1 + (p >> 8).
inline __m128i MulDiv255Lanes(__m128i x, __m128i y) {
    const __m128i p = _mm_mullo_epi16(x, y);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_set1_epi16(1)), _mm_srli_epi16(p, 8)), 8);
}

// Two texels' bytes in 16-bit lanes: each texel's alpha in all four lanes of
// its bytes.
inline __m128i AlphaLanes(__m128i m) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
#endif

// A texel modulated by colour, as RasterizeSprite writes it.
inline uint32_t ModulateTexel(uint32_t texel, uint32_t colour, bool additive) {
    const uint32_t a = MulDiv255(texel >> 24, colour >> 24);
    if (a == 0) return 0;
    uint32_t r = MulDiv255((texel >> 16) & 0xFFu, (colour >> 16) & 0xFFu);
    uint32_t g = MulDiv255((texel >> 8) & 0xFFu, (colour >> 8) & 0xFFu);
    uint32_t b = MulDiv255(texel & 0xFFu, colour & 0xFFu);
    if (!additive) return (a << 24) | (r << 16) | (g << 8) | b;
    if (a < 255) {
        r = MulDiv255(r, a);
        g = MulDiv255(g, a);
        b = MulDiv255(b, a);
    }
    const uint32_t rgb = (r << 16) | (g << 8) | b;
    return rgb ? 0xFF000000u | rgb : 0u;
}

} // namespace plat::detail
