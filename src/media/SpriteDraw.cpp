/*
 * Draws sprite frames by sending the source rectangle of each module to the shared batch
 * g_pSprite. Collection methods look up an animation step and walk its list of module indices; the
 * clipped ones first trim position and source rectangle together, and every path ends in
 * SubmitSourceRect. SpriteAnimInstance supplies position, step and colour from its own fields and
 * goes through the same helpers. Its tiled draws move fX and fY from tile to tile and put them
 * back at the end.
 */
#include "media/SpriteDraw.h"

#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"
#include "core/Utils.h"
#include "platform/Math2D.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"

#include <cmath>

plat::SpriteBatch* g_pSprite = nullptr;

void SetBlendAdditive(plat::RenderDevice* device) {
    // Sprites already queued must go out under the old mode; without the flush they would be
    // rendered with the new one.
    if (g_pSprite) g_pSprite->Flush();
    if (device) device->SetBlendMode(plat::BlendMode::Additive);
}

void SetBlendNormal(plat::RenderDevice* device) {
    if (g_pSprite) g_pSprite->Flush();
    if (device) device->SetBlendMode(plat::BlendMode::Normal);
}

// Cuts the source by exactly the overhang, so the visible part keeps its scale. A module with
// source 0 to 32 at px 10, against a clip from 20 to 30, ends at 42: r drops by 12 to 20, l rises
// by 10 to 10, and ten columns are drawn at 20. out is written only when the result is true.
bool TrimModuleToClip(int32_t px, int32_t py, int32_t l, int32_t t, int32_t r, int32_t b, int32_t clipLeft,
                      int32_t clipTop, int32_t clipRight, int32_t clipBottom, TrimmedModule* out) {
    // Taken before px and py move, since the tests below compare the untrimmed edges.
    const int32_t right = px + (r - l);
    const int32_t bottom = py + (b - t);
    if (!(clipRight >= px && clipBottom >= py && bottom >= clipTop && right >= clipLeft)) return false;
    if (right > clipRight) r -= right - clipRight;
    if (bottom > clipBottom) b -= bottom - clipBottom;
    if (px < clipLeft) {
        l += clipLeft - px;
        px = clipLeft;
    }
    if (py < clipTop) {
        t += clipTop - py;
        py = clipTop;
    }
    if (r <= l || b <= t) return false; // touching the clip only: nothing to show
    *out = {static_cast<float>(px), static_cast<float>(py), l, t, r, b};
    return true;
}

// Cuts are truncated to whole texels, so the drawn part can pass the clip by less than a pixel. At
// px 0.5 a module 32 wide ends at 32.5; a clip edge at 20 asks for a cut of 12.5, 12 columns go,
// and the module ends at 20.5.
bool TrimModuleToClipF(float px, float py, int32_t l, int32_t t, int32_t r, int32_t b, int32_t clipLeft,
                       int32_t clipTop, int32_t clipRight, int32_t clipBottom, TrimmedModule* out) {
    const float right = px + static_cast<float>(r - l);
    const float bottom = py + static_cast<float>(b - t);
    const float cl = static_cast<float>(clipLeft), ct = static_cast<float>(clipTop);
    const float cr = static_cast<float>(clipRight), cb = static_cast<float>(clipBottom);
    // The negated form also rejects a NaN position, for which these comparisons are false.
    if (!(cr >= px && cb >= py && bottom >= ct && right >= cl)) return false;
    if (right > cr) r -= static_cast<int32_t>(right - cr);
    if (bottom > cb) b -= static_cast<int32_t>(bottom - cb);
    if (px < cl) {
        l += static_cast<int32_t>(cl - px);
        px = cl;
    }
    if (py < ct) {
        t += static_cast<int32_t>(ct - py);
        py = ct;
    }
    if (r <= l || b <= t) return false;
    *out = {px, py, l, t, r, b};
    return true;
}

void SubmitSourceRect(const plat::Texture* texture, int32_t l, int32_t t, int32_t r, int32_t b, float x, float y,
                      uint32_t colour) {
    if (!g_pSprite || !texture) return;
    const plat::SourceRect src{l, t, r, b};
    const plat::Vector3 pos{x, y, 0.0f};
    g_pSprite->Draw(texture, &src, nullptr, &pos, colour);
}

namespace {

// Keeps the fraction of the position, so an unclipped module can move by less than a pixel.
void DrawModule(const SpriteCollection& c, const SpriteFrameModule& fm, float x, float y, uint32_t colour) {
    SubmitSourceRect(c.GetImageTexture(fm.imageIdx), fm.left, fm.top, fm.right, fm.bottom,
                     x + static_cast<float>(fm.OX), y + static_cast<float>(fm.OY), colour);
}

// Snaps the position to whole pixels before trimming, unlike DrawModule. cl, ct, cr and cb are
// edges, not a corner and a size.
void DrawModuleClippedInt(const SpriteCollection& c, const SpriteFrameModule& fm, float x, float y, int32_t cl,
                          int32_t ct, int32_t cr, int32_t cb, uint32_t colour) {
    // The sheet's offsets are bounded at load; the position is brought into
    // a range where adding them cannot overflow.
    const int32_t px = PixelOf(x) + fm.OX;
    const int32_t py = PixelOf(y) + fm.OY;
    TrimmedModule m;
    if (TrimModuleToClip(px, py, fm.left, fm.top, fm.right, fm.bottom, cl, ct, cr, cb, &m))
        SubmitSourceRect(c.GetImageTexture(fm.imageIdx), m.left, m.top, m.right, m.bottom, m.x, m.y, colour);
}

void DrawModuleClippedFloat(const SpriteCollection& c, const SpriteFrameModule& fm, float x, float y, int32_t cl,
                            int32_t ct, int32_t cr, int32_t cb, uint32_t colour) {
    TrimmedModule m;
    if (TrimModuleToClipF(x + static_cast<float>(fm.OX), y + static_cast<float>(fm.OY), fm.left, fm.top, fm.right,
                          fm.bottom, cl, ct, cr, cb, &m))
        SubmitSourceRect(c.GetImageTexture(fm.imageIdx), m.left, m.top, m.right, m.bottom, m.x, m.y, colour);
}

// k counts within the step; the value stored there is the index into the collection's shared
// module list. Null when k is outside the step.
const SpriteFrameModule* ModuleOfStep(const SpriteCollection& c, const SpriteAnimFrame& s, int k) {
    if (k < 0 || k >= s.frameModuleCount) return nullptr;
    return &c.GetFrameModule(s.frameModules[k]);
}

} // namespace

// Modules are submitted in the order of the step's list, all at depth zero.
void SpriteCollection::DrawFrame(float x, float y, int anim, int step, uint32_t colour) const {
    const SpriteAnimFrame& s = GetAnimFrame(anim, step);
    for (int k = 0; k < s.frameModuleCount; ++k) DrawModule(*this, frameModules[s.frameModules[k]], x, y, colour);
}

void SpriteCollection::DrawFrameModule(float x, float y, int anim, int step, int k, uint32_t colour) const {
    if (const SpriteFrameModule* fm = ModuleOfStep(*this, GetAnimFrame(anim, step), k))
        DrawModule(*this, *fm, x, y, colour);
}

void SpriteCollection::DrawFrameClipped(float x, float y, int anim, int step, int clipX, int clipY, int clipW,
                                        int clipH, uint32_t colour) const {
    if (clipW <= 0 || clipH <= 0) return;
    const SpriteAnimFrame& s = GetAnimFrame(anim, step);
    for (int k = 0; k < s.frameModuleCount; ++k)
        DrawModuleClippedInt(*this, frameModules[s.frameModules[k]], x, y, clipX, clipY, clipX + clipW,
                             clipY + clipH, colour);
}

void SpriteCollection::DrawFrameModuleClipped(float x, float y, int anim, int step, int k, const SpriteRect* clip,
                                              uint32_t colour) const {
    const SpriteFrameModule* fm = ModuleOfStep(*this, GetAnimFrame(anim, step), k);
    if (!fm) return;
    if (!clip) {
        DrawModule(*this, *fm, x, y, colour);
        return;
    }
    // A clip without area needs no check here: trimming to it leaves no width or height, and the
    // module is dropped.
    DrawModuleClippedInt(*this, *fm, x, y, clip->x, clip->y, clip->x + clip->w, clip->y + clip->h, colour);
}

// Covers w by h with copies of one module: whole tiles untrimmed, then the right and bottom
// remainders trimmed to the area. With a tile 32 wide and w 80, cols is 2 and remW 16, so a third
// column starts at 64 and is cut at 80. A negative size means the module's own; zero stays zero
// and draws nothing.
void SpriteCollection::DrawFrameModuleTiled(float x, float y, int anim, int step, int k, uint32_t colour, int w,
                                            int h) const {
    const SpriteFrameModule* fm = ModuleOfStep(*this, GetAnimFrame(anim, step), k);
    if (!fm) return;
    const int bx = fm->OX, by = fm->OY, bw = fm->W, bh = fm->H;
    // A tile without area cannot cover anything (and would divide by zero).
    if (bw <= 0 || bh <= 0) return;
    const int W = w < 0 ? bw : w;
    const int H = h < 0 ? bh : h;
    const int cols = W / bw, remW = W % bw, rows = H / bh, remH = H % bh;
    // The area starts where the module really appears, so its offset is added here; the draw calls
    // below get x and y without it because they add it themselves.
    const SpriteRect clip{PixelOf(static_cast<float>(bx) + x), PixelOf(static_cast<float>(by) + y), W, H};
    if (cols <= 0 && rows <= 0) {
        DrawFrameModuleClipped(x, y, anim, step, k, &clip, colour);
        return;
    }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i)
            DrawModule(*this, *fm, x + static_cast<float>(i * bw), y + static_cast<float>(j * bh), colour);
    if (remW > 0)
        for (int j = 0; j < rows; ++j)
            DrawFrameModuleClipped(x + static_cast<float>(cols * bw), y + static_cast<float>(j * bh), anim, step, k,
                                   &clip, colour);
    // The bottom row runs to i == cols to include the corner piece. When remW is 0 that extra tile
    // starts on the clip's right edge at whole-pixel positions, and the trim drops it.
    if (remH > 0)
        for (int i = 0; i <= cols; ++i)
            DrawFrameModuleClipped(x + static_cast<float>(i * bw), y + static_cast<float>(rows * bh), anim, step, k,
                                   &clip, colour);
}

void SpriteAnimInstance::Draw(const SpriteCollection* collection) const {
    if (collection) collection->DrawFrame(fX, fY, iAnim, iFrame, dwColor);
}

// Takes the clip as edges, while DrawInRect takes a corner and a size.
void SpriteAnimInstance::DrawClipped(const SpriteCollection* collection, int left, int top, int right,
                                     int bottom) const {
    if (!collection) return;
    const SpriteAnimFrame& s = collection->GetAnimFrame(iAnim, iFrame);
    for (int k = 0; k < s.frameModuleCount; ++k)
        DrawModuleClippedInt(*collection, collection->GetFrameModule(s.frameModules[k]), fX, fY, left, top, right,
                             bottom, dwColor);
}

// The float counterpart of DrawClipped: the position keeps its fraction and only the source cuts
// are whole texels.
void SpriteAnimInstance::DrawInRect(const SpriteCollection* collection, int x, int y, int w, int h) const {
    if (!collection) return;
    const SpriteAnimFrame& s = collection->GetAnimFrame(iAnim, iFrame);
    for (int k = 0; k < s.frameModuleCount; ++k)
        DrawModuleClippedFloat(*collection, collection->GetFrameModule(s.frameModules[k]), fX, fY, x, y, x + w,
                               y + h, dwColor);
}

// Tiles the whole step using the extent of all its modules. Bounds of 32 by 32 with w 80 and h 40
// give two whole tiles, one trimmed on the right and three along the bottom. Unlike the
// single-module version, a size of zero also means the natural size.
void SpriteAnimInstance::DrawTiled(const SpriteCollection* collection, int w, int h) {
    if (!collection) return;
    const SpriteRect b = collection->GetAnimFrame(iAnim, iFrame).bounds;
    // An empty step (no modules) or a zero-sized tile covers nothing.
    if (b.w <= 0 || b.h <= 0) return;
    const int W = w <= 0 ? b.w : w;
    const int H = h <= 0 ? b.h : h;
    const int cols = W / b.w, remW = W % b.w, rows = H / b.h, remH = H % b.h;
    const float x = fX, y = fY;
    // The bounds may start away from the position: with b.x at -16 and fX at 100 the clip begins
    // at 84.
    const int cl = PixelOf(static_cast<float>(b.x) + x), ct = PixelOf(static_cast<float>(b.y) + y);
    if (cols <= 0 && rows <= 0) {
        DrawClipped(collection, cl, ct, cl + W, ct + H);
        return;
    }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            // Computed from the saved x and y, not added to fX and fY, so rounding does not build
            // up across tiles.
            fX = x + static_cast<float>(i * b.w);
            fY = y + static_cast<float>(j * b.h);
            Draw(collection);
        }
    if (remW > 0)
        for (int j = 0; j < rows; ++j) {
            fX = x + static_cast<float>(cols * b.w);
            fY = y + static_cast<float>(j * b.h);
            DrawClipped(collection, cl, ct, cl + W, ct + H);
        }
    if (remH > 0)
        for (int i = 0; i <= cols; ++i) {
            fX = x + static_cast<float>(i * b.w);
            fY = y + static_cast<float>(rows * b.h);
            DrawClipped(collection, cl, ct, cl + W, ct + H);
        }
    // The instance's position belongs to the caller and must come back unchanged.
    fX = x;
    fY = y;
}

// Shifts the tile pattern inside a fixed area. The first tile starts at or before the area's
// corner, so every tile goes through the clip.
void SpriteAnimInstance::DrawTiledOffset(const SpriteCollection* collection, int w, int h, int offsetX,
                                         int offsetY) {
    if (!collection) return;
    const SpriteRect b = collection->GetAnimFrame(iAnim, iFrame).bounds;
    if (b.w <= 0 || b.h <= 0) return;
    const int W = w > 0 ? w : b.w;
    const int H = h > 0 ? h : b.h;
    const int ox = offsetX % b.w, oy = offsetY % b.h; // C++ keeps the sign of the operand
    const float x = fX, y = fY;
    const int cl = PixelOf(static_cast<float>(b.x) + x), ct = PixelOf(static_cast<float>(b.y) + y);
    // Moves a positive remainder back one tile so no gap opens on the left. With b.w 32, an offset
    // of 40 leaves 8 and starts at x - 24; an offset of -40 leaves -8 and starts at x - 8.
    const float startX = ox <= 0 ? x + static_cast<float>(ox) : x + static_cast<float>(ox - b.w);
    const float startY = oy <= 0 ? y + static_cast<float>(oy) : y + static_cast<float>(oy - b.h);
    // One extra tile covers the remainder of the division, the other the part lost before the
    // corner. For W 80 and b.w 32 that is 4 columns; starting at -24 they reach 104.
    const int cols = W / b.w + 2, rows = H / b.h + 2;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            fX = startX + static_cast<float>(i * b.w);
            fY = startY + static_cast<float>(j * b.h);
            DrawClipped(collection, cl, ct, cl + W, ct + H);
        }
    fX = x;
    fY = y;
}

// Draws a horizontal strip and lets the batch transform turn it onto the line. Trimming happens
// before the rotation, in the strip's own axes, and fX and fY still shift the strip within them.
void SpriteAnimInstance::DrawAlongLine(const SpriteCollection* collection, float x0, float y0, float x1, float y1,
                                       int offset) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!collection || !(length > 0.0f) || !g_pSprite) return;
    // A quarter turn minus atan2(dx, dy) is the line's angle from the x axis: a line to the right
    // gives 0, one along positive y gives a quarter turn.
    const float angle = 1.5707963705062866f - std::atan2(dx, dy);
    const plat::Vector2 to{x0, y0};
    g_pSprite->SetTransform(plat::MatrixAffineTransformation2D(1.0f, nullptr, angle, &to));
    DrawTiledOffset(collection, static_cast<int>(length), -1, offset, 0);
    // Left in place, the rotation would apply to later sprites. This sets identity and does not
    // bring back a transform that was set before the call.
    g_pSprite->SetTransform(plat::MatrixIdentity());
}
