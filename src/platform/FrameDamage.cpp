#include "platform/FrameDamage.h"

#include <algorithm>
#include <cstring>

namespace plat::detail {

namespace {
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t h) {
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

// Where a tile's account starts each frame: not 0, so a tile no draw reaches
// differs from one whose draws folded to 0.
constexpr uint64_t kUntouched = 0x6A09E667F3BCC909ull;
// Each rectangle costs every draw that reaches it a set-up of its own (a
// turned sprite's spans and blocks), so two rectangles become their bounds
// when that draws only a few tiles more than changed (over all that were
// merged into it), and the bounds meet no other rectangle: the rectangles
// never overlap.
void MergeNearby(std::vector<TileRect>& rects) {
    constexpr int kSpareTiles = 4;
    auto area = [](const TileRect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); };
    auto meets = [](const TileRect& a, const TileRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    // Each rectangle's changed tiles (its whole area until merged).
    static thread_local std::vector<int> changed;
    changed.clear();
    for (const TileRect& r : rects) changed.push_back(area(r));
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i)
            for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
                const TileRect& a = rects[i];
                const TileRect& b = rects[j];
                const TileRect u{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                                 std::max(a.y1, b.y1), a.cls};
                if (area(u) > changed[i] + changed[j] + kSpareTiles) continue;
                bool clear = true;
                for (size_t k = 0; k < rects.size() && clear; ++k)
                    if (k != i && k != j && meets(u, rects[k])) clear = false;
                if (!clear) continue;
                rects[i] = u;
                changed[i] += changed[j];
                rects.erase(rects.begin() + std::ptrdiff_t(j));
                changed.erase(changed.begin() + std::ptrdiff_t(j));
                merged = true;
            }
    }
}
} // namespace

uint64_t Fingerprint(const void* bytes, size_t size, uint64_t value) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint64_t h = value ^ (size * kMultiplier);
    for (; size >= 8; size -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ Mix(word)) * kMultiplier;
    }
    if (size > 0) {
        uint64_t word = 0;
        std::memcpy(&word, p, size);
        h = (h ^ Mix(word)) * kMultiplier;
    }
    return Mix(h);
}

void FrameDamage::Begin(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    tilesX_ = (width_ + kTile - 1) / kTile;
    tilesY_ = (height_ + kTile - 1) / kTile;
    now_.assign(size_t(tilesX_) * tilesY_, kUntouched);
}

void FrameDamage::Add(const DotRect& bounds, uint64_t fingerprint) {
    const int x0 = std::max(0, bounds.x0), y0 = std::max(0, bounds.y0);
    const int x1 = std::min(width_, bounds.x1), y1 = std::min(height_, bounds.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const int tx0 = x0 / kTile, tx1 = (x1 - 1) / kTile, ty0 = y0 / kTile, ty1 = (y1 - 1) / kTile;
    for (int ty = ty0; ty <= ty1; ++ty) {
        uint64_t* row = now_.data() + size_t(ty) * tilesX_;
        // In order: the same draws the other way round give other dots.
        for (int tx = tx0; tx <= tx1; ++tx) row[tx] = ((row[tx] << 7 | row[tx] >> 57) ^ fingerprint) * kMultiplier;
    }
}

void FrameDamage::Finish(bool lastKept, std::vector<DotRect>& changed) {
    changed.clear();
    const bool whole = !lastKept || lastWidth_ != width_ || lastHeight_ != height_ || last_.size() != now_.size();
    static thread_local std::vector<TileRect> rects;
    if (whole) {
        rects.assign(1, TileRect{0, 0, tilesX_, tilesY_, 1});
    } else {
        GroupTiles(tilesX_, tilesY_,
                   [this](int tx, int ty) {
                       const size_t i = size_t(ty) * tilesX_ + tx;
                       return now_[i] != last_[i] ? 1 : 0;
                   },
                   rects);
    }
    MergeNearby(rects);
    for (const TileRect& r : rects) {
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        changed.push_back(DotRect{r.x0 * kTile, r.y0 * kTile, std::min(width_, r.x1 * kTile),
                                  std::min(height_, r.y1 * kTile)});
    }
    last_.swap(now_);
    lastWidth_ = width_;
    lastHeight_ = height_;
}

} // namespace plat::detail
