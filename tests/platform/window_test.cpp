// Runs on SDL's dummy video driver (the test environment sets it), so a real
// window and a render device on it exist without a display.

#include "platform/Capabilities.h"
#include "platform/Cursor.h"
#include "platform/Input.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace plat;

namespace {

// Empties the message queue in arrival order. The cap of 1000 keeps a queue that refills itself
// from hanging the test. Callers that ignore the result use it to get creation or resize events
// processed before going on.
std::vector<WindowMessage> Drain() {
    std::vector<WindowMessage> out;
    WindowMessage m;
    for (int i = 0; i < 1000 && PollMessage(m); ++i) out.push_back(m);
    return out;
}

// Maps dots to the view with y growing downwards. Both axes are shifted by half a dot: at a width
// of 320, x runs from 0.5 to 320.5.
Matrix ScreenProjection(int w, int h) {
    return MatrixOrthoOffCenterLH(0.5f, float(w) + 0.5f, float(h) + 0.5f, 0.5f, 0.0f, 1.0f);
}

} // namespace

TEST(Window, OpensWithTitleAndSizeAndDrawsThroughItsDevice) {
    Window window;
    std::string error;
    // The accented letter checks that a title outside ASCII comes back from Title() unchanged.
    ASSERT_TRUE(window.Create(L"Zobbo Nights \u00e9", 320, 240, kDefaultPosition, kDefaultPosition, &error)) << error;
    EXPECT_FALSE(window.Create(L"again", 10, 10)) << "one window per object";
    EXPECT_EQ(window.Title(), L"Zobbo Nights \u00e9");
    int w = 0, h = 0;
    window.ClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    window.Show();
    const auto first = Drain();
    ASSERT_FALSE(first.empty());
    // Creation has to be the first message a new window delivers, ahead of those that showing it
    // may add.
    EXPECT_EQ(first[0].type, MessageType::Created);

    DeviceParams params;
    params.backBufferWidth = 320;
    params.backBufferHeight = 240;
    auto device = RenderDevice::Create(window, params, &error);
    ASSERT_TRUE(device) << error;
    EXPECT_GE(device->Caps().maxTextureWidth, 1024);
    EXPECT_FALSE(device->Caps().rendererName.empty());
    device->SetTransform(TransformKind::Projection, ScreenProjection(320, 240));
    Image img;
    img.width = img.height = 2;
    img.pixels.assign(4, 0xFF00FF00);
    auto tex = Texture::FromImage(*device, img);
    ASSERT_TRUE(tex);
    device->Clear(0xFF000000);
    ASSERT_TRUE(device->BeginScene());
    SpriteBatch batch(*device);
    batch.Begin();
    // The 2 by 2 sprite covers columns 100 and 101 of rows 50 and 51. The pixel read back at (101,
    // 51) is its far corner, so a sprite one dot too small or too far up or left would miss it.
    const Vector3 pos{100, 50, 0};
    batch.Draw(tex.get(), nullptr, nullptr, &pos, 0xFFFFFFFF);
    batch.End();
    device->EndScene();
    Image frame;
    // Read before Present, because SDL does not keep the back buffer's contents once a frame has
    // been presented.
    ASSERT_TRUE(device->ReadPixels(frame));
    ASSERT_EQ(frame.width, 320);
    EXPECT_EQ(frame.pixels[51 * 320 + 101], 0xFF00FF00u);
    EXPECT_TRUE(device->Present());
}

TEST(Window, FullscreenAtAnotherSizeLetterboxesAndMapsThePointer) {
    DesktopInfo desk;
    ASSERT_TRUE(QueryDesktop(nullptr, desk));
    ASSERT_GT(desk.width, 0);
    Window window;
    ASSERT_TRUE(window.Create(L"t", 200, 100));
    Drain();
    DeviceParams params;
    // Half the desktop each way, so a window that covers the desktop has to scale the frame up.
    params.backBufferWidth = desk.width / 2;
    params.backBufferHeight = desk.height / 2;
    params.windowed = false;
    auto device = RenderDevice::Create(window, params);
    ASSERT_TRUE(device);
    EXPECT_NE(window.Mode(), WindowMode::Windowed);
    // Whatever size the window took, the back buffer is scaled evenly onto
    // it and centred, and pointer positions come back in back-buffer dots.
    int w = 0, h = 0;
    window.ClientSize(w, h);
    ASSERT_GT(w, 0);
    // The smaller ratio lets both sides fit. A 400 by 300 buffer in a 1000 by 600 window gives
    // min(2.5, 2) = 2, so the picture is 800 wide, with offX = 100 and offY = 0.
    const float scale = std::min(float(w) / params.backBufferWidth, float(h) / params.backBufferHeight);
    const float offX = std::floor((w - scale * params.backBufferWidth) / 2);
    const float offY = std::floor((h - scale * params.backBufferHeight) / 2);
    // A quarter of the way down and not the middle, so a vertically flipped mapping would land
    // elsewhere.
    const int wantX = params.backBufferWidth / 2, wantY = params.backBufferHeight / 4;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = window.Id();
    // Window position of the wanted dot; adding 0.5 makes the cast round to the nearest. With the
    // numbers above, dot (200, 75) lies at (500, 150).
    move.motion.x = int(offX + scale * wantX + 0.5f);
    move.motion.y = int(offY + scale * wantY + 0.5f);
    // The event goes through SDL's own queue, so PollMessage translates it as it would a real
    // mouse move. SDL_PushEvent returns 1 only when the event was queued, not when a filter
    // dropped it.
    ASSERT_EQ(SDL_PushEvent(&move), 1);
    // Without this flag the test would pass if no move arrived, since the loop's checks would
    // never run.
    bool seen = false;
    for (const WindowMessage& m : Drain()) {
        if (m.type != MessageType::MouseMove) continue;
        seen = true;
        // One window dot spans 1 / scale buffer dots, so rounding can cost that much, plus one for
        // the conversion to whole dots. At scale 2 the allowance is 1.5.
        EXPECT_NEAR(m.x, wantX, 1.0 / scale + 1);
        EXPECT_NEAR(m.y, wantY, 1.0 / scale + 1);
    }
    EXPECT_TRUE(seen);

    // Back to a window the size of the back buffer: the mapping is one to one.
    params.windowed = true;
    // Reset switches the window's mode and size on the living device; neither is created anew.
    ASSERT_TRUE(device->Reset(params));
    EXPECT_EQ(window.Mode(), WindowMode::Windowed);
    int x = 0, y = 0;
    window.ClientToBackBuffer(37, 21, x, y);
    EXPECT_EQ(x, 37);
    EXPECT_EQ(y, 21);
}

// A window system may give a window its size only after the device was set
// up on it (a fullscreen window that comes up at the desktop's size a moment
// later), or change it afterwards: the next frame is scaled evenly onto the
// size the window has now and centred, and the pointer maps back to dots of
// the back buffer. The frame sat unscaled in the top-left corner before.
TEST(Window, FrameFollowsAWindowResizedAfterItsDevice) {
    Window window;
    ASSERT_TRUE(window.Create(L"t", 320, 240));
    Drain();
    DeviceParams params;
    params.backBufferWidth = 320;
    params.backBufferHeight = 240;
    auto device = RenderDevice::Create(window, params);
    ASSERT_TRUE(device);
    SDL_Window* sdl = SDL_GetWindowFromID(window.Id());
    ASSERT_NE(sdl, nullptr);
    // Resized through SDL directly, so neither the Window nor the device is told by its own calls,
    // just as when a window system does it.
    SDL_SetWindowSize(sdl, 800, 400);
    Drain();
    int w = 0, h = 0;
    window.ClientSize(w, h);
    ASSERT_EQ(w, 800) << "the window took its new size";
    ASSERT_EQ(h, 400);
    // An empty frame is enough to bring the device up to the new size, so the mapping is queried
    // only after it.
    ASSERT_TRUE(device->BeginScene());
    device->EndScene();
    // 320 by 240 fits 400 high at a scale of 5/3: 533 wide, centred.
    const float scale = 400.0f / 240.0f;
    // (800 - 533.3) / 2 is 133.3, floored to 133. Dot (160, 60) then lies at window position (400,
    // 100), and (400 - 133) / (5/3) gives back about 160.
    const float offX = std::floor((800 - scale * 320) / 2);
    int x = 0, y = 0;
    window.ClientToBackBuffer(int(offX + scale * 160 + 0.5f), int(scale * 60 + 0.5f), x, y);
    EXPECT_NEAR(x, 160, 1);
    EXPECT_NEAR(y, 60, 1);
    window.ClientToBackBuffer(int(offX) + 1, 1, x, y);
    EXPECT_NEAR(x, 0, 1) << "the left edge of the frame is where the bar ends";
}

TEST(Capabilities, RuntimeVersionAndProbeReportTheRenderer) {
    const RuntimeVersion v = QueryRuntimeVersion();
    // The major version is SDL's, and this code is written against SDL 2.
    EXPECT_EQ(v.major, 2);
    Capabilities caps;
    // Needs no window or device from the caller.
    ASSERT_TRUE(ProbeCapabilities(caps));
    EXPECT_GE(caps.maxTextureWidth, 1024);
    EXPECT_GE(caps.maxTextureHeight, 1024);
}

TEST(Window, DeviceOutlivingItsWindowStaysLostAndSafe) {
    auto window = std::make_unique<Window>();
    ASSERT_TRUE(window->Create(L"t", 64, 64));
    DeviceParams params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 64;
    auto device = RenderDevice::Create(*window, params);
    ASSERT_TRUE(device);
    // Tried while the first device is alive; the refusal must leave that one usable, as the rest
    // of the test draws with it.
    EXPECT_FALSE(RenderDevice::Create(*window, params)) << "one device per window";
    Image img;
    img.width = img.height = 2;
    img.pixels.assign(4, 0xFFFFFFFF);
    auto tex = Texture::FromImage(*device, img);
    ASSERT_TRUE(tex);
    // From here the device has no window. Calls with a result must report failure, while Clear and
    // the batch return none and only have to come back without crashing.
    window.reset(); // the window goes first
    EXPECT_TRUE(device->IsLost());
    EXPECT_FALSE(device->Present());
    EXPECT_FALSE(device->Reset(params)) << "nothing to reset onto";
    device->Clear(0xFF000000);
    SpriteBatch batch(*device);
    batch.Begin();
    const Vector3 pos{1, 1, 0};
    batch.Draw(tex.get(), nullptr, nullptr, &pos, 0xFFFFFFFF);
    batch.End();
    Image frame;
    EXPECT_FALSE(device->ReadPixels(frame));
    // The texture outlives its device too, and must then report none instead of a dangling
    // pointer.
    device.reset();
    EXPECT_EQ(tex->Device(), nullptr);
}

TEST(Window, CursorShapesSwitchOverTheWindow) {
    Window window;
    ASSERT_TRUE(window.Create(L"t", 64, 64));
    CursorImage img;
    img.width = img.height = 8;
    img.pixels.assign(64, 0xFFFF8800);
    auto custom = Cursor::FromImage(img);
    auto arrow = Cursor::SystemArrow();
    ASSERT_TRUE(custom && arrow);
    // SetCursor is given a plain pointer and the test keeps the owner, so the cursor has to stay
    // alive while it is current.
    SetCursor(custom.get());
    EXPECT_EQ(CurrentCursor(), custom.get());
    SetCursor(arrow.get());
    EXPECT_EQ(CurrentCursor(), arrow.get());
    ShowCursor(false);
    EXPECT_FALSE(IsCursorShown());
    ShowCursor(true);
    ClipCursorToWindow(&window, true);
    EXPECT_TRUE(IsCursorClipped());
    // Clipping is lifted while the window still exists, so no grab is carried into a later test.
    ClipCursorToWindow(&window, false);
    EXPECT_FALSE(IsCursorClipped());
    // Clears the current cursor before custom and arrow are destroyed at the end of the scope.
    SetCursor(nullptr);
}

// Additive glows are summed and added by the device straight onto the
// window's own dots (an XRGB surface on this driver): after what SDL still
// holds queued, and with the same saturating sums as on an offscreen target.
TEST(Window, AdditiveGlowsOnTheWindowLookAsOnAnOffscreenTarget) {
    constexpr int kW = 160, kH = 120;
    Window window;
    ASSERT_TRUE(window.Create(L"t", kW, kH));
    Drain();
    DeviceParams params;
    params.backBufferWidth = kW;
    params.backBufferHeight = kH;
    auto onWindow = RenderDevice::Create(window, params);
    ASSERT_TRUE(onWindow);
    // The dot for dot comparison below holds only between two software renderers; another one may
    // round its blending differently.
    if (!onWindow->Caps().software) GTEST_SKIP() << "the window did not get the software renderer";
    auto offscreen = RenderDevice::CreateHeadless(kW, kH);
    ASSERT_TRUE(offscreen);

    Image glow;
    glow.width = glow.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Distance from the centre in units of the 8 dot radius, capped at 1. The corner (0,
            // 0) lies at about 1.33, and without the cap 1 - d would go negative and the cast to
            // unsigned be undefined. Near the centre, at (7, 7), d is about 0.088 and alpha 232.
            const float d = std::min(1.0f, std::hypot(x - 7.5f, y - 7.5f) / 8.0f);
            // Coloured across and down, so no turn leaves it looking the same.
            glow.pixels.push_back((uint32_t(255.0f * (1.0f - d)) << 24) | (uint32_t(x * 16) << 16) |
                                  (uint32_t(y * 16) << 8) | 0x40u);
        }
    Image square;
    square.width = square.height = 8;
    square.pixels.assign(64, 0xFF2060C0u);
    // A square of side 2 * half about (cx, cy), turned by angle, with corners in the order top
    // left, top right, bottom left, bottom right. For example (70, 60) with half 4 and no turn
    // spans x 66 to 74 and y 56 to 64. u1 and v1 are where the image ends within its texture.
    auto quad = [](float cx, float cy, float angle, float half, float u1, float v1) {
        ScreenQuad q;
        const float c = std::cos(angle), s = std::sin(angle);
        const float xs[4] = {-half, half, -half, half}, ys[4] = {-half, -half, half, half};
        const float us[4] = {0, u1, 0, u1}, vs[4] = {0, 0, v1, v1};
        for (int i = 0; i < 4; ++i) {
            q.corner[i].x = cx + xs[i] * c - ys[i] * s;
            q.corner[i].y = cy + xs[i] * s + ys[i] * c;
            q.corner[i].color = 0xFFFFFFFFu;
            q.corner[i].u = us[i];
            q.corner[i].v = vs[i];
        }
        return q;
    };
    // Plays the same scene on either device. The textures are made inside because each belongs to
    // the device it was created on.
    auto draw = [&](RenderDevice& device) {
        auto glowTex = Texture::FromImage(device, glow);
        auto squareTex = Texture::FromImage(device, square);
        EXPECT_TRUE(glowTex && squareTex);
        Image frame;
        // ASSERT macros cannot be used in a lambda that returns a value, so a failure gives back
        // an empty frame, which the size checks after the two calls turn into a stop.
        if (!glowTex || !squareTex) return frame;
        // A texture may be larger than its image, so the coordinates stop at the image's edge; at
        // equal sizes both are 1.
        const float gu = 16.0f / glowTex->Width(), gv = 16.0f / glowTex->Height();
        const ScreenQuad under = quad(70, 60, 0.0f, 4.0f, 8.0f / squareTex->Width(), 8.0f / squareTex->Height());
        const ScreenQuad glows[2] = {quad(70, 60, 0.5f, 40.0f, gu, gv), quad(90, 55, 1.2f, 30.0f, gu, gv)};
        device.Clear(0xFF403020u);
        EXPECT_TRUE(device.BeginScene());
        device.SetBlendMode(BlendMode::Normal);
        // The square is drawn first in normal mode, so it may still be queued when the glows
        // arrive. They have to land on top of it and not beneath.
        device.DrawScreenQuads(squareTex.get(), &under, 1);
        device.SetBlendMode(BlendMode::Additive);
        // Two separate calls with the same texture and mode, whose areas overlap, so their sums
        // meet on the same dots.
        device.DrawScreenQuads(glowTex.get(), &glows[0], 1);
        device.DrawScreenQuads(glowTex.get(), &glows[1], 1);
        device.SetBlendMode(BlendMode::Normal);
        device.EndScene();
        EXPECT_TRUE(device.ReadPixels(frame));
        return frame;
    };
    const Image a = draw(*onWindow), b = draw(*offscreen);
    ASSERT_EQ(a.pixels.size(), size_t(kW) * kH);
    ASSERT_EQ(b.pixels.size(), a.pixels.size());
    int differing = 0;
    // Alpha is masked off because the window's XRGB surface has none to compare.
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
    // Dot (70, 60) is the centre of both the square and the first glow. Two frames that both
    // lacked the glows would match perfectly, so this shows that the glow changed the square's
    // colour, and the next line that the dot is not bare background.
    EXPECT_NE(a.pixels[60 * kW + 70] & 0xFFFFFFu, 0x2060C0u) << "the glow lies over the square";
    EXPECT_NE(a.pixels[60 * kW + 70] & 0xFFFFFFu, 0x403020u);
}
