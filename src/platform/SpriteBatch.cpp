/*
 * Draw turns each call into a rectangle in local space and only queues it; projection waits until
 * Flush, which converts the queue to screen quads and hands them to the device in runs that share
 * a texture. Begin opens the batch, Draw is ignored outside it, and End flushes and closes it. The
 * queue keeps bare texture pointers, so a texture must outlive the flush that sends its sprites.
 */
#include "platform/SpriteBatch.h"

#include "platform/RenderDevice.h"
#include "platform/Texture.h"

namespace plat {

SpriteBatch::SpriteBatch(RenderDevice& device) : device_(device), transform_(MatrixIdentity()) {
    queue_.reserve(256);
}

SpriteBatch::~SpriteBatch() = default;

bool SpriteBatch::Begin() {
    if (begun_) return false;
    begun_ = true;
    queue_.clear();
    device_.SetBlendMode(BlendMode::Normal);
    return true;
}

void SpriteBatch::Draw(const Texture* texture, const SourceRect* source, const Vector3* centre,
                       const Vector3* position, uint32_t color) {
    if (!begun_ || !texture || texture->Width() <= 0 || texture->Height() <= 0) return;
    SourceRect src = source ? *source : SourceRect{0, 0, texture->Width(), texture->Height()};
    const float cx = centre ? centre->x : 0.0f;
    const float cy = centre ? centre->y : 0.0f;
    const float px = position ? position->x : 0.0f;
    const float py = position ? position->y : 0.0f;
    // For example, source {16, 0, 48, 32} of a 64 by 64 texture with centre (16, 16) at position
    // (100, 50) spans 84..116 across and 34..66 down, with u from 0.25 to 0.75 and v from 0 to
    // 0.5.
    Sprite s;
    s.texture = texture;
    s.left = px - cx;
    s.top = py - cy;
    // Sizes in float: the difference of two far coordinates may not fit an int.
    s.right = s.left + (float(src.right) - float(src.left));
    s.bottom = s.top + (float(src.bottom) - float(src.top));
    const float tw = float(texture->Width());
    const float th = float(texture->Height());
    s.u0 = float(src.left) / tw;
    s.v0 = float(src.top) / th;
    s.u1 = float(src.right) / tw;
    s.v1 = float(src.bottom) / th;
    s.color = color;
    s.transform = transform_;
    s.identity = transformIsIdentity_;
    queue_.push_back(s);
}

void SpriteBatch::Flush() {
    if (queue_.empty()) return;
    const Matrix wvp = device_.WorldViewProjection();
    std::vector<ScreenQuad>& run = run_;
    run.clear();
    const Texture* runTexture = nullptr;
    for (const Sprite& s : queue_) {
        // Textures A, A, B, A make three calls, not two: joining the separated A sprites would
        // change which sprite covers which.
        if (!run.empty() && s.texture != runTexture) {
            device_.DrawScreenQuads(runTexture, run.data(), static_cast<int>(run.size()));
            run.clear();
        }
        runTexture = s.texture;
        // The sprite's own transform comes first, then the device's; an identity one saves a
        // matrix product per sprite.
        const Matrix m = s.identity ? wvp : s.transform * wvp;
        // The four arrays share one corner order: top left, top right, bottom left, bottom right.
        const float xs[4] = {s.left, s.right, s.left, s.right};
        const float ys[4] = {s.top, s.top, s.bottom, s.bottom};
        const float us[4] = {s.u0, s.u1, s.u0, s.u1};
        const float vs[4] = {s.v0, s.v0, s.v1, s.v1};
        ScreenQuad q;
        for (int i = 0; i < 4; ++i) {
            const Vector2 p = device_.ProjectToScreen(Vector3{xs[i], ys[i], 0.0f}, m);
            q.corner[i].x = p.x;
            q.corner[i].y = p.y;
            q.corner[i].color = s.color;
            q.corner[i].u = us[i];
            q.corner[i].v = vs[i];
        }
        run.push_back(q);
    }
    // The last run has no texture change after it, so it is sent here.
    if (!run.empty()) device_.DrawScreenQuads(runTexture, run.data(), static_cast<int>(run.size()));
    run.clear();
    queue_.clear();
}

void SpriteBatch::End() {
    if (!begun_) return;
    Flush();
    begun_ = false;
}

void SpriteBatch::SetTransform(const Matrix& transform) {
    transform_ = transform;
    // Tested once per change of transform, and copied into each sprite by Draw.
    transformIsIdentity_ = MatrixIsIdentity(transform);
}

} // namespace plat
