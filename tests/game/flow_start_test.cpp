/*
 * Runs the game's start from the splashes to the main menu by calling the real move and render
 * callbacks with a fixed time step, and checks what the background, the layers and the profiles
 * look like on the way. Each test starts a headless game on its own device and stops it
 * afterwards. The objects under test are globals, so cases that share a test reset layers, users
 * or background themselves. States are reached by running frames, because the game moves from one
 * to the next on its own.
 */
#include "game/Application.h"
#include "game/Back.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Startup.h"

#include "core/AppFolders.h"
#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "framework/Framework.h"
#include "platform/RenderDevice.h"
#include "support/DataTreeFolders.h"
#include "support/HeadlessGame.h"
#include "support/TempFolder.h"
#include "ui/ControlsManager.h"
#include "ui/Control.h"
#include "ui/Layer.h"
#include "media/StringsManager.h"
#include "game/UserProfile.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr float kFrameTime = 0.04f;
constexpr int kFrameCap = 3000;

// The real frame callbacks over the generated data tree on a headless device.
class FlowStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = plat::RenderDevice::CreateHeadless(1024, 768);
        // The device is dereferenced on the next line, so a failed creation has to end the set-up
        // here.
        ASSERT_TRUE(device);
        ASSERT_TRUE(StartHeadlessGame(*device, 1024, 768));
    }
    void TearDown() override {
        StopHeadlessGame();
    }
    void Frame() {
        OnFrameMove(device.get(), 1.0, kFrameTime);
        OnFrameRender(device.get(), 1.0, kFrameTime);
    }
    // Runs frames until the game state is reached; false at the cap.
    bool RunUntilState(GameState state) { return RunFramesUntilState(state, [this] { Frame(); }, kFrameCap); }

    TempFolder folder;
    DataTreeFolders folders;
    std::unique_ptr<plat::RenderDevice> device;
};

TEST_F(FlowStartTest, SplashesLoadingAndMainMenuFollowEachOther) {
    SetGameState(GS_SPLASHES, 0, 0);
    // The background is compared at each step right after the game state changes, so it must have
    // switched within the same frame.
    EXPECT_EQ(g_Back.GetState(), BACK_SPLASHES);
    ASSERT_TRUE(RunUntilState(GS_DEVSPLASH));
    EXPECT_EQ(g_Back.GetState(), BACK_DEVSPLASH);
    ASSERT_TRUE(RunUntilState(GS_LOADING));
    EXPECT_EQ(g_Back.GetState(), BACK_LOADING);
    ASSERT_TRUE(RunUntilState(GS_MAINMENU));
    EXPECT_EQ(g_Back.GetState(), BACK_MAINMENU);
    // The loading stages ran: the interface is there.
    EXPECT_TRUE(g_ControlsManager.IsLoaded());
    EXPECT_EQ(g_iLoadingStage, 3);
}

TEST_F(FlowStartTest, TheMenuLayersOpenOnceTheSceneHasFadedIn) {
    SetGameState(GS_SPLASHES, 0, 0);
    ASSERT_TRUE(RunUntilState(GS_MAINMENU));
    EXPECT_EQ(g_ControlsManager.FindLayer("LAYER_ID_MAINMENU"), nullptr);
    // At most 40 frames, or 1.6 seconds; the loop leaves early once the fade is complete, and the
    // check below fails if the time was not enough.
    for (int i = 0; i < 40 && g_Back.GetFade() < 1.0f; ++i) Frame();
    EXPECT_FLOAT_EQ(g_Back.GetFade(), 1.0f);
    EXPECT_NE(g_ControlsManager.FindLayer("LAYER_ID_MAINMENU"), nullptr);
    // No profile yet: the first-time name dialog opens with it.
    if (!GetApplication()->GetCurrentProfile()) {
        EXPECT_NE(g_ControlsManager.FindLayer("LAYER_ID_USERNAME_FIRSTTIME"), nullptr);
    }
}

TEST_F(FlowStartTest, LevelBackgroundFollowsTheChapterAndZoomsOut) {
    const struct {
        int level;
    } cases[] = {{0}, {19}, {140}, {159}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Each case starts from a released background, so nothing loaded for the level before can
        // carry over.
        g_Back.Release();
        ASSERT_EQ(g_Back.SetState(BACK_LEVEL, c.level), 0);
        EXPECT_EQ(g_Back.GetState(), BACK_LEVEL);
        EXPECT_FLOAT_EQ(g_Back.GetFade(), 1.0f);
        g_Back.Update(0.25f);
        // The fade falls by 2 per second: 0.25 seconds take it from 1 to 0.5. The next 0.5 seconds
        // would take it to -0.5, so the last check also shows that it stops at 0.
        EXPECT_FLOAT_EQ(g_Back.GetFade(), 0.5f);
        g_Back.Update(0.5f);
        EXPECT_FLOAT_EQ(g_Back.GetFade(), 0.0f);
    }
}

// A press on the welcome text opens the profile list, once the menu has
// faded in and only while a profile exists.
TEST_F(FlowStartTest, WelcomeTextOpensTheProfileListWithTheCurrentProfileChosen) {
    CApplication* app = GetApplication();
    SetGameState(GS_SPLASHES, 0, 0);
    ASSERT_TRUE(RunUntilState(GS_MAINMENU));
    const struct Case {
        const char* name;
        int profiles;     // the last one is current
        bool fadedIn;
        float worldY;     // where the press lands, below the top of the screen
        bool opens;
    } cases[] = {
        {"no profile: nothing", 0, true, 20.0f, false},
        {"before the fade-in ends: nothing", 2, false, 20.0f, false},
        {"on the text", 2, true, 20.0f, true},
        {"below the text's band", 2, true, 70.0f, false},
        {"six profiles: create is disabled", 6, true, 50.0f, true},
    };
    const wchar_t* names[] = {L"Ann", L"Ben", L"Cid", L"Dot", L"Eve", L"Fay"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (app->GetUserCount() > 0) app->DeleteUser(0);
        for (int i = 0; i < c.profiles; ++i) app->CreateUser(names[i]);
        // A profile list left open by the previous case would be found below and hide a press that
        // did nothing.
        g_ControlsManager.CloseAllLayers(true);
        g_ControlsManager.Update(0.0f);
        // Sets the fade directly instead of waiting for it; 0.7 leaves it unfinished, which must
        // block the press.
        g_Back.fade = c.fadedIn ? 1.0f : 0.7f;
        plat::Vector2 screen{};
        // The text's place is given in world units, so the background camera converts it to the
        // pixels the mouse callback expects.
        g_Back.camera.WorldToScreen(&screen, 683.0f, c.worldY);
        // Press and release each get a frame of their own, since both in one frame could cancel
        // out before the game looked.
        OnMouse(true, false, false, false, false, 0, static_cast<int>(screen.x), static_cast<int>(screen.y));
        Frame();
        OnMouse(false, false, false, false, false, 0, static_cast<int>(screen.x), static_cast<int>(screen.y));
        Frame();
        CLayer* list = g_ControlsManager.FindLayer("LAYER_ID_USERNAME_LIST");
        EXPECT_EQ(list != nullptr, c.opens);
        if (!list) continue;
        // Indices count from zero and the newest profile is current, so two profiles select entry
        // 1 and six select entry 5, which is also the highest index allowed.
        EXPECT_EQ(list->FindControl("CTRL_USERNAME_LIST")->GetIntProp(L"selIdx", -1), c.profiles - 1);
        EXPECT_EQ(list->FindControl("CTRL_USERNAME_LIST")->GetIntProp(L"selIdxMax", -1), c.profiles - 1);
        EXPECT_EQ(list->FindControl("BUT_CREATE_USER")->disabled, c.profiles >= 6);
        // The list is one string with a line per profile in order of creation; its first seven
        // characters are two names of three letters and the line break.
        EXPECT_EQ(std::wstring(g_StringsManager.GetText(67)).substr(0, 7), L"Ann\nBen");
    }
}

} // namespace
