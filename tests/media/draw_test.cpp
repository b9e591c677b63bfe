// The sprite drawing family, drawn by the software renderer and read back.

#include "media/SpriteDraw.h"

#include "media/SpriteAnimInstance.h"
#include "media/SpriteCollection.h"
#include "platform/RenderDevice.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// Texel (x, y) of the 16 by 16 test image has red 16x + 8 and green 16y + 8,
// so a read-back dot tells which texel landed on it.
uint32_t TexelColour(int x, int y) { return 0xFF000040u | ((16u * x + 8) << 16) | ((16u * y + 8) << 8); }

// Animations: 0 the whole image at the origin; 1 a 10 by 4 tile; 2 a strip
// tile of 8 by 4 centred on its line; 3 a step without modules.
const char* kSheet = R"(<SpriteCollection Version="2"><Image>texels.png</Image>
<Modules><M X="0" Y="0" W="16" H="16"/><M X="0" Y="0" W="10" H="4"/><M X="0" Y="0" W="8" H="4"/></Modules>
<FrameModules><F ModuleIdx="0"/><F ModuleIdx="1"/><F ModuleIdx="2" OY="-2"/></FrameModules>
<Frames><F><FModules><I Idx="0"/></FModules></F><F><FModules><I Idx="1"/></FModules></F>
<F><FModules><I Idx="2"/></FModules></F><F/></Frames>
<AnimationFrames><A FrameIdx="0"/><A FrameIdx="1"/><A FrameIdx="2"/><A FrameIdx="3"/></AnimationFrames>
<Animations><A ID="whole"><S Idx="0"/></A><A ID="tile"><S Idx="1"/></A><A ID="strip"><S Idx="2"/></A>
<A ID="empty"><S Idx="3"/></A></Animations></SpriteCollection>)";

// Fixture for the read-back tests. SetUp writes the image and sheet to a temporary folder, loads
// them and opens a sprite batch. A test then draws, calls Finish or flushes the batch, and only
// after that reads dots or the recorded draw calls.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        plat::Image img;
        img.width = img.height = 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) img.pixels.push_back(TexelColour(x, y));
        // The sheet refers to texels.png by name, so the image is written before the sheet is
        // loaded.
        ASSERT_TRUE(plat::SavePng(folder.File("texels.png"), img));
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before loadSpriteXML opens it.
        std::ofstream(folder.File("draw.bsx")) << kSheet;
        sheet.OnCreateDevice(&screen.Device());
        ASSERT_EQ(sheet.loadSpriteXML(folder.WideFile(L"draw.bsx").c_str()), S_OK);
        // Point filtering shows one unblended texel per dot, which TexelAt needs to recover exact
        // coordinates.
        screen.Device().SetFilter(0, plat::TextureFilter::Point);
        // Lit and TexelAt take black as empty, so the target starts out black.
        screen.Device().Clear(0xFF000000);
        // Keeps a record of each draw call, so tests can check the number, order and blend mode of
        // draws as well as the picture.
        screen.Device().SetDrawCallObserver([this](const plat::DrawCallRecord& r) { calls.push_back(r); });
        batch = std::make_unique<plat::SpriteBatch>(screen.Device());
        // The drawing functions get no batch argument, so the global has to point at this one
        // before a test draws.
        g_pSprite = batch.get();
        ASSERT_TRUE(batch->Begin());
    }
    // Runs before the fixture's members are destroyed, so the global does not outlive the batch it
    // points to.
    void TearDown() override { g_pSprite = nullptr; }
    // Ends the batch so that its sprites are on the target. Tests call it before their final
    // read-back.
    void Finish() { batch->End(); }
    // Ignores alpha, since the cleared background is opaque black.
    bool Lit(int x, int y) const { return (screen.Pixel(x, y) & 0x00FFFFFFu) != 0; }
    // The texel shown on a dot, or (-1, -1) for an empty dot.
    std::pair<int, int> TexelAt(int x, int y) const {
        const uint32_t c = screen.Pixel(x, y);
        // Untinted texels carry blue 0x40 and the background has none, so blue alone tells a drawn
        // dot from an empty one. This does not hold for tinted draws.
        if ((c & 0xFF) == 0) return {-1, -1};
        // Undoes TexelColour: x = 3 gives red 56, and 56 / 16 = 3. The added 8 puts each value
        // mid-step, so a small rounding error still yields the same texel.
        return {static_cast<int>(((c >> 16) & 0xFF) / 16), static_cast<int>(((c >> 8) & 0xFF) / 16)};
    }
    // Counts lit dots in the w by h area at the top left corner of the screen, not in an area
    // placed elsewhere.
    int LitCount(int w, int h) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += Lit(x, y);
        return n;
    }

    TempFolder folder;
    HeadlessRenderer screen{64, 64};
    SpriteCollection sheet;
    // Declared after screen, so it is destroyed first, while the device it was built on still
    // exists.
    std::unique_ptr<plat::SpriteBatch> batch;
    std::vector<plat::DrawCallRecord> calls;
};

TEST_F(DrawTest, ClipCuttingAllFourSidesDrawsTheOverlapAtTheClipCorner) {
    // module at (10, 10)-(26, 26), clip (13, 12)-(21, 22)
    sheet.DrawFrameClipped(10.7f, 10.2f, 0, 0, 13, 12, 8, 10, 0xFFFFFFFF);
    Finish();
    // The position 10.7 is truncated to 10, so the clip corner shows texel 13 - 10 = 3 across and
    // 12 - 10 = 2 down. Rounding to 11 would show column 2.
    EXPECT_EQ(TexelAt(13, 12), std::make_pair(3, 2));
    EXPECT_TRUE(Lit(20, 21));
    // One dot just beyond each side of the clip: left, right, top and bottom.
    const std::pair<int, int> outside[] = {{12, 12}, {21, 12}, {13, 11}, {13, 22}};
    for (auto [x, y] : outside) EXPECT_FALSE(Lit(x, y)) << x << "," << y;
    EXPECT_EQ(LitCount(64, 64), 8 * 10);
}

TEST_F(DrawTest, InstanceClipAndRectFormsTrimTheSameWay) {
    SpriteAnimInstance a;
    a.Start(0, 10, 10);
    // This form takes the right and bottom edges, while DrawInRect below takes a width and height.
    // 13 + 8 = 21 and 12 + 10 = 22, so both describe an 8 by 10 clip at the same offset from the
    // sprite.
    a.DrawClipped(&sheet, 13, 12, 21, 22);
    a.fX = 40;
    a.fY = 40;
    a.DrawInRect(&sheet, 43, 42, 8, 10);
    Finish();
    EXPECT_EQ(TexelAt(13, 12), std::make_pair(3, 2));
    EXPECT_EQ(TexelAt(43, 42), std::make_pair(3, 2));
    EXPECT_TRUE(Lit(50, 51));
    // The right edge is exclusive: 43 + 8 = 51 is the first dot outside.
    EXPECT_FALSE(Lit(51, 51));
    EXPECT_EQ(LitCount(64, 64), 2 * 8 * 10);
}

TEST(TrimModule, KeepsFloatPositionsAndTruncatesTheSourceEdges) {
    // In the first row the module spans 10.5 to 26.5 across. The left cut 13 - 10.5 = 2.5 becomes
    // 2, and the right overhang 26.5 - 21 = 5.5 becomes 5, which leaves a right source edge of 16
    // - 5 = 11.
    const struct {
        float px, py;
        int clipL, clipT, clipR, clipB;
        bool drawn;
        TrimmedModule expect;
    } cases[] = {
        {10.5f, 10.0f, 13, 12, 21, 22, true, {13.0f, 12.0f, 2, 2, 11, 12}},
        {0.0f, 0.0f, 0, 0, 16, 16, true, {0.0f, 0.0f, 0, 0, 16, 16}},
        {30.0f, 0.0f, 0, 0, 20, 20, false, {}},
        {-16.0f, 0.0f, 0, 0, 20, 20, false, {}}, // right edge touches the clip: nothing left
    };
    for (const auto& c : cases) {
        TrimmedModule m{};
        ASSERT_EQ(TrimModuleToClipF(c.px, c.py, 0, 0, 16, 16, c.clipL, c.clipT, c.clipR, c.clipB, &m), c.drawn);
        // Rows that draw nothing have no expected values to compare.
        if (!c.drawn) continue;
        EXPECT_EQ(m.x, c.expect.x);
        EXPECT_EQ(m.y, c.expect.y);
        EXPECT_EQ(m.left, c.expect.left);
        EXPECT_EQ(m.top, c.expect.top);
        EXPECT_EQ(m.right, c.expect.right);
        EXPECT_EQ(m.bottom, c.expect.bottom);
    }
}

TEST_F(DrawTest, TilingCoversTheAreaWithWholeTilesThenAClippedColumnAndRow) {
    // 10 by 4 tiles over 25 by 9: 4 whole, a column of 2 at x + 20, a row of 3 at y + 8
    SpriteAnimInstance a;
    a.Start(1, 2, 3);
    a.DrawTiled(&sheet, 25, 9);
    Finish();
    // 4 whole tiles, 2 in the column and 3 in the row, whose last one fills the corner.
    EXPECT_EQ(calls.size(), 9u);
    EXPECT_EQ(LitCount(64, 64), 25 * 9);
    EXPECT_TRUE(Lit(2, 3));
    EXPECT_TRUE(Lit(26, 11));
    // The area starts at (2, 3), so its last dot is (2 + 24, 3 + 8) = (26, 11).
    EXPECT_FALSE(Lit(27, 11));
    EXPECT_FALSE(Lit(26, 12));
    EXPECT_EQ(a.fX, 2); // the position is restored
    EXPECT_EQ(TexelAt(22, 3), std::make_pair(0, 0)); // the column starts a fresh tile
    // The clipped row at 3 + 8 = 11 also starts with the top of a tile, not with a continuation of
    // the one above.
    EXPECT_EQ(TexelAt(2, 11), std::make_pair(0, 0));
}

TEST_F(DrawTest, ModuleTilingAndOneTileAreas) {
    // 20 by 8 is an exact multiple of the tile, so no clipped pieces are added to the 4 tiles. 5
    // by 3 is smaller than a tile and takes one clipped draw. A size of -1 by -1 draws the tile
    // once at its full 10 by 4.
    const struct {
        int w, h;
        size_t draws;
        int lit;
    } cases[] = {{25, 9, 9, 25 * 9}, {20, 8, 4, 20 * 8}, {5, 3, 1, 5 * 3}, {-1, -1, 1, 10 * 4}};
    for (const auto& c : cases) {
        screen.Device().Clear(0xFF000000);
        calls.clear();
        sheet.DrawFrameModuleTiled(0, 0, 1, 0, 0, 0xFFFFFFFF, c.w, c.h);
        // Flush makes the dots and call records current but leaves the batch open for the next
        // row.
        batch->Flush();
        EXPECT_EQ(calls.size(), c.draws) << c.w << "x" << c.h;
        EXPECT_EQ(LitCount(64, 64), c.lit) << c.w << "x" << c.h;
    }
    Finish();
}

TEST_F(DrawTest, EmptyOrZeroSizedTilesDrawNothing) {
    SpriteAnimInstance a;
    // Animation 3 has a frame without modules, so there is no tile size to step by. The three
    // calls must return without drawing.
    a.Start(3, 0, 0);
    a.DrawTiled(&sheet, 30, 30);
    a.DrawTiledOffset(&sheet, 30, 30, 5, 5);
    a.DrawAlongLine(&sheet, 0, 0, 30, 30, 0);
    sheet.DrawFrameClipped(0, 0, 0, 0, 0, 0, 0, 10, 0xFFFFFFFF);
    Finish();
    // Checks the records as well as the dots, since a draw that lights nothing would still count
    // as a call.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(LitCount(64, 64), 0);
}

TEST_F(DrawTest, OffsetOfOneTileWidthLooksLikeNoOffset) {
    // Draws the tiled area on a cleared screen and returns all its dots, so whole pictures can be
    // compared.
    auto draw = [&](int offset) {
        screen.Device().Clear(0xFF000000);
        SpriteAnimInstance a;
        a.Start(1, 4, 4);
        a.DrawTiledOffset(&sheet, 33, 11, offset, 0);
        batch->Flush();
        return screen.Capture().pixels;
    };
    const auto none = draw(0);
    EXPECT_EQ(draw(10), none);
    // Minus two tile widths wraps to no offset as well, which covers negative values.
    EXPECT_EQ(draw(-20), none);
    EXPECT_NE(draw(3), none); // scrolled by 3: the area stays 33 by 11
    Finish();
    // Reads the picture left by the last draw, with offset 3. The pattern moved right by 3, so the
    // left edge shows column 10 - 3 = 7 of the tile before it.
    EXPECT_EQ(TexelAt(4, 4), std::make_pair(7, 0));
    EXPECT_EQ(LitCount(64, 64), 33 * 11);
}

TEST_F(DrawTest, StripAlongALineFollowsTheSegment) {
    SpriteAnimInstance a;
    a.Start(2, 0, 0);
    // The line is 40 long, which takes 5 tiles of 8. The module offset of -2 centres the 4 high
    // strip on y = 10.
    a.DrawAlongLine(&sheet, 4, 10, 44, 10, 0); // across: x 4..43, y 8..11
    a.DrawAlongLine(&sheet, 54, 4, 54, 44, 0); // down: rotated a quarter turn, x 52..55
    a.DrawAlongLine(&sheet, 20, 30, 20, 30, 0); // no length: nothing
    Finish();
    // The turn used for the second strip must be undone, or later sprites in the batch would be
    // rotated too.
    EXPECT_TRUE(batch->GetTransform() == plat::MatrixIdentity());
    EXPECT_TRUE(Lit(4, 8));
    EXPECT_TRUE(Lit(43, 11));
    EXPECT_FALSE(Lit(44, 10));
    EXPECT_FALSE(Lit(4, 12));
    EXPECT_FALSE(Lit(4, 7));
    EXPECT_TRUE(Lit(53, 5));
    EXPECT_TRUE(Lit(53, 42));
    EXPECT_FALSE(Lit(53, 45));
    EXPECT_FALSE(Lit(20, 30));
    // The 50 by 30 window holds only the horizontal strip. The vertical one starts at x = 52 and
    // the zero-length line lies on y = 30.
    EXPECT_EQ(LitCount(50, 30), 40 * 4);
}

TEST_F(DrawTest, AdditiveAndNormalDrawsKeepTheirOrder) {
    // a red frame then green added on top: yellow; green added first then red over it: red
    sheet.DrawFrameClipped(0, 0, 0, 0, 0, 0, 8, 8, 0xFFFF0000);
    // The blend mode changes while the batch is open, so sprites drawn earlier must keep the mode
    // they were drawn with.
    SetBlendAdditive(&screen.Device());
    sheet.DrawFrameClipped(0, 0, 0, 0, 0, 0, 8, 8, 0xFF00FF00);
    sheet.DrawFrameClipped(20, 0, 0, 0, 20, 0, 8, 8, 0xFF00FF00);
    SetBlendNormal(&screen.Device());
    sheet.DrawFrameClipped(20, 0, 0, 0, 20, 0, 8, 8, 0xFFFF0000);
    Finish();
    // One record per sprite, even for the two neighbours that share additive blending.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].blend, plat::BlendMode::Normal);
    EXPECT_EQ(calls[1].blend, plat::BlendMode::Additive);
    EXPECT_EQ(calls[2].blend, plat::BlendMode::Additive);
    EXPECT_EQ(calls[3].blend, plat::BlendMode::Normal);
    // Both dots show texel (0, 0), whose red and green are just 8, so the checks ask for more than
    // zero rather than for full brightness.
    const uint32_t first = screen.Pixel(0, 0), second = screen.Pixel(20, 0);
    EXPECT_GT((first >> 16) & 0xFF, 0u);
    EXPECT_GT((first >> 8) & 0xFF, 0u);  // green added over red
    EXPECT_EQ((second >> 8) & 0xFF, 0u); // red drawn last covers the green
    EXPECT_GT((second >> 16) & 0xFF, 0u);
}

TEST_F(DrawTest, FrameModuleFormsDrawOneModule) {
    sheet.DrawFrameModule(5, 5, 0, 0, 0, 0xFFFFFFFF);
    sheet.DrawFrameModule(30, 30, 0, 0, 1, 0xFFFFFFFF); // no second module: nothing
    // With a null clip the module is still drawn, starting from its own corner.
    sheet.DrawFrameModuleClipped(40, 40, 0, 0, 0, nullptr, 0xFFFFFFFF);
    Finish();
    EXPECT_EQ(TexelAt(5, 5), std::make_pair(0, 0));
    // The 16 dot module at 5 covers 5 to 20, so 21 is the first empty column.
    EXPECT_TRUE(Lit(20, 20));
    EXPECT_FALSE(Lit(21, 20));
    EXPECT_EQ(TexelAt(40, 40), std::make_pair(0, 0));
    // Only the first and third calls drew. The missing module index left no record.
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
