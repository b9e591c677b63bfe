/*
 * Pushes SDL's render reset events into the queue and checks how the device goes from working to
 * lost and back. A test drains the messages first, then finds the device lost, calls Reset,
 * restores the drawing state and draws again. Reading single pixels shows whether textures
 * outlived the loss and whether drawing was skipped meanwhile. The last test calls Reset without a
 * loss, to change the size.
 */
#include "platform/Input.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// Uses a batch of its own and ends it before returning, so the sprite has been submitted by the
// time a test reads a pixel.
void DrawSprite(RenderDevice& device, const Texture* t, float x, float y) {
    SpriteBatch batch(device);
    batch.Begin();
    const Vector3 pos{x, y, 0.0f};
    batch.Draw(t, nullptr, nullptr, &pos, 0xFFFFFFFF);
    batch.End();
}

// What the main loop does with the queue: take everything waiting.
bool DrainUntil(MessageType type) {
    // Does not stop at the first match, so nothing is left over for later checks. The cap of 1000
    // keeps a queue that never empties from hanging the test.
    WindowMessage m;
    bool seen = false;
    for (int i = 0; i < 1000 && PollMessage(m); ++i)
        if (m.type == type) seen = true;
    return seen;
}

} // namespace

TEST(DeviceLost, RendererResetLosesDeviceAndResetRestoresTextures) {
    HeadlessRenderer screen(32, 32);
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    RenderDevice& device = screen.Device();
    auto red = screen.SolidTexture(4, 4, 0xFFFF0000);
    ASSERT_TRUE(red);
    device.Clear(0xFF000000);
    DrawSprite(device, red.get(), 2, 2);
    EXPECT_EQ(screen.Pixel(3, 3), 0xFFFF0000u);

    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    EXPECT_TRUE(DrainUntil(MessageType::DeviceReset));
    EXPECT_EQ(device.TestState(), DeviceState::NotReset);
    EXPECT_FALSE(device.Present()) << "a lost device cannot present";

    // A texture made while the device is lost waits for the reset.
    auto blue = screen.SolidTexture(4, 4, 0xFF0000FF);
    // Creation succeeds even now; whether the texture can be drawn shows only after the reset.
    ASSERT_TRUE(blue);

    ASSERT_TRUE(device.Reset(device.Params()));
    EXPECT_EQ(device.TestState(), DeviceState::Ok);
    // The drawing state has to be set up again after a reset, before any sprite is drawn.
    screen.ResetState();
    device.Clear(0xFF000000);
    DrawSprite(device, red.get(), 2, 2);
    DrawSprite(device, blue.get(), 10, 10);
    EXPECT_EQ(screen.Pixel(3, 3), 0xFFFF0000u);
    // The blue sprite covers dots 10 to 13 each way, so (11, 11) is inside it.
    EXPECT_EQ(screen.Pixel(11, 11), 0xFF0000FFu);
    EXPECT_TRUE(device.Present());
}

TEST(DeviceLost, TargetsResetCountsAsLostAndDrawingWhileLostIsSkipped) {
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok());
    RenderDevice& device = screen.Device();
    auto white = screen.SolidTexture(2, 2, 0xFFFFFFFF);
    device.Clear(0xFF000000);
    SDL_Event e{};
    e.type = SDL_RENDER_TARGETS_RESET;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_TRUE(DrainUntil(MessageType::DeviceReset));
    EXPECT_TRUE(device.IsLost());
    DrawSprite(device, white.get(), 4, 4);
    // Still the black from the clear made before the loss: the draw left the target alone.
    EXPECT_EQ(screen.Pixel(4, 4), 0xFF000000u);
    ASSERT_TRUE(device.Reset(device.Params()));
    screen.ResetState();
    // The same draw as before, now after the reset, so the lost state alone made the difference.
    DrawSprite(device, white.get(), 4, 4);
    EXPECT_EQ(screen.Pixel(4, 4), 0xFFFFFFFFu);
}

TEST(DeviceLost, HeadlessResetToNewSizeKeepsTextures) {
    HeadlessRenderer screen(16, 16);
    ASSERT_TRUE(screen.Ok());
    RenderDevice& device = screen.Device();
    auto green = screen.SolidTexture(2, 2, 0xFF00FF00);
    DeviceParams p = device.Params();
    p.backBufferWidth = 40;
    p.backBufferHeight = 20;
    ASSERT_TRUE(device.Reset(p));
    EXPECT_EQ(device.BackBufferWidth(), 40);
    // The projection depends on the target's size, so the one for 16x16 would put the sprite in
    // the wrong place.
    device.SetTransform(TransformKind::Projection, HeadlessRenderer::ScreenProjection(40, 20));
    device.Clear(0xFF000000);
    // This position lies outside the old 16x16 target, so the sprite can show only if the new size
    // is really in use.
    DrawSprite(device, green.get(), 30, 10);
    Image frame;
    ASSERT_TRUE(device.ReadPixels(frame));
    EXPECT_EQ(frame.width, 40);
    EXPECT_EQ(frame.height, 20);
    // Rows are now 40 dots wide, so dot (30, 10) is index 430.
    EXPECT_EQ(frame.pixels[10 * 40 + 30], 0xFF00FF00u);
}
