// The application's click tables: the transitions each row posts, and the
// rows that open and fill layers of the generated interface (level details,
// chapter overview, skipping a level, the menu bars of the displays).

#include "game/Application.h"
#include "game/GameWiring.h"
#include "game/Map.h"

#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/HashedString.h"
#include "game/UserProfile.h"
#include "media/StringsManager.h"
#include "support/GeneratedInterface.h"
#include "support/TempFolder.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/CustomInterfaceIGM.h"
#include "ui/Layer.h"
#include "ui/MenuBar.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <vector>

namespace {

// The parameters of one transition event, copied out because the event itself need not outlive its
// delivery.
struct Posted {
    int state;
    int arg1;
    int transitionType;
};
// Shared by the recorder and all tests here; it grows until a test clears it, so counts are only
// meaningful after a clear.
std::vector<Posted> g_posted;

// Records the game-state events the click handler posts.
class StateRecorder : public IEventListener {
public:
    const char* GetName() override { return "state recorder"; }
    bool HandleEvent(CGameEvent* e) override {
        // The recorder is registered for the whole game-state event type, so other events of that
        // type arrive too and are passed over.
        if (e->name == GAMESTATE_CHANGE_TRANSITION)
            g_posted.push_back({e->GetParam(L"newGameState")->GetInt(), e->GetParam(L"arg1")->GetInt(),
                                e->GetParam(L"transitionType")->GetInt()});
        return true;
    }
};
StateRecorder g_recorder;

// Control events carry layer and control ids as hashes, so the tests have to hash the names the
// same way.
int Hash(const wchar_t* id) { return static_cast<int>(GetStringHashW(id, static_cast<int>(std::wcslen(id)))); }

// Hands the click straight to the application instead of queueing it, then updates the event
// manager so that whatever the handler posted has reached the recorder on return. The event stays
// owned here and is deleted after handling.
void Click(const wchar_t* layer, const wchar_t* control) {
    auto* e = new CGameEvent(EVTTYPE_CONTROLS, CONTROLS_CLICK, 0.0);
    e->AddParam(L"layerID", Hash(layer));
    e->AddParam(L"ctrlID", Hash(control));
    GetApplication()->HandleEvent(e);
    delete e;
    g_EventManager.Update(0.0f, 0.0f);
}

bool RegisterRecorder() {
    // The local static registers the recorder once per process and remembers the result, so both
    // suites may call this without a second registration recording every event twice.
    static bool registered = g_EventManager.Register(&g_recorder, EVTTYPE_GAMESTATE);
    return registered;
}

// Needs no loaded interface: a click is only a pair of hashes, and these rows are judged by what
// they post.
TEST(FlowClicks, ClicksPostTheTransitionOfTheirRow) {
    ASSERT_TRUE(RegisterRecorder());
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
        // The board's level and the map's selection differ on purpose, so arg1 tells where a row
        // took its level from: replay must send 37, the details layers 12, and the rows that need
        // no level 0.
        g_Playground.iLevelIndex = 37;
        g_Map.SetSelectedLevel(12);
        Click(c.layer, c.control);
        // A row that posts nothing has no event to inspect, so the checks below are skipped.
        if (c.postedState < 0) {
            EXPECT_TRUE(g_posted.empty());
            continue;
        }
        ASSERT_EQ(g_posted.size(), 1u);
        EXPECT_EQ(g_posted[0].state, c.postedState);
        EXPECT_EQ(g_posted[0].arg1, c.arg1);
        EXPECT_EQ(g_posted[0].transitionType, 0);
    }
    // These globals are shared with other tests in the process, so they go back to the splash
    // state and no level.
    g_iGameState = GS_SPLASHES;
    g_Playground.iLevelIndex = -1;
}

// The rows that open layers, on the generated interface with one profile.
class FlowTablesTest : public ::testing::Test {
protected:
    // The interface is loaded once for the suite; SetUp only clears the layers that are open.
    static void SetUpTestSuite() { ASSERT_TRUE(LoadGeneratedInterface()); }
    void SetUp() override {
        ASSERT_TRUE(RegisterRecorder());
        // The zero-time update lets the manager process the closing without advancing any
        // animation, so no layer from an earlier test can be found by name.
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
        app = GetApplication();
        while (app->GetUserCount() > 0) app->DeleteUser(0);
        app->CreateUser(L"Ann");
        // Fetched only after the old users are deleted and Ann is created, since a pointer to a
        // deleted profile would dangle.
        profile = app->GetCurrentProfile();
        g_posted.clear();
    }
    void TearDown() override {
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
        g_iGameState = GS_SPLASHES;
        g_Playground.iLevelIndex = -1;
    }
    // Like Click, but for any control event and with a message parameter, which for a selection
    // change carries the chosen index.
    void Event(const HashedString& name, const wchar_t* layer, const wchar_t* control, int msgParam = 0) {
        auto* e = new CGameEvent(EVTTYPE_CONTROLS, name, 0.0);
        e->AddParam(L"layerID", Hash(layer));
        e->AddParam(L"ctrlID", Hash(control));
        e->AddParam(L"msgParam", msgParam);
        app->HandleEvent(e);
        delete e;
        g_EventManager.Update(0.0f, 0.0f);
    }

    // Constructed before SetUp runs, so it is in place when the profile is created; the skip test
    // looks for users.dat in it.
    TempFolder folder;
    CApplication* app = nullptr;
    UserProfile* profile = nullptr;
};

TEST_F(FlowTablesTest, PlayOnTheMapOpensTheDetailsOfTheNextLevel) {
    profile->SetProgress(7);
    // The stars are set but the played flag is not, and the never-played layer still opens, so
    // stars alone do not count as having played.
    profile->GetLevelRecord(7)->iStars = 2;
    g_iGameState = GS_MAP;
    Click(L"", L"UI_MAP_BUT_PLAY");
    EXPECT_EQ(g_Map.GetSelectedLevel(), 7);
    // Levels count from zero inside and from one on screen: level 7 must read as text 99 followed
    // by " 8".
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(101)), std::wstring(g_StringsManager.GetText(99)) + L" 8");
    CLayer* details = g_ControlsManager.FindLayer("LAYER_ID_LEVEL_STATS_NEVERPLAYED");
    ASSERT_NE(details, nullptr);
    // The default of -1 cannot be mistaken for a real value, so a property that was not filled
    // fails the check.
    EXPECT_EQ(details->FindControl("CTRL_LEVELSTARS")->GetIntProp(L"nFilledStars", -1), 2);
    EXPECT_EQ(details->FindControl("CTRL_LEVELTASKS")->GetIntProp(L"iLevel", -1), 7);
    // Its play button then starts that level.
    Click(L"LAYER_ID_LEVEL_STATS_NEVERPLAYED", L"BUT_PLAY");
    // The list was not cleared after the first click, so a count of one also proves that opening
    // the details posted nothing.
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0].state, GS_LEVEL);
    EXPECT_EQ(g_posted[0].arg1, 7);
}

TEST_F(FlowTablesTest, ChapterOverviewOpensOnItsSecondPageFromProgressEighty) {
    const SpriteCollection* ui = g_ControlsManager.GetUISprites();
    float fourPictures = 0.0f;
    // The expected scroll is the summed width of the first four pictures, measured from the
    // sprites instead of written down; four pictures 200 wide would give 800.
    for (int frame = 0; frame < 4; ++frame) {
        SpriteRect box;
        ui->GetFrameBBox(&box, 33, frame);
        fourPictures += static_cast<float>(box.w);
    }
    // With zero widths both pages would have the same scroll and the comparison would prove
    // nothing.
    ASSERT_GT(fourPictures, 0.0f);
    const struct Case {
        int progress;
        int scrollIdx;
        float scroll;
    } cases[] = {{79, 0, 0.0f}, {80, 4, fourPictures}, {160, 4, fourPictures}};
    g_iGameState = GS_MAP;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        profile->SetProgress(c.progress);
        Click(L"", L"UI_MAP_BUT_OVERVIEW");
        CLayer* chapters = g_ControlsManager.FindLayer("LAYER_ID_CHAPTERS");
        ASSERT_NE(chapters, nullptr);
        CControl* list = chapters->FindControl("PICLIST_CHAPTERS");
        EXPECT_EQ(list->GetIntProp(L"scrollIdx", -1), c.scrollIdx);
        EXPECT_FLOAT_EQ(list->GetFloatProp(L"scroll", -1.0f), c.scroll);
        // Choosing a picture turns the map to that chapter and closes the overview.
        Event(CONTROLS_SELECTION_CHANGED, L"LAYER_ID_CHAPTERS", L"PICLIST_CHAPTERS", 5);
        // The chosen index 5 arrives as the message parameter and becomes the chapter.
        EXPECT_EQ(g_Map.chapter, 5);
        EXPECT_EQ(g_Map.targetPage, 1);
        EXPECT_EQ(g_Map.pageChangeState, 1);
        // Closing only marks the layer here, so the pointer can still be read; after the forced
        // close below it must not be used, and the next round looks the layer up again.
        EXPECT_TRUE(chapters->IsClosing());
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
        // Ends the page turn by hand, so that the next case has to start one itself to pass.
        g_Map.pageChangeState = 0;
    }
}

// Skipping takes two clicks, a question and its confirmation. Progress moves on only when the
// skipped level equals it: level 6 at progress 6 gives 7, level 3 at progress 6 stays at 6.
TEST_F(FlowTablesTest, SkippingALevelClearsItsResultAndPassesItOnlyWhenItIsTheNewest) {
    const struct Case {
        const char* name;
        const wchar_t* failedLayer;
        int level, progress, progressAfter;
    } cases[] = {
        {"the newest level is passed", L"LAYER_ID_LEVELFAILED_SKIP", 6, 6, 7},
        {"an older level keeps the progress", L"LAYER_ID_LEVELFAILED", 3, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_iGameState = GS_LEVEL;
        g_Playground.iLevelIndex = c.level;
        profile->SetProgress(c.progress);
        // The record starts with a score, stars, the played flag and failures all set, so it shows
        // both what the skip clears and what it keeps.
        LevelRecord* record = profile->GetLevelRecord(c.level);
        *record = LevelRecord{5000, 2, LEVELFLAG_PLAYED, 4, 0};
        // The file may exist from creating the user or from the previous case; once it is removed,
        // finding it again proves that this skip saved.
        std::filesystem::remove(folder.File("users.dat"));
        // Gives the confirmation a second layer to close besides its own dialog. The click below
        // carries only ids, so it may name a layer other than the one shown.
        g_ControlsManager.ShowLayer("LAYER_ID_LEVELFAILED_SKIP", 1.0f, 0, 0);
        Click(c.failedLayer, L"CTRL_BUT_SKIP_LEVEL");
        ASSERT_NE(g_ControlsManager.FindLayer("LAYER_ID_DIALOG_SKIP_SURE"), nullptr);
        StringEntry expected;
        // The expected question is built from string 108 with 12 in placeholder 1, so the test
        // does not depend on the wording.
        g_StringsManager.FormatStringParamInt(&expected, 108, 1, 12);
        EXPECT_EQ(std::wstring(g_StringsManager.GetText(152)), std::wstring(expected.text, expected.length));
        EXPECT_TRUE(g_posted.empty()) << "asking posts nothing";

        Click(L"LAYER_ID_DIALOG_SKIP_SURE", L"CTRL_BUT_SKIP_LEVEL_SURE");
        EXPECT_EQ(record->iStars, 0);
        EXPECT_EQ(record->iBestScore, 0u);
        EXPECT_EQ(record->iFlags, LEVELFLAG_PLAYED) << "the played flag stays";
        EXPECT_EQ(record->iFailures, 4) << "so do the failures";
        EXPECT_EQ(profile->GetProgress(), c.progressAfter);
        EXPECT_TRUE(std::filesystem::exists(folder.File("users.dat")));
        // The layers are still listed at this point but each must already be on its way out.
        for (int i = 0; i < g_ControlsManager.GetLayerCount(); ++i)
            EXPECT_TRUE(g_ControlsManager.GetLayer(i)->IsClosing());
        ASSERT_EQ(g_posted.size(), 1u);
        EXPECT_EQ(g_posted[0].state, GS_MAP);
        // Without this the second case would find the first one's transition when it checks that
        // asking posts nothing.
        g_posted.clear();
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
    }
}

TEST_F(FlowTablesTest, MenuButtonsToggleTheMenuBarOfTheDisplayOfTheState) {
    CCustomInterfaceIGM& igm = GetInGameDisplay();
    // The display holds its bar by a raw pointer, so the old one is deleted before it is replaced;
    // deleting null does nothing.
    delete igm.menuBar;
    igm.menuBar = new CMenuBar();
    delete g_Map.hud.menuBar;
    g_Map.hud.menuBar = new CMenuBar();
    const struct Case {
        const char* name;
        GameState state;
        const wchar_t* button;
        int levelBar, mapBar;  // directions afterwards
        const char* opened;    // layer shown, or null
    } cases[] = {
        {"menu in a level", GS_LEVEL, L"UI_BUT_MENU", 1, -1, nullptr},
        {"menu on the map", GS_MAP, L"UI_BUT_MENU", -1, 1, nullptr},
        {"menu in the main menu does nothing", GS_MAINMENU, L"UI_BUT_MENU", -1, -1, nullptr},
        {"exit in a level asks", GS_LEVEL, L"UI_BUT_EXIT", 1, -1, "LAYER_ID_LEVELQUIT"},
        {"options on the map", GS_MAP, L"UI_BUT_OPTIONS", -1, 1, "LAYER_ID_OPTIONSMM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both bars start at -1 in each case, so a 1 afterwards means that this click turned the
        // bar. Exit and options turn it as well as opening their layer, and in the main menu
        // neither bar reacts.
        igm.menuBar->direction = -1;
        g_Map.hud.menuBar->direction = -1;
        g_iGameState = c.state;
        Click(L"", c.button);
        EXPECT_EQ(igm.menuBar->direction, c.levelBar);
        EXPECT_EQ(g_Map.hud.menuBar->direction, c.mapBar);
        if (c.opened) {
            EXPECT_NE(g_ControlsManager.FindLayer(c.opened), nullptr);
        }
        EXPECT_TRUE(g_posted.empty());
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
    }
    // The displays outlive the test, so they are released instead of being left with its menu
    // bars.
    igm.Release();
    g_Map.hud.Release();
}

} // namespace
