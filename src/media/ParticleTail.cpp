// Ribbon tails of the particle manager: taking, moving, fading and drawing.

#include "media/ParticlesManager.h"

#include "core/Logger.h"
#include "media/ParticleIndices.h"
#include "media/SpriteDraw.h"
#include "platform/RenderDevice.h"

#include <cmath>

namespace {

// Unit vector from a to b; coincident points give (0, 0), so the segment
// collapses to a line instead of spreading NaNs through the vertices.
plat::Vector2 Direction(const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float len = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that a NaN length also takes this exit.
    if (!(len > 1e-6f) || !std::isfinite(len)) return {0.0f, 0.0f};
    return {dx / len, dy / len};
}

// Replaces the top byte of rgb, so the alpha of the tail's own colour has no effect on drawing.
uint32_t SegmentColour(uint32_t rgb, float alpha) {
    if (alpha < 0.0f) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    return (static_cast<uint32_t>(alpha * 255.0f) << 24) | (rgb & 0x00FFFFFFu);
}

} // namespace

// Claims the first inactive tail and returns its index. The caller must call SetTailHead before
// the next UpdateTails, because a tail with no positive alpha is released there. Wrong arguments
// log an error and give index 0 without claiming anything.
int CParticlesManager::GetFreeTail(int anim, int step, float pointRate, float fadeSpeed, uint32_t colour) {
    if (anim < 0 || anim >= sprites.GetAnimCount()) {
        LogError(-1, __FILE__, __LINE__, L"CParticlesManager::Wrong AnimIDx in GetFreeTail!");
        return 0;
    }
    if (step < 0 || step >= sprites.GetFramesCount(anim)) {
        LogError(-1, __FILE__, __LINE__, L"CParticlesManager::Wrong frameIDx in GetFreeTail!");
        return 0;
    }
    for (int i = 0; i < PARTICLE_TAIL_COUNT; ++i) {
        ParticleTail& t = tails[i];
        if (t.active) continue;
        t.timer = 0.0f;
        t.pointRate = pointRate;
        t.fadeSpeed = fadeSpeed;
        t.colour = colour;
        t.active = 1;
        // Negative means not laid yet. UpdateTails lowers only positive alphas, so the mark lasts
        // until SetTailHead finds it on point 1.
        for (float& a : t.alphas) a = -0.01f;
        // The whole texture is the fallback when the frame has no module or the image size is
        // unknown.
        t.uLeft = 0.0f;
        t.vTop = 0.0f;
        t.uRight = 1.0f;
        t.vBottom = 1.0f;
        const SpriteAnimFrame& frame = sprites.GetAnimFrame(anim, step);
        if (!frame.frameModules.empty()) {
            const int fm = frame.frameModules[0];
            if (fm >= 0 && fm < static_cast<int>(sprites.frameModules.size())) {
                const SpriteFrameModule& m = sprites.GetFrameModule(fm);
                if (m.imageIdx < sprites.images.size()) {
                    const TextureImageInfo& info = sprites.images[m.imageIdx].info;
                    if (info.width > 0 && info.height > 0) {
                        const float w = static_cast<float>(info.width), h = static_cast<float>(info.height);
                        // Pixel edges become 0..1 texture coordinates: a left edge of 64 in an
                        // image 256 wide gives 0.25.
                        t.uLeft = m.left / w;
                        t.vTop = m.top / h;
                        t.uRight = m.right / w;
                        t.vBottom = m.bottom / h;
                    }
                }
            }
        }
        return i;
    }
    // With all tails in use the caller gets tail 0 as it stands, still active and with its earlier
    // colour and rates.
    LogError(-1, __FILE__, __LINE__, L"No free particle tails! Defaulting to first in queue.");
    return 0;
}

// Moves point 0 with the head on each call, but lays a new point behind it only when the timer has
// run out. Between those calls just the first segment stretches.
void CParticlesManager::SetTailHead(int index, float x, float y, float halfWidth) {
    if (index < 0 || index >= PARTICLE_TAIL_COUNT) return;
    ParticleTail& t = tails[index];
    t.halfWidth = halfWidth;
    t.alphas[0] = 1.0f;
    t.points[0][0] = x;
    t.points[0][1] = y;
    // First call after GetFreeTail: point 1 gets the head's position, so no segment starts from
    // old coordinates left in the slot. The timer is 0 then, so the shift below follows at once
    // and leaves points 0 to 2 all at the head.
    if (t.alphas[1] < 0.0f) {
        t.alphas[1] = 0.0f;
        t.points[1][0] = x;
        t.points[1][1] = y;
    }
    if (t.timer > 0.0f) return;
    // Runs from the oldest point down so each copy reads a value not yet overwritten; the last
    // point drops out.
    for (int i = PARTICLE_TAIL_POINTS - 1; i > 0; --i) {
        t.points[i][0] = t.points[i - 1][0];
        t.points[i][1] = t.points[i - 1][1];
        t.alphas[i] = t.alphas[i - 1];
    }
    t.timer = 1.0f;
    t.alphas[0] = 1.0f;
    t.points[0][0] = x;
    t.points[0][1] = y;
}

void CParticlesManager::UpdateTails(float dt) {
    for (ParticleTail& t : tails) {
        if (!t.active) continue;
        // A pointRate of 20 uses up the timer in 0.05 seconds, after which the next SetTailHead
        // lays a point.
        t.timer -= dt * t.pointRate;
        bool visible = false;
        // SetTailHead keeps refreshing the head's alpha, so a tail no longer fed fades out and
        // frees its slot. At fadeSpeed 2 a full alpha is gone after half a second.
        for (float& a : t.alphas) {
            if (a > 0.0f) {
                visible = true;
                a -= dt * t.fadeSpeed;
                if (a < 0.0f) a = 0.0f;
            }
        }
        // Visibility is noted before the decrease, so the slot is freed one update after the last
        // alpha reaches 0.
        if (!visible) t.active = 0;
    }
}

// Builds one quad per visible point, reaching to the next point, and returns the triangle count.
// With 5 visible points there are 5 quads, the last one fading to alpha 0 at point 5. The cap of
// 13 keeps index i + 1 inside the 15 points, and out must have room for 6 vertices per segment.
int CParticlesManager::BuildTailTriangles(const ParticleTail& t, float ox, float oy, plat::ColorVertex* out) {
    int n = 0;
    while (n < PARTICLE_TAIL_MAX_SEGMENTS && t.alphas[n] > 0.0f) ++n;
    const float h = t.halfWidth;
    for (int i = 0; i < n; ++i) {
        const plat::Vector2 d = Direction(t.points[i], t.points[i + 1]);
        // The far edge takes the next segment's direction, so it meets that segment's near edge
        // without a gap at a bend. The last two segments use their own direction.
        const plat::Vector2 e = i < n - 2 ? Direction(t.points[i + 1], t.points[i + 2]) : d;
        // Turns each direction by a right angle: (1, 0) becomes (0, -1). Vertices lie halfWidth to
        // either side, so the band is twice that wide.
        const float pdx = d.y, pdy = -d.x, pex = e.y, pey = -e.x;
        const float* p0 = t.points[i];
        const float* p1 = t.points[i + 1];
        const uint32_t nearColour = SegmentColour(t.colour, t.alphas[i]);
        const uint32_t farColour = SegmentColour(t.colour, t.alphas[i + 1]);
        float vNear = t.vTop;
        if (i == 0) {
            // The head segment's texture grows in as the segment lengthens.
            float grow = 1.0f - t.timer;
            // Just after a point is laid the timer is 1, grow is 0 and the segment shows only the
            // bottom edge of the texture; at timer 0.25 three quarters of it show.
            if (grow < 0.0f) grow = 0.0f;
            if (grow > 1.0f) grow = 1.0f;
            vNear = t.vBottom - (t.vBottom - t.vTop) * grow;
        }
        const plat::ColorVertex a{p0[0] - pdx * h + ox, p0[1] - pdy * h + oy, 0.0f, nearColour, t.uLeft, vNear};
        const plat::ColorVertex b{p0[0] + pdx * h + ox, p0[1] + pdy * h + oy, 0.0f, nearColour, t.uRight, vNear};
        const plat::ColorVertex c{p1[0] - pex * h + ox, p1[1] - pey * h + oy, 0.0f, farColour, t.uLeft, t.vBottom};
        const plat::ColorVertex dd{p1[0] + pex * h + ox, p1[1] + pey * h + oy, 0.0f, farColour, t.uRight,
                                   t.vBottom};
        plat::ColorVertex* v = &out[i * 6];
        // The triangles a-b-c and b-c-dd share the diagonal, which is why b and c are written
        // twice.
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = b;
        v[4] = c;
        v[5] = dd;
    }
    return 2 * n;
}

void CParticlesManager::RenderTails(const plat::Vector2* offset) {
    SetBlendAdditive(device);
    // Bound once for all tails, so the frames given to GetFreeTail must lie on this image for
    // their texture coordinates to fit.
    if (device) device->SetTexture(0, sprites.GetImageTexture(PARTICLE_TAIL_IMAGE));
    const float ox = offset ? offset->x : 0.0f, oy = offset ? offset->y : 0.0f;
    plat::ColorVertex vertices[PARTICLE_TAIL_MAX_SEGMENTS * 6];
    for (const ParticleTail& t : tails) {
        if (!t.active) continue;
        const int triangles = BuildTailTriangles(t, ox, oy, vertices);
        if (triangles > 0 && device) device->DrawTriangleList(vertices, triangles);
    }
    SetBlendNormal(device);
}
