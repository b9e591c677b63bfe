// The level windows, the banners and the loading bar in the real game over the
// generated data: the frame callbacks run from the splashes through loading on
// the software renderer, then the screens are reached the way the game reaches
// them. The screenshots land in the build tree's screenshots/ folder for a
// person to review; the checks read their pixels.

#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/EventManager.h"
#include "core/TickBank.h"
#include "framework/Framework.h"
#include "game/Application.h"
#include "game/Back.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Map.h"
#include "game/Startup.h"
#include "game/Tutorial.h"
#include "game/UserProfile.h"
#include "media/CameraTransform.h"
#include "media/ParticlesManager.h"
#include "media/SpriteDraw.h"
#include "media/TextEffect.h"
#include "platform/SpriteBatch.h"
#include "media/StringsManager.h"
#include "media/TexturedFontsManager.h"
#include "core/TextConvert.h"
#include "support/DataTreeFolders.h"
#include "support/HeadlessGame.h"
#include "support/HeadlessRenderer.h"
#include "support/TempFolder.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/GamePanelControls.h"
#include "ui/InterfaceIds.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>

namespace {

constexpr float kFrameTime = 1.0f / 30.0f;
constexpr int kFrameCap = 3000;

std::string ShotPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ZOBBO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

int Brightness(uint32_t argb) { return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)); }

class LevelWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Ok()) << screen.Error();
        ASSERT_TRUE(StartHeadlessGame(screen.Device(), screen.Width(), screen.Height()));
    }
    void TearDown() override {
        g_ControlsManager.CloseAllLayers(true);
        StopHeadlessGame();
    }
    void Move() { OnFrameMove(&screen.Device(), 1.0, kFrameTime); }
    void Render() { OnFrameRender(&screen.Device(), 1.0, kFrameTime); }
    void Frame() {
        Move();
        Render();
    }
    // Game time without drawing, for the waits; a check or a shot draws once.
    void Frames(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrameTime) Move();
    }
    bool Shot(const std::string& name) {
        Render();
        return screen.SaveFrame(ShotPath(name));
    }
    bool RunUntilState(GameState state) { return RunFramesUntilState(state, [this] { Move(); }, kFrameCap); }
    // Splashes, loading, main menu: the interface, fonts, particles and level
    // summaries are then the game's own.
    void ReachMainMenu() {
        SetGameState(GS_SPLASHES, 0, 0);
        ASSERT_TRUE(RunUntilState(GS_MAINMENU));
        ASSERT_TRUE(g_ControlsManager.IsLoaded());
        g_ControlsManager.CloseAllLayers(true);
        Frame();
    }
    UserProfile* MakePlayer(int progress) {
        CApplication* app = GetApplication();
        app->CreateUser(L"Robin");
        UserProfile* p = app->GetCurrentProfile();
        p->SetProgress(progress);
        p->UpdateTotals();
        return p;
    }
    void PostState(GameState state, int arg1) {
        auto* e = new CGameEvent(EVTTYPE_GAMESTATE, GAMESTATE_CHANGE, 0.0);
        e->AddParam(L"newGameState", state);
        e->AddParam(L"arg1", arg1);
        g_EventManager.Post(e);
    }
    // A real press and release at a screen point, each seen by a frame.
    void Click(int x, int y) {
        OnMouse(false, false, false, false, false, 0, x, y);
        Move();
        OnMouse(true, false, false, false, false, 0, x, y);
        Move();
        OnMouse(false, false, false, false, false, 0, x, y);
        Move();
        Move();
    }
    // Where a level's node of the shown map page is on the screen.
    bool NodeOnScreen(int level, int* x, int* y) {
        SpritePoint p;
        if (FAILED(g_Map.pageSheet.GetPoint(MAP_ANIM_PAGE, 0, level % MAP_LEVELS_PER_PAGE, &p))) return false;
        plat::Vector2 s;
        g_Map.GetCamera()->WorldToScreen(&s, static_cast<float>(p.X), static_cast<float>(p.Y));
        *x = static_cast<int>(s.x);
        *y = static_cast<int>(s.y);
        return true;
    }
    // The brightest dot of a rectangle of the last frame.
    int MaxBrightness(int x0, int y0, int w, int h) const {
        const plat::Image frame = screen.Capture();
        int best = 0;
        for (int y = std::max(0, y0); y < std::min(frame.height, y0 + h); ++y)
            for (int x = std::max(0, x0); x < std::min(frame.width, x0 + w); ++x)
                best = std::max(best, Brightness(frame.pixels[static_cast<size_t>(y * frame.width + x)]));
        return best;
    }

    TempFolder folder;
    DataTreeFolders folders;
    HeadlessRenderer screen{1024, 768};
};


TEST_F(LevelWindowsTest, TheGameGivesTheWindowsItsProfileAndLevelGoals) {
    EXPECT_EQ(GetGamePanelControlHooks().update, UpdateGamePanelControl);
    EXPECT_EQ(GetGamePanelControlHooks().render, RenderGamePanelControl);
    const GamePanelSources& sources = GetGamePanelSources();
    ASSERT_NE(sources.progress, nullptr);
    ASSERT_NE(sources.levelTasks, nullptr);
    CApplication* app = GetApplication();
    app->SetCurrentProfile(nullptr);
    EXPECT_EQ(sources.progress(), 0);
    MakePlayer(45);
    EXPECT_EQ(sources.progress(), 45);

    LevelSummary& goals = *app->GetLevelSummary(7);
    goals.count = 2;
    goals.kind[0] = 3;
    goals.target[0] = 25;
    goals.kind[1] = 40;
    goals.target[1] = 6;
    GamePanelTasks shown;
    ASSERT_TRUE(sources.levelTasks(7, &shown));
    EXPECT_EQ(shown.count, 2);
    EXPECT_EQ(shown.kind[1], 40);
    EXPECT_EQ(shown.target[0], 25);
    EXPECT_FALSE(sources.levelTasks(160, &shown));
    EXPECT_FALSE(sources.levelTasks(-1, &shown));
}

TEST_F(LevelWindowsTest, WonLevelCountsItsStarsAndScore) {
    ReachMainMenu();
    MakePlayer(0);
    PostState(GS_LEVEL, 0);
    ASSERT_TRUE(RunUntilState(GS_LEVEL));
    Frames(5.0f);  // the intro and its banners go by
    g_ControlsManager.CloseAllLayers(true);
    Frame();

    // The last case is of the size level 1 pays with its bonus phase: both
    // scores keep to their labels at full size, inside the window.
    const struct {
        int stars;
        uint32_t score;
        const char* shot;
    } cases[] = {{1, 4200, "level_won_1_stars"}, {3, 4200, "level_won_3_stars"}, {3, 1234567, "level_won_million"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        g_ControlsManager.CloseAllLayers(true);
        g_ParticlesManager.Reset();
        Frame();
        // The board stops a running tutorial when the level ends.
        StopTutorial(true);
        g_Playground.iStars = c.stars;
        g_Playground.iScore = c.score;
        g_Playground.ShowLevelEnd(LEVEL_RESULT_WON);
        g_Playground.iBoardState = BOARD_FINISHED;
        CLayer* win = g_ControlsManager.FindLayer("LAYER_ID_LEVEL_WIN");
        ASSERT_NE(win, nullptr);
        CControl* window = win->FindControl("CTRL_LEVELFINISHED_WINDOW");
        ASSERT_NE(window, nullptr);
        Frames(1.0f);
        EXPECT_FLOAT_EQ(window->GetFloatProp(L"fStarsTimer", 0.0f), static_cast<float>(c.stars));
        const double halfway = std::stod(g_StringsManager.GetText(UI_STRING_LEVEL_SCORE_SHOWN)) / c.score;
        EXPECT_GT(halfway, 1500.0 / 4200.0);
        EXPECT_LT(halfway, 2700.0 / 4200.0);
        Frames(1.5f);
        const std::wstring full = std::to_wstring(c.score);
        EXPECT_EQ(std::wstring(g_StringsManager.GetText(UI_STRING_LEVEL_SCORE_SHOWN)), full);
        EXPECT_EQ(std::wstring(g_StringsManager.GetText(UI_STRING_TOTAL_SCORE_SHOWN)), full) << "the best score";
        IntRect frame{};
        int labels = 0;
        for (const CControl* control : win->controls)
            if (control->Is(ControlType::Window)) control->GetRect(&frame);
        for (const CControl* control : win->controls) {
            const int str = control->GetIntProp(L"stringID", -1);
            if (!control->Is(ControlType::Label) ||
                (str != UI_STRING_LEVEL_SCORE_SHOWN && str != UI_STRING_TOTAL_SCORE_SHOWN))
                continue;
            ++labels;
            IntRect r{};
            control->GetRect(&r);
            const CTexturedFont* font = CControl::s_pFonts->GetFontByIdx(control->GetIntProp(L"FontID", -1));
            ASSERT_NE(font, nullptr);
            IntPair size{};
            font->MeasureString(&size, str);
            EXPECT_LE(size.x, r.w) << "string " << str << " is squeezed into its label";
            EXPECT_LE(size.y, r.h) << "string " << str;
            EXPECT_TRUE(r.x >= frame.x && r.x + r.w <= frame.x + frame.w) << "string " << str << " leaves the window";
        }
        EXPECT_EQ(labels, 2) << "the level score and the best score";
        EXPECT_TRUE(Shot(c.shot));
    }
}

TEST_F(LevelWindowsTest, LevelDetailsShowStarsAndGoals) {
    ReachMainMenu();
    UserProfile* player = MakePlayer(3);
    LevelRecord* played = player->GetLevelRecord(0);
    played->iStars = 2;
    played->iBestScore = 3870;
    played->iFlags = LEVELFLAG_PLAYED;
    player->UpdateTotals();
    PostState(GS_MAP, 0);
    ASSERT_TRUE(RunUntilState(GS_MAP));
    Frames(1.0f);

    const struct {
        int level;
        const char* layer;
        const char* shot;
    } cases[] = {{0, "LAYER_ID_LEVEL_STATS", "level_details_played"},
                 {3, "LAYER_ID_LEVEL_STATS_NEVERPLAYED", "level_details_new"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        int x = 0, y = 0;
        ASSERT_TRUE(NodeOnScreen(c.level, &x, &y));
        Click(x, y);
        CLayer* details = g_ControlsManager.FindLayer(c.layer);
        ASSERT_NE(details, nullptr);
        Frames(0.5f);
        EXPECT_TRUE(Shot(c.shot));
        g_ControlsManager.CloseAllLayers(true);
        Frames(0.2f);
    }
}

TEST_F(LevelWindowsTest, ChapterOverviewShowsTheStrip) {
    ReachMainMenu();
    MakePlayer(45);
    PostState(GS_MAP, 0);
    ASSERT_TRUE(RunUntilState(GS_MAP));
    Frames(0.5f);
    ASSERT_GE(g_ControlsManager.ShowLayerOnce("LAYER_ID_CHAPTERS", 0.0f, 0, 0), 0);
    Frames(0.5f);
    EXPECT_TRUE(Shot("chapter_overview"));
}

TEST_F(LevelWindowsTest, ChapterTitlesFitTheirPictures) {
    ReachMainMenu();
    const CTexturedFont* font = g_TexturedFontsManager.GetFont("FONTID_M_V2");
    ASSERT_NE(font, nullptr);
    SpriteCollection* ui = g_ControlsManager.GetUISprites();
    ASSERT_GE(ui->GetFramesCount(UI_ANIM_CHAPTER_PICTURES), CHAPTER_COUNT + 1);
    for (int i = 0; i < CHAPTER_COUNT; ++i) {
        SpriteRect picture;
        ui->GetFrameBBox(&picture, UI_ANIM_CHAPTER_PICTURES, i);
        IntPair size{};
        font->MeasureString(&size, UI_STRING_CHAPTER_TITLE + i);
        // The title is centred on the picture and its plate leaves 12 units at each side.
        EXPECT_LE(size.x, picture.w - 24) << WideToUtf8(g_StringsManager.GetText(UI_STRING_CHAPTER_TITLE + i));
    }
}

TEST_F(LevelWindowsTest, LevelTitleBannerShowsWhenALevelStarts) {
    ReachMainMenu();
    MakePlayer(0);
    PostState(GS_LEVEL, 0);
    ASSERT_TRUE(RunUntilState(GS_LEVEL));
    for (int i = 0; i < 300 && !g_ParticlesManager.FindTextEffect(TEXTFX_BANNER_ICON); ++i) Move();
    const TextEffect* banner = g_ParticlesManager.FindTextEffect(TEXTFX_BANNER_ICON);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->stringIndex, 101);
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(101)), L"Level 1");
    Frames(0.6f);  // popped in, holding
    ASSERT_EQ(banner->phase, TEXTFX_PHASE_HOLD);
    EXPECT_TRUE(Shot("level_title_banner"));
    // The title's light letters across the middle of the screen, over the band
    // whose gold rims run the whole width.
    EXPECT_GT(MaxBrightness(412, 330, 200, 50), 600);
    for (const int x : {40, 980}) EXPECT_GT(MaxBrightness(x, 300, 1, 170), 400) << x;
}

// A board left without any move: the hint finds none, the "No more moves!"
// banner shows over the board, the tokens are given new colours that make a
// move, and the level goes on.
TEST_F(LevelWindowsTest, BoardWithoutAMoveShowsTheBannerAndIsReshuffled) {
    ReachMainMenu();
    MakePlayer(8);
    constexpr int kLevel = 7;  // plain tokens of four colours, no tutorial
    PostState(GS_LEVEL, kLevel);
    ASSERT_TRUE(RunUntilState(GS_LEVEL));
    CPlayground& board = g_Playground;
    for (int i = 0; i < kFrameCap && !(board.iBoardState == BOARD_INPUT && board.iSubState == 0); ++i) Move();
    ASSERT_EQ(board.iBoardState, BOARD_INPUT);
    ASSERT_EQ(board.iColourCount, 4);
    // Colours by (x + 2 (y mod 2)) mod 4: no run of three anywhere, and no
    // swap, straight or corner to corner, makes one.
    for (int y = 0; y < BOARD_SIZE; ++y)
        for (int x = 0; x < BOARD_SIZE; ++x) {
            BoardToken* t = board.GetToken(x, y);
            if (t && t->iKind < board.iColourCount) t->SetKind((x + 2 * (y % 2)) % 4);
        }
    ASSERT_FALSE(board.FindPossibleMove(nullptr, nullptr, false));
    const TextEffect* banner = nullptr;
    for (int i = 0; i < 6.0f / kFrameTime && !banner; ++i) {  // the hint's wait, then the reshuffle
        Move();
        banner = g_ParticlesManager.FindTextEffect(TEXTFX_BANNER_ICON);
    }
    ASSERT_NE(banner, nullptr) << "no banner";
    EXPECT_EQ(std::wstring(g_StringsManager.GetText(banner->stringIndex)), L"No more moves!");
    for (int i = 0; i < 60 && banner->phase != TEXTFX_PHASE_HOLD; ++i) Move();
    ASSERT_EQ(banner->phase, TEXTFX_PHASE_HOLD);
    EXPECT_TRUE(Shot("no_moves_banner"));
    EXPECT_GT(MaxBrightness(412, 330, 200, 50), 600) << "the banner's light letters across the middle";
    for (int i = 0; i < kFrameCap && !(board.iBoardState == BOARD_INPUT && board.iSubState == 0); ++i) Move();
    EXPECT_EQ(board.iBoardState, BOARD_INPUT);
    EXPECT_EQ(board.iLevelResult, LEVEL_RESULT_NONE);
    EXPECT_TRUE(board.FindPossibleMove(nullptr, nullptr, false)) << "the reshuffle left a move";
    EXPECT_TRUE(Shot("no_moves_reshuffled"));
}

TEST_F(LevelWindowsTest, BannerWithoutItsSheetStillShowsItsText) {
    ReachMainMenu();
    const TextEffectBannerSources installed = g_ParticlesManager.bannerSources;
    EXPECT_EQ(installed.interfaceSprites, g_ControlsManager.GetUISprites());
    EXPECT_EQ(installed.applicationCamera, GetApplication()->GetCamera());
    for (const bool withSources : {true, false}) {
        SCOPED_TRACE(withSources);
        g_ParticlesManager.ClearTextEffects();
        g_ParticlesManager.bannerSources = withSources ? installed : TextEffectBannerSources{};
        g_StringsManager.SetString(101, L"%s", L"Level 12");
        g_ParticlesManager.AddTextEffect(TEXTFX_BANNER, 683, 384, 101, 0, 1.0f, 2.0f, 0xFFFFFFFFu);
        g_ParticlesManager.UpdateTextEffects(0.6f);
        screen.ResetState();
        screen.Device().Clear(0xFF000000u);
        ASSERT_TRUE(g_pSprite->Begin());
        SetViewCamera(&screen.Device(), GetApplication()->GetCamera());
        g_ParticlesManager.RenderTextEffects(0.0, 0);
        g_pSprite->End();
        EXPECT_GT(MaxBrightness(412, 330, 200, 50), 600) << "the text";
        EXPECT_EQ(MaxBrightness(20, 300, 40, 170) > 200, withSources) << "the band's rims";
    }
    g_ParticlesManager.bannerSources = installed;
}

TEST_F(LevelWindowsTest, TutorialSwapShowsItsArrowFromCellToCell) {
    ReachMainMenu();
    MakePlayer(0);
    PostState(GS_LEVEL, 0);
    ASSERT_TRUE(RunUntilState(GS_LEVEL));
    BoardPos a{}, b{};
    for (int i = 0; i < 600 && !GetTutorialSwap(&a, &b); ++i) Move();
    ASSERT_TRUE(GetTutorialSwap(&a, &b));
    Frames(0.5f);
    // What the tutorial adds to the frame, read against a frame without it.
    GameFrameHooks& hooks = GetGameFrameHooks();
    const auto tutorial = hooks.renderTutorial;
    hooks.renderTutorial = nullptr;
    Render();
    const plat::Image without = screen.Capture();
    hooks.renderTutorial = tutorial;
    Render();
    EXPECT_TRUE(screen.SaveFrame(ShotPath("tutorial_swap_arrow")));
    const plat::Image with = screen.Capture();
    const auto added = [&](float wx, float wy) {
        plat::Vector2 s;
        g_Playground.boardCamera.WorldToScreen(&s, wx, wy);
        int n = 0;
        for (int y = static_cast<int>(s.y) - 4; y <= static_cast<int>(s.y) + 4; ++y)
            for (int x = static_cast<int>(s.x) - 4; x <= static_cast<int>(s.x) + 4; ++x) {
                const size_t i = static_cast<size_t>(y * with.width + x);
                n += with.pixels[i] != without.pixels[i];
            }
        return n;
    };
    const float ax = 70.0f * a.x + 35.0f, ay = 70.0f * a.y + 35.0f;
    const float bx = 70.0f * b.x + 35.0f, by = 70.0f * b.y + 35.0f;
    // Along the way from one cell's centre to the other, and not across it.
    for (const float t : {0.0f, 0.5f, 1.0f}) EXPECT_GT(added(ax + (bx - ax) * t, ay + (by - ay) * t), 40) << t;
    const float nx = -(by - ay) / 70.0f, ny = (bx - ax) / 70.0f;
    EXPECT_EQ(added((ax + bx) / 2.0f + 30.0f * nx, (ay + by) / 2.0f + 30.0f * ny), 0);
}

TEST_F(LevelWindowsTest, LoadingBarFillsInsideItsFrame) {
    SetGameState(GS_SPLASHES, 0, 0);
    ASSERT_TRUE(RunUntilState(GS_LOADING));
    for (int i = 0; i < kFrameCap && !g_Back.IsLoadingShown(); ++i) Move();
    ASSERT_TRUE(g_Back.IsLoadingShown());
    GameFrameHooks& hooks = GetGameFrameHooks();
    const auto fill = hooks.drawSlicedBar;
    ASSERT_NE(fill, nullptr);
    // The bar's channel in the screen's units: the back frame's picture holds
    // it at (10, 10, 400, 20) from the bar's corner at (683 - 210, 668) of the
    // virtual screen, which the loading screen shows as the application's
    // camera does.
    CCameraTransform* camera = GetApplication()->GetCamera();
    plat::Vector2 a, b;
    camera->WorldToScreen(&a, 473.0f + 10.0f, 668.0f + 10.0f);
    camera->WorldToScreen(&b, 473.0f + 410.0f, 668.0f + 30.0f);
    const struct {
        float progress;
        float reach;  // how far along the channel the fill ends, 0 to 1
    } cases[] = {{0.0f, 0.0f}, {2.5f, 0.5f}, {5.0f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        g_fLoadingProgress = c.progress;
        hooks.drawSlicedBar = nullptr;
        Render();
        const plat::Image without = screen.Capture();
        hooks.drawSlicedBar = fill;
        Render();
        const plat::Image with = screen.Capture();
        int outside = 0, inside = 0, right = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(with.width) + static_cast<size_t>(x);
                if (with.pixels[i] == without.pixels[i]) continue;
                const bool in = x >= static_cast<int>(a.x) - 1 && x <= static_cast<int>(b.x) + 1 &&
                                y >= static_cast<int>(a.y) - 1 && y <= static_cast<int>(b.y) + 1;
                (in ? inside : outside) += 1;
                if (in) right = std::max(right, x);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 0);
        // Its rounded ends take 10 units each: at 0 only the two ends show,
        // at 1 it reaches the channel's right end.
        plat::Vector2 end;
        camera->WorldToScreen(&end, 483.0f + 20.0f + 380.0f * c.reach, 688.0f);
        EXPECT_NEAR(static_cast<float>(right), end.x, 2.0f);
        if (c.progress == 2.5f) {
            EXPECT_TRUE(screen.SaveFrame(ShotPath("loading_bar_half")));
        }
    }
}

} // namespace
