// What a player sees of the world map and of every tutorial, at the two
// layout widths (1024 and 1366 by 768): the real frame callbacks over the
// generated data tree on a headless device. Each screen is written as a PNG
// into the build tree (screens/) for review, and checked: tutorial texts fit
// their boxes, the boxes fit the screen, the pointers point at what their
// texts speak of and leave the moves counter in sight, the scripted swaps do
// what their texts say, level 1's node lies whole on screen and clear of the
// cover, the node stars never run together and the total score keeps clear
// of its label.

#include "board/BoardEffect.h"
#include "board/BoardServices.h"
#include "board/LevelFile.h"
#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/RandomGenerator.h"
#include "core/EventManager.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/Back.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Map.h"
#include "game/Startup.h"
#include "game/Tutorial.h"
#include "game/TutorialScript.h"
#include "game/UserProfile.h"
#include "media/CameraTransform.h"
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "media/TextLayout.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "support/DataTreeFolders.h"
#include "support/HeadlessGame.h"
#include "support/TempFolder.h"
#include "ui/ControlsManager.h"
#include "ui/CustomInterfaceIGM.h"
#include "ui/CustomInterfaceMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kFrameTime = 0.04f;
constexpr int kFrameCap = 3000;
constexpr float kScreenHalf = 384.0f;
constexpr int kBoxRim = 26;
// A best score of the size level 1 pays with its bonus phase.
constexpr uint32_t kLongBestScore = 1234567;  // the text box's frame reaches this far beyond its rectangle

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    bool Overlaps(const Box& o) const { return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom(); }
    bool Inside(const Box& o) const { return x >= o.x && y >= o.y && Right() <= o.Right() && Bottom() <= o.Bottom(); }
    bool Contains(float px, float py) const { return px >= x && px <= Right() && py >= y && py <= Bottom(); }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

Box FrameBox(const SpriteCollection& sheet, int anim, int step, float atX, float atY) {
    SpriteRect r;
    sheet.GetFrameBBox(&r, anim, step);
    return {atX + static_cast<float>(r.x), atY + static_cast<float>(r.y), static_cast<float>(r.w),
            static_cast<float>(r.h)};
}

// What the screen's camera shows, in its own world units.
Box Visible(const CCameraTransform& camera) {
    const FloatRect v = camera.GetVisibleRect();
    return {v.x, v.y, v.w, v.h};
}

std::vector<uint8_t> ReadLevel(int i) {
    std::ifstream in("Data/levels/level" + std::to_string(i) + ".zob", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScreensTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        width = GetParam();
        DXUTResetFrameworkState();
        static int s_width;
        s_width = width;
        DXUTSetDesktopQuery([](int& w, int& h) {
            w = s_width;
            h = 768;
            return true;
        });
        device = plat::RenderDevice::CreateHeadless(width, 768);
        ASSERT_TRUE(device);
        ASSERT_TRUE(StartHeadlessGame(*device, width, 768));
        // The same boards and effects on every run.
        g_Random.Seed(16);
        SRand15(16);
        ASSERT_FLOAT_EQ(g_rcLayout.w, static_cast<float>(width));
        DXUTSetMouseFunc(OnMouse, true);
        SetGameState(GS_SPLASHES, 0, 0);
        ASSERT_TRUE(RunUntilState(GS_MAINMENU));
        app = GetApplication();
        app->CreateUser(L"Tester");
        profile = app->GetCurrentProfile();
        ASSERT_NE(profile, nullptr);
        std::filesystem::create_directories(std::string(ZOBBO_BINARY_DIR) + "/screens");
    }
    void TearDown() override {
        SetGameState(GS_MAINMENU, 0, 0);
        while (app && app->GetUserCount() > 0) app->DeleteUser(0);
        StopHeadlessGame();
        DXUTSetDesktopQuery(nullptr);
        DXUTResetFrameworkState();
    }

    void Frame(bool render = false) {
        OnFrameMove(device.get(), 1.0, kFrameTime);
        if (render) OnFrameRender(device.get(), 1.0, kFrameTime);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool RunUntilState(GameState state) { return RunFramesUntilState(state, [this] { Frame(); }, kFrameCap); }
    // A quick click at a point of the screen: pressed and released before
    // the next frame, as a touchpad tap gives it, through the platform's pump
    // and the framework's window procedure.
    void Click(float x, float y) {
        for (const auto type : {plat::MessageType::LeftButtonDown, plat::MessageType::LeftButtonUp}) {
            plat::WindowMessage m;
            m.type = type;
            m.x = static_cast<int>(x);
            m.y = static_cast<int>(y);
            m.buttons = type == plat::MessageType::LeftButtonDown ? unsigned(plat::MouseLeft) : 0u;
            plat::PostMessage(m);
        }
        plat::WindowMessage m;
        while (plat::PollMessage(m)) DXUTWindowProc(m);
        Frames(4);
    }
    // The profile: progress, every tutorial seen but the ones asked for, and
    // a best score for every level played so the totals are long.
    void SetProfile(int progress, std::set<int> unseen) {
        for (int id = PROFILE_TUTORIAL_FIRST; id <= PROFILE_TUTORIAL_LAST; ++id)
            profile->values[id] = unseen.count(id) ? 0 : 1;
        for (int i = 0; i < LEVEL_COUNT; ++i) {
            profile->levels[i] = LevelRecord{};
            if (i < progress) {
                profile->levels[i].iBestScore = kLongBestScore;
                profile->levels[i].iStars = static_cast<uint8_t>(1 + i % 3);
                profile->levels[i].iFlags = LEVELFLAG_PLAYED;
            }
        }
        profile->SetProgress(progress);
        profile->UpdateTotals();
    }
    std::string Name(const std::string& what) const { return what + "_" + std::to_string(width); }
    void Save(const std::string& what) {
        OnFrameRender(device.get(), 1.0, kFrameTime);
        const std::string path = std::string(ZOBBO_BINARY_DIR) + "/screens/" + Name(what) + ".png";
        plat::Image image;
        device->ReadPixels(image);
        ASSERT_GT(image.width, 0) << path;
        ASSERT_TRUE(plat::SavePng(path, image)) << path;
    }

    // Frames until a tutorial box shows its text in full; false at the cap.
    bool RunUntilBoxShown() {
        for (int i = 0; i < 400; ++i) {
            if (g_iTutorialPosition >= 0 && g_bTutorialStepStarted && g_iTutorialFadeDir == 2) return true;
            Frame();
        }
        return false;
    }

    // The shown box: every line of its text within the box width, the box
    // with its frame, portrait and continue mark on screen and in its half
    // of the screen, the continue mark beside the text.
    void CheckBox(const std::string& what) {
        SCOPED_TRACE(what);
        const int string = g_iTutorialString;
        ASSERT_GE(string, 0);
        const CTexturedFont* font = g_pFonts[FONT_M_V2];
        ASSERT_NE(font, nullptr);
        const StringEntry* text = g_StringsManager.GetEntry(string);
        ASSERT_NE(text, nullptr);
        const IntRect& r = g_rcTutorialBox;
        TextLine line;
        int lines = 0;
        for (int32_t start = 0; NextWrappedLine(*font, text->glyphs, text->length, start, r.w, &line);
             start = line.next) {
            ++lines;
            EXPECT_LE(line.width, r.w) << "string " << string << ", line " << lines << " is wider than its box";
        }
        EXPECT_GE(lines, 1);
        SpriteCollection* ui = g_ControlsManager.GetUISprites();
        SpriteRect portrait;
        ui->GetFrameBounds(&portrait, TUT_ANIM_PORTRAIT, TUT_PORTRAIT_BOUNDS_STEP);
        const float h21 = static_cast<float>(portrait.w / 2);
        const Box frame{static_cast<float>(r.x) - h21 - kBoxRim, static_cast<float>(r.y - kBoxRim),
                        static_cast<float>(r.w) + h21 + 2 * kBoxRim, static_cast<float>(r.h + 2 * kBoxRim)};
        const Box owl{static_cast<float>(r.x) - 2 * h21, static_cast<float>(r.y + r.h / 2 - portrait.h / 2),
                      static_cast<float>(portrait.w), static_cast<float>(portrait.h)};
        const Box screen = Visible(*app->GetCamera());
        EXPECT_TRUE(frame.Inside(screen)) << "box " << frame << " off the screen " << screen;
        EXPECT_TRUE(owl.Inside(screen)) << "portrait " << owl << " off the screen " << screen;
        const bool upper = frame.Bottom() <= kScreenHalf;
        EXPECT_TRUE(upper || frame.y >= kScreenHalf) << "box " << frame << " straddles the middle";
        if (g_iGameState == GS_LEVEL) {
            // the in-game display's goals and score stay in view beside the text
            const Box panel = FrameBox(g_Playground.hudSprites, IGM_ANIM_PANEL, 0, screen.x, screen.y);
            EXPECT_FALSE(frame.Overlaps(panel)) << "box " << frame << " over the panel " << panel;
            EXPECT_FALSE(owl.Overlaps(panel)) << "portrait " << owl << " over the panel " << panel;
        }
        if (g_bTutorialContinueMark) {
            const Box mark = FrameBox(*ui, TUT_ANIM_CONTINUE, 0, static_cast<float>(r.x + r.w), static_cast<float>(r.y));
            const Box textArea{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                               static_cast<float>(r.h)};
            EXPECT_TRUE(mark.Inside(screen)) << "continue mark off the screen";
            EXPECT_FALSE(mark.Overlaps(textArea)) << "continue mark over the text";
        }
    }

    // The pointer of the current pointer step, in screen units: its tip and
    // where it points.
    struct Pointer {
        plat::Vector2 tip{}, along{}, back{};  // back: from the tip to the far end of its swing
    };
    Pointer CurrentPointer() {
        CCameraTransform* appCamera = app->GetCamera();
        CCameraTransform* cam = g_pTutorialCamera ? g_pTutorialCamera : appCamera;
        const plat::Vector2 a = GetTutorialAnchor();
        plat::Vector2 p1, p2;
        cam->WorldToCamera(&p1, g_fTutorialPointerX1 + a.x, g_fTutorialPointerY1 + a.y, appCamera);
        cam->WorldToCamera(&p2, g_fTutorialPointerX2 + a.x, g_fTutorialPointerY2 + a.y, appCamera);
        Pointer p;
        appCamera->WorldToScreen(&p.tip, p1.x, p1.y);
        plat::Vector2 far;
        appCamera->WorldToScreen(&far, p2.x, p2.y);
        const float dx = p.tip.x - far.x, dy = p.tip.y - far.y, len = std::hypot(dx, dy);
        p.along = {dx / len, dy / len};
        p.back = {far.x - p.tip.x, far.y - p.tip.y};
        return p;
    }
    // The pointer points at a box (screen units): a point a little ahead of
    // its tip lies inside it.
    static bool PointsAt(const Pointer& p, const Box& target) {
        for (float k = 0.0f; k <= 40.0f; k += 2.0f)
            if (target.Contains(p.tip.x + p.along.x * k, p.tip.y + p.along.y * k)) return true;
        return false;
    }
    // Whether the pointer's body ever covers a box during its swing: 84
    // units long at full size, a head 32 long widening to 40, then a shaft
    // 18 wide, with its outline.
    static bool Covers(const Pointer& p, const Box& avoid) {
        for (float s = 0.0f; s <= 1.0f; s += 0.125f) {
            const float scale = 0.8f + 0.2f * s;
            const plat::Vector2 tip{p.tip.x + p.back.x * s, p.tip.y + p.back.y * s};
            for (float k = 0.0f; k <= 82.0f * scale; k += 2.0f) {
                const float head = 32.0f * scale;
                const float half = (k <= head ? 20.0f * scale * k / head : 9.0f * scale) + 1.5f;
                const float cx = tip.x - p.along.x * k, cy = tip.y - p.along.y * k;
                const float dx = std::max({avoid.x - cx, 0.0f, cx - avoid.Right()});
                const float dy = std::max({avoid.y - cy, 0.0f, cy - avoid.Bottom()});
                if (dx * dx + dy * dy < half * half) return true;
            }
        }
        return false;
    }

    // The map's total score: beside its label, clear of it and of the
    // overview button, inside the info panel.
    void CheckMapTotal() {
        IntPair label{}, total{};
        g_pFonts[FONT_S_V2]->MeasureString(&label, 48);
        g_pFonts[FONT_L_V2]->MeasureString(&total, STR_PROFILE_TOTAL_SCORE);
        const float drawn = std::min(static_cast<float>(total.x), static_cast<float>(MapTotalScoreWidth(label.x)));
        const Box labelBox{MAPHUD_LABEL_X - label.x / 2.0f, 10, static_cast<float>(label.x),
                           static_cast<float>(label.y)};
        const Box totalBox{MAPHUD_TOTAL_SCORE_X - drawn / 2.0f, 10, drawn, static_cast<float>(total.y)};
        EXPECT_FALSE(labelBox.Overlaps(totalBox)) << "the total score runs into its label";
        const Box panel = FrameBox(*g_Map.hud.sheet, MAPHUD_ANIM_PANEL, 0, 0, 0);
        EXPECT_TRUE(totalBox.Inside(panel)) << "the total score leaves its panel";
        EXPECT_TRUE(labelBox.Inside(panel)) << "the label leaves its panel";
        const Box overview = FrameBox(*g_Map.hud.sheet, MAPHUD_ANIM_OVERVIEW, 0, 0, 0);
        EXPECT_FALSE(overview.Overlaps(labelBox)) << "the overview button covers the label";
    }

    CCustomInterfaceIGM* Hud() {
        auto* adapter = dynamic_cast<CBoardHudAdapter*>(&BoardHudService());
        return adapter ? adapter->hud : nullptr;
    }
    // A point of the in-game panel (animation 0) or a slot's icon, on screen.
    Box HudScreenBox(const Box& inDisplay) {
        CCustomInterfaceIGM* hud = Hud();
        const Box v = Visible(hud->camera);
        plat::Vector2 a, b;
        hud->camera.WorldToScreen(&a, inDisplay.x + std::trunc(v.x), inDisplay.y + std::trunc(v.y));
        hud->camera.WorldToScreen(&b, inDisplay.Right() + std::trunc(v.x), inDisplay.Bottom() + std::trunc(v.y));
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    Box PanelPointBox(int point, float halfW, float halfH) {
        SpritePoint p;
        Hud()->sheet->GetPoint(IGM_ANIM_PANEL, 0, point, &p);
        return HudScreenBox({static_cast<float>(p.X) - halfW, static_cast<float>(p.Y) - halfH, 2 * halfW, 2 * halfH});
    }
    Box SlotBox(int slot) {
        const PowerupSlot& s = Hud()->slots[slot];
        return HudScreenBox(FrameBox(*Hud()->sheet, s.anim, s.step, std::trunc(s.x), std::trunc(s.y)));
    }
    // The moves counter (or a timed level's clock) as drawn: its text centred on point 0.
    Box MovesBox() {
        StringEntry text;
        g_StringsManager.FormatStringText(&text, HudLimitText(g_Playground));
        IntPair size{};
        g_pFonts[FONT_L_V2]->MeasureText(&size, &text);
        const float w = std::min(static_cast<float>(size.x), IGM_LIMIT_FIT_WIDTH);  // shrunk to fit
        const float h = static_cast<float>(size.y) * (size.x > 0 ? w / static_cast<float>(size.x) : 1.0f);
        return PanelPointBox(0, w / 2.0f, h / 2.0f);
    }
    Box CellScreenBox(int x, int y) {
        plat::Vector2 a, b;
        g_Playground.boardCamera.WorldToScreen(&a, static_cast<float>(x * TUT_BOARD_CELL),
                                               static_cast<float>(y * TUT_BOARD_CELL));
        g_Playground.boardCamera.WorldToScreen(&b, static_cast<float>((x + 1) * TUT_BOARD_CELL),
                                               static_cast<float>((y + 1) * TUT_BOARD_CELL));
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    void ClickCell(int x, int y) {
        const Box c = CellScreenBox(x, y);
        Click(c.x + c.w / 2, c.y + c.h / 2);
    }
    // Frames until the board waits for the next move, or the level has ended.
    bool RunUntilBoardIdle() {
        for (int i = 0; i < 600; ++i) {
            if (g_Playground.iBoardState == BOARD_INPUT && g_Playground.iSubState == 0) return true;
            if (g_Playground.iLevelResult != LEVEL_RESULT_NONE) return true;
            Frame();
        }
        return false;
    }
    void StartLevel(int level, std::set<int> unseen) {
        SetProfile(level, unseen);
        SetGameState(GS_LEVEL, level, 0);
        ASSERT_EQ(g_iGameState, GS_LEVEL);
        ASSERT_EQ(g_Playground.iLevelIndex, level);
    }
    void StartMap(int progress, std::set<int> unseen) {
        SetProfile(progress, unseen);
        SetGameState(GS_MAP, 0, 0);
        ASSERT_EQ(g_iGameState, GS_MAP);
        Frames(30);
    }
    // A press anywhere ends a text or pointer step: here above the board
    // and the map's nodes, away from every button.
    void Continue() { Click(static_cast<float>(width) / 2.0f, 8.0f); }

    int width = 0;
    TempFolder folder;
    DataTreeFolders folders;
    std::unique_ptr<plat::RenderDevice> device;
    CApplication* app = nullptr;
    UserProfile* profile = nullptr;
};

TEST_P(ScreensTest, TheFirstLevelsTeachWhatTheirSwapsAndPointersShow) {
    struct Case {
        int level;
        int tutorial;
        BoardPos a, b;
    };
    const Case cases[] = {{0, 108, {6, 6}, {7, 6}}, {1, 109, {6, 5}, {6, 6}}, {2, 116, {5, 5}, {6, 6}},
                          {3, 110, {5, 6}, {6, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        StartLevel(c.level, {c.tutorial});
        ASSERT_TRUE(RunUntilBoxShown());
        ASSERT_EQ(g_iTutorialId, c.tutorial);
        BoardPos a, b;
        ASSERT_TRUE(GetTutorialSwap(&a, &b));
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        CheckBox("swap text");
        // The cells of the swap stay in sight beside the box.
        const Box screen{0, 0, static_cast<float>(width), 768};
        for (const BoardPos& p : {a, b}) EXPECT_TRUE(CellScreenBox(p.x, p.y).Inside(screen));
        Save("level" + std::to_string(c.level + 1) + "_swap");

        // The player makes the swap with two quick clicks.
        const int tasksBefore = g_Playground.iCounters[28];
        ClickCell(a.x, a.y);
        ClickCell(b.x, b.y);
        EXPECT_FALSE(GetTutorialSwap(nullptr, nullptr)) << "the swap did not end the step";
        ASSERT_TRUE(RunUntilBoardIdle()) << "board state " << g_Playground.iBoardState << "/" << g_Playground.iSubState
                                         << ", moves used " << g_Playground.iMovesUsed;
        int linePowers = 0, blastPowers = 0;
        for (int y = 0; y < BOARD_SIZE; ++y)
            for (int x = 0; x < BOARD_SIZE; ++x) {
                const BoardCell* cell = g_Playground.GetCell(x, y);
                if (!cell || !cell->pToken) continue;
                linePowers += cell->pToken->iPower >= 1 && cell->pToken->iPower <= 4;
                blastPowers += cell->pToken->iPower == 6;
            }
        EXPECT_EQ(g_Playground.iMovesUsed, 1);
        switch (c.level) {
        case 0: EXPECT_GE(g_Playground.iCounters[0], 3) << "three of a kind cleared"; break;
        case 1: EXPECT_GE(linePowers, 1) << "four in a row make a line power"; break;
        case 2: EXPECT_GE(blastPowers, 1) << "five in a row make a blast power"; break;
        default: EXPECT_EQ(g_Playground.iCounters[28], tasksBefore + 1) << "the row and column combo"; break;
        }

    }
}

TEST_P(ScreensTest, BoosterPointersPointAtTheirSlots) {
    struct Case {
        int level;
        int tutorial;
        int slot;
    };
    const Case cases[] = {{4, 111, 0}, {9, 112, 1}, {14, 113, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        StartLevel(c.level, {c.tutorial, IGM_TUTORIAL_SLOT_CHARGED});
        ASSERT_TRUE(RunUntilBoxShown());
        ASSERT_EQ(g_iTutorialId, c.tutorial);
        CheckBox("booster text");
        const Pointer p = CurrentPointer();
        EXPECT_TRUE(PointsAt(p, SlotBox(c.slot))) << "the pointer misses slot " << c.slot;
        EXPECT_FALSE(Covers(p, MovesBox()));
        Save("level" + std::to_string(c.level + 1) + "_booster");
        Continue();
        Frames(20);
        if (c.slot == 0) {
            // The first full charge of the first slot.
            CCustomInterfaceIGM* hud = Hud();
            hud->AddCharge(hud->slots[0].type, hud->slots[0].needed);
            ASSERT_TRUE(RunUntilBoxShown());
            ASSERT_EQ(g_iTutorialId, IGM_TUTORIAL_SLOT_CHARGED);
            CheckBox("charged text");
            EXPECT_TRUE(PointsAt(CurrentPointer(), SlotBox(0)));
            Save("level5_booster_charged");
            Continue();
        }
    }
}

TEST_P(ScreensTest, ATimedLevelShowsItsClockWhereMovesShowElsewhere) {
    // Level 8 runs against the clock: "Time" over the time left, which
    // counts down and stays in the box the moves have on other levels.
    StartLevel(7, {});
    ASSERT_TRUE(g_Playground.bTimed);
    Frames(60);  // past the opening banners and the panel's slide-in
    g_ControlsManager.CloseAllLayers(true);
    StopTutorial(true);
    EXPECT_EQ(HudLimitLabel(g_Playground), 51);
    EXPECT_STREQ(g_StringsManager.GetText(51), L"Time");
    const std::wstring clock = HudLimitText(g_Playground);
    EXPECT_EQ(clock.size(), 4u) << "m:ss";
    EXPECT_EQ(clock[1], L':');
    Save("level8_timed");
    // The moves box the panel art paints, from (134, 12) to (226, 100).
    const Box movesArea = HudScreenBox({134, 12, 92, 88});
    for (float left : {g_Playground.fTimeLimit, 599.0f}) {  // this level's clock, the longest under ten minutes
        g_Playground.fTimeLeft = left;
        EXPECT_TRUE(MovesBox().Inside(movesArea)) << left << " s: " << MovesBox() << " leaves " << movesArea;
    }
}

TEST_P(ScreensTest, FirstSightTutorialsFitTheirBoxes) {
    // The first level of each kind of token, lock or cell the board explains.
    struct Feature {
        int tutorial;
        bool (*has)(const LevelFileCell&);
    };
    const Feature features[] = {
        {100, [](const LevelFileCell& c) { return c.token >= 14 && c.token <= 16; }},
        {101, [](const LevelFileCell& c) { return c.token == 7; }},
        {102, [](const LevelFileCell& c) { return c.token == 10; }},
        {103, [](const LevelFileCell& c) { return c.token == 11; }},
        {104, [](const LevelFileCell& c) { return c.token == 8; }},
        {105, [](const LevelFileCell& c) { return c.extra == LEVEL_EXTRA_LOCK1 || c.extra == LEVEL_EXTRA_LOCK2; }},
        {106, [](const LevelFileCell& c) { return c.extra == LEVEL_EXTRA_LOCK3; }},
        {107, [](const LevelFileCell& c) { return c.token == 9; }},
        {114, [](const LevelFileCell& c) {
             return c.tile > 0 && c.gravity != LEVEL_GRAVITY_DOWN && c.gravity != LEVEL_GRAVITY_NONE;
         }},
        {115, [](const LevelFileCell& c) { return c.special == LEVEL_SPECIAL_MORPH; }},
    };
    for (const Feature& f : features) {
        // Levels 10 and 15 begin with a booster tutorial instead.
        int level = -1;
        for (int i = 5; i < LEVEL_COUNT && level < 0; ++i) {
            if (i == 9 || i == 14) continue;
            LevelDescription d;
            ASSERT_TRUE(ParseLevelFile(ReadLevel(i), &d));
            for (int y = 0; y < LEVEL_GRID && level < 0; ++y)
                for (int x = 0; x < LEVEL_GRID && level < 0; ++x)
                    if (f.has(d.Cell(x, y))) level = i;
        }
        SCOPED_TRACE("tutorial " + std::to_string(f.tutorial) + " on level " + std::to_string(level + 1));
        ASSERT_GE(level, 0) << "no level shows it";
        StartLevel(level, {f.tutorial});
        ASSERT_TRUE(RunUntilBoxShown());
        ASSERT_EQ(g_iTutorialId, f.tutorial);
        CheckBox("first sight");
        Save("tutorial" + std::to_string(f.tutorial));
        Continue();
    }
}

TEST_P(ScreensTest, MapTutorialsFitAndPointAtTheirButtons) {
    StartMap(0, {118});
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE("map tutorial step " + std::to_string(step));
        ASSERT_TRUE(RunUntilBoxShown());
        CheckBox("map text");
        Save("map_tutorial118_" + std::to_string(step + 1));
        if (step < 4) Continue();
    }
    ASSERT_EQ(GetTutorialWord(g_iTutorialPosition), TUT_TEXT_POINTER);
    CCustomInterfaceMap& hud = g_Map.hud;
    const Box v = Visible(hud.camera);
    auto hudBox = [&](int anim, float ox, float oy) {
        const Box b = FrameBox(hud.sheet ? *hud.sheet : g_Map.interfaceSheet, anim, 0, std::trunc(ox), std::trunc(oy));
        plat::Vector2 p, q;
        hud.camera.WorldToScreen(&p, b.x, b.y);
        hud.camera.WorldToScreen(&q, b.Right(), b.Bottom());
        return Box{p.x, p.y, q.x - p.x, q.y - p.y};
    };
    EXPECT_TRUE(PointsAt(CurrentPointer(), hudBox(MAPHUD_ANIM_PLAY, v.Right(), v.Bottom())))
        << "the first level's pointer misses the play button";
    Continue();

    StartMap(80, {119});
    ASSERT_TRUE(RunUntilBoxShown());
    CheckBox("second page");
    Save("map_tutorial119_1");
    Continue();
    ASSERT_TRUE(RunUntilBoxShown());
    CheckBox("overview");
    EXPECT_TRUE(PointsAt(CurrentPointer(), hudBox(MAPHUD_ANIM_OVERVIEW, v.x, v.y)))
        << "the overview pointer misses its button";
    Save("map_tutorial119_2");
    Continue();

    StartMap(160, {120});
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(RunUntilBoxShown());
        CheckBox("all done");
        Save("map_tutorial120_" + std::to_string(step + 1));
        Continue();
    }
}

TEST_P(ScreensTest, TheMapShowsLevelOneWholeAndItsLabelsApart) {
    // The first visit: the camera on level 1, which lies whole on screen and
    // clear of the cover pieces, with its neighbour.
    StartMap(0, {});
    Save("map_first_visit");
    const Box screen{0, 0, static_cast<float>(width), 768};
    auto nodeBox = [&](int node) {
        SpritePoint p;
        g_Map.pageSheet.GetPoint(0, 0, node, &p);
        return FrameBox(g_Map.commonSheet, 0, 0, static_cast<float>(p.X), static_cast<float>(p.Y));
    };
    auto onScreen = [&](const Box& world) {
        plat::Vector2 a, b;
        g_Map.camera.WorldToScreen(&a, world.x, world.y);
        g_Map.camera.WorldToScreen(&b, world.Right(), world.Bottom());
        return Box{a.x, a.y, b.x - a.x, b.y - a.y};
    };
    for (int node : {0, 1}) EXPECT_TRUE(onScreen(nodeBox(node)).Inside(screen)) << "node " << node << " off screen";
    // No cover piece, wobbling up to 10 units each way, reaches a node of the
    // chapter in reach.
    for (int d = 0; d < g_Map.decorations.GetSize(); ++d) {
        const SpriteAnimInstance* piece = g_Map.decorations[d];
        Box cover = FrameBox(g_Map.commonSheet, piece->iAnim, piece->iFrame, piece->fX, piece->fY);
        cover = {cover.x - 10, cover.y - 10, cover.w + 20, cover.h + 20};
        for (int node = 0; node < 20; ++node)
            EXPECT_FALSE(cover.Overlaps(nodeBox(node))) << "cover piece " << d << " over node " << node;
    }

    // Later: stars under every played node, a long total score.
    StartMap(75, {});
    Save("map_page1");
    const int nodes = g_Map.pageSheet.GetPointsCount(0, 0);
    ASSERT_EQ(nodes, 80);
    std::vector<Box> stars, marks;
    for (int node = 0; node < nodes; ++node) {
        SpritePoint p;
        g_Map.pageSheet.GetPoint(0, 0, node, &p);
        stars.push_back(FrameBox(g_Map.commonSheet, 1, 2, static_cast<float>(p.X), static_cast<float>(p.Y)));
        marks.push_back(nodeBox(node));
    }
    for (int i = 0; i < nodes; ++i)
        for (int j = i + 1; j < nodes; ++j) {
            EXPECT_FALSE(stars[i].Overlaps(stars[j])) << "the stars of nodes " << i << " and " << j << " run together";
            EXPECT_FALSE(stars[i].Overlaps(marks[j]) || stars[j].Overlaps(marks[i]))
                << "the stars of one of nodes " << i << " and " << j << " lie on the other";
        }
    ASSERT_GE(std::wcslen(g_StringsManager.GetText(STR_PROFILE_TOTAL_SCORE)), 7u) << "a long total to show";
    CheckMapTotal();
}

TEST_P(ScreensTest, MillionScoresFitTheirPlaces) {
    // Level 1 pays about a million once the bonus phase has fired the moves
    // left; a player with such scores on every level reaches nine digits.
    // (The level-end window, laid out from the screen's centre, has its own
    // check beside its other pictures.)
    const uint32_t score = kLongBestScore;
    StartLevel(0, {});
    Frames(125);  // past the opening banners and the panel's slide-in
    g_ControlsManager.CloseAllLayers(true);
    StopTutorial(true);
    g_Playground.iScore = score;
    g_Playground.ShowScore();
    Hud()->shownScore = static_cast<float>(score);
    Save("level1_score_million");
    {
        // Drawn at most 200 wide, centred on point 3, inside the score box
        // the panel art paints from (14, 188) to (226, 302).
        IntPair size{};
        g_pFonts[FONT_L_V2]->MeasureString(&size, STR_SCORE);
        EXPECT_LE(size.x, 200) << "seven digits shrink";
        const float w = std::min(static_cast<float>(size.x), 200.0f);
        const Box drawn = PanelPointBox(3, w / 2.0f, static_cast<float>(size.y) / 2.0f);
        EXPECT_TRUE(drawn.Inside(HudScreenBox({14, 188, 212, 114}))) << drawn;
    }

    // The map's total of the whole first page and of both.
    for (int progress : {80, 160}) {
        SCOPED_TRACE(progress);
        StartMap(progress, {});
        Save("map_total_" + std::to_string(progress));
        EXPECT_EQ(std::wstring(g_StringsManager.GetText(STR_PROFILE_TOTAL_SCORE)),
                  std::to_wstring(static_cast<uint64_t>(score) * static_cast<uint64_t>(progress)));
        CheckMapTotal();
    }
}

INSTANTIATE_TEST_SUITE_P(LayoutWidths, ScreensTest, ::testing::Values(1024, 1366),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

} // namespace
