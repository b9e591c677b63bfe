#pragma once
// The render device: a fixed-function 2-D device on SDL's renderer. The world,
// view and projection transforms and the viewport are applied on the CPU, so
// any SDL back end (GPU or software) draws the result. Screen coordinates
// follow the convention the game's projection was written for: the centre of
// dot (i, j) is at (i, j), so the projection's half-dot offset lands texels on
// dots.
//
// The device works on a window or, headless, on an in-memory surface through
// SDL's software renderer (no display needed).

#include "platform/Capabilities.h"
#include "platform/Math2D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Texture;
class Window;
struct Image;

enum class BlendMode {
    Normal,   // source alpha, inverse source alpha
    Additive, // source alpha, one
};

enum class TextureFilter { Point, Linear };

enum class TransformKind { World, View, Projection };

enum class DeviceState {
    Ok,
    Lost,     // the renderer lost its device; wait and test again
    NotReset, // ready for Reset
};

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct DeviceParams {
    int backBufferWidth = 1024;
    int backBufferHeight = 768;
    bool windowed = true;
    bool vsync = true; // presentation synchronised with the display
};

// A pre-transformed vertex: x, y in back-buffer dots, used as given.
struct ScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    uint32_t color = 0xFFFFFFFF; // ARGB
    float u = 0.0f;
    float v = 0.0f;
};

// A vertex transformed by world, view and projection.
struct ColorVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0xFFFFFFFF; // ARGB
    float u = 0.0f;
    float v = 0.0f;
};

// One quad in back-buffer dots, corners in strip order: top-left, top-right,
// bottom-left, bottom-right (before any transform).
struct ScreenQuad {
    ScreenVertex corner[4];
};

// What the device sent to the renderer in one call, for tests and benchmarks.
struct DrawCallRecord {
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Normal;
    int quads = 0;          // quads in the call (0 for a triangle list)
    int triangles = 0;      // triangles in the call
    bool axisAligned = false; // one unrotated quad of one colour (the renderer's fast path)
};
using DrawCallObserver = std::function<void(const DrawCallRecord&)>;

class RenderDevice {
public:
    // A device on the window (one per window); applies params to the window
    // (size, fullscreen). Null with the reason in error when no renderer can
    // be made.
    static std::unique_ptr<RenderDevice> Create(Window& window, const DeviceParams& params,
                                                std::string* error = nullptr);
    // A device drawing into an in-memory width by height surface with SDL's
    // software renderer; needs no display.
    static std::unique_ptr<RenderDevice> CreateHeadless(int width, int height, std::string* error = nullptr);

    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Lost-device protocol: the event pump marks every device lost when SDL
    // reports a reset renderer; Present then fails, TestState says NotReset,
    // and Reset restores every texture from its kept pixels. Reset also
    // applies new params (back-buffer size, windowed or fullscreen). A device
    // whose window was destroyed stays lost and cannot be reset. A fullscreen
    // request that leaves the window at another size gives a back buffer of
    // the window's real size (BackBufferWidth/Height tell it).
    DeviceState TestState() const;
    bool Reset(const DeviceParams& params);
    void MarkLost();
    bool IsLost() const;
    const DeviceParams& Params() const;
    int BackBufferWidth() const;
    int BackBufferHeight() const;
    const Capabilities& Caps() const;

    // Clears the viewport to color (ARGB); there is no depth buffer to clear.
    void Clear(uint32_t color);
    bool BeginScene();
    void EndScene();
    bool InScene() const;
    // Shows the frame; false when the device is lost.
    bool Present();

    // The viewport is clipped to the back buffer.
    void SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const;
    void SetTransform(TransformKind kind, const Matrix& matrix);
    const Matrix& GetTransform(TransformKind kind) const;
    // world * view * projection
    Matrix WorldViewProjection() const;
    // Projects a point through world, view, projection and the viewport into
    // back-buffer dots.
    Vector2 ProjectToScreen(const Vector3& point) const;
    Vector2 ProjectToScreen(const Vector3& point, const Matrix& worldViewProjection) const;

    void SetBlendMode(BlendMode mode);
    BlendMode GetBlendMode() const;
    // Stage 0 is the only stage that draws; stage 1 is kept for callers that
    // clear it. Null: untextured (vertex colour only).
    void SetTexture(int stage, const Texture* texture);
    const Texture* GetTexture(int stage) const;
    void SetFilter(int stage, TextureFilter filter);

    // Pre-transformed triangle strip (4 vertices make a quad) with the current
    // texture and blend mode; only 3 or more vertices draw.
    void DrawScreenStrip(const ScreenVertex* vertices, int count);
    // Triangle list transformed by world, view and projection, current texture
    // and blend mode; count is the number of triangles.
    void DrawTriangleList(const ColorVertex* vertices, int triangleCount);
    // Quads already in back-buffer dots, drawn in order with texture and the
    // current blend mode. A quad that is axis-aligned with one colour goes to
    // the renderer alone (its fast path); the others share calls. On SDL's
    // software renderer every textured quad of one colour that is the image
    // of a texel rectangle takes the blitter: opaque texels are copied, a
    // stretch seen again is kept stretched, a turn the texels cannot show is
    // left out and a visible one rasterised by us first; a quad that cannot
    // change a dot is not drawn.
    void DrawScreenQuads(const Texture* texture, const ScreenQuad* quads, int count);

    // What the renderer drew, as ARGB pixels: the back buffer (letterboxed
    // onto the window when the window's size differs).
    bool ReadPixels(Image& out) const;

    void SetDrawCallObserver(DrawCallObserver observer);

    // Time spent inside the renderer's own calls (drawing, clearing,
    // presenting) while timing is on, for the frame benchmark. Off by
    // default: reading the clock around every call has a cost.
    void SetRendererTiming(bool on);
    double RendererSeconds() const;

    // Textures register themselves so a reset can restore them.
    void AttachTexture(Texture* texture);
    void DetachTexture(Texture* texture);
    size_t TextureCount() const;
    // Makes the renderer's texture for a Texture; false when it cannot.
    bool RealizeTexture(Texture& texture);
    // The same from an image of the texture's image size (the padding
    // transparent black), without a copy of the texture's own on the software
    // renderer.
    bool RealizeTexture(Texture& texture, const Image& image);

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    RenderDevice();
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
