// The generated map sheets hold every animation and step the map and its
// display draw, and a map loads from them.

#include "core/AppFolders.h"
#include "core/TextConvert.h"
#include "game/Map.h"
#include "media/SpriteCollection.h"
#include "ui/CustomInterfaceMap.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>

namespace {

struct Need {
    int anim;
    int minSteps;
};

struct SheetCase {
    const wchar_t* path;
    std::vector<Need> needs;
};

TEST(MapData, SheetsHoldEveryAnimationTheMapDraws) {
    const SheetCase cases[] = {
        {L"Data/maps/map0.bsx", {{MAP_ANIM_PAGE, 1}, {MAP_ANIM_ORNAMENT_A, 1}, {MAP_ANIM_ORNAMENT_B, 1}}},
        {L"Data/maps/map1.bsx", {{MAP_ANIM_PAGE, 1}, {MAP_ANIM_ORNAMENT_A, 1}, {MAP_ANIM_ORNAMENT_B, 1}}},
        {L"Data/maps/mapall.bsx", {{MAP_ANIM_NODE, 4}, {MAP_ANIM_NODE_STARS, 3}, {MAP_ANIM_COVER, 3}, {MAP_ANIM_MARKER, 1}}},
        {L"Data/interfaces/map_interface.bsx",
         {{MAPHUD_ANIM_PANEL, 1}, {MAPHUD_ANIM_OVERVIEW, 1}, {MAPHUD_ANIM_PLAY, 1}}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        SpriteCollection s;
        ASSERT_TRUE(SUCCEEDED(s.loadSpriteXML(c.path)));
        for (const Need& n : c.needs) EXPECT_GE(s.GetFramesCount(n.anim), n.minSteps) << "animation " << n.anim;
    }
}

TEST(MapData, PagesHoldEightyNodesInsideThePage) {
    for (const wchar_t* path : {L"Data/maps/map0.bsx", L"Data/maps/map1.bsx"}) {
        SpriteCollection s;
        ASSERT_TRUE(SUCCEEDED(s.loadSpriteXML(path)));
        ASSERT_EQ(s.GetPointsCount(MAP_ANIM_PAGE, 0), MAP_LEVELS_PER_PAGE);
        SpriteRect page;
        s.GetFrameBounds(&page, MAP_ANIM_PAGE, 0);
        EXPECT_GT(page.w, 3803) << "the page-1 ornament lies inside the page";
        for (int i = 0; i < MAP_LEVELS_PER_PAGE; ++i) {
            SpritePoint p;
            s.GetPoint(MAP_ANIM_PAGE, 0, i, &p);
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

TEST(MapData, LoadPlacesTheFirstPageWithItsCover) {
    const std::wstring data = Utf8ToWide((std::filesystem::current_path() / "Data").string());
    std::wcsncpy(g_szDataFolder, data.c_str(), MAX_PATH_CHARS - 1);
    CMap map;
    ASSERT_TRUE(SUCCEEDED(map.Load(0, 0, 0)));
    EXPECT_EQ(map.page, 0);
    EXPECT_EQ(map.pageChangeState, 2);
    EXPECT_EQ(map.GetSelectedLevel(), -1);
    EXPECT_GE(map.decorations.GetSize(), 4);
    EXPECT_EQ(map.hud.buttons.GetSize(), 2);
    map.Release();
    EXPECT_EQ(map.decorations.GetSize(), 0);
    EXPECT_TRUE(map.interfaceSheet.IsLoaded()) << "the display's sheet stays loaded";
}

} // namespace
