// The tutorial player: the script table, a script walked frame by frame with a
// fixed frame time, the scripted swap, stopping, the seen flags of the
// profile, and the overlay drawn on the software renderer.

#include "board/BoardEffect.h"
#include "board/BoardServices.h"
#include "board/Playground.h"
#include "core/EventParam.h"
#include "game/Application.h"
#include "game/GameFrame.h"
#include "game/Tutorial.h"
#include "game/TutorialBoardAdapter.h"
#include "game/TutorialScript.h"
#include "game/UserProfile.h"
#include "media/CameraTransform.h"
#include "media/SpriteCollection.h"
#include "platform/SpriteBatch.h"

#include "support/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 600;

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = GetApplication();
        app->GetCamera()->Setup(0.0f, 0.0f, 1024.0f, 768.0f, 768, 512.0f, 384.0f, 1.0f);
        app->GetCamera()->Update(0.0f, false, 0.0f, 0.0f, 0.0f);
        app->CreateUser(L"Tutor");
        profile = app->GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        StopTutorial(true);
        g_iTutorialFadeDir = 0;
        SetTutorialPointer(0.0f, 0.0f, 0.0f, 0.0f);
        ClearBoardEffects();
        Release();
    }
    void TearDown() override {
        StopTutorial(true);
        ClearBoardEffects();
        SetBoardTutorials(nullptr);
        while (app->GetUserCount() > 0) app->DeleteUser(0);
        Release();
    }
    static void ClearBoardEffects() { g_Playground.FreeEffects(); }
    static void Release() {
        g_iLeftState = 0;
        g_iMouseX = 0;
        g_iMouseY = 0;
    }
    static void Frame() { UpdateTutorial(kFrame); }
    static void Press() {
        g_iLeftState = 1;
        Frame();
        g_iLeftState = 0;
    }
    // Frames until the opcode at the script position is op (capped).
    static bool RunUntilOpcode(int32_t op) {
        for (int i = 0; i < kMaxFrames && g_iTutorialPosition >= 0; ++i) {
            if (GetTutorialWord(g_iTutorialPosition) == op) return true;
            Frame();
        }
        return false;
    }

    CApplication* app = nullptr;
    UserProfile* profile = nullptr;
};

TEST(TutorialScriptTable, EveryScriptIsFoundAndWalksToItsEnd) {
    // Each tutorial's id and the strings its text steps show, in order.
    struct Case {
        int id;
        std::vector<int> strings;
    };
    const Case cases[] = {
        {108, {130, 131}}, {109, {132}}, {116, {133}}, {110, {134}}, {112, {137}}, {113, {138}},
        {111, {135}},      {117, {136}}, {100, {122}}, {101, {123}}, {102, {124}}, {103, {125}},
        {106, {128}},      {104, {126}}, {105, {127}}, {107, {129}}, {114, {140}}, {115, {139}},
        {118, {141, 142, 143, 144, 145}}, {119, {146, 147}}, {120, {148, 149}},
    };
    int last = -1;
    for (const Case& c : cases) {
        const int start = FindTutorialScript(c.id);
        ASSERT_GE(start, 0) << c.id;
        EXPECT_GT(start, last) << "scripts keep the table order, " << c.id;
        last = start;
        std::vector<int> seen;
        int i = start;
        for (int guard = 0; guard < TUTORIAL_SCRIPT_WORDS && GetTutorialWord(i) != TUT_END; ++guard) {
            const int32_t op = GetTutorialWord(i);
            if (op == TUT_TEXT || op == TUT_TEXT_POINTER || op == TUT_SWAP) seen.push_back(GetTutorialWord(i + 1));
            i += GetTutorialStepSize(op);
            ASSERT_NE(GetTutorialWord(i), TUT_START) << c.id << " runs into the next script";
        }
        EXPECT_EQ(GetTutorialWord(i), TUT_END) << c.id;
        EXPECT_EQ(seen, c.strings) << c.id;
    }
    // The table closes with one more end word and nine zeros.
    EXPECT_EQ(TutorialScript[TUTORIAL_SCRIPT_WORDS - 10], TUT_END);
    EXPECT_EQ(TutorialScript[TUTORIAL_SCRIPT_WORDS - 11], TUT_END);
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(TutorialScript[TUTORIAL_SCRIPT_WORDS - k], 0);
    EXPECT_EQ(FindTutorialScript(121), -1);
    EXPECT_EQ(FindTutorialScript(0), -1);
}

TEST_F(TutorialTest, FirstLevelScriptRunsFrameByFrame) {
    ASSERT_TRUE(StartTutorial(108, false));
    EXPECT_EQ(profile->values[108], 1) << "seen from its start";
    // Start, camera, lock, continue mark: one frame each, no text yet.
    Frame();
    Frame();
    EXPECT_EQ(g_pTutorialCamera, &g_Playground.boardCamera);
    Frame();
    EXPECT_TRUE(g_bTutorialInputLock);
    EXPECT_TRUE(IsTutorialInputLocked());
    Frame();
    EXPECT_FALSE(g_bTutorialContinueMark);
    EXPECT_EQ(g_iTutorialString, -1);
    ASSERT_EQ(GetTutorialWord(g_iTutorialPosition), TUT_SWAP);

    // The swap step shows its text and fades in over a third of a second.
    Frame();
    EXPECT_EQ(g_iTutorialString, 130);
    EXPECT_TRUE(g_bTutorialStepStarted);
    EXPECT_EQ(g_iTutorialFadeDir, 1);
    EXPECT_NE(g_Playground.FindEffect(EFFECT_HINT), nullptr) << "the swap is hinted on the board";
    for (int i = 0; i < 18; ++i) Frame();
    EXPECT_LT(g_fTutorialBoxFade, 1.0f);
    EXPECT_EQ(g_iTutorialFadeDir, 1);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(g_fTutorialBoxFade, 1.0f);
    EXPECT_EQ(g_iTutorialFadeDir, 2);

    // A press anywhere does not end the swap step; the board's swap does.
    const int swapAt = g_iTutorialPosition;
    Press();
    Frame();
    EXPECT_EQ(g_iTutorialPosition, swapAt);
    g_Playground.AddEffect(EFFECT_SWAP, BoardPos{6, 6}, BoardPos{7, 6}, EventParam(0), EventParam(0), 0);
    Frame();
    EXPECT_EQ(g_iTutorialPosition, swapAt + 6);
    ClearBoardEffects();

    // The box fades out before the next step starts.
    ASSERT_EQ(GetTutorialWord(g_iTutorialPosition), TUT_WAIT_FADE);
    Frame();
    EXPECT_EQ(g_iTutorialFadeDir, -1);
    ASSERT_TRUE(RunUntilOpcode(TUT_CAMERA));
    EXPECT_LE(g_fTutorialBoxFade, 0.0f);
    Frame();
    EXPECT_EQ(g_pTutorialCamera, app->GetCamera());
    Frame();
    EXPECT_TRUE(g_bTutorialContinueMark);

    // The pointer step uses its own points; a press anywhere ends the tutorial.
    Frame();
    EXPECT_EQ(g_iTutorialString, 131);
    EXPECT_FLOAT_EQ(g_fTutorialPointerX1, 100.0f);
    EXPECT_FLOAT_EQ(g_fTutorialPointerY1, 50.0f);
    EXPECT_FLOAT_EQ(g_fTutorialPointerX2, 115.0f);
    EXPECT_FLOAT_EQ(g_fTutorialPointerY2, 65.0f);
    Frame();
    EXPECT_EQ(GetTutorialWord(g_iTutorialPosition), TUT_TEXT_POINTER);
    Press();
    ASSERT_EQ(GetTutorialWord(g_iTutorialPosition), TUT_END);
    Frame();
    EXPECT_EQ(g_iTutorialPosition, -1);
    EXPECT_EQ(g_iTutorialId, 0);
    EXPECT_FALSE(g_bTutorialInputLock);
    EXPECT_EQ(g_iTutorialFadeDir, -1);
    EXPECT_EQ(g_iTutorialString, 131) << "the box fades out with its text";
}

TEST_F(TutorialTest, ContinueMarkClickNeedsThePressEdgeOverTheMark) {
    // A swap step ends only by the board's swap or a continue-mark click, so
    // it shows the click alone: with the mark on, only the press edge over
    // the mark ends it.
    ASSERT_TRUE(StartTutorial(109, true));
    ASSERT_TRUE(RunUntilOpcode(TUT_SWAP));
    Frame();
    ASSERT_TRUE(g_bTutorialStepStarted);
    g_bTutorialContinueMark = true;
    const int at = g_iTutorialPosition;
    // The mark sits at the box's right edge (an empty sheet: a zero-size box).
    plat::Vector2 mark;
    app->GetCamera()->WorldToScreen(&mark, static_cast<float>(g_rcTutorialBox.x + g_rcTutorialBox.w),
                                    static_cast<float>(g_rcTutorialBox.y));
    struct Case {
        int state;
        bool overMark;
        bool ends;
    };
    const Case cases[] = {
        {1, false, false}, {2, true, false}, {3, true, false}, {0, true, false}, {1, true, true}};
    for (const Case& c : cases) {
        g_iMouseX = c.overMark ? static_cast<int>(mark.x) : 5;
        g_iMouseY = c.overMark ? static_cast<int>(mark.y) : 5;
        g_iLeftState = c.state;
        Frame();
        EXPECT_EQ(g_iTutorialPosition != at, c.ends) << "left state " << c.state << " over " << c.overMark;
    }
    // Without the mark the same press does nothing.
    StopTutorial(true);
    ASSERT_TRUE(StartTutorial(109, true));
    ASSERT_TRUE(RunUntilOpcode(TUT_SWAP));
    Frame();
    const int again = g_iTutorialPosition;
    g_iMouseX = static_cast<int>(mark.x);
    g_iMouseY = static_cast<int>(mark.y);
    Press();
    EXPECT_EQ(g_iTutorialPosition, again);
}

TEST_F(TutorialTest, ScriptedSwapOffersOnlyItsCells) {
    // The same cells the generated tutorial levels are checked against.
    struct Case {
        int id;
        BoardPos a, b;
    };
    const Case cases[] = {
        {108, {6, 6}, {7, 6}}, {109, {6, 5}, {6, 6}}, {116, {5, 5}, {6, 6}}, {110, {5, 6}, {6, 6}}};
    for (const Case& c : cases) {
        StopTutorial(true);
        ASSERT_TRUE(StartTutorial(c.id, true)) << c.id;
        BoardPos a, b;
        EXPECT_FALSE(GetTutorialSwap(&a, &b)) << "not yet at the swap step, " << c.id;
        ASSERT_TRUE(RunUntilOpcode(TUT_SWAP)) << c.id;
        ASSERT_TRUE(GetTutorialSwap(&a, &b));
        EXPECT_EQ(a, c.a) << c.id;
        EXPECT_EQ(b, c.b) << c.id;
        // Presses elsewhere leave the step waiting; only a swap effect ends it.
        Frame();
        for (int i = 0; i < 5; ++i) Press();
        EXPECT_TRUE(GetTutorialSwap(&a, &b)) << c.id;
        g_Playground.AddEffect(EFFECT_COMBO_SWAP, c.a, c.b, EventParam(0), EventParam(0), 0);
        Frame();
        ClearBoardEffects();
        EXPECT_FALSE(GetTutorialSwap(&a, &b)) << c.id;
    }
    StopTutorial(true);
    EXPECT_FALSE(GetTutorialSwap(nullptr, nullptr));
}

TEST_F(TutorialTest, StopResetsEveryField) {
    for (const bool hideNow : {true, false}) {
        StopTutorial(true);
        ASSERT_TRUE(StartTutorial(118, true));
        // Into the first text: lock on, map camera chosen, box shown.
        ASSERT_TRUE(RunUntilOpcode(TUT_TEXT));
        Frame();
        for (int i = 0; i < 30; ++i) Frame();
        ASSERT_TRUE(g_bTutorialInputLock);
        ASSERT_GT(g_fTutorialBoxFade, 0.9f);
        CCameraTransform other;
        g_pTutorialCamera = &other;
        StopTutorial(hideNow);
        EXPECT_EQ(g_iTutorialPosition, -1);
        EXPECT_EQ(g_iTutorialId, 0);
        EXPECT_FALSE(g_bTutorialInputLock);
        EXPECT_EQ(g_iTutorialFadeDir, -1);
        EXPECT_FALSE(g_bTutorialStepStarted);
        if (hideNow) {
            EXPECT_EQ(g_iTutorialString, -1);
            EXPECT_EQ(g_fTutorialBoxFade, 0.0f);
            EXPECT_EQ(g_pTutorialCamera, app->GetCamera());
        } else {
            EXPECT_EQ(g_iTutorialString, 141) << "fades out with its last text";
            EXPECT_GT(g_fTutorialBoxFade, 0.9f);
            g_pTutorialCamera = app->GetCamera();
        }
        EXPECT_EQ(profile->values[118], 1) << "stopped early, still seen";
    }
}

TEST_F(TutorialTest, StartRefusesSeenRunningAndUnknown) {
    profile->values[118] = 1;
    EXPECT_FALSE(StartTutorial(118, false));
    EXPECT_EQ(g_iTutorialPosition, -1);
    EXPECT_TRUE(StartTutorial(118, true));
    const int at = g_iTutorialPosition;
    EXPECT_FALSE(StartTutorial(119, true)) << "one runs already";
    EXPECT_EQ(g_iTutorialPosition, at);
    EXPECT_EQ(profile->values[119], 0);
    StopTutorial(true);
    EXPECT_FALSE(StartTutorial(150, true));
    EXPECT_EQ(g_iTutorialPosition, -1);
    EXPECT_EQ(g_iTutorialId, 0);
}

TEST_F(TutorialTest, FirstSightThroughBoardSeamStartsEachOnce) {
    InstallTutorialBoardAdapter();
    const int ids[] = {100, 101, 102, 103, 104, 105, 106, 107, 114, 115};
    for (const int id : ids) {
        EXPECT_EQ(profile->values[id], 0) << id;
        BoardTutorials().StartTutorial(id);
        EXPECT_TRUE(BoardTutorials().IsTutorialRunning()) << id;
        EXPECT_EQ(g_iTutorialId, id);
        EXPECT_EQ(profile->values[id], 1) << id;
        BoardTutorials().StopTutorial();
        EXPECT_FALSE(BoardTutorials().IsTutorialRunning()) << id;
        BoardTutorials().StartTutorial(id);
        EXPECT_FALSE(BoardTutorials().IsTutorialRunning()) << "seen: not again, " << id;
    }
}

TEST_F(TutorialTest, EndMarksSeenAndLeavesTheBoxFading) {
    // A new start while the old box fades starts at once with the fade reset.
    ASSERT_TRUE(StartTutorial(114, false));
    profile->values[114] = 0;  // only the end word sets it now
    ASSERT_TRUE(RunUntilOpcode(TUT_TEXT));
    Frame();
    for (int i = 0; i < 30; ++i) Frame();
    Press();
    ASSERT_EQ(GetTutorialWord(g_iTutorialPosition), TUT_END);
    Frame();
    EXPECT_EQ(profile->values[114], 1);
    EXPECT_EQ(g_iTutorialPosition, -1);
    EXPECT_GT(g_fTutorialBoxFade, 0.1f);
    ASSERT_TRUE(StartTutorial(115, false));
    EXPECT_EQ(g_fTutorialBoxFade, 0.0f);
    EXPECT_EQ(GetTutorialWord(g_iTutorialPosition + 1), 115);
}

TEST_F(TutorialTest, PointerStepPointsAndBoxPlacement) {
    // No font in this test: the measured height is 0, so the lower-half box
    // sits at (384 - 0) / 2 + 384 and the upper-half one 384 above.
    struct Case {
        int id;
        bool usePointer;  // set the caller's points first
        float x1, y1, x2, y2;
        float wantX1, wantY1;
        int wantBoxY;
    };
    const Case cases[] = {
        {117, true, 10.0f, 200.0f, 10.0f, 170.0f, 10.0f, 200.0f, 576},
        {117, true, 10.0f, 400.0f, 10.0f, 370.0f, 10.0f, 400.0f, 192},
        {111, true, 10.0f, 400.0f, 10.0f, 370.0f, 40.0f, 330.0f, 576},
    };
    for (const Case& c : cases) {
        StopTutorial(true);
        ASSERT_TRUE(StartTutorial(c.id, true));
        if (c.usePointer) SetTutorialPointer(c.x1, c.y1, c.x2, c.y2);
        ASSERT_TRUE(RunUntilOpcode(TUT_TEXT_POINTER));
        Frame();
        EXPECT_FLOAT_EQ(g_fTutorialPointerX1, c.wantX1) << c.id;
        EXPECT_FLOAT_EQ(g_fTutorialPointerY1, c.wantY1) << c.id;
        EXPECT_EQ(g_rcTutorialBox.x, 433);
        EXPECT_EQ(g_rcTutorialBox.w, 500);
        EXPECT_EQ(g_rcTutorialBox.y, c.wantBoxY) << c.id << " y1 " << c.y1;
    }
}

TEST_F(TutorialTest, AnchorFollowsAlignment) {
    struct Case {
        int alignX, alignY;
        float x, y;
    };
    const FloatRect r = app->GetCamera()->GetVisibleRect();
    const Case cases[] = {
        {TUT_ALIGN_NEAR, TUT_ALIGN_NEAR, r.x, r.y},
        {TUT_ALIGN_CENTRE, TUT_ALIGN_FAR, r.x + r.w / 2.0f, r.y + r.h},
        {TUT_ALIGN_FAR, TUT_ALIGN_CENTRE, r.x + r.w, r.y + r.h / 2.0f},
    };
    ASSERT_GT(r.w, 0.0f);
    for (const Case& c : cases) {
        g_iTutorialAlignX = c.alignX;
        g_iTutorialAlignY = c.alignY;
        const plat::Vector2 a = GetTutorialAnchor();
        EXPECT_FLOAT_EQ(a.x, c.x);
        EXPECT_FLOAT_EQ(a.y, c.y);
    }
    // Another camera anchors on its bounds.
    CCameraTransform board;
    board.SetBounds(10.0f, 20.0f, 300.0f, 400.0f, true, 0, 0.0f, 0.0f);
    g_pTutorialCamera = &board;
    g_iTutorialAlignX = TUT_ALIGN_FAR;
    g_iTutorialAlignY = TUT_ALIGN_NEAR;
    const plat::Vector2 a = GetTutorialAnchor();
    EXPECT_FLOAT_EQ(a.x, 310.0f);
    EXPECT_FLOAT_EQ(a.y, 20.0f);
    g_pTutorialCamera = app->GetCamera();
}

TEST_F(TutorialTest, OverlayDrawsWithoutSheetsAtEveryStep) {
    HeadlessRenderer screen;
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    auto batch = std::make_unique<plat::SpriteBatch>(screen.Device());
    g_pSprite = batch.get();
    ASSERT_TRUE(batch->Begin());
    // Idle with no box: nothing to do, the view camera untouched.
    SetViewCamera(&screen.Device(), &g_Playground.boardCamera);
    RenderTutorial(&screen.Device(), 0.5f);
    EXPECT_EQ(GetViewCamera(), &g_Playground.boardCamera);
    // The swap, its fade-out and the pointer step of the first level.
    ASSERT_TRUE(StartTutorial(108, true));
    const int32_t steps[] = {TUT_SWAP, TUT_WAIT_FADE, TUT_TEXT_POINTER};
    for (const int32_t op : steps) {
        ASSERT_TRUE(RunUntilOpcode(op));
        for (int i = 0; i < 10; ++i) {
            Frame();
            RenderTutorial(&screen.Device(), 0.1f * static_cast<float>(i));
            EXPECT_EQ(GetViewCamera(), app->GetCamera()) << "the application camera is left on the device";
            EXPECT_TRUE(plat::MatrixIsIdentity(batch->GetTransform()));
        }
        if (op == TUT_SWAP) {
            g_Playground.AddEffect(EFFECT_SWAP, BoardPos{6, 6}, BoardPos{7, 6}, EventParam(0), EventParam(0), 0);
            Frame();
            ClearBoardEffects();
        }
    }
    batch->End();
    g_pSprite = nullptr;
}

TEST_F(TutorialTest, SwapArrowIsDrawnAdditivelyFromTheTileSheet) {
    HeadlessRenderer screen;
    ASSERT_TRUE(screen.Ok()) << screen.Error();
    // A small tile sheet: animation 10 with six one-module frames of one
    // 8 x 8 image, so the arrow frames 4 and 5 exist.
    SpriteCollection& tiles = g_Playground.tilesSprites;
    tiles.images.resize(1);
    tiles.images[0].texture = screen.SolidTexture(8, 8, 0xFFFFFFFFu);
    SpriteFrameModule module;
    module.right = 8;
    module.bottom = 8;
    module.W = 8;
    module.H = 8;
    tiles.frameModules.assign(1, module);
    SpriteAnimFrame frame;
    frame.frameModuleCount = 1;
    frame.frameModules = {0};
    tiles.animFrames.assign(6, frame);
    tiles.animations.resize(TUT_TILES_ANIM_ARROW + 1);
    tiles.animations[TUT_TILES_ANIM_ARROW].frameCount = 6;
    tiles.animations[TUT_TILES_ANIM_ARROW].frames = {0, 1, 2, 3, 4, 5};
    tiles.loaded = true;
    auto batch = std::make_unique<plat::SpriteBatch>(screen.Device());
    g_pSprite = batch.get();
    int additive = 0;
    screen.Device().SetDrawCallObserver(
        [&additive](const plat::DrawCallRecord& r) { additive += r.blend == plat::BlendMode::Additive; });
    ASSERT_TRUE(batch->Begin());
    ASSERT_TRUE(StartTutorial(108, true));
    // Before the swap step nothing is drawn additively.
    Frame();
    RenderTutorial(&screen.Device(), 0.0f);
    EXPECT_EQ(additive, 0);
    ASSERT_TRUE(RunUntilOpcode(TUT_SWAP));
    Frame();
    RenderTutorial(&screen.Device(), 0.0f);
    EXPECT_GT(additive, 0) << "the arrow over cell (6, 6)";
    batch->End();
    screen.Device().SetDrawCallObserver(nullptr);
    g_pSprite = nullptr;
    tiles.Destroy();
}

} // namespace
