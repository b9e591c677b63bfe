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
#include "support/TempFolder.h"
#include "ui/ControlsManager.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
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
        std::wcsncpy(g_szDataFolder, L"Data", MAX_PATH_CHARS - 1);
        savedApp = g_szAppFolder;
        const std::wstring here = std::filesystem::current_path().wstring() + L"/";
        std::wcsncpy(g_szAppFolder, here.c_str(), MAX_PATH_CHARS - 1);
        ResetGameFrameHooks();
        ASSERT_EQ(InitApplication(), S_OK);
        InstallGameSubsystems();
        device = plat::RenderDevice::CreateHeadless(1024, 768);
        ASSERT_TRUE(device);
        BackBufferDesc bb;
        bb.width = 1024;
        bb.height = 768;
        ASSERT_EQ(OnCreateDevice(device.get(), bb), S_OK);
        ASSERT_EQ(OnResetDevice(device.get(), bb), S_OK);
    }
    void TearDown() override {
        OnLostDevice();
        OnDestroyDevice();
        g_Back.Release();
        ResetGameFrameHooks();
        std::wcsncpy(g_szAppFolder, savedApp.c_str(), MAX_PATH_CHARS - 1);
    }
    void Frame() {
        OnFrameMove(device.get(), 1.0, kFrameTime);
        OnFrameRender(device.get(), 1.0, kFrameTime);
    }
    // Runs frames until the game state is reached; false at the cap.
    bool RunUntilState(GameState state) {
        for (int i = 0; i < kFrameCap; ++i) {
            if (g_iGameState == state && !g_bTransitionActive) return true;
            Frame();
        }
        return false;
    }

    TempFolder folder;
    std::wstring savedApp;
    std::unique_ptr<plat::RenderDevice> device;
};

TEST_F(FlowStartTest, SplashesLoadingAndMainMenuFollowEachOther) {
    SetGameState(GS_SPLASHES, 0, 0);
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
        g_Back.Release();
        ASSERT_EQ(g_Back.SetState(BACK_LEVEL, c.level), 0);
        EXPECT_EQ(g_Back.GetState(), BACK_LEVEL);
        EXPECT_FLOAT_EQ(g_Back.GetFade(), 1.0f);
        g_Back.Update(0.25f);
        EXPECT_FLOAT_EQ(g_Back.GetFade(), 0.5f);
        g_Back.Update(0.5f);
        EXPECT_FLOAT_EQ(g_Back.GetFade(), 0.0f);
    }
}

} // namespace
