#include "game/GameWiring.h"

#include "game/Application.h"
#include "game/Map.h"
#include "game/Tutorial.h"
#include "game/UserProfile.h"
#include "support/TempFolder.h"
#include "ui/CustomInterface.h"
#include "ui/CustomInterfaceIGM.h"

#include "board/BoardServices.h"
#include "board/Playground.h"
#include "core/AppFolders.h"
#include "game/GameFrame.h"
#include "media/ParticlesManager.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "ui/ControlsManager.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>

namespace {

// The generated data tree beside the test, with the strings and fonts the
// interface needs already loaded.
class WiringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::wcsncpy(g_szDataFolder, L"Data", MAX_PATH_CHARS - 1);
        ASSERT_EQ(g_StringsManager.LoadStringsXML(L"Data/strings.xml"), S_OK);
        LoadGameFonts(&g_StringsManager, g_szDataFolder);
    }
    void SetUp() override {
        ResetGameFrameHooks();
        InstallGameSubsystems();
    }
};

TEST_F(WiringTest, LoadingStepOneLoadsParticlesAndTheInterface) {
    GameFrameHooks& h = GetGameFrameHooks();
    ASSERT_NE(h.loadParticlesAndInterface, nullptr);
    EXPECT_EQ(h.loadParticlesAndInterface(), S_OK);
    EXPECT_TRUE(g_ControlsManager.IsLoaded());
    EXPECT_GT(g_ControlsManager.GetDefinitionCount(), 0);
    EXPECT_EQ(g_ParticlesManager.GetCapacity(), 5000);
    EXPECT_TRUE(g_ParticlesManager.GetSprites().IsLoaded());
}

TEST_F(WiringTest, EveryDeviceSlotOfTheLoadedManagersIsFilled) {
    const GameFrameHooks& h = GetGameFrameHooks();
    for (int slot : {DEVOBJ_CONTROLS, DEVOBJ_FONTS, DEVOBJ_PARTICLES, DEVOBJ_BACK, DEVOBJ_BOARD, DEVOBJ_MAP}) {
        SCOPED_TRACE(slot);
        const DeviceObjectHooks& d = h.deviceObjects[slot];
        EXPECT_TRUE(d.create && d.reset && d.lost && d.destroy);
    }
}

// What the board hands its seams lands in the real particle manager, in the
// layer it asked for, and the reset hook clears it again.
TEST_F(WiringTest, BoardParticlesReachTheParticleManager) {
    ASSERT_EQ(GetGameFrameHooks().loadParticlesAndInterface(), S_OK);
    GetGameFrameHooks().particlesReset();
    struct Case {
        const char* name;
        void (*add)();
        int layer;
    };
    const Case cases[] = {
        {"single particle", [] {
             BoardParticle p;
             p.layer = PARTICLE_LAYER_BOARD_PIECES;
             p.lifetime = 1.0f;
             BoardParticles().AddParticle(p);
         },
         PARTICLE_LAYER_BOARD_PIECES},
        {"ring burst", [] {
             BoardBurstArgs b;
             b.kind = BoardBurst::Ring;
             b.layer = PARTICLE_LAYER_BOARD_TOP;
             BoardParticles().AddBurst(b);
         },
         PARTICLE_LAYER_BOARD_TOP},
        {"debris burst", [] {
             BoardBurstArgs b;
             b.kind = BoardBurst::Debris;
             b.layer = 3;
             BoardParticles().AddBurst(b);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = g_ParticlesManager.GetLayerCount(c.layer);
        c.add();
        EXPECT_GT(g_ParticlesManager.GetLayerCount(c.layer), before);
    }
    GetGameFrameHooks().particlesReset();
    for (const Case& c : cases) EXPECT_EQ(g_ParticlesManager.GetLayerCount(c.layer), 0);
}

TEST_F(WiringTest, ScorePopUpsBecomeFloatingTextsOnlyWithALoadedFont) {
    ASSERT_EQ(GetGameFrameHooks().loadParticlesAndInterface(), S_OK);
    g_ParticlesManager.ClearFloatingTexts();
    BoardFloatingText t;
    t.text = L"120";
    t.lifetime = 1.0f;
    t.font = GAME_FONT_FILES[FONT_M_V1].id;
    BoardParticles().AddFloatingText(t);
    EXPECT_EQ(g_ParticlesManager.GetFloatingTextCount(), 1);
    t.font = "FONTID_NOT_THERE";
    BoardParticles().AddFloatingText(t);
    EXPECT_EQ(g_ParticlesManager.GetFloatingTextCount(), 1);
    g_ParticlesManager.ClearFloatingTexts();
}

TEST_F(WiringTest, BoardStringsReadAndWriteTheStringsTable) {
    BoardStrings().SetString(STR_SCORE, L"4321");
    EXPECT_STREQ(g_StringsManager.GetText(STR_SCORE), L"4321");
    EXPECT_EQ(BoardStrings().GetString(STR_SCORE), L"4321");
    EXPECT_EQ(CPlayground::RenderServices().GetString(STR_SCORE), L"4321");
}

TEST_F(WiringTest, RenderServicesFormatAStringPlaceholder) {
    // An entry of our own with a placeholder, so the case does not depend on
    // the wording of strings.xml.
    BoardStrings().SetString(STR_SCORE, L"x{%1}y");
    const std::wstring text = CPlayground::RenderServices().FormatStringParamInt(STR_SCORE, 1, 7);
    EXPECT_EQ(text, L"x7y");
    EXPECT_EQ(CPlayground::RenderServices().FormatStringParamInt(-5, 1, 7), L"");
    EXPECT_EQ(CPlayground::RenderServices().GetUISprites(), g_ControlsManager.GetUISprites());
}

TEST_F(WiringTest, TheBoardAsksTheControlsManagerWhetherALayerBlocks) {
    ASSERT_EQ(GetGameFrameHooks().loadParticlesAndInterface(), S_OK);
    g_ControlsManager.CloseAllLayers(true);
    g_ControlsManager.Update(0.0f);
    EXPECT_EQ(BoardControls().IsBlocking(), g_ControlsManager.IsBlocking());
    EXPECT_FALSE(BoardControls().IsBlocking());
}

// The seams of the board, the displays and the tutorial player that only
// the game itself fills reach the real objects after start-up.
TEST_F(WiringTest, ProfileTutorialAndOptionsSeamsReachTheGame) {
    TempFolder folder;
    CApplication* app = GetApplication();
    while (app->GetUserCount() > 0) app->DeleteUser(0);
    app->CreateUser(L"Ann");
    UserProfile* profile = app->GetCurrentProfile();

    // A level that loads is marked played and users.dat is written.
    BoardProfile().MarkLevelPlayed(3);
    EXPECT_EQ(profile->GetLevelRecord(3)->iFlags & LEVELFLAG_PLAYED, LEVELFLAG_PLAYED);
    EXPECT_TRUE(std::filesystem::exists(folder.File("users.dat")));
    BoardProfile().MarkLevelPlayed(500);  // no such level: nothing, no crash

    // The booster tutorial of the in-game display starts in the real player.
    StopTutorial(true);
    ASSERT_NE(g_pfnHudStartTutorial, nullptr);
    ASSERT_NE(g_pfnHudSetTutorialPointer, nullptr);
    EXPECT_TRUE(g_pfnHudStartTutorial(IGM_TUTORIAL_SLOT_CHARGED, false));
    EXPECT_EQ(g_iTutorialId, IGM_TUTORIAL_SLOT_CHARGED);
    g_pfnHudSetTutorialPointer(39, 330, 39, 300);
    EXPECT_FLOAT_EQ(g_fTutorialPointerY1, 330.0f);
    EXPECT_FALSE(g_pfnHudStartTutorial(IGM_TUTORIAL_SLOT_CHARGED, false)) << "one runs already";
    StopTutorial(true);

    // The map's tutorial speaks in the map's camera.
    ASSERT_TRUE(StartTutorial(118, true));
    for (int i = 0; i < 3; ++i) UpdateTutorial(0.016f);
    EXPECT_EQ(g_pTutorialCamera, g_Map.GetCamera());
    StopTutorial(true);

    EXPECT_EQ(GetGameFrameHooks().showFullscreenChecked, &ShowFullscreenChecked);
}

} // namespace
