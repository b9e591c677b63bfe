// The board's drawing, read back from the software renderer. The fixture
// sheet gives every frame the board draws its own solid colour, so a dot of
// the frame tells which frame was drawn last on it.

#include "board/BoardEffect.h"
#include "board/LevelFile.h"
#include "board/Playground.h"

#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "platform/Texture.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The frame callbacks own the mouse position; the board reads it for the cursor.
__attribute__((weak)) int g_iMouseX = 0;
__attribute__((weak)) int g_iMouseY = 0;

namespace {

uint32_t FrameColour(int anim, int frame) {
    return 0xFF000000u | (static_cast<uint32_t>(anim * 5 + 10) << 16) | (static_cast<uint32_t>(frame * 20 + 10) << 8) | 0x80u;
}

struct FixtureFrame {
    int anim, frame, w, h, ox, oy;
};

// Tiles are whole cells; tokens 40 by 40 about their centre; locks 14 by 14
// over the token's top-left quarter; hole edges 70 by 6 along the top.
std::vector<FixtureFrame> FixtureFrames() {
    std::vector<FixtureFrame> f;
    for (int k = 0; k <= 6; ++k) f.push_back({k, 0, 40, 40, -20, -20});
    for (int i = 0; i < 3; ++i) f.push_back({7, i, 14, 14, -20, -20});
    for (int i = 0; i < 6; ++i) f.push_back({8, i, 70, 70, 0, 0});
    for (int i = 0; i < 16; ++i) f.push_back({9, i, 70, 6, 0, 0});
    f.push_back({12, 0, 14, 14, -20, -20});
    return f;
}

// Writes the fixture sheet: one image with a solid block per frame.
void WriteFixtureSheet(const TempFolder& folder) {
    const auto frames = FixtureFrames();
    int width = 0;
    for (const auto& f : frames) width += f.w;
    plat::Image img;
    img.width = width;
    img.height = 70;
    img.pixels.assign(static_cast<size_t>(width) * 70, 0);
    std::string modules, fmodules, fr, aframes;
    std::vector<std::vector<int>> steps(13);
    int x = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& f = frames[i];
        for (int yy = 0; yy < f.h; ++yy)
            for (int xx = 0; xx < f.w; ++xx) img.pixels[static_cast<size_t>(yy) * width + x + xx] = FrameColour(f.anim, f.frame);
        modules += "<M X=\"" + std::to_string(x) + "\" Y=\"0\" W=\"" + std::to_string(f.w) + "\" H=\"" +
                   std::to_string(f.h) + "\"/>";
        fmodules += "<F ModuleIdx=\"" + std::to_string(i) + "\" OX=\"" + std::to_string(f.ox) + "\" OY=\"" +
                    std::to_string(f.oy) + "\"/>";
        fr += "<F><FModules><I Idx=\"" + std::to_string(i) + "\"/></FModules></F>";
        aframes += "<A FrameIdx=\"" + std::to_string(i) + "\" Duration=\"10\"/>";
        steps[f.anim].push_back(static_cast<int>(i));
        x += f.w;
    }
    std::string anims;
    for (size_t a = 0; a < steps.size(); ++a) {
        anims += "<A ID=\"anim" + std::to_string(a) + "\">";
        for (int s : steps[a]) anims += "<S Idx=\"" + std::to_string(s) + "\"/>";
        anims += "</A>";
    }
    ASSERT_TRUE(plat::SavePng(folder.File("fixture.png"), img));
    std::ofstream(folder.File("tiles.bsx")) << "<SpriteCollection Version=\"2\"><Image>fixture.png</Image><Modules>"
                                            << modules << "</Modules><FrameModules>" << fmodules
                                            << "</FrameModules><Frames>" << fr << "</Frames><AnimationFrames>"
                                            << aframes << "</AnimationFrames><Animations>" << anims
                                            << "</Animations></SpriteCollection>";
}

// A 5 by 5 rectangle: 3 by 3 inner cells, the bottom-right one a hole.
//   tokens   0 0 1      locks  1 2 -      layers  - - -
//            1 2 0             3 - -              - 2 -
//            2 1 .             - - .              - - .
// It has no run and one move (the right column's top pair), so the set-up
// keeps it as it stands.
LevelDescription FixtureLevel() {
    LevelDescription level;
    level.colourCount = 3;
    level.moveLimit = 10;
    level.visX = 0;
    level.visY = 0;
    level.visW = 5;
    level.visH = 5;
    const int kinds[3][3] = {{0, 0, 1}, {1, 2, 0}, {2, 1, -1}};
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) {
            if (kinds[y - 1][x - 1] < 0) continue;
            LevelFileCell& c = level.Cell(x, y);
            c.tile = 1;
            c.gravity = LEVEL_GRAVITY_DOWN;
            c.spawn = y == 1;
            c.token = static_cast<int8_t>(kinds[y - 1][x - 1] + 1);
        }
    level.Cell(1, 1).extra = LEVEL_EXTRA_LOCK1;
    level.Cell(2, 1).extra = LEVEL_EXTRA_LOCK2;
    level.Cell(1, 2).extra = LEVEL_EXTRA_LOCK3;
    level.Cell(2, 2).tile = 3;
    return level;
}

class BoardRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        WriteFixtureSheet(folder);
        board = std::make_unique<CPlayground>();
        board->OnCreateDevice(&screen.Device());
        ASSERT_EQ(board->tilesSprites.loadSpriteXML(folder.WideFile(L"tiles.bsx").c_str()), S_OK);
        batch = std::make_unique<plat::SpriteBatch>(screen.Device());
        g_pSprite = batch.get();
        screen.Device().SetFilter(0, plat::TextureFilter::Point);
        screen.Device().Clear(0xFF000000u);
        screen.Device().SetDrawCallObserver([this](const plat::DrawCallRecord& r) {
            ++drawCalls;
            additiveCalls += r.blend == plat::BlendMode::Additive;
        });
    }
    void TearDown() override {
        g_pSprite = nullptr;
        board.reset();
    }
    void LoadFixture() {
        const auto bytes = WriteLevelFile(FixtureLevel());
        ASSERT_EQ(board->LoadLevelData(0, bytes), S_OK);
        const int kinds[3][3] = {{0, 0, 1}, {1, 2, 0}, {2, 1, -1}};
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 3; ++x) {
                const BoardToken* t = board->GetToken(x, y);
                if (kinds[y - 1][x - 1] < 0) ASSERT_EQ(t, nullptr);
                else ASSERT_TRUE(t && t->iKind == kinds[y - 1][x - 1]) << x << "," << y;
            }
        board->dTotalTime = 0.0;
        // One world unit per dot: world (70, 70) lands on dot (0, 0).
        board->boardCamera.SetBounds(0, 0, 0, 0, false, CAMLIMIT_NONE, 0, 0);
        board->boardCamera.StopMove();
        board->boardCamera.Setup(0, 0, 210, 210, 210, 175, 175, 1);
        board->boardCamera.Update(0.0f, false, 0, 0, 0);
    }
    void Draw() {
        ASSERT_TRUE(batch->Begin());
        board->Render();
        batch->End();
    }
    // The colour on dot (dx, dy) of inner cell (x, y).
    uint32_t CellDot(int x, int y, int dx, int dy) const {
        return screen.Pixel(70 * (x - 1) + dx, 70 * (y - 1) + dy) | 0xFF000000u;
    }

    TempFolder folder;
    HeadlessRenderer screen{210, 210};
    std::unique_ptr<CPlayground> board;
    std::unique_ptr<plat::SpriteBatch> batch;
    int drawCalls = 0;
    int additiveCalls = 0;
};

TEST_F(BoardRenderTest, WithoutALevelNothingIsDrawnAndTheBatchIsUntouched) {
    ASSERT_TRUE(batch->Begin());
    const auto tex = screen.SolidTexture(4, 4, 0xFFFFFFFFu);
    const plat::Vector3 pos{1, 1, 0};
    batch->Draw(tex.get(), nullptr, nullptr, &pos, 0xFFFFFFFFu);
    board->Render();
    EXPECT_EQ(batch->QueuedCount(), 1u); // not even flushed
    EXPECT_EQ(drawCalls, 0);
    batch->End();
}

TEST_F(BoardRenderTest, TilesTokensAndLocksAreDrawnInOrder) {
    LoadFixture();
    Draw();
    const struct {
        const char* what;
        int x, y, dx, dy;
        uint32_t colour;
    } cases[] = {
        // tiles: a checkerboard of frames 0 and 4, layered cells by their layers
        {"plain tile (1,1)", 1, 1, 3, 60, FrameColour(8, 0)},
        {"plain tile (2,1)", 2, 1, 3, 60, FrameColour(8, 4)},
        {"plain tile (3,1)", 3, 1, 3, 60, FrameColour(8, 0)},
        {"plain tile (1,2)", 1, 2, 3, 60, FrameColour(8, 4)},
        {"tile with 2 layers", 2, 2, 3, 60, FrameColour(8, 2)},
        {"plain tile (2,3)", 2, 3, 3, 60, FrameColour(8, 4)},
        // tokens over their tiles, by kind
        {"token kind 0", 1, 1, 45, 45, FrameColour(0, 0)},
        {"token kind 0 beside", 2, 1, 45, 45, FrameColour(0, 0)},
        {"token kind 1", 3, 1, 45, 45, FrameColour(1, 0)},
        {"token kind 2 on layers", 2, 2, 45, 45, FrameColour(2, 0)},
        {"token kind 1 bottom", 2, 3, 45, 45, FrameColour(1, 0)},
        // locks over their tokens
        {"lock 1 on an even cell", 1, 1, 20, 20, FrameColour(7, 0)},
        {"lock 2", 2, 1, 20, 20, FrameColour(7, 2)},
        {"lock 3 cover", 1, 2, 20, 20, FrameColour(12, 0)},
        {"no lock", 3, 1, 20, 20, FrameColour(1, 0)},
        // the hole shows the border of its upper and left neighbours (mask 9)
        {"hole edge", 3, 3, 30, 2, FrameColour(9, 9)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellDot(c.x, c.y, c.dx, c.dy), c.colour) << c.what << std::hex << " got " << CellDot(c.x, c.y, c.dx, c.dy);
    EXPECT_EQ(CellDot(3, 3, 30, 40), 0xFF000000u); // the rest of the hole stays empty
}

TEST_F(BoardRenderTest, RemovingTokenShrinksAndFadesOnlyInItsLastFifthOfASecond) {
    LoadFixture();
    BoardToken* waiting = board->GetToken(3, 1);
    BoardToken* vanishing = board->GetToken(2, 3);
    ASSERT_TRUE(waiting && vanishing);
    waiting->iState = TOKEN_REMOVING;
    waiting->fRemoveTimer = 0.5f;
    vanishing->iState = TOKEN_VANISHING;
    vanishing->fRemoveTimer = 0.0f;
    Draw();
    EXPECT_EQ(CellDot(3, 1, 16, 16), FrameColour(1, 0)); // full size while waiting
    EXPECT_EQ(CellDot(2, 3, 45, 45), FrameColour(8, 4)); // gone: the tile shows
}

TEST_F(BoardRenderTest, FewerThanSixLayeredCellsPulseAndSixDoNot) {
    const struct {
        int layered;
        int pulses;
    } cases[] = {{1, 1}, {5, 5}, {6, 0}, {8, 0}};
    for (const auto& c : cases) {
        LoadFixture();
        int n = 0;
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 3; ++x) {
                BoardCell* cell = board->GetCell(x, y);
                if (cell->iLayers < 0) continue;
                cell->iLayers = n < c.layered ? 1 : 0;
                ++n;
            }
        board->dTotalTime = 3.14159265 / 8; // the pulse at its brightest
        additiveCalls = 0;
        Draw();
        EXPECT_EQ(additiveCalls, c.pulses) << c.layered << " layered cells";
    }
}

TEST_F(BoardRenderTest, HintNudgesItsTwoTokensAndFlashesPushWithin280Units) {
    const uint32_t tile0 = FrameColour(8, 0), tile4 = FrameColour(8, 4);
    const struct {
        const char* name;
        int type;
        float x, y;     // flash centre
        BoardPos a, b;  // hinted cells
        int cellX, cellY, dotX;
        uint32_t colour;
    } cases[] = {
        // hint of (1, 1) and (2, 1) at its widest (5 units): both step toward each other
        {"hinted left token moves right", EFFECT_HINT, 0, 0, {1, 1}, {2, 1}, 1, 1, 57, FrameColour(0, 0)},
        {"hinted right token moves left", EFFECT_HINT, 0, 0, {1, 1}, {2, 1}, 2, 1, 12, FrameColour(0, 0)},
        {"third token stays", EFFECT_HINT, 0, 0, {1, 1}, {2, 1}, 3, 1, 57, tile0},
        // a full-strength flash at the centre of (2, 2) pushes (3, 2), 70 units away, by 22
        {"flash pushes a near token", EFFECT_FLASH, 175, 175, {}, {}, 3, 2, 65, FrameColour(0, 0)},
        {"flash leaves its own cell's token", EFFECT_FLASH, 175, 175, {}, {}, 2, 2, 57, FrameColour(8, 2)},
        {"flash leaves a locked token", EFFECT_FLASH, 175, 175, {}, {}, 1, 2, 12, tile4},
        {"flash beyond 280 units pushes nothing", EFFECT_FLASH, 600, 175, {}, {}, 3, 2, 57, tile4},
    };
    for (const auto& c : cases) {
        LoadFixture();
        auto* e = new BoardEffect;
        e->iType = c.type;
        e->cellA = c.a;
        e->cellB = c.b;
        e->fX = c.x;
        e->fY = c.y;
        e->fAlpha = 1.0f;
        e->fTime = c.type == EFFECT_HINT ? 3.14159265f / 2 : 0.3f; // hint widest; flash at mid-life
        e->fDuration = 0.6f;
        e->fParam = 1.0f;
        ASSERT_EQ(board->effects.Add(e), S_OK);
        screen.Device().Clear(0xFF000000u);
        Draw();
        EXPECT_EQ(CellDot(c.cellX, c.cellY, c.dotX, 45), c.colour)
            << c.name << std::hex << " got " << CellDot(c.cellX, c.cellY, c.dotX, 45);
    }
}

TEST_F(BoardRenderTest, LandedTokenDrawsDisplacedAlongGravityAndSquashed) {
    LoadFixture();
    BoardToken* landed = board->GetToken(3, 1); // gravity down
    ASSERT_TRUE(landed);
    landed->fLandVelocity = 0.25f; // 10 units down, 50 wide by 30 high
    Draw();
    const struct {
        int dx, dy;
        uint32_t colour;
    } dots[] = {{12, 45, FrameColour(1, 0)}, {57, 45, FrameColour(1, 0)}, {35, 20, FrameColour(8, 0)},
                {35, 58, FrameColour(1, 0)}, {35, 62, FrameColour(8, 0)}};
    for (const auto& d : dots)
        EXPECT_EQ(CellDot(3, 1, d.dx, d.dy), d.colour) << d.dx << "," << d.dy << std::hex << " got "
                                                        << CellDot(3, 1, d.dx, d.dy);
}

TEST_F(BoardRenderTest, EffectsAreDrawnOnlyInTheirLayer) {
    LoadFixture();
    auto* cover = new BoardEffect;
    cover->iType = EFFECT_COVER;
    cover->iLayer = 1;
    cover->fTime = 1.0f; // full size
    cover->fX = 105.0f;   // the centre of cell (1, 1) is (105, 105)
    cover->fY = 105.0f;
    cover->sprite.StartAtFrame(12, 0, 0, 0, 0xFFFFFFFFu);
    ASSERT_EQ(board->effects.Add(cover), S_OK);
    SetViewCamera(&screen.Device(), &board->boardCamera); // as the board's frame does first
    ASSERT_TRUE(batch->Begin());
    board->RenderEffects(0);
    batch->Flush();
    EXPECT_EQ(drawCalls, 0);
    board->RenderEffects(1);
    batch->End();
    EXPECT_EQ(drawCalls, 1);
    EXPECT_EQ(CellDot(1, 1, 20, 20), FrameColour(12, 0));
}

} // namespace
