/*
 * Scans a rectangle of ARGB texels for facts that let a renderer take cheaper paths: its alpha and
 * brightness limits, the content of its tiles and the turns that leave it looking alike. The
 * symmetry test compares the region with a bilinear sample of itself turned about its centre,
 * using premultiplied channels so that the colour of a transparent texel has no effect.
 * InvisibleTurnDistance then takes the measured symmetry and reads no texels. Nothing is kept
 * between calls, and texel coordinates are not checked against the size of the texture.
 */
#include "platform/TexelRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plat::detail {

TexelRegionStats MeasureTexelRegion(const uint32_t* texels, int stride, int left, int top, int right, int bottom) {
    TexelRegionStats s;
    // An empty rectangle is not opaque, and its two maxima stay 0.
    bool opaque = right > left && bottom > top;
    uint32_t maxAlpha = 0, maxPremultiplied = 0;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = texels + static_cast<size_t>(y) * stride;
        for (int x = left; x < right; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (a != 255) opaque = false;
            if (a == 0) continue;
            maxAlpha = std::max(maxAlpha, a);
            const uint32_t c = std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
            // The product is left undivided, so it reaches at most 255 * 255 = 65025. Texel
            // 0x80FF4000 has alpha 128 and brightest channel 255, which gives 32640.
            maxPremultiplied = std::max(maxPremultiplied, c * a);
        }
    }
    s.opaque = opaque;
    s.maxAlpha = static_cast<uint8_t>(maxAlpha);
    s.maxPremultiplied = maxPremultiplied;
    return s;
}

std::vector<TileKind> ClassifyTiles(const uint32_t* texels, int stride, int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    // Rounded up so that a partial tile at the right or bottom counts: a width of 70 gives (70 +
    // 31) / 32 = 3 tiles, the last one 6 texels wide.
    const int tilesX = (w + kRegionTile - 1) / kRegionTile, tilesY = (h + kRegionTile - 1) / kRegionTile;
    std::vector<TileKind> kinds(static_cast<size_t>(std::max(0, tilesX * tilesY)), TileKind::Empty);
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            // A tile visited here holds at least one texel, so all cannot stay true for want of
            // texels to test.
            bool any = false, all = true;
            const int x0 = left + tx * kRegionTile, x1 = std::min(right, x0 + kRegionTile);
            const int y0 = top + ty * kRegionTile, y1 = std::min(bottom, y0 + kRegionTile);
            for (int y = y0; y < y1; ++y) {
                const uint32_t* row = texels + static_cast<size_t>(y) * stride;
                for (int x = x0; x < x1; ++x) {
                    const uint32_t a = row[x] >> 24;
                    any |= a != 0;
                    all &= a == 255;
                }
            }
            kinds[static_cast<size_t>(ty) * tilesX + tx] =
                all ? TileKind::Opaque : any ? TileKind::Mixed : TileKind::Empty;
        }
    return kinds;
}

namespace {

constexpr float kPi = 3.14159265358979f;

// A texel as premultiplied channels 0..255 (alpha last).
struct Premultiplied {
    float c[4];
};

Premultiplied Load(uint32_t p) {
    // Half-transparent red 0x80FF0000 becomes {128, 0, 0, 128}.
    const float a = static_cast<float>(p >> 24);
    return {{static_cast<float>((p >> 16) & 0xFFu) * a / 255.0f, static_cast<float>((p >> 8) & 0xFFu) * a / 255.0f,
             static_cast<float>(p & 0xFFu) * a / 255.0f, a}};
}

class Region {
public:
    Region(const uint32_t* texels, int stride, int left, int top, int size)
        : texels_(texels), stride_(stride), left_(left), top_(top), size_(size) {}

    // Bilinear sample at (x, y) in region texel units (texel centres at
    // i + 0.5); outside the region is transparent.
    Premultiplied Sample(float x, float y) const {
        // Moves texel centres to whole numbers: x = 2.5 gives fx = 2 and wx = 0, so only column 2
        // counts.
        const float fx = x - 0.5f, fy = y - 0.5f;
        // Floor, not a plain cast, which would round -0.3 up to 0 and make the weight negative.
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float wx = fx - static_cast<float>(x0), wy = fy - static_cast<float>(y0);
        Premultiplied out{{0, 0, 0, 0}};
        const float w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
        const int xs[4] = {x0, x0 + 1, x0, x0 + 1}, ys[4] = {y0, y0, y0 + 1, y0 + 1};
        for (int k = 0; k < 4; ++k) {
            // A neighbour outside the region is skipped and its weight is not shared out, so
            // samples fade to transparent across the border.
            if (w[k] == 0.0f || xs[k] < 0 || ys[k] < 0 || xs[k] >= size_ || ys[k] >= size_) continue;
            const Premultiplied t = At(xs[k], ys[k]);
            for (int c = 0; c < 4; ++c) out.c[c] += w[k] * t.c[c];
        }
        return out;
    }
    Premultiplied At(int x, int y) const { return Load(texels_[static_cast<size_t>(top_ + y) * stride_ + left_ + x]); }
    int Size() const { return size_; }

private:
    const uint32_t* texels_;
    int stride_, left_, top_, size_;
};

// The region turned by angle about its centre matches the region itself:
// no channel of any texel off by more than a few levels, and hardly any off
// at all on average.
bool LooksTheSameTurned(const Region& r, float angle) {
    constexpr float kMaxDifference = 10.0f;
    constexpr float kMaxMeanDifference = 1.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float centre = static_cast<float>(r.Size()) * 0.5f;
    double total = 0.0;
    for (int y = 0; y < r.Size(); ++y)
        for (int x = 0; x < r.Size(); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centre, dy = static_cast<float>(y) + 0.5f - centre;
            const Premultiplied a = r.At(x, y);
            // Each texel is compared with the point its centre reaches after the turn. Corners can
            // land outside and read as transparent, which is why a fully opaque square fails an
            // eighth turn but passes a quarter turn.
            const Premultiplied b = r.Sample(centre + c * dx - s * dy, centre + s * dx + c * dy);
            float worst = 0.0f;
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(a.c[k] - b.c[k]));
            // One bad texel settles the answer, so most of the scan is saved for regions that
            // clearly differ.
            if (worst > kMaxDifference) return false;
            total += worst;
        }
    // The caller rejects sizes below 4, so the divisor is never zero.
    return total / (static_cast<double>(r.Size()) * r.Size()) <= kMaxMeanDifference;
}

} // namespace

int MeasureRotationalSymmetry(const uint32_t* texels, int stride, int left, int top, int right, int bottom) {
    const int size = right - left;
    if (size < 4 || bottom - top != size) return 1;
    const Region r(texels, stride, left, top, size);
    // Turns that are not a fraction of each other, so only a round region
    // passes them all.
    const float roundTests[] = {0.37f, 0.93f, kPi / 4.0f, 1.71f, kPi / 2.0f, 2.6f};
    bool round = true;
    for (float a : roundTests)
        if (!LooksTheSameTurned(r, a)) {
            round = false;
            break;
        }
    if (round) return kRoundSymmetry;
    // Largest first, because a region that matches under an eighth turn can also match under a
    // quarter or half turn. An opaque square fails 8 and returns 4.
    for (int n : {8, 4, 2})
        if (LooksTheSameTurned(r, 2.0f * kPi / static_cast<float>(n))) return n;
    return 1;
}

float InvisibleTurnDistance(float angle, int symmetry) {
    if (symmetry >= kRoundSymmetry) return 0.0f;
    // The lower bound of 1 keeps a symmetry of 0 from dividing by zero; it is then treated as
    // having no symmetry, with a full turn as its period.
    const float period = 2.0f * kPi / static_cast<float>(std::max(1, symmetry));
    float m = std::fmod(angle, period);
    // fmod keeps the sign of the angle, so a negative remainder is moved into the period. With
    // symmetry 4 the period is about 1.571: an angle of -0.1 becomes 1.471, and the nearer end of
    // the period is 0.1 away.
    if (m < 0.0f) m += period;
    return std::min(m, period - m);
}

} // namespace plat::detail
