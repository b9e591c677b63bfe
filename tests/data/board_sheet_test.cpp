// The generated board sheets as the board and its display draw them: the
// tiles of a board side by side at the sizes the board camera gives them, the
// display's score bar, and the beam a flight draws along its line.

#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "platform/Math2D.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"
#include "support/SheetOnScreen.h"
#include "ui/Control.h"
#include "ui/CustomInterfaceIGM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kTilesAnim = 8;       // plain tiles 0 and 4, layered tiles 1 to 3
constexpr int kMorphTilesAnim = 41; // the same for morph tiles
constexpr int kBeltCurveAnim = 25;  // nine frames of belt motion each
constexpr int kBeltStraightAnim = 26;
constexpr int kFlightStripAnim = 39;
constexpr int kCell = 70;
constexpr int kGrid = 4;

// A 4 by 4 board of tiles in the checkerboard, with one cell of each layer
// count, drawn at a scale and offset over a background of one colour.
std::vector<uint32_t> DrawBoard(HeadlessRenderer& screen, plat::SpriteBatch& batch, const SpriteCollection& sheet,
                                int anim, float scale, float ox, float oy, uint32_t background) {
    screen.ResetState();
    screen.Device().Clear(background);
    batch.Begin();
    batch.SetTransform(plat::MatrixScaling(scale, scale, 1.0f) * plat::MatrixTranslation(ox, oy, 0.0f));
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            const int layered = y == 1 ? x : 0; // cells (1..3, 1) carry 1 to 3 layers
            const int frame = layered ? layered : 4 * ((x + y) % 2);
            sheet.DrawFrame(static_cast<float>(kCell * x), static_cast<float>(kCell * y), anim, frame, 0xFFFFFFFFu);
        }
    batch.End();
    return screen.Capture().pixels;
}

// The level's background must not show through the board anywhere: not
// through the slabs, not along the gaps between them, not as a seam where
// two tiles meet when the board camera scales the board.
TEST(BoardSheet, BackgroundNeverShowsThroughTheTilesOfABoard) {
    SpriteCollection sheet;
    ASSERT_EQ(sheet.loadSpriteXML(L"Data/levels/tiles.bsx"), S_OK);
    HeadlessRenderer screen{400, 400};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    ASSERT_EQ(sheet.OnCreateDevice(&screen.Device()), S_OK);
    plat::SpriteBatch batch(screen.Device());
    g_pSprite = &batch;
    struct View {
        float scale, ox, oy;
    };
    // 1:1, the 9-row boards at 768 dots, a large board, and a small one blown up
    const View views[] = {{1.0f, 20.0f, 20.0f}, {0.9714f, 20.4f, 19.7f}, {0.62f, 33.3f, 21.8f}, {1.21f, 10.5f, 6.25f}};
    for (int anim : {kTilesAnim, kMorphTilesAnim}) {
        for (const View& v : views) {
            SCOPED_TRACE("animation " + std::to_string(anim) + " at scale " + std::to_string(v.scale));
            const std::vector<uint32_t> onGreen = DrawBoard(screen, batch, sheet, anim, v.scale, v.ox, v.oy, 0xFF00FF00u);
            const std::vector<uint32_t> onRed = DrawBoard(screen, batch, sheet, anim, v.scale, v.ox, v.oy, 0xFFFF0000u);
            // the dots wholly inside the board, one dot in from its outline
            const int x0 = static_cast<int>(std::ceil(v.ox)) + 1, y0 = static_cast<int>(std::ceil(v.oy)) + 1;
            const int x1 = static_cast<int>(std::floor(v.ox + kGrid * kCell * v.scale)) - 1;
            const int y1 = static_cast<int>(std::floor(v.oy + kGrid * kCell * v.scale)) - 1;
            int showing = 0, firstX = -1, firstY = -1;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const size_t i = static_cast<size_t>(y) * screen.Width() + x;
                    if (onGreen[i] == onRed[i]) continue;
                    if (showing++ == 0) firstX = x, firstY = y;
                }
            EXPECT_EQ(showing, 0) << "first at (" << firstX << ", " << firstY << ")";
        }
    }
    g_pSprite = nullptr;
    sheet.OnDestroyDevice();
}

// The score bar's fill, at any share of the top score, lies within the bar's
// back and along its middle, as the display draws the two (the back at the
// origin, the fill over the back's bounding box).
TEST(BoardSheet, ScoreBarFillStaysInsideItsBackAtEveryShare) {
    SpriteCollection sheet;
    ASSERT_EQ(sheet.loadSpriteXML(L"Data/interfaces/igm_int.bsx"), S_OK);
    HeadlessRenderer screen{300, 400};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    ASSERT_EQ(sheet.OnCreateDevice(&screen.Device()), S_OK);
    plat::SpriteBatch batch(screen.Device());
    g_pSprite = &batch;
    SpriteRect bar, back;
    sheet.GetFrameBBox(&bar, IGM_ANIM_BAR_BACK, 0);
    sheet.GetFrameBounds(&back, IGM_ANIM_BAR_BACK, 0);
    for (float share : {0.0f, 0.05f, 0.5f, 1.0f}) {
        SCOPED_TRACE("share " + std::to_string(share));
        screen.ResetState();
        screen.Device().Clear(0x00000000u);
        batch.Begin();
        DrawSlicedBar(&sheet, IGM_ANIM_BAR_FILL,
                      IntRect{bar.x, bar.y, static_cast<int>(std::ceil(bar.w * share)), bar.h}, 0xFFFFFFFFu);
        batch.End();
        const plat::Image fill = screen.Capture();
        int left = fill.width, right = -1, top = fill.height, bottom = -1;
        for (int y = 0; y < fill.height; ++y)
            for (int x = 0; x < fill.width; ++x)
                if ((fill.pixels[static_cast<size_t>(y) * fill.width + x] >> 24) > 16) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "no fill drawn";
        EXPECT_GT(left, back.x);
        EXPECT_LT(right, back.x + back.w - 1);
        EXPECT_GT(top, back.y);
        EXPECT_LT(bottom, back.y + back.h - 1);
        EXPECT_NEAR(top - back.y, back.y + back.h - 1 - bottom, 1) << "fill off the middle of the bar";
    }
    g_pSprite = nullptr;
    sheet.OnDestroyDevice();
}

// One frame of the sheet alone in a cell-sized picture on black.
std::vector<uint32_t> DrawCell(HeadlessRenderer& screen, plat::SpriteBatch& batch, const SpriteCollection& sheet,
                               int anim, int frame) {
    screen.ResetState();
    screen.Device().Clear(0xFF000000u);
    batch.Begin();
    sheet.DrawFrame(0.0f, 0.0f, anim, frame, 0xFFFFFFFFu);
    batch.End();
    return screen.Capture().pixels;
}

// A belt that runs the other way is drawn with the same pictures and its
// frames in reverse order: nothing else tells the two apart. So the picture
// of a belt moving forward, mirrored along its path, must be the picture of
// the reversed animation at that moment; an arrow on the belt would point
// against the motion on every reversed belt.
TEST(BoardSheet, ConveyorBeltsLookRightRunningEitherWay) {
    SpriteCollection sheet;
    ASSERT_EQ(sheet.loadSpriteXML(L"Data/levels/tiles.bsx"), S_OK);
    HeadlessRenderer screen{kCell, kCell};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    ASSERT_EQ(sheet.OnCreateDevice(&screen.Device()), S_OK);
    plat::SpriteBatch batch(screen.Device());
    g_pSprite = &batch;
    struct Belt {
        int anim;
        const char* name;
        // the dot that mirrors (x, y) along the belt's path
        int (*mirrorX)(int x, int y);
        int (*mirrorY)(int x, int y);
    };
    const Belt belts[] = {
        // up the middle of the cell: mirrored top to bottom
        {kBeltStraightAnim, "straight", [](int x, int) { return x; }, [](int, int y) { return kCell - 1 - y; }},
        // from the left edge round to the bottom edge: mirrored across the
        // diagonal through the corner the curve turns about
        {kBeltCurveAnim, "curve", [](int, int y) { return kCell - 1 - y; }, [](int x, int) { return kCell - 1 - x; }},
    };
    for (const Belt& belt : belts) {
        const int frames = sheet.GetFramesCount(belt.anim);
        ASSERT_EQ(frames, 9) << belt.name;
        for (int f = 0; f < frames; ++f) {
            SCOPED_TRACE(std::string(belt.name) + " frame " + std::to_string(f));
            const std::vector<uint32_t> forward = DrawCell(screen, batch, sheet, belt.anim, f);
            const std::vector<uint32_t> backward = DrawCell(screen, batch, sheet, belt.anim, (frames - f) % frames);
            int differing = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x) {
                    const uint32_t a = forward[static_cast<size_t>(y) * kCell + x];
                    const uint32_t b =
                        backward[static_cast<size_t>(belt.mirrorY(x, y)) * kCell + belt.mirrorX(x, y)];
                    int worst = 0;
                    for (int shift = 0; shift < 24; shift += 8)
                        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                         static_cast<int>((b >> shift) & 0xFF)));
                    if (worst > 48 && differing++ == 0) firstX = x, firstY = y;
                }
            EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
        }
    }
    g_pSprite = nullptr;
    sheet.OnDestroyDevice();
}

// A flight's beam, added along its line as the board draws it, fades in
// from both sides of the band: no step between neighbouring dots across it
// shows as a hard edge.
TEST(BoardSheet, FlightBeamFadesInAcrossItsBand) {
    SpriteCollection sheet;
    ASSERT_EQ(sheet.loadSpriteXML(L"Data/levels/tiles.bsx"), S_OK);
    HeadlessRenderer screen{256, 96};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    ASSERT_EQ(sheet.OnCreateDevice(&screen.Device()), S_OK);
    plat::SpriteBatch batch(screen.Device());
    g_pSprite = &batch;
    constexpr uint32_t kBack = 0xFF202040u;
    constexpr int kRow = 48;
    screen.ResetState();
    screen.Device().Clear(kBack);
    batch.Begin();
    SetBlendAdditive(&screen.Device());
    SpriteAnimInstance strip;
    strip.StartAtFrame(kFlightStripAnim, 0.0f, 0.0f, 0, 0xFFFFFFFFu);
    strip.DrawAlongLine(&sheet, 8.0f, static_cast<float>(kRow), 248.0f, static_cast<float>(kRow), 0);
    SetBlendNormal(&screen.Device());
    batch.End();
    const plat::Image frame = screen.Capture();
    const int back = static_cast<int>((kBack >> 8) & 0xFF);
    for (int x : {40, 100, 160}) {
        SCOPED_TRACE("column " + std::to_string(x));
        auto green = [&](int y) { return static_cast<int>((frame.pixels[static_cast<size_t>(y) * frame.width + x] >> 8) & 0xFF); };
        int steepest = 0, lit = 0;
        for (int y = kRow - 30; y < kRow + 30; ++y) {
            steepest = std::max(steepest, std::abs(green(y + 1) - green(y)));
            lit += green(y) > back + 8;
        }
        EXPECT_GT(lit, 8) << "no beam across the line";
        EXPECT_LE(steepest, 40) << "a hard edge across the beam";
    }
    g_pSprite = nullptr;
    sheet.OnDestroyDevice();
}

// The display writes the count of tile layers left over the middle of the
// tile-layer figure in its gold font; on a gold figure the digits were lost.
TEST(BoardSheet, LayerFigureIsDarkWhereItsCountIsWritten) {
    SheetOnScreen on(L"Data/interfaces/igm_int.bsx", 64, 64);
    ASSERT_TRUE(on.Ok());
    // (32, 32) is the point the count is centred on.
    const plat::Image figure = on.DrawFrame(32.0f, 32.0f, IGM_ANIM_LAYER_FIGURE, 0, 0xFF000000u);
    const auto brightness = [&](int x, int y) {
        const uint32_t p = figure.pixels[static_cast<size_t>(y) * figure.width + x];
        return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
    };
    int sum = 0, n = 0, brightest = 0;
    for (int y = 0; y < figure.height; ++y)
        for (int x = 0; x < figure.width; ++x) {
            brightest = std::max(brightest, brightness(x, y));
            if (std::abs(x - 32) <= 14 && std::abs(y - 32) <= 9) sum += brightness(x, y), ++n; // two digits
        }
    EXPECT_LT(sum / n, 240) << "the middle under the digits";
    EXPECT_GT(sum / n, 0) << "the figure is there under the digits";
    EXPECT_GT(brightest, 400) << "the figure's light rim";
}

// The goals that ask for powers or combos to be fired (kinds 21 to 39, one
// per way of firing) each show what to fire; they all were the plain star of
// the other goals, which also read as the star-shaped tokens of one colour.
TEST(BoardSheet, EveryPowerGoalShowsItsOwnPicture) {
    SheetOnScreen on(L"Data/interfaces/igm_int.bsx", 48, 48);
    ASSERT_TRUE(on.Ok());
    constexpr int kStarGoal = 20;  // a goal of no power of its own: the star
    constexpr int kFirst = 21, kLast = 39;
    ASSERT_GT(on.Sheet().GetFramesCount(IGM_ANIM_TASK_ICONS), kLast);
    std::vector<std::vector<uint32_t>> pictures;
    for (int kind = kStarGoal; kind <= kLast; ++kind)
        pictures.push_back(on.DrawFrame(24.0f, 24.0f, IGM_ANIM_TASK_ICONS, kind, 0xFF000000u).pixels);
    for (int a = kFirst; a <= kLast; ++a)
        for (int b = kStarGoal; b < a; ++b)
            EXPECT_NE(pictures[a - kStarGoal], pictures[b - kStarGoal]) << "goals " << a << " and " << b;
}

} // namespace
