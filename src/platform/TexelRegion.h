#pragma once
// What a rectangle of a texture's texels holds, measured once from the texels:
// whether it is opaque (drawn without blending), the most it can add to a dot
// (a draw that cannot change any dot is left out) and under which turns it
// looks the same (a turn that cannot be seen is left out, so the quad stays
// axis-aligned and takes the software renderer's blitter). Private to
// src/platform.

#include <cstdint>
#include <vector>

namespace plat::detail {

// Any turn leaves the region as it is (a round glow).
inline constexpr int kRoundSymmetry = 1 << 20;

struct TexelRegionStats {
    bool opaque = false;            // every texel has alpha 255
    uint8_t maxAlpha = 0;           // the highest alpha
    uint32_t maxPremultiplied = 0;  // the highest max(r, g, b) * alpha
};

// The rectangle [left, right) x [top, bottom) of ARGB texels, stride texels
// a row; the rectangle must lie inside the texels.
TexelRegionStats MeasureTexelRegion(const uint32_t* texels, int stride, int left, int top, int right, int bottom);

// What each square tile of a rectangle holds, so a large sprite is blitted
// in runs: empty tiles left out, opaque ones copied without blending.
enum class TileKind : uint8_t { Empty, Opaque, Mixed };
inline constexpr int kRegionTile = 32;

// Tiles of kRegionTile texels from the rectangle's top-left corner, rows of
// ceil(width / kRegionTile).
std::vector<TileKind> ClassifyTiles(const uint32_t* texels, int stride, int left, int top, int right, int bottom);

// The rectangle's rotational symmetry about its centre: kRoundSymmetry when
// every turn looks the same, else the largest n of 8, 4, 2 for which a turn by
// 2 pi / n does, else 1. Only square rectangles of at least 4 texels a side
// can be symmetric.
int MeasureRotationalSymmetry(const uint32_t* texels, int stride, int left, int top, int right, int bottom);

// How far (radians) a turn by angle is from one that leaves a region of that
// symmetry as it is.
float InvisibleTurnDistance(float angle, int symmetry);

} // namespace plat::detail
