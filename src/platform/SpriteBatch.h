#pragma once
// The sprite batch: textured, tinted rectangles queued in submission order and
// sent to the render device on Flush or End. Each sprite is captured with the
// batch transform in force when it was drawn; the device's world, view and
// projection transforms and its blend mode are read at flush time, so callers
// flush before changing those. A flush sends the queue as runs: a new run
// starts at every texture change.

#include "platform/Math2D.h"
#include "platform/RenderDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

class RenderDevice;
class Texture;

struct SourceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class SpriteBatch {
public:
    explicit SpriteBatch(RenderDevice& device);
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Starts a batch with alpha blending (the device's blend mode becomes
    // Normal); false when a batch is already begun.
    bool Begin();
    // Queues texture's source rectangle (null: the whole texture) with its
    // corner at position - centre (null: the origin), tinted by color (ARGB).
    // Only between Begin and End; a null texture draws nothing.
    void Draw(const Texture* texture, const SourceRect* source, const Vector3* centre,
              const Vector3* position, uint32_t color);
    // Sends everything queued, in the order of the draws.
    void Flush();
    // Flushes and closes the batch.
    void End();
    bool IsBegun() const { return begun_; }

    // The transform applied to each sprite drawn from now on (before the
    // device's world, view and projection).
    void SetTransform(const Matrix& transform);
    const Matrix& GetTransform() const { return transform_; }

    size_t QueuedCount() const { return queue_.size(); }

private:
    struct Sprite {
        const Texture* texture;
        float left, top, right, bottom; // in the sprite's local space
        float u0, v0, u1, v1;
        uint32_t color;
        Matrix transform;
        bool identity;
    };

    RenderDevice& device_;
    Matrix transform_;
    bool transformIsIdentity_ = true;
    bool begun_ = false;
    std::vector<Sprite> queue_;
    std::vector<ScreenQuad> run_; // reused by every flush
};

} // namespace plat
