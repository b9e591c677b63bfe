#include "game/Application.h"
#include "game/Map.h"

#include "board/Playground.h"
#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/HashedString.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

namespace {

struct Posted {
    int state;
    int arg1;
    int transitionType;
};
std::vector<Posted> g_posted;

// Records the game-state events the click handler posts.
class StateRecorder : public IEventListener {
public:
    const char* GetName() override { return "state recorder"; }
    bool HandleEvent(CGameEvent* e) override {
        if (e->name == GAMESTATE_CHANGE_TRANSITION)
            g_posted.push_back({e->GetParam(L"newGameState")->GetInt(), e->GetParam(L"arg1")->GetInt(),
                                e->GetParam(L"transitionType")->GetInt()});
        return true;
    }
};
StateRecorder g_recorder;

int Hash(const wchar_t* id) { return static_cast<int>(GetStringHashW(id, static_cast<int>(std::wcslen(id)))); }

void Click(const wchar_t* layer, const wchar_t* control) {
    auto* e = new CGameEvent(EVTTYPE_CONTROLS, CONTROLS_CLICK, 0.0);
    e->AddParam(L"layerID", Hash(layer));
    e->AddParam(L"ctrlID", Hash(control));
    GetApplication()->HandleEvent(e);
    delete e;
    g_EventManager.Update(0.0f, 0.0f);
}

TEST(FlowClicks, ClicksPostTheTransitionOfTheirRow) {
    static bool registered = g_EventManager.Register(&g_recorder, EVTTYPE_GAMESTATE);
    ASSERT_TRUE(registered);
    const struct Case {
        const char* name;
        GameState state;
        const wchar_t* layer;
        const wchar_t* control;
        int postedState;  // -1: nothing posted
        int arg1;
    } cases[] = {
        {"menu play goes to the map", GS_MAINMENU, L"LAYER_ID_MAINMENU", L"BUT_MM_PLAY", GS_MAP, 0},
        {"replay reloads the same level", GS_LEVEL, L"LAYER_ID_LEVEL_WIN", L"BUT_REPLAY", GS_LEVEL, 37},
        {"next goes back to the map", GS_LEVEL, L"LAYER_ID_LEVEL_WIN", L"BUT_NEXT", GS_MAP, 0},
        {"level details play the selected level", GS_MAP, L"LAYER_ID_LEVEL_STATS", L"BUT_PLAY", GS_LEVEL, 12},
        {"never-played details too", GS_MAP, L"LAYER_ID_LEVEL_STATS_NEVERPLAYED", L"BUT_PLAY", GS_LEVEL, 12},
        {"play of another layer does nothing", GS_MAP, L"LAYER_ID_MAINMENU", L"BUT_PLAY", -1, 0},
        {"closing the details posts nothing", GS_MAP, L"LAYER_ID_LEVEL_STATS", L"BUT_CLOSE", -1, 0},
        {"exit from the map goes to the menu", GS_MAP, L"LAYER_ID_MAPHUD", L"UI_BUT_EXIT", GS_MAINMENU, 0},
        {"exit in a level only asks", GS_LEVEL, L"LAYER_ID_IGM", L"UI_BUT_EXIT", -1, 0},
        {"unknown control does nothing", GS_MAINMENU, L"LAYER_ID_MAINMENU", L"BUT_NOTHING", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_posted.clear();
        g_iGameState = c.state;
        g_Playground.iLevelIndex = 37;
        g_Map.SetSelectedLevel(12);
        Click(c.layer, c.control);
        if (c.postedState < 0) {
            EXPECT_TRUE(g_posted.empty());
            continue;
        }
        ASSERT_EQ(g_posted.size(), 1u);
        EXPECT_EQ(g_posted[0].state, c.postedState);
        EXPECT_EQ(g_posted[0].arg1, c.arg1);
        EXPECT_EQ(g_posted[0].transitionType, 0);
    }
    g_iGameState = GS_SPLASHES;
    g_Playground.iLevelIndex = -1;
}

} // namespace
