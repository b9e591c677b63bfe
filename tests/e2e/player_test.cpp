// A new player's first evening, end to end: the game's own entry function,
// main loop and frame callbacks run on the dummy video driver with a
// constant frame time, from an empty per-user folder, and the test plays
// only through the input a player makes (SDL mouse, key and text events).
// It finds where to click from the game's own layout: the shown layers of
// interfaces.xml, the heads-up displays' cameras and buttons, the board
// camera and the tutorial box. Each run is a child process, as a restart.

#include "board/Playground.h"
#include "core/ByteReader.h"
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
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "media/TexturedFont.h"
#include "media/TexturedFontsManager.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "platform/Window.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/CustomButton.h"
#include "ui/CustomInterfaceIGM.h"
#include "ui/Layer.h"
#include "ui/MenuBar.h"

#include "GameHome.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRunTimeoutSeconds = 600;
constexpr int kStepFrameCap = 4000;  // 160 s of game time for any one step
constexpr float kFrameTime = 0.04f;

struct Point {
    int x = 0, y = 0;
};

// The back buffer and the client area have the same size in the window the
// test asks for, so a back-buffer point is where the event lands.
uint32_t WindowId() {
    plat::Window* w = DXUTGetWindow();
    return w ? w->Id() : 0;
}

void PushMouse(Uint32 type, Point p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = WindowId();
        e.motion.x = p.x;
        e.motion.y = p.y;
    } else {
        e.button.windowID = WindowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
    }
    SDL_PushEvent(&e);
}

void PushText(char c) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    e.text.text[0] = c;
    SDL_PushEvent(&e);
}

void PushKey(SDL_Keycode key, SDL_Scancode scancode) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = WindowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        SDL_PushEvent(&e);
    }
}

Point ToPoint(const plat::Vector2& v) { return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))}; }

// A shown layer ready for a click: on top, faded in, not closing, no fade
// of the game state running.
CLayer* ReadyLayer(const char* id) {
    CLayer* layer = g_ControlsManager.FindLayer(id);
    if (!layer || layer != g_ControlsManager.GetTopLayer() || layer->IsClosing() || layer->alpha < 1.0f ||
        g_bTransitionActive)
        return nullptr;
    return layer;
}

// A point of a layer (layer units) on the screen.
Point LayerPoint(const CLayer* layer, float lx, float ly) {
    plat::Vector2 s{};
    g_ControlsManager.GetCamera().WorldToScreen(&s, std::trunc(g_vScreenCenter.x) + static_cast<float>(layer->X) + lx,
                                                std::trunc(g_vScreenCenter.y) + static_cast<float>(layer->Y) + ly);
    return ToPoint(s);
}

Point ControlCentre(const CLayer* layer, const CControl* control) {
    IntRect r;
    control->GetRect(&r);
    return LayerPoint(layer, static_cast<float>(r.x) + static_cast<float>(r.w) / 2.0f,
                      static_cast<float>(r.y) + static_cast<float>(r.h) / 2.0f);
}

// The centre of a heads-up display's button on the screen: its sprite's box
// moved by the display origin, through the display's camera.
Point ButtonCentre(const CCameraTransform& camera, const CCustomButton& b, float originX, float originY) {
    SpriteRect box;
    b.sheet->GetFrameBBox(&box, b.animation, b.step);
    plat::Vector2 s{};
    camera.WorldToScreen(&s, std::trunc(originX) + static_cast<float>(box.x) + static_cast<float>(box.w) / 2.0f,
                         std::trunc(originY) + static_cast<float>(box.y) + static_cast<float>(box.h) / 2.0f);
    return ToPoint(s);
}

// The display origin of a menu bar: the bottom-left corner of its camera.
Point MenuBarButton(const CCameraTransform& camera, CMenuBar& bar, const char* id) {
    const FloatRect v = camera.GetVisibleRect();
    const CCustomButton* b = FindCustomButton(bar.buttons, id);
    return b ? ButtonCentre(camera, *b, v.x, v.y + v.h) : Point{-1, -1};
}

Point CellCentre(BoardPos c) {
    plat::Vector2 s{};
    g_Playground.boardCamera.WorldToScreen(&s, 70.0f * c.x + 35.0f, 70.0f * c.y + 35.0f);
    return ToPoint(s);
}

bool TutorialWaitsForAPress() {
    if (g_iTutorialPosition < 0 || !g_bTutorialStepStarted) return false;
    const int op = TutorialScript[g_iTutorialPosition];
    return op == TUT_TEXT || op == TUT_TEXT_POINTER;
}

// Where a press moves the tutorial on: the continue mark when it shows,
// else the text box (a press anywhere counts).
Point TutorialPressPoint() {
    CCameraTransform* app = GetApplication()->GetCamera();
    float x = static_cast<float>(g_rcTutorialBox.x) + static_cast<float>(g_rcTutorialBox.w) / 2.0f;
    float y = static_cast<float>(g_rcTutorialBox.y) + static_cast<float>(g_rcTutorialBox.h) / 2.0f;
    if (g_bTutorialContinueMark) {
        SpriteRect mark;
        g_ControlsManager.GetUISprites()->GetFrameBBox(&mark, TUT_ANIM_CONTINUE, 0);
        x = static_cast<float>(g_rcTutorialBox.x + g_rcTutorialBox.w + mark.x) + static_cast<float>(mark.w) / 2.0f;
        y = static_cast<float>(g_rcTutorialBox.y + mark.y) + static_cast<float>(mark.h) / 2.0f;
    }
    plat::Vector2 s{};
    app->WorldToScreen(&s, x, y);
    return ToPoint(s);
}

// The player: a list of steps run one after the other from the frame
// observer. A step returns true when it is done; it may queue input, which
// is handed to SDL a frame at a time before the step is asked again.
class Player {
public:
    using Step = std::function<bool()>;

    void Add(std::string name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }

    // Moves to the point, presses and releases over the next frames.
    void Click(Point p) {
        input_.push_back([p] { PushMouse(SDL_MOUSEMOTION, p); });
        input_.push_back([p] { PushMouse(SDL_MOUSEBUTTONDOWN, p); });
        input_.push_back([] {});
        input_.push_back([p] { PushMouse(SDL_MOUSEBUTTONUP, p); });
        input_.push_back([] {});
    }
    void Drag(Point from, Point to) {
        input_.push_back([from] { PushMouse(SDL_MOUSEMOTION, from); });
        input_.push_back([from] { PushMouse(SDL_MOUSEBUTTONDOWN, from); });
        // The press is seen in the frame after it arrives: hold still for it.
        input_.push_back([] {});
        input_.push_back([] {});
        for (int i = 1; i <= 4; ++i) {
            const Point p{from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4};
            input_.push_back([p] { PushMouse(SDL_MOUSEMOTION, p); });
        }
        input_.push_back([to] { PushMouse(SDL_MOUSEBUTTONUP, to); });
        input_.push_back([] {});
    }
    void Type(const std::string& text) {
        for (char c : text) input_.push_back([c] { PushText(c); });
        input_.push_back([] { PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN); });
        input_.push_back([] {});
    }
    // Clicks a control of a shown layer once it is ready.
    void ClickControl(const char* layer, const char* control) {
        Add(std::string("click ") + control + " on " + layer, [this, layer, control] {
            CLayer* l = ReadyLayer(layer);
            CControl* c = l ? l->FindControl(control) : nullptr;
            if (!c) return false;
            Click(ControlCentre(l, c));
            return true;
        });
    }
    void WaitFor(std::string name, std::function<bool()> condition) {
        Add("wait: " + name, std::move(condition));
    }
    void Screenshot(const std::string& name) {
        Add("screenshot " + name, [name] {
            plat::Image frame;
            if (DXUTGetDevice() && DXUTGetDevice()->ReadPixels(frame)) {
                fs::create_directories(ZOBBO_BINARY_DIR "/e2e-shots");
                plat::SavePng(std::string(ZOBBO_BINARY_DIR "/e2e-shots/") + name + ".png", frame);
            }
            return true;
        });
    }

    // One frame's turn; false once the steps are over or one overran.
    void Frame() {
        ++frame_;
        if (!input_.empty()) {
            input_.front()();
            input_.pop_front();
            return;
        }
        if (next_ >= steps_.size()) return;
        if (steps_[next_].run()) {
            ++next_;
            stepFrames_ = 0;
        } else if (++stepFrames_ > kStepFrameCap) {
            ADD_FAILURE() << "step '" << steps_[next_].name << "' did not finish in " << kStepFrameCap << " frames";
            failed_ = true;
            next_ = steps_.size();
            g_bQuitRequested = 1;
            plat::PostQuitMessage(0);
        }
    }
    bool Finished() const { return next_ >= steps_.size() && !failed_; }
    int Frames() const { return frame_; }

private:
    struct Named {
        std::string name;
        Step run;
    };
    std::vector<Named> steps_;
    size_t next_ = 0;
    int stepFrames_ = 0;
    int frame_ = 0;
    bool failed_ = false;
    std::deque<std::function<void()>> input_;
};

Player* g_player = nullptr;
void DriveOneFrame() {
    if (g_player) g_player->Frame();
}

bool MenuReady() {
    return g_iGameState == GS_MAINMENU && g_Back.GetFade() >= 1.0f && ReadyLayer("LAYER_ID_MAINMENU") != nullptr;
}

// Plays the level on the board until its end window shows: tutorial texts
// are clicked on, a scripted swap is made as asked, otherwise a move the
// board itself would hint. Records which end window came.
void PlayLevel(Player& p, std::string* endWindow) {
    p.Add("play the level to its end", [&p, endWindow] {
        for (const char* end : {"LAYER_ID_LEVEL_WIN", "LAYER_ID_LEVELFAILED", "LAYER_ID_LEVELFAILED_SKIP",
                                "LAYER_ID_NO_MOVES"})
            if (ReadyLayer(end)) {
                *endWindow = end;
                return true;
            }
        if (g_iGameState != GS_LEVEL || g_bTransitionActive || g_ControlsManager.IsBlocking()) return false;
        if (TutorialWaitsForAPress()) {
            p.Click(TutorialPressPoint());
            return false;
        }
        CPlayground& b = g_Playground;
        if (b.iBoardState != BOARD_INPUT || b.iLevelResult != LEVEL_RESULT_NONE) return false;
        if (b.iSubState == 1) {
            p.Click(CellCentre(b.pressed));  // a press of the tutorial's left a selection: undo it
            return false;
        }
        if (b.iSubState != 0) return false;
        BoardPos from{}, to{};
        if (!GetTutorialSwap(&from, &to) && !b.FindPossibleMove(&from, &to, false)) return false;
        p.Click(CellCentre(from));
        p.Click(CellCentre(to));
        return false;
    });
}

// From the map: its menu bar's exit to the main menu, then out of the game.
void MapToMenuAndQuit(Player& p) {
    p.Add("open the map's menu bar", [&p] {
        if (!g_Map.hud.menuBar) return false;
        p.Click(MenuBarButton(g_Map.hud.camera, *g_Map.hud.menuBar, "UI_BUT_MENU"));
        return true;
    });
    p.Add("exit to the main menu", [&p] {
        CMenuBar* bar = g_Map.hud.menuBar;
        if (!bar || bar->buttonProgress < 1.0f) return false;
        p.Click(MenuBarButton(g_Map.hud.camera, *bar, "UI_BUT_EXIT"));
        return true;
    });
    p.WaitFor("the main menu", MenuReady);
    p.ClickControl("LAYER_ID_MAINMENU", "BUT_MM_EXIT");
    p.ClickControl("LAYER_ID_DIALOG_EXIT_GAME", "CTRL_BUT_OK");
}

// The whole first run: name, map, level 1, map, options, quit.
void FirstEvening(Player& p, std::string* endWindow, float* musicSet) {
    p.WaitFor("the first-time name entry", [] { return ReadyLayer("LAYER_ID_USERNAME_FIRSTTIME") != nullptr; });
    p.Screenshot("01-first-name");
    p.Add("type a name and press Enter", [&p] {
        p.Type("Ann");
        return true;
    });
    p.WaitFor("the menu with the welcome", [] { return MenuReady() && GetApplication()->GetCurrentProfile(); });
    p.Screenshot("02-menu");
    p.ClickControl("LAYER_ID_MAINMENU", "BUT_MM_PLAY");
    p.WaitFor("the map", [] { return g_iGameState == GS_MAP && !g_bTransitionActive; });
    p.Add("read the map's tutorial, then press play", [&p] {
        if (TutorialWaitsForAPress()) {
            p.Click(TutorialPressPoint());
            return false;
        }
        if (g_iTutorialPosition >= 0 || g_bTutorialInputLock || g_ControlsManager.GetTopLayer()) return false;
        const FloatRect v = g_Map.hud.camera.GetVisibleRect();
        const CCustomButton* play = FindCustomButton(g_Map.hud.buttons, "UI_MAP_BUT_PLAY");
        if (!play) return false;
        p.Click(ButtonCentre(g_Map.hud.camera, *play, v.x + v.w, v.y + v.h));
        return true;
    });
    p.Screenshot("03-map");
    p.ClickControl("LAYER_ID_LEVEL_STATS_NEVERPLAYED", "BUT_PLAY");
    p.WaitFor("level 1", [] { return g_iGameState == GS_LEVEL && !g_bTransitionActive && g_Playground.iLevelIndex == 0; });
    PlayLevel(p, endWindow);
    p.Screenshot("04-level-end");
    p.Add("back to the map", [&p, endWindow] {
        CLayer* l = ReadyLayer(endWindow->c_str());
        CControl* next = l ? l->FindControl("BUT_NEXT") : nullptr;
        if (!next) return false;
        p.Click(ControlCentre(l, next));
        return true;
    });
    p.WaitFor("the map again", [] { return g_iGameState == GS_MAP && !g_bTransitionActive && !g_ControlsManager.GetTopLayer(); });
    p.Add("open the menu bar", [&p] {
        if (g_iTutorialPosition >= 0 || !g_Map.hud.menuBar) return false;
        p.Click(MenuBarButton(g_Map.hud.camera, *g_Map.hud.menuBar, "UI_BUT_MENU"));
        return true;
    });
    p.Add("options from the menu bar", [&p] {
        CMenuBar* bar = g_Map.hud.menuBar;
        if (!bar || bar->buttonProgress < 1.0f) return false;
        p.Click(MenuBarButton(g_Map.hud.camera, *bar, "UI_BUT_OPTIONS"));
        return true;
    });
    p.Add("drag the music slider", [&p, musicSet] {
        CLayer* l = ReadyLayer("LAYER_ID_OPTIONSMM");
        CControl* slider = l ? l->FindControl("CTRL_SLIDER_MUSICVOL") : nullptr;
        if (!slider) return false;
        IntRect r;
        slider->GetRect(&r);
        SpriteRect knob;
        g_ControlsManager.GetUISprites()->GetFrameBBox(&knob, slider->GetIntProp(L"animID", -1), 4);
        const float s = slider->GetFloatProp(L"slidePercent", 0.0f);
        const float kx = std::trunc(static_cast<float>(r.w) * s + static_cast<float>(r.x) + static_cast<float>(knob.x));
        const Point from = LayerPoint(l, kx + static_cast<float>(knob.w) / 2.0f,
                                      static_cast<float>(knob.y + r.y) + static_cast<float>(knob.h) / 2.0f);
        const float target = static_cast<float>(r.x) + static_cast<float>(r.w) * 0.3f;
        *musicSet = (std::trunc(target) - static_cast<float>(r.x)) / static_cast<float>(r.w);
        p.Drag(from, LayerPoint(l, target, static_cast<float>(knob.y + r.y) + static_cast<float>(knob.h) / 2.0f));
        return true;
    });
    p.Screenshot("05-options");
    p.ClickControl("LAYER_ID_OPTIONSMM", "BUT_CLOSE");
    p.WaitFor("the options closed", [] { return !g_ControlsManager.GetTopLayer(); });
    MapToMenuAndQuit(p);
}

// The list's row of a profile, on the screen.
Point ListRow(const CLayer* layer, const CControl* list, int row) {
    IntRect r;
    list->GetRect(&r);
    const CTexturedFont* f = g_TexturedFontsManager.GetFontByIdx(list->GetIntProp(L"FontID", -1));
    const int pitch = f ? f->RowSpacing + f->RowHeight : 0;
    return LayerPoint(layer, static_cast<float>(r.x) + static_cast<float>(r.w) / 2.0f,
                      static_cast<float>(r.y + pitch * row) + static_cast<float>(pitch) / 2.0f);
}

void ClickWelcome(Player& p) {
    p.Add("click the welcome text", [&p] {
        if (!MenuReady()) return false;
        plat::Vector2 s{};
        g_Back.camera.WorldToScreen(&s, 683.0f, 25.0f);
        p.Click(ToPoint(s));
        return true;
    });
}

void ChooseRow(Player& p, int row) {
    p.Add("choose row " + std::to_string(row), [&p, row] {
        CLayer* l = ReadyLayer("LAYER_ID_USERNAME_LIST");
        CControl* list = l ? l->FindControl("CTRL_USERNAME_LIST") : nullptr;
        if (!list) return false;
        p.Click(ListRow(l, list, row));
        return true;
    });
}

// The second run: the profile is back; a second player comes and goes.
void NextEvening(Player& p, std::wstring* welcome) {
    p.WaitFor("the menu", [] { return MenuReady() && GetApplication()->GetCurrentProfile(); });
    p.Add("read the welcome", [welcome] {
        *welcome = g_StringsManager.GetText(81);
        return true;
    });
    ClickWelcome(p);
    p.ClickControl("LAYER_ID_USERNAME_LIST", "BUT_CREATE_USER");
    p.Add("type a second name", [&p] {
        if (!ReadyLayer("LAYER_ID_USERNAME")) return false;
        p.Type("Ben");
        return true;
    });
    p.WaitFor("Ben in the list", [] {
        return GetApplication()->GetUserCount() == 2 && ReadyLayer("LAYER_ID_USERNAME_LIST");
    });
    p.Screenshot("06-two-players");
    ChooseRow(p, 0);
    p.ClickControl("LAYER_ID_USERNAME_LIST", "BUT_SWITCH_USER");
    p.WaitFor("Ann current again", [] {
        const UserProfile* u = GetApplication()->GetCurrentProfile();
        return u && std::wstring(u->name.c_str()) == L"Ann" && !g_ControlsManager.FindLayer("LAYER_ID_USERNAME_LIST");
    });
    ClickWelcome(p);
    ChooseRow(p, 1);
    p.ClickControl("LAYER_ID_USERNAME_LIST", "BUT_DELETE_USER");
    p.ClickControl("LAYER_ID_DELETE_USER_SURE", "BUT_DELETE_USER_SURE");
    p.WaitFor("Ben gone", [] { return GetApplication()->GetUserCount() == 1 && ReadyLayer("LAYER_ID_USERNAME_LIST"); });
    p.ClickControl("LAYER_ID_USERNAME_LIST", "BUT_CLOSE");
    p.WaitFor("the menu again", MenuReady);
    p.ClickControl("LAYER_ID_MAINMENU", "BUT_MM_EXIT");
    p.ClickControl("LAYER_ID_DIALOG_EXIT_GAME", "CTRL_BUT_OK");
}

// A level's node on the map page shown, on the screen.
Point MapNode(int level) {
    SpritePoint node;
    g_Map.pageSheet.GetPoint(MAP_ANIM_PAGE, 0, level % MAP_LEVELS_PER_PAGE, &node);
    SpriteRect box;
    g_Map.commonSheet.GetFrameBBox(&box, MAP_ANIM_NODE, 0);
    plat::Vector2 s{};
    g_Map.camera.WorldToScreen(&s, static_cast<float>(node.X + box.x) + static_cast<float>(box.w) / 2.0f,
                               static_cast<float>(node.Y + box.y) + static_cast<float>(box.h) / 2.0f);
    return ToPoint(s);
}

bool MapReady() {
    return g_iGameState == GS_MAP && !g_bTransitionActive && g_iTutorialPosition < 0 && !g_bTutorialInputLock &&
           !g_ControlsManager.GetTopLayer();
}

// A level in play, waiting for the player's move.
bool LevelWaitsForAMove(int level) {
    const CPlayground& b = g_Playground;
    return g_iGameState == GS_LEVEL && !g_bTransitionActive && b.iLevelIndex == level && b.iBoardState == BOARD_INPUT &&
           b.iSubState == 0 && b.iLevelResult == LEVEL_RESULT_NONE && g_iTutorialPosition < 0 &&
           !g_ControlsManager.GetTopLayer();
}

// Opens the in-game menu bar and presses its exit button: the leave-level window.
void LeaveLevelWindow(Player& p) {
    p.Add("open the in-game menu bar", [&p] {
        if (!GetInGameDisplay().menuBar) return false;
        p.Click(MenuBarButton(GetInGameDisplay().camera, *GetInGameDisplay().menuBar, "UI_BUT_MENU"));
        return true;
    });
    p.Add("press its exit button", [&p] {
        CMenuBar* bar = GetInGameDisplay().menuBar;
        if (!bar || bar->buttonProgress < 1.0f) return false;
        p.Click(MenuBarButton(GetInGameDisplay().camera, *bar, "UI_BUT_EXIT"));
        return true;
    });
}

// A third evening: level 1 again from its node on the map, restarted from
// the in-game menu, then given up; back on the map and out of the game.
void ReplayEvening(Player& p, bool* introAgain) {
    p.WaitFor("the menu", [] { return MenuReady() && GetApplication()->GetCurrentProfile(); });
    p.ClickControl("LAYER_ID_MAINMENU", "BUT_MM_PLAY");
    p.WaitFor("the map", MapReady);
    p.Add("press level 1 on the map", [&p] {
        p.Click(MapNode(0));
        return true;
    });
    p.Add("play it from its window", [&p] {
        for (const char* id : {"LAYER_ID_LEVEL_STATS", "LAYER_ID_LEVEL_STATS_NEVERPLAYED"}) {
            CLayer* l = ReadyLayer(id);
            CControl* play = l ? l->FindControl("BUT_PLAY") : nullptr;
            if (!play) continue;
            p.Click(ControlCentre(l, play));
            return true;
        }
        return false;
    });
    p.WaitFor("level 1 waiting for a move", [] { return LevelWaitsForAMove(0); });
    LeaveLevelWindow(p);
    p.WaitFor("the leave-level window", [] { return ReadyLayer("LAYER_ID_LEVELQUIT") != nullptr; });
    p.Screenshot("07-leave-level");
    p.ClickControl("LAYER_ID_LEVELQUIT", "BUT_RESTART_LEVEL");
    p.WaitFor("the level's opening again", [introAgain] {
        *introAgain = g_iGameState == GS_LEVEL && g_Playground.iLevelIndex == 0 &&
                      g_Playground.iBoardState == BOARD_INTRO;
        return *introAgain;
    });
    p.WaitFor("level 1 waiting for a move again", [] { return LevelWaitsForAMove(0); });
    LeaveLevelWindow(p);
    p.ClickControl("LAYER_ID_LEVELQUIT", "BUT_GIVEUP_TO_MAP");
    p.WaitFor("the map after giving up", MapReady);
    MapToMenuAndQuit(p);
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlayerRun : public ::testing::Test {
protected:
    // Runs the game in a child process with the player's steps; the child's
    // checks report through its exit status (and print their failures).
    int RunGame(const std::function<void(Player&)>& script, const std::function<void()>& afterQuit) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            data.Enter();
            Player player;
            script(player);
            g_player = &player;
            DXUTSetCommandLine(L"zobbo-nights -windowed -constantframetime:" + std::to_wstring(kFrameTime));
            DXUTSetFrameObserver(DriveOneFrame);
            const int code = WinMain();
            g_player = nullptr;
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(player.Finished()) << "the game ended before the player was done";
            afterQuit();
            std::printf("player run: %d frames\n", player.Frames());
            std::fflush(nullptr);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        for (int waited = 0; waited < kRunTimeoutSeconds * 10; ++waited) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -2;
    }

    GameHome data;
    const fs::path& userFolder = data.userFolder;
};

TEST_F(PlayerRun, ANewPlayerPlaysTheFirstLevelAndComesBackToTheirProgress) {
    ASSERT_FALSE(fs::exists(userFolder)) << "the per-user folder starts empty";
    static std::string endWindow;
    static float musicSet = -1.0f;
    ASSERT_EQ(RunGame([](Player& p) { FirstEvening(p, &endWindow, &musicSet); },
                      [] {
                          std::printf("level 1 ended with %s; the music slider was dragged to %.3f\n",
                                      endWindow.c_str(), musicSet);
                          EXPECT_NEAR(g_fMusicVolume, musicSet, 0.011f);
                      }),
              0);

    // users.dat: one profile, level 1 played and its result recorded.
    const std::vector<uint8_t> users = ReadBytes(userFolder / "users.dat");
    ASSERT_EQ(users.size(), USERS_FILE_HEADER_BYTES + USER_PROFILE_BYTES);
    std::vector<UserProfile*> profiles;
    uint32_t current = 0;
    ASSERT_TRUE(ParseUsersFile(users, &profiles, &current));
    ASSERT_EQ(profiles.size(), 1u);
    const UserProfile& ann = *profiles[0];
    EXPECT_EQ(std::wstring(ann.name.c_str()), L"Ann");
    EXPECT_EQ(current, ann.name.GetHash());
    const LevelRecord& first = *ann.GetLevelRecord(0);
    EXPECT_TRUE(first.iFlags & LEVELFLAG_PLAYED);
    const bool won = first.iBestScore > 0;
    EXPECT_TRUE(won || first.iFailures == 1) << "a result is recorded";
    if (won) {
        EXPECT_GE(first.iStars, 1);
        EXPECT_EQ(ann.GetProgress(), 1);
    }
    const int progress = ann.GetProgress();
    for (UserProfile* u : profiles) delete u;

    // settings.dat: the music volume the slider was dragged to.
    const std::vector<uint8_t> settings = ReadBytes(userFolder / "settings.dat");
    ASSERT_EQ(settings.size(), SETTINGS_FILE_BYTES);
    ByteReader r(settings);
    EXPECT_FLOAT_EQ(r.F32(), DEFAULT_SOUND_VOLUME);
    const float music = r.F32();
    EXPECT_NEAR(music, 0.3f, 0.02f);

    // A restart: the welcome names the profile; a second player is made,
    // chosen away from and deleted; the first keeps the progress.
    static std::wstring welcome;
    ASSERT_EQ(RunGame([](Player& p) { NextEvening(p, &welcome); },
                      [] { EXPECT_NE(welcome.find(L"Ann"), std::wstring::npos) << "the welcome names the profile"; }),
              0);
    const std::vector<uint8_t> after = ReadBytes(userFolder / "users.dat");
    profiles.clear();
    ASSERT_TRUE(ParseUsersFile(after, &profiles, &current));
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(std::wstring(profiles[0]->name.c_str()), L"Ann");
    EXPECT_EQ(current, profiles[0]->name.GetHash());
    EXPECT_EQ(profiles[0]->GetProgress(), progress);
    EXPECT_TRUE(profiles[0]->GetLevelRecord(0)->iFlags & LEVELFLAG_PLAYED);
    const LevelRecord kept = *profiles[0]->GetLevelRecord(0);
    for (UserProfile* u : profiles) delete u;

    // A third start: level 1 replayed from the map, restarted, then given up.
    // Neither counts as a result: the level's record and the progress stay.
    static bool introAgain = false;
    ASSERT_EQ(RunGame([](Player& p) { ReplayEvening(p, &introAgain); },
                      [] { EXPECT_TRUE(introAgain) << "the restart loaded the level anew"; }),
              0);
    profiles.clear();
    ASSERT_TRUE(ParseUsersFile(ReadBytes(userFolder / "users.dat"), &profiles, &current));
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]->GetProgress(), progress);
    const LevelRecord& replayed = *profiles[0]->GetLevelRecord(0);
    EXPECT_EQ(replayed.iBestScore, kept.iBestScore);
    EXPECT_EQ(replayed.iStars, kept.iStars);
    EXPECT_EQ(replayed.iFailures, kept.iFailures) << "giving up is not a failure";
    EXPECT_TRUE(replayed.iFlags & LEVELFLAG_PLAYED);
    for (UserProfile* u : profiles) delete u;
}

} // namespace
