/*
 * Draws small solid sprites through a SpriteBatch onto a 64 by 64 headless screen, then checks the
 * result by reading pixels back or by inspecting recorded draw calls. The fixture builds the
 * textures, clears the screen to opaque black and installs an observer that appends to a shared
 * list of records. Sprites wait in the batch after Begin and reach the device at a Flush or End.
 * The tests therefore depend on what is settled when a sprite is drawn, such as the batch
 * transform, and what is read when the queue is sent, such as the device's view matrix.
 */
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <vector>

using namespace plat;

namespace {

// Shifts of 16, 8 and 0 pick red, green and blue out of an ARGB value: 0xFF3366CC shifted by 8 and
// masked gives 0x66, or 102.
int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Alpha is not compared. The default tolerance absorbs rounding in the blend, while callers pass 0
// where a dot must still be exactly the black clear colour. A failure prints the whole pixel in
// hex.
void ExpectRgb(uint32_t got, int r, int g, int b, int tolerance = 2) {
    EXPECT_NEAR(Channel(got, 16), r, tolerance) << std::hex << got;
    EXPECT_NEAR(Channel(got, 8), g, tolerance) << std::hex << got;
    EXPECT_NEAR(Channel(got, 0), b, tolerance) << std::hex << got;
}

class SpriteBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        white = screen.SolidTexture(4, 4, 0xFFFFFFFF);
        // Same size and colour as white but a separate object, so a switch between the two can
        // only show up in the recorded calls, not in the pixels.
        other = screen.SolidTexture(4, 4, 0xFFFFFFFF);
        tall = screen.SolidTexture(4, 8, 0xFFFFFFFF);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use these
        // pointers without checking them.
        ASSERT_TRUE(white && other && tall);
        screen.Device().Clear(0xFF000000);
        screen.Device().SetDrawCallObserver([this](const DrawCallRecord& r) { calls.push_back(r); });
    }

    void DrawAt(SpriteBatch& batch, const Texture* t, float x, float y, uint32_t color) {
        const Vector3 pos{x, y, 0.0f};
        batch.Draw(t, nullptr, nullptr, &pos, color);
    }

    // What the game's additive helper does: flush, then switch the blend.
    void SetBlend(SpriteBatch& batch, BlendMode mode) {
        // The flush has to come first: sprites still queued would otherwise reach the device after
        // the switch and be drawn with the new mode.
        batch.Flush();
        screen.Device().SetBlendMode(mode);
    }

    // Declared before the textures, so it is destroyed after them and its device outlives what was
    // created from it.
    HeadlessRenderer screen{64, 64};
    std::unique_ptr<Texture> white, other, tall;
    std::vector<DrawCallRecord> calls;
};

} // namespace

TEST_F(SpriteBatchTest, TintedThenAdditiveSpritesBlendInDrawOrder) {
    SpriteBatch batch(screen.Device());
    ASSERT_TRUE(batch.Begin());
    // Alpha 0x80 is 128 of 255, so full red over black leaves a red of 128.
    DrawAt(batch, white.get(), 10, 10, 0x80FF0000); // half-transparent red over 10..13
    SetBlend(batch, BlendMode::Additive);
    DrawAt(batch, white.get(), 12, 12, 0xFF00FF00); // green added over 12..15
    // The flush in this call sends the green sprite while the mode is still additive, leaving
    // nothing queued for End.
    SetBlend(batch, BlendMode::Normal);
    batch.End();

    ExpectRgb(screen.Pixel(10, 10), 128, 0, 0);
    ExpectRgb(screen.Pixel(11, 11), 128, 0, 0);
    ExpectRgb(screen.Pixel(12, 12), 128, 255, 0); // overlap: red plus green
    ExpectRgb(screen.Pixel(13, 13), 128, 255, 0);
    ExpectRgb(screen.Pixel(15, 15), 0, 255, 0);
    // Exact edges: the projection's half-dot offset puts a sprite at 10 on dot 10.
    ExpectRgb(screen.Pixel(9, 10), 0, 0, 0, 0);
    ExpectRgb(screen.Pixel(10, 9), 0, 0, 0, 0);
    ExpectRgb(screen.Pixel(16, 15), 0, 0, 0, 0);
    ExpectRgb(screen.Pixel(15, 16), 0, 0, 0, 0);
}

TEST_F(SpriteBatchTest, SourceRectangleAndCentreChooseTexelsAndCorner) {
    Image img;
    img.width = 4;
    img.height = 1;
    img.pixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    auto strip = Texture::FromImage(screen.Device(), img);
    ASSERT_TRUE(strip);
    // Point sampling keeps the green and white neighbours from bleeding into the single blue
    // texel.
    screen.Device().SetFilter(0, TextureFilter::Point);
    SpriteBatch batch(screen.Device());
    batch.Begin();
    // Right and bottom are exclusive, so this is one texel wide and high: index 2 of the strip,
    // the blue one.
    const SourceRect blueOnly{2, 0, 3, 1};
    // The centre is subtracted from the position: 21 - 1 puts the single dot in column 20, and
    // column 21 must stay black.
    const Vector3 centre{1.0f, 0.0f, 0.0f};
    const Vector3 pos{21.0f, 5.0f, 0.0f};
    batch.Draw(strip.get(), &blueOnly, &centre, &pos, 0xFFFFFFFF);
    batch.End();
    ExpectRgb(screen.Pixel(20, 5), 0, 0, 255);
    ExpectRgb(screen.Pixel(21, 5), 0, 0, 0, 0);
    ExpectRgb(screen.Pixel(19, 5), 0, 0, 0, 0);
}

// A source rectangle whose corners are far apart: its size is taken in
// float, where the int difference would overflow; the sprite lands off
// screen and draws nothing.
TEST_F(SpriteBatchTest, FarApartSourceCornersDoNotOverflow) {
    SpriteBatch batch(screen.Device());
    batch.Begin();
    // The width is 4294966000, beyond the int limit of 2147483647.
    const SourceRect far{-2147483000, -2147483000, 2147483000, 2147483000};
    const Vector3 pos{100000.0f, 100000.0f, 0.0f};
    batch.Draw(white.get(), &far, nullptr, &pos, 0xFFFFFFFF);
    batch.End();
    ExpectRgb(screen.Pixel(32, 32), 0, 0, 0);
}

TEST_F(SpriteBatchTest, SubmissionsFollowDrawOrderAndBreakAtTextureAndBlendChanges) {
    SpriteBatch batch(screen.Device());
    batch.Begin();
    DrawAt(batch, white.get(), 0, 0, 0xFFFFFFFF);
    DrawAt(batch, other.get(), 4, 0, 0xFFFFFFFF);
    // Uses the first texture again but must stay a third submission, since joining it to the first
    // would move it ahead of the sprite in between.
    DrawAt(batch, white.get(), 8, 0, 0xFFFFFFFF);
    EXPECT_TRUE(calls.empty()) << "nothing is sent before a flush";
    SetBlend(batch, BlendMode::Additive);
    ASSERT_EQ(calls.size(), 3u);
    const Matrix turn = MatrixAffineTransformation2D(1.0f, nullptr, 0.5f, nullptr);
    batch.SetTransform(turn);
    DrawAt(batch, other.get(), 20, 20, 0xFFFFFFFF);
    DrawAt(batch, other.get(), 30, 20, 0xFFFFFFFF);
    // Needs no flush: the two turned sprites keep the transform that was set when they were drawn.
    batch.SetTransform(MatrixIdentity());
    DrawAt(batch, white.get(), 40, 40, 0xFFFFFFFF);
    batch.End();

    struct Want {
        const Texture* texture;
        BlendMode blend;
        int quads;
        bool axisAligned;
    };
    const Want want[] = {
        {white.get(), BlendMode::Normal, 1, true},
        {other.get(), BlendMode::Normal, 1, true},
        {white.get(), BlendMode::Normal, 1, true},
        // SDL's software renderer gets each turned sprite rasterised on its own.
        {other.get(), BlendMode::Additive, 1, false},
        {other.get(), BlendMode::Additive, 1, false},
        {white.get(), BlendMode::Additive, 1, true},
    };
    // Fatal on purpose, because the loop below indexes want by the position in calls and a longer
    // list would read past the array.
    ASSERT_EQ(calls.size(), std::size(want));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].texture, want[i].texture);
        EXPECT_EQ(calls[i].blend, want[i].blend);
        EXPECT_EQ(calls[i].quads, want[i].quads);
        EXPECT_EQ(calls[i].axisAligned, want[i].axisAligned);
    }
    EXPECT_EQ(batch.QueuedCount(), 0u);
}

TEST_F(SpriteBatchTest, OnlyTurnedOrSkewedSpritesLeaveTheRectanglePath) {
    struct Case {
        const char* name;
        Matrix transform;
        bool axisAligned;
    };
    const Vector2 move{5.0f, 7.0f};
    const Case cases[] = {
        {"identity", MatrixIdentity(), true},
        {"translated", MatrixTranslation(3.0f, 4.0f, 0.0f), true},
        {"scaled", MatrixScaling(2.0f, 3.0f, 1.0f), true},
        {"scaled and moved", MatrixAffineTransformation2D(1.5f, nullptr, 0.0f, &move), true},
        {"turned", MatrixAffineTransformation2D(1.0f, nullptr, 0.3f, &move), false},
        {"skewed", [] {
             Matrix m = MatrixIdentity();
             // Row 1, column 0 adds half of y to x, so the sprite's left edge runs from (15, 10)
             // to (17, 14) and is no longer upright.
             m(1, 0) = 0.5f;
             return m;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The observer keeps appending across cases, so without this the count of one would fail
        // from the second case on.
        calls.clear();
        SpriteBatch batch(screen.Device());
        batch.Begin();
        batch.SetTransform(c.transform);
        DrawAt(batch, white.get(), 10, 10, 0xC0FFFFFF);
        batch.End();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].axisAligned, c.axisAligned);
    }
}

TEST_F(SpriteBatchTest, TransformAppliesToSpritesDrawnAfterItOnly) {
    SpriteBatch batch(screen.Device());
    batch.Begin();
    DrawAt(batch, white.get(), 2, 2, 0xFFFF0000);
    batch.SetTransform(MatrixTranslation(30.0f, 0.0f, 0.0f));
    DrawAt(batch, white.get(), 2, 2, 0xFF0000FF);
    // Matrices hold the translation in row 3, so column 0 of that row is the x offset.
    EXPECT_EQ(batch.GetTransform()(3, 0), 30.0f);
    batch.End();
    ExpectRgb(screen.Pixel(3, 3), 255, 0, 0);
    ExpectRgb(screen.Pixel(33, 3), 0, 0, 255);
}

TEST_F(SpriteBatchTest, QuarterTurnAboutOriginThenMoveLandsWhereExpected) {
    SpriteBatch batch(screen.Device());
    batch.Begin();
    const Vector2 move{20.0f, 20.0f};
    // The 4 by 8 sprite turns a quarter clockwise (y down): it now spans
    // x 12..20 and y 20..24.
    batch.SetTransform(MatrixAffineTransformation2D(1.0f, nullptr, std::numbers::pi_v<float> / 2, &move));
    DrawAt(batch, tall.get(), 0, 0, 0xFFFFFFFF);
    batch.End();
    // The tolerance of 40 accepts a turned sprite's white down to 215, while the dots outside it
    // must be exactly black.
    ExpectRgb(screen.Pixel(13, 21), 255, 255, 255, 40);
    ExpectRgb(screen.Pixel(18, 22), 255, 255, 255, 40);
    ExpectRgb(screen.Pixel(21, 21), 0, 0, 0, 0);
    ExpectRgb(screen.Pixel(14, 26), 0, 0, 0, 0);
}

TEST_F(SpriteBatchTest, DeviceTransformsAreReadAtFlushTime) {
    SpriteBatch batch(screen.Device());
    batch.Begin();
    DrawAt(batch, white.get(), 0, 0, 0xFF00FF00);
    // The view moves before the flush: the queued sprite follows it.
    screen.Device().SetTransform(TransformKind::View, MatrixTranslation(40.0f, 40.0f, 0.0f));
    batch.Flush();
    batch.End();
    ExpectRgb(screen.Pixel(41, 41), 0, 255, 0);
    ExpectRgb(screen.Pixel(1, 1), 0, 0, 0, 0);
}

TEST_F(SpriteBatchTest, DrawOutsideBeginOrWithoutTextureDrawsNothing) {
    SpriteBatch batch(screen.Device());
    // Drawn before Begin, so it is dropped at once rather than held for the Begin that follows.
    DrawAt(batch, white.get(), 5, 5, 0xFFFFFFFF);
    EXPECT_EQ(batch.QueuedCount(), 0u);
    batch.Begin();
    EXPECT_FALSE(batch.Begin()) << "a begun batch cannot begin again";
    DrawAt(batch, nullptr, 5, 5, 0xFFFFFFFF);
    batch.End();
    EXPECT_TRUE(calls.empty());
    ExpectRgb(screen.Pixel(6, 6), 0, 0, 0, 0);
}

TEST_F(SpriteBatchTest, ViewportClipsAndOffsetsProjectedSprites) {
    Viewport vp;
    vp.x = 32;
    vp.y = 0;
    vp.width = 32;
    vp.height = 64;
    screen.Device().SetViewport(vp);
    // The projection now spans the viewport's 32 by 64 dots.
    screen.Device().SetTransform(TransformKind::Projection, HeadlessRenderer::ScreenProjection(32, 64));
    SpriteBatch batch(screen.Device());
    batch.Begin();
    DrawAt(batch, white.get(), 0, 0, 0xFFFFFFFF);
    // Covers screen columns 30 to 33 after the viewport offset; 30 and 31 are clipped, 32 and 33
    // remain.
    DrawAt(batch, white.get(), -2, 10, 0xFFFFFFFF); // half outside on the left
    batch.End();
    ExpectRgb(screen.Pixel(32, 0), 255, 255, 255);
    ExpectRgb(screen.Pixel(0, 0), 0, 0, 0, 0);
    ExpectRgb(screen.Pixel(33, 11), 255, 255, 255);
    ExpectRgb(screen.Pixel(31, 11), 0, 0, 0, 0);
}

TEST_F(SpriteBatchTest, SavedFrameIsAReadablePng) {
    SpriteBatch batch(screen.Device());
    batch.Begin();
    DrawAt(batch, white.get(), 8, 8, 0xFF3366CC);
    batch.End();
    const std::string path = ::testing::TempDir() + "sprite_batch_frame.png";
    ASSERT_TRUE(screen.SaveFrame(path));
    Image back;
    ASSERT_TRUE(LoadImageFile(path, back));
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 64);
    // Pixels are stored row by row, so this is column 9 of row 9, one dot inside the sprite's
    // corner at (8, 8).
    ExpectRgb(back.pixels[9 * 64 + 9], 0x33, 0x66, 0xCC);
    std::remove(path.c_str());
}

TEST_F(SpriteBatchTest, FractionalPositionsCoverTheDotsWhoseCentresTheyContain) {
    // A 4-unit sprite at world x covers screen x - 0.5 .. x + 3.5 (the
    // projection's half-dot offset), so the dots whose centres lie inside.
    struct Case {
        float x;
        int first; // first covered dot; four dots are covered
    };
    // Dot centres sit on whole coordinates, and a centre on the left edge counts while one on the
    // right edge does not. At 10.5 the sprite spans 10.0 to 14.0 and covers dots 10 to 13; at
    // 10.75 it spans 10.25 to 14.25, so it starts at dot 11.
    const Case cases[] = {{10.0f, 10}, {10.25f, 10}, {10.5f, 10}, {10.75f, 11}, {11.0f, 11}, {9.6f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Plain and tinted sprites must cover the same dots. Both colours have full red, so
        // checking the red channel serves for either.
        for (bool tinted : {false, true}) {
            // Successive cases overlap, so dots left from an earlier pass would break the checks
            // for black on either side.
            screen.Device().Clear(0xFF000000);
            SpriteBatch batch(screen.Device());
            batch.Begin();
            DrawAt(batch, white.get(), c.x, 2.0f, tinted ? 0xFFFF0000 : 0xFFFFFFFF);
            batch.End();
            EXPECT_EQ(Channel(screen.Pixel(c.first - 1, 3), 16), 0);
            EXPECT_EQ(Channel(screen.Pixel(c.first, 3), 16), 255);
            EXPECT_EQ(Channel(screen.Pixel(c.first + 3, 3), 16), 255);
            EXPECT_EQ(Channel(screen.Pixel(c.first + 4, 3), 16), 0);
        }
    }
}
