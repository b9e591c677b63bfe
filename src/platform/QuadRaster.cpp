#include "platform/QuadRaster.h"

#include "platform/DotRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
// Processors with AVX2 filter eight dots a step (chosen while running).
#define ZOBBO_WIDE_ROWS 1
#include <immintrin.h>
#endif

namespace plat::detail {

namespace {
// The side of the blocks within a tile that are tested for visible texels.
constexpr int kRasterBlock = 16;
} // namespace

DotRect RasterBounds(const RasterSprite& s, const DotRect& clip) {
    const float xs[4] = {s.topLeft.x, s.topRight.x, s.bottomRight.x, s.bottomLeft.x};
    const float ys[4] = {s.topLeft.y, s.topRight.y, s.bottomRight.y, s.bottomLeft.y};
    const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    // A dot is covered when its centre lies inside.
    DotRect r;
    r.x0 = std::max(clip.x0, static_cast<int>(std::floor(minX - 0.5f)));
    r.y0 = std::max(clip.y0, static_cast<int>(std::floor(minY - 0.5f)));
    r.x1 = std::min(clip.x1, static_cast<int>(std::ceil(maxX + 0.5f)));
    r.y1 = std::min(clip.y1, static_cast<int>(std::ceil(maxY + 0.5f)));
    if (r.Empty()) r = DotRect{};
    return r;
}

std::vector<uint32_t> CountVisibleTexels(const uint32_t* texels, int stride, int left, int top, int right,
                                         int bottom) {
    const int w = right - left, h = bottom - top;
    const size_t pitch = static_cast<size_t>(w + 1);
    std::vector<uint32_t> counts(pitch * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = texels + static_cast<size_t>(top + y) * stride + left;
        uint32_t runningRow = 0;
        for (int x = 0; x < w; ++x) {
            runningRow += (row[x] >> 24) != 0 ? 1u : 0u;
            counts[(y + 1) * pitch + x + 1] = counts[y * pitch + x + 1] + runningRow;
        }
    }
    return counts;
}

namespace {

// A linear function of the output position: f(x, y) = ax + by + c.
struct Linear {
    double a = 0, b = 0, c = 0;
    double At(double x, double y) const { return a * x + b * y + c; }
};

// One of the quad's two triangles: three edge functions, positive inside,
// and the texel coordinates as functions of the position.
struct Triangle {
    Linear edge[3];
    bool strict[3] = {false, false, false}; // a dot exactly on this edge belongs to the other triangle
    Linear u, v;
    bool valid = false;
};

Triangle MakeTriangle(const RasterPoint p[3], const double su[3], const double sv[3], int sharedEdge) {
    Triangle t;
    const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (std::fabs(area) < 1e-9) return t;
    const double sign = area > 0 ? 1.0 : -1.0;
    for (int k = 0; k < 3; ++k) {
        // Edge k runs from corner k + 1 to corner k + 2 and faces corner k.
        const RasterPoint& a = p[(k + 1) % 3];
        const RasterPoint& b = p[(k + 2) % 3];
        t.edge[k] = {sign * (a.y - b.y), sign * (b.x - a.x), sign * (a.x * b.y - b.x * a.y)};
        t.strict[k] = k == sharedEdge;
    }
    // Barycentric weights are edge / |area|; texel coordinates interpolate.
    const double inv = 1.0 / std::fabs(area);
    for (int k = 0; k < 3; ++k) {
        t.u.a += t.edge[k].a * inv * su[k];
        t.u.b += t.edge[k].b * inv * su[k];
        t.u.c += t.edge[k].c * inv * su[k];
        t.v.a += t.edge[k].a * inv * sv[k];
        t.v.b += t.edge[k].b * inv * sv[k];
        t.v.c += t.edge[k].c * inv * sv[k];
    }
    t.valid = true;
    return t;
}

// The two triangles of the sprite, with SDL's texel corners (the far texel
// edges map onto the last texel's near edge) or, centred, with each texel's
// centre at a whole position: the texel coordinates a filtered sample
// weighs its four nearest texels by.
struct SpriteTriangles {
    Triangle t[2];
};

SpriteTriangles MakeTriangles(const RasterSprite& s, bool centred = false) {
    double l = s.left, t = s.top, r = std::max(s.left, s.right - 1), b = std::max(s.top, s.bottom - 1);
    if (centred) {
        l = s.left - 0.5;
        t = s.top - 0.5;
        r = s.right - 0.5;
        b = s.bottom - 0.5;
    }
    SpriteTriangles out;
    // (topLeft, topRight, bottomRight) and (topLeft, bottomRight, bottomLeft);
    // the diagonal is edge 1 of the first (facing topRight) and edge 2 of the
    // second (facing bottomLeft); it belongs to the first.
    const RasterPoint a[3] = {s.topLeft, s.topRight, s.bottomRight};
    const double au[3] = {l, r, r}, av[3] = {t, t, b};
    const RasterPoint c[3] = {s.topLeft, s.bottomRight, s.bottomLeft};
    const double cu[3] = {l, r, l}, cv[3] = {t, b, b};
    out.t[0] = MakeTriangle(a, au, av, -1);
    out.t[1] = MakeTriangle(c, cu, cv, 2);
    return out;
}

// Whether texels the dots between texel positions [uMin, uMax] x [vMin,
// vMax] (from the sprite's top-left texel) reach, grown by one, hold one
// with some alpha.
bool TexelsMayShow(const RasterSprite& s, double uMin, double uMax, double vMin, double vMax) {
    const int w = s.right - s.left, h = s.bottom - s.top;
    // A quad shrunk to almost nothing maps a dot to texels far outside any
    // int: the texel position is bounded before it becomes one.
    const auto texel = [](double at, int step, int limit) {
        const double most = static_cast<double>(limit) + 2.0;
        const double bounded = at > -2.0 ? (at < most ? at : most) : -2.0;
        const int whole = static_cast<int>(bounded); // cut towards zero, then down
        return std::clamp(whole - (whole > bounded ? 1 : 0) + step, 0, limit);
    };
    const int l = texel(uMin, -1, w), r = texel(uMax, 2, w);
    const int t = texel(vMin, -1, h), b = texel(vMax, 2, h);
    if (r <= l || b <= t) return false;
    const uint32_t* c = s.visibleCounts;
    const size_t stride = static_cast<size_t>(w + 1);
    return c[b * stride + r] - c[t * stride + r] - c[b * stride + l] + c[t * stride + l] != 0;
}

// Whether the dots [x0, x1) x [y0, y1) of the output can meet a texel with
// some alpha: the texels the corners map to, grown by one, hold one.
bool BlockMayShow(const RasterSprite& s, const SpriteTriangles& st, double x0, double y0, double x1, double y1) {
    if (!s.visibleCounts) return true;
    double uMin = 1e30, uMax = -1e30, vMin = 1e30, vMax = -1e30;
    for (const Triangle& t : st.t) {
        if (!t.valid) continue;
        for (double px : {x0, x1})
            for (double py : {y0, y1}) {
                const double u = t.u.At(px, py) - s.left, v = t.v.At(px, py) - s.top;
                uMin = std::min(uMin, u);
                uMax = std::max(uMax, u);
                vMin = std::min(vMin, v);
                vMax = std::max(vMax, v);
            }
    }
    return TexelsMayShow(s, uMin, uMax, vMin, vMax);
}

// BlockMayShow for each block of kRasterBlock dots of a tile's dots [x0,
// x1) x [y0, y1), the blocks' corners mapped once each rather than once
// for every block they belong to (the same positions, so the same answers).
class TileBlocks {
public:
    TileBlocks(const RasterSprite& s, const SpriteTriangles& st, int x0, int y0, int x1, int y1) : s_(s) {
        columns_ = (x1 - x0 + kRasterBlock - 1) / kRasterBlock;
        rows_ = (y1 - y0 + kRasterBlock - 1) / kRasterBlock;
        if (!s.visibleCounts) return;
        double xs[kMost], ys[kMost];
        for (int i = 0; i <= columns_; ++i) xs[i] = std::min(x1, x0 + i * kRasterBlock);
        for (int j = 0; j <= rows_; ++j) ys[j] = std::min(y1, y0 + j * kRasterBlock);
        for (const Triangle& t : st.t) {
            if (!t.valid) continue;
            Corners& c = corners_[triangles_++];
            c.uDown[0] = t.u.a < 0.0;
            c.uDown[1] = t.u.b < 0.0;
            c.vDown[0] = t.v.a < 0.0;
            c.vDown[1] = t.v.b < 0.0;
            for (int j = 0; j <= rows_; ++j)
                for (int i = 0; i <= columns_; ++i) {
                    c.u[j][i] = t.u.At(xs[i], ys[j]) - s.left;
                    c.v[j][i] = t.v.At(xs[i], ys[j]) - s.top;
                }
        }
    }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Block (i, j) from the tile's top-left block. A texel position of a
    // triangle is affine in the dot's, so its least and most over a block's
    // corners lie at the corners its slopes point away from and to (the
    // rounding of each product and sum keeps that order).
    bool MayShow(int i, int j) const {
        if (!s_.visibleCounts) return true;
        double uMin = 1e30, uMax = -1e30, vMin = 1e30, vMax = -1e30;
        for (int k = 0; k < triangles_; ++k) {
            const Corners& c = corners_[k];
            uMin = std::min(uMin, c.u[j + c.uDown[1]][i + c.uDown[0]]);
            uMax = std::max(uMax, c.u[j + 1 - c.uDown[1]][i + 1 - c.uDown[0]]);
            vMin = std::min(vMin, c.v[j + c.vDown[1]][i + c.vDown[0]]);
            vMax = std::max(vMax, c.v[j + 1 - c.vDown[1]][i + 1 - c.vDown[0]]);
        }
        return TexelsMayShow(s_, uMin, uMax, vMin, vMax);
    }

private:
    static constexpr int kMost = kRasterTile / kRasterBlock + 1;
    struct Corners {
        double u[kMost][kMost], v[kMost][kMost]; // [row][column]
        // 1 where u (or v) falls as x (index 0) or y (index 1) grows.
        int uDown[2], vDown[2];
    };
    const RasterSprite& s_;
    int columns_ = 0, rows_ = 0;
    int triangles_ = 0;
    Corners corners_[2];
};

// The dots [lo, hi) of output row y (centres at y + 0.5) inside the triangle.
bool RowSpan(const Triangle& t, int y, int x0, int x1, int& lo, int& hi) {
    const double cy = y + 0.5;
    double from = x0, to = x1; // x of dot centres minus 0.5, i.e. dot indices
    for (int k = 0; k < 3; ++k) {
        const Linear& e = t.edge[k];
        // e(x + 0.5, cy) >= 0 (or > 0 for a strict edge)
        const double base = e.b * cy + e.c + e.a * 0.5;
        if (e.a == 0.0) {
            if (base < 0.0 || (t.strict[k] && base == 0.0)) return false;
            continue;
        }
        // Bounded to a little beyond the row's dots (which leaves every span
        // as it is), so it can be cut to a whole number cheaply.
        const double quotient = -base / e.a;
        if (std::isnan(quotient)) return false;
        const double root = std::clamp(quotient, double(x0) - 2.0, double(x1) + 2.0);
        const double whole = static_cast<double>(static_cast<int>(root)); // towards zero
        if (e.a > 0) {
            // x >= root (strictly for a strict edge)
            double first = whole < root ? whole + 1.0 : whole;
            if (t.strict[k] && first == root) first += 1.0;
            from = std::max(from, first);
        } else {
            // x <= root (strictly)
            double last = whole > root ? whole - 1.0 : whole;
            if (t.strict[k] && last == root) last -= 1.0;
            to = std::min(to, last + 1.0);
        }
    }
    if (to <= from) return false;
    lo = static_cast<int>(from);
    hi = static_cast<int>(to);
    return true;
}

// What one texel that is not empty puts into the raster.
template <bool kAdditive, bool kPlain>
inline uint32_t RasterTexel(uint32_t texel, uint32_t colour) {
    if constexpr (kPlain) return texel;
    const uint32_t a = MulDiv255(texel >> 24, colour >> 24);
    uint32_t r = MulDiv255((texel >> 16) & 0xFFu, (colour >> 16) & 0xFFu);
    uint32_t g = MulDiv255((texel >> 8) & 0xFFu, (colour >> 8) & 0xFFu);
    uint32_t b = MulDiv255(texel & 0xFFu, colour & 0xFFu);
    if constexpr (kAdditive) {
        // Multiplying by 255 keeps a byte as it is, so no test of a is needed.
        r = MulDiv255(r, a);
        g = MulDiv255(g, a);
        b = MulDiv255(b, a);
        const uint32_t rgb = (r << 16) | (g << 8) | b;
        return rgb ? 0xFF000000u | rgb : 0u;
    } else {
        return a ? (a << 24) | (r << 16) | (g << 8) | b : 0u;
    }
}

// The fewest steps of step from value that reach target or pass it (value
// not there yet): exact in integers, guessed in floating point first.
inline int StepsToReach(int32_t value, int32_t step, double invStep, int32_t target) {
    const int64_t distance = int64_t(target) - value;
    int64_t k = std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(distance) * invStep));
    auto reached = [&](int64_t n) { return step > 0 ? value + n * step >= target : value + n * step <= target; };
    while (k > 1 && reached(k - 1)) --k;
    while (!reached(k)) ++k;
    return static_cast<int>(std::min<int64_t>(k, 1 << 30));
}

// Adds the bytes of p, saturating, to n texels.
inline void AddSaturating(uint32_t* out, int n, uint32_t p) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i add = _mm_set1_epi32(static_cast<int>(p));
    for (; k + 4 <= n; k += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(out + k);
        _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), add));
    }
#endif
    const uint32_t pr = (p >> 16) & 0xFFu, pg = (p >> 8) & 0xFFu, pb = p & 0xFFu, pa = p >> 24;
    for (; k < n; ++k) {
        const uint32_t q = out[k];
        out[k] = (std::min(255u, (q >> 24) + pa) << 24) | (std::min(255u, ((q >> 16) & 0xFFu) + pr) << 16) |
                 (std::min(255u, ((q >> 8) & 0xFFu) + pg) << 8) | std::min(255u, (q & 0xFFu) + pb);
    }
}

// A texel's value in the raster once worked out, kUnset before: the texel
// cache of one sprite (rectangle width by height).
constexpr uint32_t kUnset = 1; // alpha 0 with colour: never a raster value

// Where a row of the triangle starts in the sprite's texels and how far each
// dot steps, in 16.16 fixed point; SDL cuts them towards zero.
struct RowStart {
    int32_t u, v, du, dv;
};

// A row's texel positions are stepped from a fixed dot before its first
// one (every kRowAnchor dots of the output), whatever dot the row starts at:
// a dot's position then does not depend on where the piece of the row drawn
// starts (the edge of a rectangle of changed dots, a block of empty texels
// passed over), so a sprite drawn in pieces gets the dots it gets whole, and
// a row may run on over tiles. Far enough apart that a row seldom starts
// again, near enough that the steps' rounding stays a small part of a texel.
constexpr int kRowAnchor = 8 * kRasterTile;
inline int RowAnchor(int x) { return x - (x % kRowAnchor + kRowAnchor) % kRowAnchor; }

// value + steps * step in 32 bits, wrapping as the per-dot steps do.
inline int32_t Stepped(int32_t value, int steps, int32_t step) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(steps) * static_cast<uint32_t>(step));
}

// A position in 16.16 fixed point, cut towards zero (or down), in 32 bits
// wrapping as the steps do (a position far outside the sprite at the anchor
// comes back in range by the dots it covers).
inline int32_t Fixed(double at, bool down = false) {
    const double scaled = std::clamp(at * 65536.0, -9.0e18, 9.0e18);
    int64_t whole = static_cast<int64_t>(scaled); // towards zero
    if (down && static_cast<double>(whole) > scaled) --whole;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

RowStart StartRow(const Triangle& tri, int y, int xStart) {
    constexpr double kOne = 65536.0;
    const int anchor = RowAnchor(xStart);
    const double cx = anchor + 0.5, cy = y + 0.5;
    const int32_t du = static_cast<int32_t>(tri.u.a * kOne), dv = static_cast<int32_t>(tri.v.a * kOne);
    return {Stepped(Fixed(tri.u.At(cx, cy)), xStart - anchor, du), Stepped(Fixed(tri.v.At(cx, cy)), xStart - anchor, dv),
            du, dv};
}

// Rasterises the triangle's dots of [xStart, xEnd) on output row y into row
// (dot x at row[x - rowOrigin]).
template <bool kAccumulate, bool kAdditive, bool kPlain>
void RasterRowAs(const RasterSprite& s, const Triangle& tri, int y, int xStart, int xEnd, uint32_t* row,
                 int rowOrigin, uint32_t* cache) {
    const RowStart start = StartRow(tri, y, xStart);
    int32_t u = start.u, v = start.v;
    const int32_t du = start.du, dv = start.dv;
    const int32_t uMin = s.left, uMax = s.right - 1, vMin = s.top, vMax = s.bottom - 1;
    const uint32_t* const texels = s.texels;
    const size_t stride = static_cast<size_t>(s.stride);
    const uint32_t colour = s.colour;
    uint32_t* const out = row - rowOrigin;
    // A stretched sprite meets the same texel several dots in a row: each
    // texel is looked at once for its whole run, and an empty run is passed
    // over (most of a thin ray's dots).
    const double invDu = du != 0 ? 1.0 / du : 0.0, invDv = dv != 0 ? 1.0 / dv : 0.0;
    for (int x = xStart; x < xEnd;) {
        const int32_t tx = std::min(std::max(u >> 16, uMin), uMax);
        const int32_t ty = std::min(std::max(v >> 16, vMin), vMax);
        int run = xEnd - x;
        if (du > 0 && tx < uMax) run = std::min(run, StepsToReach(u, du, invDu, (tx + 1) << 16));
        if (du < 0 && tx > uMin) run = std::min(run, StepsToReach(u, du, invDu, (tx << 16) - 1));
        if (dv > 0 && ty < vMax) run = std::min(run, StepsToReach(v, dv, invDv, (ty + 1) << 16));
        if (dv < 0 && ty > vMin) run = std::min(run, StepsToReach(v, dv, invDv, (ty << 16) - 1));
        const int n = std::max(1, run);
        uint32_t p;
        if constexpr (kPlain) {
            p = texels[static_cast<size_t>(ty) * stride + tx];
        } else {
            uint32_t& cached = cache[static_cast<size_t>(ty - vMin) * (uMax - uMin + 1) + (tx - uMin)];
            if (cached == kUnset) {
                const uint32_t texel = texels[static_cast<size_t>(ty) * stride + tx];
                cached = (texel >> 24) == 0 ? 0u : RasterTexel<kAdditive, kPlain>(texel, colour);
            }
            p = cached;
        }
        if constexpr (kAccumulate) {
            if (p) AddSaturating(out + x, n, p);
        } else {
            std::fill(out + x, out + x + n, p);
        }
        x += n;
        u += n * du;
        v += n * dv;
    }
}

// Where the dots of a row find their values when the sprite's texels were
// all worked out beforehand: value of texel (tx, ty) at
// values[(ty - originV) * stride + (tx - originU)].
struct TexelTable {
    const uint32_t* values = nullptr;
    size_t stride = 0;
    int32_t originU = 0, originV = 0;
};

// The same dots as RasterRowAs, one at a time with no run finding: the
// cheaper way when every texel's value is at hand, four dots a step.
template <bool kAccumulate>
void RasterRowFromTable(const RasterSprite& s, const Triangle& tri, const TexelTable& table, int y, int xStart,
                        int xEnd, uint32_t* row, int rowOrigin) {
    const RowStart start = StartRow(tri, y, xStart);
    int32_t u = start.u, v = start.v;
    const int32_t du = start.du, dv = start.dv;
    const int32_t uMin = s.left, uMax = s.right - 1, vMin = s.top, vMax = s.bottom - 1;
    const uint32_t* const values = table.values;
    const size_t stride = table.stride;
    const int32_t originU = table.originU, originV = table.originV;
    uint32_t* const out = row - rowOrigin;
    auto valueAt = [&](int32_t uu, int32_t vv) {
        const int32_t tx = std::min(std::max(uu >> 16, uMin), uMax);
        const int32_t ty = std::min(std::max(vv >> 16, vMin), vMax);
        return values[static_cast<size_t>(ty - originV) * stride + static_cast<size_t>(tx - originU)];
    };
    int x = xStart;
#if defined(__SSE2__)
    // Four dots a step: their texel columns and rows clamped and turned into
    // table indices in 16-bit lanes (which hold every texel position and
    // stride here), the values then read one by one.
    if (uMax < 0x7FFF && vMax < 0x7FFF && stride < 0x7FFF) {
        const __m128i lo = _mm_setr_epi16(int16_t(uMin), int16_t(uMin), int16_t(uMin), int16_t(uMin), int16_t(vMin),
                                          int16_t(vMin), int16_t(vMin), int16_t(vMin));
        const __m128i hi = _mm_setr_epi16(int16_t(uMax), int16_t(uMax), int16_t(uMax), int16_t(uMax), int16_t(vMax),
                                          int16_t(vMax), int16_t(vMax), int16_t(vMax));
        const __m128i origin =
            _mm_setr_epi16(int16_t(originU), int16_t(originU), int16_t(originU), int16_t(originU), int16_t(originV),
                           int16_t(originV), int16_t(originV), int16_t(originV));
        const __m128i weights = _mm_setr_epi16(1, int16_t(stride), 1, int16_t(stride), 1, int16_t(stride), 1,
                                               int16_t(stride));
        __m128i uv4 = _mm_setr_epi32(u, u + du, u + 2 * du, u + 3 * du);
        __m128i vv4 = _mm_setr_epi32(v, v + dv, v + 2 * dv, v + 3 * dv);
        const __m128i du4 = _mm_set1_epi32(4 * du), dv4 = _mm_set1_epi32(4 * dv);
        alignas(16) int32_t index[4];
        for (; x + 4 <= xEnd; x += 4) {
            // Whole texels (cut towards minus infinity, as the shift does),
            // saturated to 16 bits, which the clamp that follows keeps right.
            const __m128i whole = _mm_packs_epi32(_mm_srai_epi32(uv4, 16), _mm_srai_epi32(vv4, 16));
            const __m128i at = _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(whole, lo), hi), origin);
            const __m128i pairs = _mm_unpacklo_epi16(at, _mm_srli_si128(at, 8));
            _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_madd_epi16(pairs, weights));
            uv4 = _mm_add_epi32(uv4, du4);
            vv4 = _mm_add_epi32(vv4, dv4);
            const __m128i p =
                _mm_setr_epi32(static_cast<int>(values[index[0]]), static_cast<int>(values[index[1]]),
                               static_cast<int>(values[index[2]]), static_cast<int>(values[index[3]]));
            __m128i* to = reinterpret_cast<__m128i*>(out + x);
            if constexpr (kAccumulate) _mm_storeu_si128(to, _mm_adds_epu8(_mm_loadu_si128(to), p));
            else _mm_storeu_si128(to, p);
        }
        // Where the lanes have got to (they wrap as the steps below do).
        u = _mm_cvtsi128_si32(uv4);
        v = _mm_cvtsi128_si32(vv4);
    }
    for (; x + 4 <= xEnd; x += 4) {
        const uint32_t p0 = valueAt(u, v);
        const uint32_t p1 = valueAt(u + du, v + dv);
        const uint32_t p2 = valueAt(u + 2 * du, v + 2 * dv);
        const uint32_t p3 = valueAt(u + 3 * du, v + 3 * dv);
        u += 4 * du;
        v += 4 * dv;
        const __m128i p = _mm_set_epi32(static_cast<int>(p3), static_cast<int>(p2), static_cast<int>(p1),
                                        static_cast<int>(p0));
        __m128i* at = reinterpret_cast<__m128i*>(out + x);
        if constexpr (kAccumulate) _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), p));
        else _mm_storeu_si128(at, p);
    }
#endif
    for (; x < xEnd; ++x) {
        const uint32_t p = valueAt(u, v);
        if constexpr (kAccumulate) {
            if (p) AddSaturating(out + x, 1, p);
        } else {
            out[x] = p;
        }
        u += du;
        v += dv;
    }
}

// Whether the sprite is enlarged: some direction of the output meets fewer
// than one texel a dot (with a little room for corners snapped to whole
// dots), from the smallest singular value of the texel map's derivative.
bool Enlarged(const SpriteTriangles& st) {
    constexpr double kMostTexelsADot = 0.95;
    for (const Triangle& t : st.t) {
        if (!t.valid) continue;
        const double a = t.u.a, b = t.u.b, c = t.v.a, d = t.v.b;
        const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
        const double least = 0.5 * (sum - std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det)));
        return least < kMostTexelsADot * kMostTexelsADot;
    }
    return false;
}

// The sprite's texel values for filtering, premultiplied so that empty
// texels weigh nothing in their neighbours' colour, with the last column and
// row repeated once more: (width + 1) by (height + 1) from the sprite's
// top-left texel, so each sample's four texels lie inside.
struct FilterTable {
    const uint32_t* values = nullptr;
    size_t stride = 0;
    int32_t width = 0, height = 0; // the sprite's texels
    // At the same index: 1 when a sample there meets a value that is not 0
    // (the value, its right, lower and lower-right neighbours), else 0; one
    // byte to test instead of four values.
    const uint8_t* lit = nullptr;
};

void FillFilterTable(const RasterSprite& s, std::vector<uint32_t>& out, std::vector<uint8_t>& lit, FilterTable& table) {
    const int w = s.right - s.left, h = s.bottom - s.top;
    const size_t stride = static_cast<size_t>(w) + 1;
    out.resize(stride * (static_cast<size_t>(h) + 1));
    // Each colour byte is the texel's times the colour's, then times the
    // modulated alpha (x * y / 255 rounded down each time); an additive
    // sprite's alpha is set per dot, a blended one keeps the modulated alpha.
    auto value = [&s](uint32_t texel) {
        if ((texel >> 24) == 0) return 0u;
        if (s.additive) return RasterTexel<true, false>(texel, s.colour) & 0x00FFFFFFu;
        const uint32_t m = RasterTexel<false, false>(texel, s.colour), a = m >> 24;
        return (a << 24) | (MulDiv255((m >> 16) & 0xFFu, a) << 16) | (MulDiv255((m >> 8) & 0xFFu, a) << 8) |
               MulDiv255(m & 0xFFu, a);
    };
#if defined(__SSE2__)
    // The same in 16-bit lanes, four texels a step (every sprite drawn turned
    // and filtered works out its table anew when its colour changes, as a
    // fading ray's does each frame).
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(s.colour)), zero);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i keptAlpha = s.additive ? zero : alphaByte;
#endif
    for (int y = 0; y <= h; ++y) {
        const uint32_t* src = s.texels + static_cast<size_t>(s.top + std::min(y, h - 1)) * s.stride + s.left;
        uint32_t* dst = out.data() + static_cast<size_t>(y) * stride;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i lo = MulDiv255Lanes(_mm_unpacklo_epi8(t, zero), mod);
            const __m128i hi = MulDiv255Lanes(_mm_unpackhi_epi8(t, zero), mod);
            const __m128i colours =
                _mm_packus_epi16(MulDiv255Lanes(lo, AlphaLanes(lo)), MulDiv255Lanes(hi, AlphaLanes(hi)));
            const __m128i modulated = _mm_packus_epi16(lo, hi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                             _mm_or_si128(_mm_and_si128(colours, rgb), _mm_and_si128(modulated, keptAlpha)));
        }
#endif
        for (; x < w; ++x) dst[x] = value(src[x]);
        dst[w] = dst[w - 1];
    }
    lit.assign(out.size(), 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* at = out.data() + static_cast<size_t>(y) * stride;
        uint8_t* flag = lit.data() + static_cast<size_t>(y) * stride;
        int x = 0;
#if defined(__SSE2__)
        const __m128i ones = _mm_set1_epi8(1);
        for (; x + 4 <= w; x += 4) {
            auto at4 = [&](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + x + k)); };
            const __m128i any = _mm_or_si128(_mm_or_si128(at4(0), at4(1)), _mm_or_si128(at4(stride), at4(stride + 1)));
            const __m128i none = _mm_cmpeq_epi32(any, zero);
            const __m128i bytes = _mm_andnot_si128(_mm_packs_epi16(_mm_packs_epi32(none, none), zero), ones);
            const int four = _mm_cvtsi128_si32(bytes);
            std::memcpy(flag + x, &four, 4);
        }
#endif
        for (; x < w; ++x) flag[x] = (at[x] | at[x + 1] | at[x + stride] | at[x + stride + 1]) != 0;
    }
    table = FilterTable{out.data(), stride, w, h, lit.data()};
}

// 255 * 65536 / a, rounded: straight colour from premultiplied by one
// multiplication.
struct Unpremultiply {
    uint32_t scale[256];
    Unpremultiply() {
        scale[0] = 0;
        for (uint32_t a = 1; a < 256; ++a) scale[a] = (255u * 65536u + a / 2) / a;
    }
};
const Unpremultiply kUnpremultiply;

// A filtered premultiplied value with straight alpha again.
inline uint32_t Straight(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 0 || a == 255) return p;
    const uint32_t k = kUnpremultiply.scale[a];
    auto channel = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFFu) * k + 0x8000u) >> 16); };
    return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

#if defined(__SSE2__)
// Bilinear's sum as four 32-bit channels, the weights given as pairs
// (fraction << 16 | 256 - fraction) in every lane.
inline __m128i BilinearChannels(const uint32_t* at, size_t stride, __m128i wx, __m128i wy) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(128);
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + stride)), zero);
    const __m128i left = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), wy), half), 8);
    const __m128i right = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), wy), half), 8);
    const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(left, left), _mm_packs_epi32(right, right));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, wx), half), 8);
}

// x clamped to [0, most] in each 32-bit lane.
inline __m128i ClampLanes(__m128i x, __m128i most) {
    x = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_setzero_si128()));
    const __m128i over = _mm_cmpgt_epi32(x, most);
    return _mm_or_si128(_mm_andnot_si128(over, x), _mm_and_si128(over, most));
}
#endif

// The four texels at at, at + 1, at + stride and at + stride + 1 weighed by
// the fractions fx and fy (8 bits, towards the second of each pair): first
// down both columns, then across, each rounded.
inline uint32_t Bilinear(const uint32_t* at, size_t stride, uint32_t fx, uint32_t fy) {
#if defined(__SSE2__)
    const __m128i sum = BilinearChannels(at, stride, _mm_set1_epi32(static_cast<int>((fx << 16) | (256 - fx))),
                                         _mm_set1_epi32(static_cast<int>((fy << 16) | (256 - fy))));
    const __m128i bytes = _mm_packs_epi32(sum, sum);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes)));
#else
    auto lerp = [](uint32_t p, uint32_t q, uint32_t f) {
        const uint32_t rb = (((p & 0xFF00FFu) * (256 - f) + (q & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
        const uint32_t ag = (((p >> 8) & 0xFF00FFu) * (256 - f) + ((q >> 8) & 0xFF00FFu) * f + 0x800080u) & 0xFF00FF00u;
        return rb | ag;
    };
    return lerp(lerp(at[0], at[stride], fy), lerp(at[1], at[stride + 1], fy), fx);
#endif
}

#if defined(ZOBBO_WIDE_ROWS)
// Whether the processor runs AVX2 instructions.
bool HasWideRows() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

#define ZOBBO_WIDE __attribute__((target("avx2"), always_inline)) inline

// The texel pairs at at[a], at[b], at[c], at[d] as one register, a's and
// b's in the low half.
ZOBBO_WIDE __m256i TexelPairs(const uint32_t* at, const int32_t* index, int a, int b, int c, int d) {
    auto pair = [](const uint32_t* p) { return reinterpret_cast<const __m128i*>(p); };
    const __m128i ab = _mm_unpacklo_epi64(_mm_loadl_epi64(pair(at + index[a])), _mm_loadl_epi64(pair(at + index[b])));
    const __m128i cd = _mm_unpacklo_epi64(_mm_loadl_epi64(pair(at + index[c])), _mm_loadl_epi64(pair(at + index[d])));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(ab), cd, 1);
}

// Two dots filtered, one in each half: down both texel columns, then
// across, as BilinearChannels does for one.
ZOBBO_WIDE __m256i FilterTwo(__m256i top, __m256i bottom, __m256i wy, __m256i wx) {
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i left =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), wy), half), 8);
    const __m256i right =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), wy), half), 8);
    const __m256i across = _mm256_unpacklo_epi16(_mm256_packs_epi32(left, left), _mm256_packs_epi32(right, right));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(across, wx), half), 8);
}

// Eight dots a step of an additive filtered row, from dot x (u, v its texel
// position, both clamped per dot as below) while eight remain before xEnd:
// the same sums, roundings and dots as four at a time, with each pair of
// dots' texels in one register. u, v and x are left where the steps ended.
template <bool kAccumulate>
__attribute__((target("avx2"))) void AddFilteredEights(const FilterTable& table, int32_t& u, int32_t& v, int32_t du,
                                                        int32_t dv, int& x, int xEnd, uint32_t* out) {
    const uint32_t* const values = table.values;
    const uint8_t* const lit = table.lit;
    const size_t stride = table.stride;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i uMost = _mm256_set1_epi32((table.width - 1) << 16), vMost = _mm256_set1_epi32((table.height - 1) << 16);
    const __m256i weights = _mm256_set1_epi32(static_cast<int>((stride << 16) | 1u));
    const __m256i byte = _mm256_set1_epi32(0xFF), full = _mm256_set1_epi32(256), rows = _mm256_set1_epi32(~0xFFFF);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), rgb = _mm256_set1_epi32(0x00FFFFFF);
    // Each register of texels holds dots (0, 2), (1, 3), (4, 6) or (5, 7),
    // one in each half; these pick their weights, and put the results back
    // in order.
    const __m256i pick02 = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), pick13 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i pick46 = _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6), pick57 = _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7);
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lanes wrap as the steps of one dot do.
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(steps, _mm256_set1_epi32(du)));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(steps, _mm256_set1_epi32(dv)));
    const __m256i du8 = _mm256_mullo_epi32(_mm256_set1_epi32(8), _mm256_set1_epi32(du));
    const __m256i dv8 = _mm256_mullo_epi32(_mm256_set1_epi32(8), _mm256_set1_epi32(dv));
    alignas(32) int32_t index[8];
    for (; x + 8 <= xEnd; x += 8) {
        const __m256i uc = _mm256_min_epi32(_mm256_max_epi32(uu, zero), uMost);
        const __m256i vc = _mm256_min_epi32(_mm256_max_epi32(vv, zero), vMost);
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
        _mm256_store_si256(reinterpret_cast<__m256i*>(index),
                           _mm256_madd_epi16(_mm256_or_si256(_mm256_srli_epi32(uc, 16), _mm256_and_si256(vc, rows)),
                                             weights));
        __m256i* to = reinterpret_cast<__m256i*>(out + x);
        if ((lit[index[0]] | lit[index[1]] | lit[index[2]] | lit[index[3]] | lit[index[4]] | lit[index[5]] |
             lit[index[6]] | lit[index[7]]) == 0) {
            if constexpr (!kAccumulate) _mm256_storeu_si256(to, zero);
            continue;
        }
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(uc, 8), byte);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(vc, 8), byte);
        const __m256i wx = _mm256_or_si256(_mm256_slli_epi32(fx, 16), _mm256_sub_epi32(full, fx));
        const __m256i wy = _mm256_or_si256(_mm256_slli_epi32(fy, 16), _mm256_sub_epi32(full, fy));
        const __m256i top0123 = TexelPairs(values, index, 0, 1, 2, 3);
        const __m256i bottom0123 = TexelPairs(values + stride, index, 0, 1, 2, 3);
        const __m256i top4567 = TexelPairs(values, index, 4, 5, 6, 7);
        const __m256i bottom4567 = TexelPairs(values + stride, index, 4, 5, 6, 7);
        const __m256i d02 = FilterTwo(_mm256_unpacklo_epi8(top0123, zero), _mm256_unpacklo_epi8(bottom0123, zero),
                                   _mm256_permutevar8x32_epi32(wy, pick02), _mm256_permutevar8x32_epi32(wx, pick02));
        const __m256i d13 = FilterTwo(_mm256_unpackhi_epi8(top0123, zero), _mm256_unpackhi_epi8(bottom0123, zero),
                                   _mm256_permutevar8x32_epi32(wy, pick13), _mm256_permutevar8x32_epi32(wx, pick13));
        const __m256i d46 = FilterTwo(_mm256_unpacklo_epi8(top4567, zero), _mm256_unpacklo_epi8(bottom4567, zero),
                                   _mm256_permutevar8x32_epi32(wy, pick46), _mm256_permutevar8x32_epi32(wx, pick46));
        const __m256i d57 = FilterTwo(_mm256_unpackhi_epi8(top4567, zero), _mm256_unpackhi_epi8(bottom4567, zero),
                                   _mm256_permutevar8x32_epi32(wy, pick57), _mm256_permutevar8x32_epi32(wx, pick57));
        // Halves (0, 1, 4, 5) and (2, 3, 6, 7), then in order.
        __m256i p = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(_mm256_packs_epi32(d02, d13), _mm256_packs_epi32(d46, d57)), order);
        const __m256i dark = _mm256_cmpeq_epi32(_mm256_and_si256(p, rgb), zero);
        p = _mm256_or_si256(p, _mm256_andnot_si256(dark, alpha));
        if constexpr (kAccumulate) _mm256_storeu_si256(to, _mm256_adds_epu8(_mm256_loadu_si256(to), p));
        else _mm256_storeu_si256(to, p);
    }
    u = _mm256_cvtsi256_si32(uu);
    v = _mm256_cvtsi256_si32(vv);
}
#undef ZOBBO_WIDE
#endif

// The triangle's dots of [xStart, xEnd) on output row y, each filtered from
// the table (the triangle centred); the same output as RasterRowAs: straight
// alpha, or for additive sprites what the dot adds with alpha 255.
template <bool kAccumulate, bool kAdditive>
void RasterRowFiltered(const RasterSprite& s, const Triangle& tri, const FilterTable& table, int y, int xStart,
                       int xEnd, uint32_t* row, int rowOrigin) {
    constexpr double kOne = 65536.0;
    const int anchor = RowAnchor(xStart);
    const double cx = anchor + 0.5, cy = y + 0.5;
    // Relative to the sprite's top-left texel, clamped to its texel centres
    // (the edge texels reach out to the quad's edges); stepped from the
    // anchor as StartRow does.
    const int32_t du = static_cast<int32_t>(tri.u.a * kOne), dv = static_cast<int32_t>(tri.v.a * kOne);
    int32_t u = Stepped(Fixed(tri.u.At(cx, cy) - s.left, true), xStart - anchor, du);
    int32_t v = Stepped(Fixed(tri.v.At(cx, cy) - s.top, true), xStart - anchor, dv);
    const int32_t uMax = (table.width - 1) << 16, vMax = (table.height - 1) << 16;
    const uint32_t* const values = table.values;
    const uint8_t* const lit = table.lit;
    const size_t stride = table.stride;
    uint32_t* const out = row - rowOrigin;
    int x = xStart;
#if defined(ZOBBO_WIDE_ROWS)
    if constexpr (kAdditive) {
        if (xEnd - x >= 8 && table.width < 0x7FFF && table.height < 0x7FFF && stride < 0x7FFF && HasWideRows())
            AddFilteredEights<kAccumulate>(table, u, v, du, dv, x, xEnd, out);
    }
#endif
#if defined(__SSE2__)
    // Four dots a step, without branches: positions clamped, texel indices
    // (16-bit lanes hold every position and stride here) and weights
    // worked out in lanes, the four samples packed into one store.
    if (table.width < 0x7FFF && table.height < 0x7FFF && stride < 0x7FFF) {
        const __m128i most = _mm_setr_epi32(uMax, vMax, 0, 0);
        const __m128i uMost = _mm_shuffle_epi32(most, 0x00), vMost = _mm_shuffle_epi32(most, 0x55);
        const __m128i weights = _mm_set1_epi32(static_cast<int>((stride << 16) | 1u));
        const __m128i byte = _mm_set1_epi32(0xFF), full = _mm_set1_epi32(256);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u)), rgb = _mm_set1_epi32(0x00FFFFFF);
        __m128i uu = _mm_setr_epi32(u, u + du, u + 2 * du, u + 3 * du);
        __m128i vv = _mm_setr_epi32(v, v + dv, v + 2 * dv, v + 3 * dv);
        const __m128i du4 = _mm_set1_epi32(4 * du), dv4 = _mm_set1_epi32(4 * dv);
        alignas(16) int32_t index[4];
        for (; x + 4 <= xEnd; x += 4) {
            const __m128i uc = ClampLanes(uu, uMost), vc = ClampLanes(vv, vMost);
            uu = _mm_add_epi32(uu, du4);
            vv = _mm_add_epi32(vv, dv4);
            // (tx, ty) pairs in 16-bit lanes, times (1, stride).
            const __m128i at = _mm_or_si128(_mm_srli_epi32(uc, 16), _mm_and_si128(vc, _mm_set1_epi32(~0xFFFF)));
            _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_madd_epi16(at, weights));
            const __m128i fx = _mm_and_si128(_mm_srli_epi32(uc, 8), byte);
            const __m128i fy = _mm_and_si128(_mm_srli_epi32(vc, 8), byte);
            const __m128i wx = _mm_or_si128(_mm_slli_epi32(fx, 16), _mm_sub_epi32(full, fx));
            const __m128i wy = _mm_or_si128(_mm_slli_epi32(fy, 16), _mm_sub_epi32(full, fy));
            // Four dots whose texels are all empty, as most are beside a
            // thin ray, are empty.
            const uint32_t* const at0 = values + index[0];
            const uint32_t* const at1 = values + index[1];
            const uint32_t* const at2 = values + index[2];
            const uint32_t* const at3 = values + index[3];
            if ((lit[index[0]] | lit[index[1]] | lit[index[2]] | lit[index[3]]) == 0) {
                if constexpr (!kAccumulate) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_setzero_si128());
                continue;
            }
            const __m128i d0 = BilinearChannels(at0, stride, _mm_shuffle_epi32(wx, 0x00),
                                                _mm_shuffle_epi32(wy, 0x00));
            const __m128i d1 = BilinearChannels(at1, stride, _mm_shuffle_epi32(wx, 0x55),
                                                _mm_shuffle_epi32(wy, 0x55));
            const __m128i d2 = BilinearChannels(at2, stride, _mm_shuffle_epi32(wx, 0xAA),
                                                _mm_shuffle_epi32(wy, 0xAA));
            const __m128i d3 = BilinearChannels(at3, stride, _mm_shuffle_epi32(wx, 0xFF),
                                                _mm_shuffle_epi32(wy, 0xFF));
            __m128i p = _mm_packus_epi16(_mm_packs_epi32(d0, d1), _mm_packs_epi32(d2, d3));
            __m128i* to = reinterpret_cast<__m128i*>(out + x);
            if constexpr (kAdditive) {
                const __m128i lit = _mm_cmpeq_epi32(_mm_and_si128(p, rgb), _mm_setzero_si128());
                p = _mm_or_si128(p, _mm_andnot_si128(lit, alpha));
                if constexpr (kAccumulate) _mm_storeu_si128(to, _mm_adds_epu8(_mm_loadu_si128(to), p));
                else _mm_storeu_si128(to, p);
            } else {
                _mm_storeu_si128(to, p);
                for (int k = 0; k < 4; ++k) out[x + k] = Straight(out[x + k]);
            }
        }
        u = _mm_cvtsi128_si32(uu);
        v = _mm_cvtsi128_si32(vv);
    }
#endif
    for (; x < xEnd; ++x, u += du, v += dv) {
        const uint32_t uc = static_cast<uint32_t>(std::min(std::max(u, 0), uMax));
        const uint32_t vc = static_cast<uint32_t>(std::min(std::max(v, 0), vMax));
        uint32_t p = Bilinear(values + (vc >> 16) * stride + (uc >> 16), stride, (uc >> 8) & 0xFFu, (vc >> 8) & 0xFFu);
        if constexpr (kAdditive) {
            p = (p & 0x00FFFFFFu) ? p | 0xFF000000u : 0u;
        } else {
            p = Straight(p);
        }
        if constexpr (kAccumulate) {
            if (p) {
#if defined(__SSE2__)
                const __m128i sum = _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(out[x])),
                                                  _mm_cvtsi32_si128(static_cast<int>(p)));
                out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
#else
                AddSaturating(out + x, 1, p);
#endif
            }
        } else {
            out[x] = p;
        }
    }
}

// The triangle's dots [span.lo, span.hi) of a row, within [x0, x1).
struct Span {
    int lo = 0, hi = 0;
};

void RasterRow(bool accumulate, const RasterSprite& s, const Triangle& t, const Span& span, int y, int x0, int x1,
               uint32_t* row, int rowOrigin, uint32_t* cache, const TexelTable* table, const FilterTable* filter,
               const Triangle& centred) {
    x0 = std::max(x0, span.lo);
    x1 = std::min(x1, span.hi);
    if (!t.valid || x1 <= x0) return;
    if (filter) {
        if (accumulate) RasterRowFiltered<true, true>(s, centred, *filter, y, x0, x1, row, rowOrigin);
        else if (s.additive) RasterRowFiltered<false, true>(s, centred, *filter, y, x0, x1, row, rowOrigin);
        else RasterRowFiltered<false, false>(s, centred, *filter, y, x0, x1, row, rowOrigin);
        return;
    }
    if (table) {
        if (accumulate) RasterRowFromTable<true>(s, t, *table, y, x0, x1, row, rowOrigin);
        else RasterRowFromTable<false>(s, t, *table, y, x0, x1, row, rowOrigin);
        return;
    }
    const bool plain = s.colour == 0xFFFFFFFFu && !s.additive;
    if (accumulate) RasterRowAs<true, true, false>(s, t, y, x0, x1, row, rowOrigin, cache);
    else if (s.additive) RasterRowAs<false, true, false>(s, t, y, x0, x1, row, rowOrigin, cache);
    else if (plain) RasterRowAs<false, false, true>(s, t, y, x0, x1, row, rowOrigin, cache);
    else RasterRowAs<false, false, false>(s, t, y, x0, x1, row, rowOrigin, cache);
}

} // namespace

void RasterizeSprite(const RasterSprite& s, const DotRect& area, const RasterTarget& t) {
    if (area.Empty() || s.right <= s.left || s.bottom <= s.top) return;
    const SpriteTriangles st = MakeTriangles(s);
    // An enlarged sprite that asks for filtering samples between texel
    // centres, from a table of all its texels (an enlarged sprite has fewer
    // texels than dots); the dots it covers are the same.
    const SpriteTriangles centred = MakeTriangles(s, true);
    const bool filtered = s.linear && Enlarged(centred);
    // A sprite stretched over more dots than it has texels has all its
    // texel values worked out first and its dots read one by one; otherwise
    // each texel's value is worked out at its first use and its runs of dots
    // are found (a shrunk sprite leaves most texels unseen).
    const size_t texelCount = static_cast<size_t>(s.right - s.left) * (s.bottom - s.top);
    const bool eager = texelCount <= static_cast<size_t>(area.Width()) * area.Height();
    const bool plain = s.colour == 0xFFFFFFFFu && !s.additive && !t.accumulate;
    static thread_local std::vector<uint32_t> cache;
    static thread_local std::vector<uint8_t> lit;
    // What cache and lit were last worked out for (see texelsId).
    struct Worked {
        uint64_t texelsId = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        uint32_t colour = 0;
        bool additive = false;
        int kind = 0; // 1 filtered, 2 eager, 3 at first use
        bool operator==(const Worked&) const = default;
    };
    static thread_local Worked worked;
    const int kind = filtered ? 1 : eager && plain ? 0 : eager ? 2 : 3;
    const Worked asked{s.texelsId, s.left, s.top, s.right, s.bottom, s.colour, s.additive, kind};
    const bool known = s.texelsId != 0 && asked == worked;
    worked = kind == 0 ? worked : asked;
    TexelTable table;
    FilterTable filter;
    if (filtered) {
        if (known) {
            const size_t stride = static_cast<size_t>(s.right - s.left) + 1;
            filter = FilterTable{cache.data(), stride, s.right - s.left, s.bottom - s.top, lit.data()};
        } else {
            FillFilterTable(s, cache, lit, filter);
        }
    } else if (eager && plain) {
        table = TexelTable{s.texels, static_cast<size_t>(s.stride), 0, 0};
    } else if (eager && known) {
        table = TexelTable{cache.data(), static_cast<size_t>(s.right - s.left), s.left, s.top};
    } else if (eager) {
        cache.resize(texelCount);
        const int w = s.right - s.left;
        for (int y = s.top; y < s.bottom; ++y) {
            const uint32_t* src = s.texels + static_cast<size_t>(y) * s.stride;
            uint32_t* dst = cache.data() + static_cast<size_t>(y - s.top) * w;
            for (int x = s.left; x < s.right; ++x) {
                const uint32_t texel = src[x];
                dst[x - s.left] = (texel >> 24) == 0 ? 0u
                                  : s.additive       ? RasterTexel<true, false>(texel, s.colour)
                                                     : RasterTexel<false, false>(texel, s.colour);
            }
        }
        table = TexelTable{cache.data(), static_cast<size_t>(w), s.left, s.top};
    } else if (!known) {
        cache.assign(texelCount, kUnset);
    }
    const TexelTable* tableIfAny = eager && !filtered ? &table : nullptr;
    const FilterTable* filterIfAny = filtered ? &filter : nullptr;
    // Each triangle's dots on each row of the area, found once.
    static thread_local std::vector<Span> spans[2];
    for (int k = 0; k < 2; ++k) {
        spans[k].assign(static_cast<size_t>(area.Height()), Span{});
        if (!st.t[k].valid) continue;
        for (int y = area.y0; y < area.y1; ++y) {
            Span& sp = spans[k][static_cast<size_t>(y - area.y0)];
            if (!RowSpan(st.t[k], y, area.x0, area.x1, sp.lo, sp.hi)) sp = Span{};
        }
    }
    const int tx0 = (area.x0 - t.originX) / kRasterTile, tx1 = (area.x1 - 1 - t.originX) / kRasterTile + 1;
    const int ty0 = (area.y0 - t.originY) / kRasterTile, ty1 = (area.y1 - 1 - t.originY) / kRasterTile + 1;
    auto rowAt = [&](int y) { return t.pixels + static_cast<size_t>(y - t.originY) * t.pitch; };
    // The dots of each row of blocks of a row of tiles that may meet a
    // visible texel, as runs over the tiles (thin rays leave most blocks
    // empty); a run ends where its steps would start again.
    constexpr int kBlockRows = kRasterTile / kRasterBlock;
    static thread_local std::vector<Span> runs[kBlockRows];
    for (int ty = ty0; ty < ty1; ++ty) {
        const int tileY0 = t.originY + ty * kRasterTile;
        const int y0 = std::max(area.y0, tileY0), y1 = std::min(area.y1, tileY0 + kRasterTile);
        const int blockRows = (y1 - y0 + kRasterBlock - 1) / kRasterBlock;
        for (std::vector<Span>& r : runs) r.clear();
        for (int tx = tx0; tx < tx1; ++tx) {
            const int tileX0 = t.originX + tx * kRasterTile;
            const int x0 = std::max(area.x0, tileX0), x1 = std::min(area.x1, tileX0 + kRasterTile);
            if (!BlockMayShow(s, st, x0, y0, x1, y1)) continue;
            uint8_t scratch = 0;
            uint8_t& flag = t.onto ? scratch : (*t.tiles)[static_cast<size_t>(ty) * t.tilesX + tx];
            if (t.accumulate && !t.onto) {
                if (!flag) {
                    // First reached: the whole tile starts empty.
                    const int yEnd = std::min(tileY0 + kRasterTile, t.originY + t.height);
                    const int xEnd = std::min(tileX0 + kRasterTile, t.originX + t.width);
                    for (int y = tileY0; y < yEnd; ++y)
                        std::memset(rowAt(y) + (tileX0 - t.originX), 0, sizeof(uint32_t) * (xEnd - tileX0));
                }
            } else if (!t.accumulate) {
                for (int y = y0; y < y1; ++y) std::memset(rowAt(y) + (x0 - t.originX), 0, sizeof(uint32_t) * (x1 - x0));
            }
            // A tile that may meet a visible texel is drawn from, even where
            // its dots all came out empty.
            flag = 1;
            const TileBlocks blocks(s, st, x0, y0, x1, y1);
            for (int j = 0; j < blocks.Rows(); ++j)
                for (int i = 0; i < blocks.Columns(); ++i) {
                    if (!blocks.MayShow(i, j)) continue;
                    const int bx = x0 + i * kRasterBlock, bxEnd = std::min(x1, bx + kRasterBlock);
                    std::vector<Span>& r = runs[j];
                    if (!r.empty() && r.back().hi == bx && RowAnchor(r.back().lo) == RowAnchor(bx)) r.back().hi = bxEnd;
                    else r.push_back(Span{bx, bxEnd});
                }
        }
        for (int j = 0; j < blockRows; ++j) {
            const int by = y0 + j * kRasterBlock, byEnd = std::min(y1, by + kRasterBlock);
            for (int y = by; y < byEnd; ++y) {
                // Added onto the output: its next row is asked for while this
                // one is done.
                if (t.onto && y + 1 < y1)
                    for (const Span& run : runs[j]) PrefetchDots(rowAt(y + 1) + (run.lo - t.originX), run.hi - run.lo);
                for (const Span& run : runs[j])
                    for (int k = 0; k < 2; ++k) {
                        const Span& span = spans[k][size_t(y - area.y0)];
                        if (std::max(run.lo, span.lo) >= std::min(run.hi, span.hi)) continue;
                        RasterRow(t.accumulate, s, st.t[k], span, y, run.lo, run.hi, rowAt(y), t.originX, cache.data(),
                                  tableIfAny, filterIfAny, centred.t[k]);
                    }
            }
        }
    }
}

void ModulateTexels(const uint32_t* texels, int stride, int left, int top, int width, int height, uint32_t colour,
                    bool additive, uint32_t* out, int pitch, std::vector<uint8_t>& tiles) {
    const int tilesX = (width + kRasterTile - 1) / kRasterTile, tilesY = (height + kRasterTile - 1) / kRasterTile;
    tiles.assign(static_cast<size_t>(std::max(0, tilesX * tilesY)), 0);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = texels + static_cast<size_t>(top + y) * stride + left;
        uint32_t* row = out + static_cast<size_t>(y) * pitch;
        uint8_t* tileRow = tiles.data() + static_cast<size_t>(y / kRasterTile) * tilesX;
        for (int x0 = 0; x0 < width; x0 += kRasterTile) {
            const int x1 = std::min(width, x0 + kRasterTile);
            uint32_t any = 0;
            for (int x = x0; x < x1; ++x) {
                const uint32_t texel = src[x];
                const uint32_t p = (texel >> 24) == 0 ? 0u : ModulateTexel(texel, colour, additive);
                row[x] = p;
                any |= p;
            }
            if (any) tileRow[x0 / kRasterTile] = 1;
        }
    }
}

} // namespace plat::detail
