#pragma once
// Which parts of the output a frame changes. The output is cut into square
// tiles; each frame every draw folds a fingerprint of everything that decides
// its dots (texture, texels, corners, colours, blend, filter, clip) into the
// tiles it may reach, in the order of drawing. A tile whose fingerprint is
// the one it had last frame shows the same dots, so a target that still holds
// last frame needs only the other tiles drawn again. Private to src/platform;
// no SDL in here.

#include "platform/QuadRaster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::detail {

// A rectangle of tiles [x0, x1) x [y0, y1) of one class.
struct TileRect {
    int x0, y0, x1, y1;
    int cls;
};

// The tiles of a grid grouped into rectangles of one class (0: none):
// runs along each row, merged with the same run of the rows above. Fewer,
// larger blits cost SDL less than one per tile.
template <class ClassOf>
void GroupTiles(int tilesX, int tilesY, ClassOf classOf, std::vector<TileRect>& out) {
    out.clear();
    std::vector<TileRect> open, next;
    for (int ty = 0; ty < tilesY; ++ty) {
        next.clear();
        for (int tx = 0; tx < tilesX;) {
            const int cls = classOf(tx, ty);
            int end = tx + 1;
            while (end < tilesX && classOf(end, ty) == cls) ++end;
            if (cls != 0) {
                TileRect r{tx, ty, end, ty + 1, cls};
                for (TileRect& o : open)
                    if (o.cls == cls && o.x0 == tx && o.x1 == end) {
                        r.y0 = o.y0;
                        o.cls = 0; // carried on below
                        break;
                    }
                next.push_back(r);
            }
            tx = end;
        }
        for (const TileRect& o : open)
            if (o.cls != 0) out.push_back(o);
        open.swap(next);
    }
    out.insert(out.end(), open.begin(), open.end());
}

// A 64-bit fingerprint of bytes, folded from value onwards.
uint64_t Fingerprint(const void* bytes, size_t size, uint64_t value = 0);

class FrameDamage {
public:
    // The side of a tile: the turned-sprite raster's tiles, so a sprite cut
    // at a tile's edge gets the same dots as when drawn whole.
    static constexpr int kTile = kRasterTile;

    // Starts the account of a frame drawn on a width by height output.
    void Begin(int width, int height);
    // A draw that may change dots within bounds (the output's dots outside
    // it are passed over) with its fingerprint.
    void Add(const DotRect& bounds, uint64_t fingerprint);
    // Ends the frame's account: the rectangles of tiles (whole tiles, cut at
    // the output's edges) whose dots may differ from last frame's, in
    // rectangles of runs of tiles. All of the output when the target does not
    // hold last frame as the last account says (lastKept false, or another
    // size). The account becomes last frame's.
    void Finish(bool lastKept, std::vector<DotRect>& changed);

private:
    int width_ = 0, height_ = 0;
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<uint64_t> now_;
    std::vector<uint64_t> last_;
    int lastWidth_ = -1, lastHeight_ = -1;
};

} // namespace plat::detail
