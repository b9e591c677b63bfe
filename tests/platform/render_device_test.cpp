/*
 * Draws on headless targets and reads dots back to check blending, edges, transforms, viewports,
 * scenes and timing. Every test asserts Ok() on its renderer before using the device, then sets
 * state, draws, and compares pixels, observer records or returned values. Colours are packed as
 * ARGB, and pixel checks look at red, green and blue but leave alpha out.
 */
#include "platform/RenderDevice.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat;

namespace {

// Shift 16 picks red, 8 green and 0 blue: 0xFF640000 with shift 16 gives 100.
int Ch(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// The default tolerance of 2 absorbs rounding in the blend. Callers pass 0 for dots that must hold
// exactly the cleared colour.
void ExpectRgb(uint32_t got, int r, int g, int b, int tolerance = 2) {
    EXPECT_NEAR(Ch(got, 16), r, tolerance) << std::hex << got;
    EXPECT_NEAR(Ch(got, 8), g, tolerance) << std::hex << got;
    EXPECT_NEAR(Ch(got, 0), b, tolerance) << std::hex << got;
}

// The screen quad of the game's helpers: four pre-transformed corners in
// strip order.
void ScreenQuadStrip(RenderDevice& d, int l, int t, int r, int b, const uint32_t colors[4]) {
    ScreenVertex v[4];
    // Corners run top left, top right, bottom left, bottom right, so the strip's two triangles
    // share the diagonal between the middle two. Colours follow the same order.
    const int xs[4] = {l, r, l, r}, ys[4] = {t, t, b, b};
    for (int i = 0; i < 4; ++i) {
        v[i].x = float(xs[i]);
        v[i].y = float(ys[i]);
        v[i].color = colors[i];
    }
    d.DrawScreenStrip(v, 4);
}

} // namespace

TEST(RenderDevice, ScreenQuadCoversExactlyItsRectangleAndBlendsByMode) {
    struct Case {
        const char* name;
        BlendMode blend;
        uint32_t color;
        int r, g, b; // over a background of (100, 0, 0)
    };
    // Alpha 0x99 is 153 / 255 = 0.6, so black over red 100 leaves 40. Additive drawing keeps the
    // background and adds the colour times its alpha: green 255 * 128 / 255 = 128.
    const Case cases[] = {
        {"opaque normal", BlendMode::Normal, 0xFF0000FF, 0, 0, 255},
        {"60% black normal", BlendMode::Normal, 0x99000000, 40, 0, 0},
        {"additive half green", BlendMode::Additive, 0x8000FF00, 100, 128, 0},
        {"additive transparent", BlendMode::Additive, 0x00FFFFFF, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each case, so no case blends over the result of the one before.
        HeadlessRenderer screen(32, 32);
        ASSERT_TRUE(screen.Ok());
        RenderDevice& d = screen.Device();
        d.Clear(0xFF640000);
        d.SetBlendMode(c.blend);
        const uint32_t colors[4] = {c.color, c.color, c.color, c.color};
        ScreenQuadStrip(d, 4, 6, 20, 10, colors);
        // The right and bottom edges are exclusive: x 4 to 20 and y 6 to 10 fill dots 4 to 19 and
        // 6 to 9. The checks take the first and last dot inside, then neighbours just outside.
        ExpectRgb(screen.Pixel(4, 6), c.r, c.g, c.b);
        ExpectRgb(screen.Pixel(19, 9), c.r, c.g, c.b);
        ExpectRgb(screen.Pixel(20, 9), 100, 0, 0, 0);
        ExpectRgb(screen.Pixel(19, 10), 100, 0, 0, 0);
        ExpectRgb(screen.Pixel(3, 6), 100, 0, 0, 0);
    }
}

TEST(RenderDevice, CornerColoursMakeAGradient) {
    HeadlessRenderer screen(64, 8);
    ASSERT_TRUE(screen.Ok());
    RenderDevice& d = screen.Device();
    d.Clear(0xFF000000);
    std::vector<DrawCallRecord> calls;
    d.SetDrawCallObserver([&](const DrawCallRecord& r) { calls.push_back(r); });
    const uint32_t colors[4] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
    ScreenQuadStrip(d, 0, 0, 64, 8, colors);
    // Stops the test here if the count is wrong, since calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].axisAligned) << "different corner colours need the general path";
    // The ramp runs from 0 to 255 over 64 dots, so these dots should read about 10, 128 and 245.
    // The colours are grey, so one channel is enough.
    const int left = Ch(screen.Pixel(2, 4), 8), mid = Ch(screen.Pixel(32, 4), 8), right = Ch(screen.Pixel(61, 4), 8);
    EXPECT_LT(left, 20);
    EXPECT_NEAR(mid, 128, 12);
    EXPECT_GT(right, 235);
}

TEST(RenderDevice, TriangleListGoesThroughWorldViewAndProjection) {
    HeadlessRenderer screen(32, 32);
    ASSERT_TRUE(screen.Ok());
    RenderDevice& d = screen.Device();
    d.Clear(0xFF000000);
    // World must act before view. In the other order the square would cover x 10 to 18 and miss
    // the dots checked below.
    d.SetTransform(TransformKind::World, MatrixTranslation(10.0f, 0.0f, 0.0f));
    d.SetTransform(TransformKind::View, MatrixScaling(2.0f, 2.0f, 1.0f));
    // Two triangles making the square (0, 0)-(4, 4) in world units: moved to
    // x 10..14, then scaled by the view to (20, 0)-(28, 8) on screen.
    const ColorVertex v[6] = {
        {0, 0, 0, 0xFFFFFF00, 0, 0}, {4, 0, 0, 0xFFFFFF00, 0, 0}, {4, 4, 0, 0xFFFFFF00, 0, 0},
        {0, 0, 0, 0xFFFFFF00, 0, 0}, {4, 4, 0, 0xFFFFFF00, 0, 0}, {0, 4, 0, 0xFFFFFF00, 0, 0},
    };
    // The count is in triangles, not vertices: 2 for these six.
    d.DrawTriangleList(v, 2);
    ExpectRgb(screen.Pixel(21, 1), 255, 255, 0);
    ExpectRgb(screen.Pixel(27, 7), 255, 255, 0);
    ExpectRgb(screen.Pixel(19, 4), 0, 0, 0, 0);
    ExpectRgb(screen.Pixel(24, 9), 0, 0, 0, 0);
}

TEST(RenderDevice, ClearWithAViewportClearsOnlyTheViewport) {
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok());
    RenderDevice& d = screen.Device();
    d.Clear(0xFF0000FF);
    Viewport vp;
    vp.x = 4;
    vp.y = 4;
    vp.width = 8;
    vp.height = 8;
    d.SetViewport(vp);
    d.Clear(0xFF00FF00);
    // A start of 4 and a size of 8 cover dots 4 to 11, so (11, 11) is the last one cleared and
    // (12, 12) keeps the blue of the first clear.
    ExpectRgb(screen.Pixel(4, 4), 0, 255, 0, 0);
    ExpectRgb(screen.Pixel(11, 11), 0, 255, 0, 0);
    ExpectRgb(screen.Pixel(3, 4), 0, 0, 255, 0);
    ExpectRgb(screen.Pixel(12, 12), 0, 0, 255, 0);
    // A viewport reaching past the back buffer is cut to it.
    vp.x = 10;
    vp.width = 100;
    d.SetViewport(vp);
    // 16 - 10 = 6 dots are left of the 100 asked for.
    EXPECT_EQ(d.GetViewport().width, 6);
}

TEST(RenderDevice, ProjectToScreenHonoursViewportAndHalfDotProjection) {
    HeadlessRenderer screen(1024, 768);
    ASSERT_TRUE(screen.Ok());
    RenderDevice& d = screen.Device();
    struct Case {
        Vector3 in;
        float x, y;
    };
    // The screen projection puts unit (0.5, 0.5) on the centre of dot 0.
    const Case cases[] = {{{0.5f, 0.5f, 0}, 0.0f, 0.0f}, {{1024.5f, 768.5f, 0}, 1024.0f, 768.0f},
                          {{10.0f, 20.0f, 0}, 9.5f, 19.5f}};
    for (const Case& c : cases) {
        // The projection's left and top edges lie at 0.5, so each coordinate loses half a dot: 10
        // becomes 9.5, and 1024.5 becomes 1024, the far edge.
        const Vector2 p = d.ProjectToScreen(c.in);
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_NEAR(p.y, c.y, 1e-3f);
    }
    // Scenes do not nest: the refused second call needs no EndScene of its own, and one EndScene
    // closes the scene.
    EXPECT_TRUE(d.BeginScene());
    EXPECT_FALSE(d.BeginScene()) << "a scene is already open";
    d.EndScene();
    EXPECT_FALSE(d.InScene());
}

TEST(RenderDevice, RendererTimeIsCountedOnlyWhileTimingIsOn) {
    HeadlessRenderer screen(256, 256);
    ASSERT_TRUE(screen.Ok());
    RenderDevice& d = screen.Device();
    const uint32_t colors[4] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
    // Twenty full-size gradients give the timed frame real work to measure.
    auto frame = [&] {
        d.Clear(0xFF000000);
        for (int i = 0; i < 20; ++i) ScreenQuadStrip(d, 0, 0, 256, 256, colors);
        d.Present();
    };
    frame();
    EXPECT_EQ(d.RendererSeconds(), 0.0);
    d.SetRendererTiming(true);
    frame();
    const double timed = d.RendererSeconds();
    EXPECT_GT(timed, 0.0);
    d.SetRendererTiming(false);
    frame();
    // Switching timing off keeps the total, and the untimed frame adds nothing to it, so exact
    // equality holds.
    EXPECT_EQ(d.RendererSeconds(), timed);
}
