// The generated map sheets hold every animation and step the map and its
// display draw, and a map loads from them.

#include "core/AppFolders.h"
#include "core/TextConvert.h"
#include "game/Map.h"
#include "media/SpriteCollection.h"
#include "media/SpriteDraw.h"
#include "platform/SpriteBatch.h"
#include "support/HeadlessRenderer.h"
#include "core/HashedString.h"
#include "game/GameFrame.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/CustomInterfaceMap.h"
#include "ui/FrameState.h"
#include "ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>

namespace {

// minSteps is a lower bound: the check uses EXPECT_GE, so a sheet with extra steps still passes.
struct Need {
    int anim;
    int minSteps;
};

struct SheetCase {
    const wchar_t* path;
    std::vector<Need> needs;
};

// Declared ahead because tests above its definition call it.
void UseBuiltData();

TEST(MapData, SheetsHoldEveryAnimationTheMapDraws) {
    const SheetCase cases[] = {
        {L"Data/maps/map0.bsx", {{MAP_ANIM_PAGE, 1}, {MAP_ANIM_ORNAMENT_A, 1}, {MAP_ANIM_ORNAMENT_B, 1}}},
        {L"Data/maps/map1.bsx", {{MAP_ANIM_PAGE, 1}, {MAP_ANIM_ORNAMENT_A, 1}, {MAP_ANIM_ORNAMENT_B, 1}}},
        {L"Data/maps/mapall.bsx", {{MAP_ANIM_NODE, 4}, {MAP_ANIM_NODE_STARS, 3}, {MAP_ANIM_COVER, 3}, {MAP_ANIM_MARKER, 1}}},
        {L"Data/interfaces/map_interface.bsx",
         {{MAPHUD_ANIM_PANEL, 1}, {MAPHUD_ANIM_OVERVIEW, 1}, {MAPHUD_ANIM_PLAY, 1}}},
    };
    for (const SheetCase& c : cases) {
        // Names the sheet in any failure below, since the animation numbers alone repeat from one
        // sheet to the next.
        SCOPED_TRACE(WideToUtf8(c.path));
        SpriteCollection s;
        // A failed load ends the whole test here, as step counts read from an unloaded sheet would
        // mean nothing.
        ASSERT_TRUE(SUCCEEDED(s.loadSpriteXML(c.path)));
        for (const Need& n : c.needs) EXPECT_GE(s.GetFramesCount(n.anim), n.minSteps) << "animation " << n.anim;
    }
}

TEST(MapData, PagesHoldEightyNodesInsideThePage) {
    for (const wchar_t* path : {L"Data/maps/map0.bsx", L"Data/maps/map1.bsx"}) {
        SpriteCollection s;
        ASSERT_TRUE(SUCCEEDED(s.loadSpriteXML(path)));
        // Asserted, not expected, because the loop below reads points by index up to this count.
        ASSERT_EQ(s.GetPointsCount(MAP_ANIM_PAGE, 0), MAP_LEVELS_PER_PAGE);
        SpriteRect page;
        s.GetFrameBounds(&page, MAP_ANIM_PAGE, 0);
        EXPECT_GT(page.w, 3803) << "the page-1 ornament lies inside the page";
        for (int i = 0; i < MAP_LEVELS_PER_PAGE; ++i) {
            SpritePoint p;
            s.GetPoint(MAP_ANIM_PAGE, 0, i, &p);
            // The page's bounds need not start at 0, so both sides are measured from page.x and
            // page.y. The comparisons are strict: a node exactly on the border fails.
            EXPECT_TRUE(p.X > page.x && p.X < page.x + page.w && p.Y > page.y && p.Y < page.y + page.h) << i;
        }
    }
}

TEST(MapData, CoverPiecesAllHaveWidth) {
    SpriteCollection s;
    ASSERT_TRUE(SUCCEEDED(s.loadSpriteXML(L"Data/maps/mapall.bsx")));
    for (int k = 0; k < s.GetFramesCount(MAP_ANIM_COVER); ++k) {
        SpriteRect r;
        s.GetFrameBounds(&r, MAP_ANIM_COVER, k);
        EXPECT_GT(r.w, 0) << k;
    }
}

// Cover pieces are soft clouds: nothing of their art reaches the edge of
// their frame, where it would be cut off in a straight line.
TEST(MapData, CoverPiecesFadeOutInsideTheirFrames) {
    SpriteCollection s;
    ASSERT_TRUE(SUCCEEDED(s.loadSpriteXML(L"Data/maps/mapall.bsx")));
    constexpr int kMargin = 20;
    // A first pass finds the largest width and height, so one render target fits all the pieces.
    // With a largest piece of 300 by 200, the target would be 340 by 240.
    int w = 0, h = 0;
    for (int k = 0; k < s.GetFramesCount(MAP_ANIM_COVER); ++k) {
        SpriteRect r;
        s.GetFrameBounds(&r, MAP_ANIM_COVER, k);
        w = std::max(w, r.w);
        h = std::max(h, r.h);
    }
    HeadlessRenderer screen{w + 2 * kMargin, h + 2 * kMargin};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    ASSERT_EQ(s.OnCreateDevice(&screen.Device()), S_OK);
    plat::SpriteBatch batch(screen.Device());
    // DrawFrame is not handed a batch, so the batch is published through this global before
    // drawing. It points at a local and is set back to null before the test returns.
    g_pSprite = &batch;
    for (int k = 0; k < s.GetFramesCount(MAP_ANIM_COVER); ++k) {
        SCOPED_TRACE("cover piece " + std::to_string(k));
        SpriteRect r;
        s.GetFrameBounds(&r, MAP_ANIM_COVER, k);
        screen.ResetState();
        // Cleared to fully transparent, so any alpha found in the capture comes from the piece
        // itself.
        screen.Device().Clear(0x00000000u);
        batch.Begin();
        // Subtracting the bounds' origin puts the frame's top left corner at (kMargin, kMargin)
        // whatever its offset. With r.x = -15 the piece is drawn at x = 35, and its left column
        // lands on 20.
        s.DrawFrame(static_cast<float>(kMargin - r.x), static_cast<float>(kMargin - r.y), MAP_ANIM_COVER, k, 0xFFFFFFFFu);
        batch.End();
        const plat::Image frame = screen.Capture();
        int opaqueOnEdge = 0;
        // The top and bottom rows first, then the left and right columns. The shift by 24 leaves
        // the alpha byte, and values up to 8 of 255 pass as faded out. Corner pixels are counted
        // in both loops, which does not matter because the expected total is zero.
        for (int x = kMargin; x < kMargin + r.w; ++x)
            for (int y : {kMargin, kMargin + r.h - 1}) opaqueOnEdge += (frame.pixels[y * frame.width + x] >> 24) > 8;
        for (int y = kMargin; y < kMargin + r.h; ++y)
            for (int x : {kMargin, kMargin + r.w - 1}) opaqueOnEdge += (frame.pixels[y * frame.width + x] >> 24) > 8;
        EXPECT_EQ(opaqueOnEdge, 0);
    }
    g_pSprite = nullptr;
    s.OnDestroyDevice();
}

// The display's buttons, the moon and the lanterns are solid: over the map
// nothing of the page shows through their faces. Each step is drawn over two colours and
// the middle of its frame (a third in from every side) compared.
TEST(MapData, ButtonsMoonsAndLanternsHideWhatLiesBehindThem) {
    struct Piece {
        const wchar_t* sheet;
        int anim;
        const char* what;
    };
    const Piece pieces[] = {
        {L"Data/interfaces/map_interface.bsx", MAPHUD_ANIM_OVERVIEW, "overview button"},
        {L"Data/interfaces/map_interface.bsx", MAPHUD_ANIM_PLAY, "play button"},
        {L"Data/maps/map0.bsx", MAP_ANIM_ORNAMENT_A, "moon of the first page"},
        {L"Data/maps/map1.bsx", MAP_ANIM_ORNAMENT_A, "moon of the second page"},
        {L"Data/maps/map0.bsx", MAP_ANIM_ORNAMENT_B, "lantern of the first page"},
        {L"Data/maps/map1.bsx", MAP_ANIM_ORNAMENT_B, "lantern of the second page"},
    };
    // Serves as the target's width and height and also as the row stride when pixels are indexed
    // below. The size asserts in the loop keep each frame inside it.
    constexpr int kSize = 256;
    HeadlessRenderer screen{kSize, kSize};
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    plat::SpriteBatch batch(screen.Device());
    g_pSprite = &batch;
    for (const Piece& piece : pieces) {
        SpriteCollection s;
        ASSERT_TRUE(SUCCEEDED(s.loadSpriteXML(piece.sheet)));
        // Device resources belong to this sheet's collection, so they are created and destroyed
        // within one pass of the loop, while the screen and batch are shared.
        ASSERT_EQ(s.OnCreateDevice(&screen.Device()), S_OK);
        for (int step = 0; step < s.GetFramesCount(piece.anim); ++step) {
            SCOPED_TRACE(std::string(piece.what) + ", step " + std::to_string(step));
            SpriteRect r;
            s.GetFrameBounds(&r, piece.anim, step);
            ASSERT_LE(r.w, kSize);
            ASSERT_LE(r.h, kSize);
            // Repeats the full cycle of reset, clear, draw and capture, so that two calls differ
            // only in the background colour.
            auto draw = [&](uint32_t background) {
                screen.ResetState();
                screen.Device().Clear(background);
                batch.Begin();
                s.DrawFrame(static_cast<float>(-r.x), static_cast<float>(-r.y), piece.anim, step, 0xFFFFFFFFu);
                batch.End();
                return screen.Capture().pixels;
            };
            // An opaque pixel hides both backgrounds and comes out the same twice. A half
            // transparent one keeps some green in one capture and some red in the other, so the
            // two values differ and it is counted.
            const std::vector<uint32_t> onGreen = draw(0xFF00FF00u), onRed = draw(0xFFFF0000u);
            int seenThrough = 0;
            // Integer division leaves the middle third, rounded outwards: for r.h = 100 the rows
            // run from 33 to 66. The outer parts are skipped, so soft rims and transparent corners
            // do not count.
            for (int y = r.h / 3; y < r.h - r.h / 3; ++y)
                for (int x = r.w / 3; x < r.w - r.w / 3; ++x)
                    seenThrough += onGreen[static_cast<size_t>(y) * kSize + x] != onRed[static_cast<size_t>(y) * kSize + x];
            EXPECT_EQ(seenThrough, 0);
        }
        s.OnDestroyDevice();
    }
    g_pSprite = nullptr;
}

TEST(MapData, LoadPlacesTheFirstPageWithItsCover) {
    UseBuiltData();
    CMap map;
    ASSERT_TRUE(SUCCEEDED(map.Load(0, 0, 0)));
    EXPECT_EQ(map.page, 0);
    // State 2 means no page change is under way; BeginPageChange moves it to 1 until the change is
    // done.
    EXPECT_EQ(map.pageChangeState, 2);
    EXPECT_EQ(map.GetSelectedLevel(), -1);
    EXPECT_GE(map.decorations.GetSize(), 4);
    EXPECT_EQ(map.hud.buttons.GetSize(), 2);
    map.Release();
    EXPECT_EQ(map.decorations.GetSize(), 0);
    EXPECT_TRUE(map.interfaceSheet.IsLoaded()) << "the display's sheet stays loaded";
}

// The path is built from the working directory, so the tests have to run from the folder that
// contains Data. The copy takes at most MAX_PATH_CHARS - 1 characters, and wcsncpy fills the rest
// of that range with zeros when the path is shorter.
void UseBuiltData() {
    const std::wstring data = Utf8ToWide((std::filesystem::current_path() / "Data").string());
    std::wcsncpy(g_szDataFolder, data.c_str(), MAX_PATH_CHARS - 1);
}

// The bestScore service below is a lambda without captures, so the case's score reaches it through
// this global. It is returned for whichever level is asked.
uint32_t g_best = 0;

TEST(MapData, ChoosingAChapterOnTheOtherPageFadesOutSwapsAndFadesIn) {
    UseBuiltData();
    CMap map;
    ASSERT_TRUE(SUCCEEDED(map.Load(0, 0, 0)));
    map.BeginPageChange(5);  // chapter 5 is on page 1
    g_iLeftState = 0;
    // A full fade takes 0.25 s, so 0.125 s moves it by exactly one half, and the expected values
    // have no rounding error.
    const float dt = 0.125f;
    struct Step {
        int state, phase, page;
        float fade;
    };
    // One row for the map after each Update, in order. The fade climbs to 1 in phases 1 and 2, the
    // page switches from 0 to 1 while the fade stays at 1, and phase 3 brings it back to 0. State
    // 2 appears only with the last row.
    const Step steps[] = {{1, 1, 0, 0.0f}, {1, 1, 0, 0.5f}, {1, 2, 0, 1.0f}, {1, 3, 1, 1.0f},
                          {1, 3, 1, 0.5f}, {2, 3, 1, 0.0f}};
    for (const Step& s : steps) {
        map.Update(dt);
        EXPECT_EQ(map.pageChangeState, s.state);
        EXPECT_EQ(map.pageChangePhase, s.phase);
        EXPECT_EQ(map.page, s.page);
        EXPECT_FLOAT_EQ(map.fade, s.fade);
    }
    EXPECT_EQ(map.GetSelectedLevel(), -1);
    map.Release();
}

TEST(MapData, NodePressOpensTheLevelDetailsByBestScore) {
    UseBuiltData();
    ASSERT_TRUE(SUCCEEDED(g_ControlsManager.LoadInterfacesXML(L"Data/interfaces/interfaces.xml")));
    struct Case {
        uint32_t best;
        const char* layer;
    };
    const Case cases[] = {{0, "LAYER_ID_LEVEL_STATS_NEVERPLAYED"}, {1234, "LAYER_ID_LEVEL_STATS"}};
    for (const Case& c : cases) {
        g_best = c.best;
        MapServices services;
        services.progress = [] { return 3; };
        services.bestScore = [](int) { return g_best; };
        SetMapServices(services);
        SetControlSoundPlayer([](int) {});
        // Nothing may stay open from before, or GetTopLayer below could return an old layer
        // instead of the one this press opened.
        g_ControlsManager.CloseAllLayers(true);
        CMap map;
        ASSERT_TRUE(SUCCEEDED(map.Load(0, 0, 3)));
        // 200 updates of 0.05 s give the camera 10 s of game time with the button up.
        for (int i = 0; i < 200; ++i) {
            g_iLeftState = 0;
            map.Update(0.05f);  // let the camera settle on the node
        }
        SpritePoint p;
        // Node 1 lies below the progress of 3, so it is open. Its point is in world units and is
        // converted only after the camera has settled; a position taken earlier would be off the
        // node.
        map.pageSheet.GetPoint(MAP_ANIM_PAGE, 0, 1, &p);
        plat::Vector2 screen{};
        map.GetCamera()->WorldToScreen(&screen, static_cast<float>(p.X), static_cast<float>(p.Y));
        // The previous position is set to the same pixel, so the press does not look like a drag.
        g_iMouseX = g_iPrevMouseX = static_cast<int>(std::lround(screen.x));
        g_iMouseY = g_iPrevMouseY = static_cast<int>(std::lround(screen.y));
        g_iLeftState = 1;
        map.Update(0.016f);
        g_iLeftState = 0;
        EXPECT_EQ(map.GetSelectedLevel(), 1);
        ASSERT_NE(g_ControlsManager.GetTopLayer(), nullptr);
        // Layers are compared by the hash of their name, taken over its characters without the
        // terminator.
        EXPECT_EQ(g_ControlsManager.GetTopLayer()->IDHash, GetStringHashA(c.layer, static_cast<int>(std::strlen(c.layer))));
        map.Release();
        g_ControlsManager.CloseAllLayers(true);
    }
    // The services and the sound player are global, so they are put back for the tests that
    // follow.
    SetMapServices(MapServices{});
    SetControlSoundPlayer(nullptr);
}

} // namespace
