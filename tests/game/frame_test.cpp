/*
 * Calls the game's frame, input, device and render callbacks directly, with no main loop, and
 * checks the traces they leave. The fixture swaps the game's update hooks for lambdas that append
 * to vectors at namespace scope; a test then sets globals such as g_iGameState, calls a callback
 * and compares those vectors with the expected sequence. Because the hooks, framework state,
 * message queue and button globals are shared by the whole process, the fixture resets them around
 * each test. Mouse tests feed input either straight into OnMouse or through the platform queue and
 * window procedure. The final test stands apart from the fixture and reads rendered pixels.
 */
#include "game/GameFrame.h"

#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/Logger.h"
#include "framework/Desktop.h"
#include "framework/ScreenQuad.h"
#include "platform/Texture.h"
#include "game/Application.h"
#include "game/Startup.h"
#include "platform/Input.h"
#include "platform/RenderDevice.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// One entry per hook call or probe dispatch, in call order. The hook lambdas capture nothing, so
// what they record has to live outside the fixture.
std::vector<std::string> g_log;
std::vector<float> g_dts;
std::vector<int> g_keys;
// The desktop query set in SetUp reads these when it is called, so a test can change the size
// afterwards without installing a new query.
int g_desktopW = 1920, g_desktopH = 1080;

HashedString kProbeType(L"FRAME_TEST_PROBE");

// Records where the event dispatch falls in the frame.
class ProbeListener : public IEventListener {
public:
    const char* GetName() override { return "probe"; }
    bool HandleEvent(CGameEvent*) override {
        g_log.push_back("event");
        return true;
    }
};
ProbeListener g_probe;

class FrameTest : public ::testing::Test {
protected:
    // The resets come before the lambdas are installed, since a reset afterwards would drop them.
    // If the device cannot be made, the fatal assertion keeps the test body from running.
    void SetUp() override {
        ResetGameFrameHooks();
        DXUTResetFrameworkState();
        DXUTSetDesktopQuery([](int& w, int& h) {
            w = g_desktopW;
            h = g_desktopH;
            return true;
        });
        g_log.clear();
        g_dts.clear();
        g_keys.clear();
        g_iGameState = GS_SPLASHES;
        g_bTransitionActive = 0;
        g_iLeftState = g_iRightState = 0;
        g_bLeftDown = g_bRightDown = 0;
        g_bLeftReleaseOwed = g_bRightReleaseOwed = false;
        g_bQuitRequested = 0;
        g_bPauseWhenInactive = 0;
        device = plat::RenderDevice::CreateHeadless(64, 64);
        ASSERT_TRUE(device);
        GameFrameHooks& h = GetGameFrameHooks();
        h.updateTutorial = [](float) { g_log.push_back("tutorial"); };
        h.controlsSetScreenCenter = [](float, float) { g_log.push_back("centre"); };
        h.controlsUpdate = [](float) { g_log.push_back("controls"); };
        // The one hook that keeps its frame time as well: g_dts grows by one for each call, so a
        // state that updates the back screen twice adds two entries.
        h.backUpdate = [](float dt) {
            g_log.push_back("back");
            g_dts.push_back(dt);
        };
        h.particlesUpdate = [](float) { g_log.push_back("particles"); };
        h.boardUpdate = [](float) { g_log.push_back("board"); };
        h.mapUpdate = [](float) { g_log.push_back("map"); };
        h.editorUpdate = [](float) { g_log.push_back("editor"); };
        h.controlsOnKeyDown = [](int key) { g_keys.push_back(key); };
        // The manager gets the address of an object at namespace scope, which stays valid after
        // the fixture is gone; nothing here unregisters it.
        g_EventManager.Register(&g_probe, kProbeType);
    }
    void TearDown() override {
        ResetGameFrameHooks();
        DXUTResetFrameworkState();
        g_bPauseWhenInactive = 0;
        g_iGameState = GS_SPLASHES;
        // Empties the platform queue, so that a message such as the quit posted by the Alt+F4 test
        // cannot reach the next test.
        while (plat::PollMessage(drained)) {
        }
    }
    // The default of 0.02 s is below the 0.04 s limit on frame time, so the hooks receive it
    // unchanged.
    void Frame(float dt = 0.02f) { OnFrameMove(device.get(), 1.0, dt); }
    void PostProbe() { g_EventManager.Post(new CGameEvent(kProbeType, kProbeType, 0.0)); }

    TempFolder folder;
    std::unique_ptr<plat::RenderDevice> device;
    // Somewhere for PollMessage to write while the queue is being emptied; its contents are not
    // read.
    plat::WindowMessage drained;
};

TEST_F(FrameTest, EachGameStateUpdatesItsScreensInOrder) {
    const std::vector<std::string> head = {"tutorial", "centre", "controls"};
    // The part of the log that depends on the state. Both splash states update the back screen
    // twice in a frame, while the map and the editor do not update it at all.
    const struct {
        GameState state;
        std::vector<std::string> middle;
    } cases[] = {
        {GS_SPLASHES, {"back", "back"}},  {GS_DEVSPLASH, {"back", "back"}},
        {GS_MAINMENU, {"back", "particles"}}, {GS_LEVEL, {"back", "board"}},
        {GS_MAP, {"map"}},                 {GS_EDITOR, {"editor"}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        g_iGameState = c.state;
        // Posted before the frame, so "event" at the end of the log shows that the dispatch
        // follows the updates within the same frame. For GS_LEVEL the whole log is tutorial,
        // centre, controls, back, board, event.
        PostProbe();
        Frame();
        std::vector<std::string> want = head;
        want.insert(want.end(), c.middle.begin(), c.middle.end());
        want.push_back("event");
        EXPECT_EQ(g_log, want) << c.state;
    }
}

TEST_F(FrameTest, FrameTimeIsClampedToTheLongestFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative or NaN time becomes the longest frame, 0.04, and not zero, while exactly 0.0
    // passes through.
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.04f}, {-0.01f, 0.04f}, {0.02f, 0.02f}, {0.04f, 0.04f}, {0.0f, 0.0f}, {nan, 0.04f}};
    // The main menu updates the back screen once per frame, which gives the single g_dts entry
    // asserted below; a splash state would give two.
    g_iGameState = GS_MAINMENU;
    for (const auto& c : cases) {
        g_dts.clear();
        Frame(c.in);
        ASSERT_EQ(g_dts.size(), 1u);
        EXPECT_FLOAT_EQ(g_dts[0], c.out) << c.in;
    }
}

TEST_F(FrameTest, PausedGameTimeRunsNothingAndKeepsEventsQueued) {
    g_iGameState = GS_MAINMENU;
    DXUTPauseCounters(true, false);
    PostProbe();
    // State 1 with the button still down would become 2 at the next button step, so finding 1
    // after the paused frame proves that the step was skipped.
    g_iLeftState = 1;
    g_bLeftDown = 1;
    Frame();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(g_EventManager.GetQueuedCount(), 1);
    EXPECT_EQ(g_iLeftState, 1);  // not even the edge step runs
    DXUTPauseCounters(false, false);
    Frame();
    EXPECT_EQ(g_log.back(), "event");
    EXPECT_EQ(g_iLeftState, 2);
    OnFrameMove(nullptr, 0.0, 0.02f);  // no device: nothing
    EXPECT_EQ(g_iLeftState, 2);
}

TEST_F(FrameTest, MouseEdgeStatesFollowTheButton) {
    // The states are 0 idle, 1 pressed this frame, 2 held and 3 just released. A button let go
    // right after its first frame goes from 1 to 0 without passing 3. After a 3, a new press
    // leaves the state at 3 until the button is up again.
    const struct {
        std::vector<int> held;
        std::vector<int> states;
    } cases[] = {
        {{1, 1, 1, 0, 0}, {1, 2, 2, 3, 0}},
        // Pressed again in the frame right after its release: never seen.
        {{1, 1, 0, 1, 1, 0, 0}, {1, 2, 3, 3, 3, 0, 0}},
        {{0, 1, 0, 0}, {0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        g_iLeftState = 0;
        g_iRightState = 0;
        std::vector<int> seen, seenRight;
        for (int h : c.held) {
            // Both buttons get the same value, so the right state has to follow the same sequence
            // as the left.
            OnMouse(h != 0, h != 0, false, false, false, 0, 5, 6);
            UpdateMouseButtons();
            seen.push_back(g_iLeftState);
            seenRight.push_back(g_iRightState);
        }
        EXPECT_EQ(seen, c.states);
        EXPECT_EQ(seenRight, c.states);
    }
    EXPECT_EQ(g_iMouseX, 5);
    EXPECT_EQ(g_iMouseY, 6);
}

// Mouse messages arrive between frames through the platform's pump and the
// framework's window procedure, as in the running game; each inner list is
// what arrives before one frame's button step.
TEST_F(FrameTest, QuickClicksBetweenTwoFramesAreSeenAsAPressHeldThenReleased) {
    enum Arrival { Down, Up };
    // One expected state per frame. Where the release arrives matters: {Down, Up} within one frame
    // is stretched to 1, 2, 3, 0, but {Down} then {Up} gives 1, 0. A second quick click in the
    // next frame merges into the first, and one arriving right after a release is lost.
    const struct {
        const char* name;
        std::vector<std::vector<Arrival>> frames;
        std::vector<int> states;
    } cases[] = {
        {"press and release in one frame", {{Down, Up}, {}, {}, {}}, {1, 2, 3, 0}},
        {"press in one frame, release in the next", {{Down}, {Up}, {}, {}}, {1, 0, 0, 0}},
        {"held over frames", {{Down}, {}, {}, {Up}, {}}, {1, 2, 2, 3, 0}},
        {"pressed again in the frame after its release", {{Down}, {}, {Up}, {Down}, {}, {Up}, {}},
         {1, 2, 3, 3, 3, 0, 0}},
        {"a quick click right after a release", {{Down}, {}, {Up}, {Down, Up}, {}}, {1, 2, 3, 0, 0}},
        {"two quick clicks in two frames", {{Down, Up}, {Down, Up}, {}, {}}, {1, 2, 3, 0}},
        {"a quick click, then a press held", {{Down, Up}, {Down}, {}, {Up}, {}}, {1, 2, 2, 3, 0}},
    };
    // The window procedure reaches OnMouse through this callback, and SetUp has just reset the
    // framework's state.
    DXUTSetMouseFunc(OnMouse, false);
    for (const auto& c : cases) {
        while (plat::PollMessage(drained)) {
        }
        // Together with the emptied queue and the cleared globals this starts the case from idle;
        // a press or owed release left by the previous case would shift its states.
        plat::TakeButtonPresses();
        g_iLeftState = g_iRightState = 0;
        g_bLeftDown = g_bRightDown = 0;
        g_bLeftReleaseOwed = g_bRightReleaseOwed = false;
        std::vector<int> left, right;
        unsigned held = 0;  // what the pump puts into each mouse message
        for (const auto& arrivals : c.frames) {
            for (Arrival a : arrivals) {
                // Each arrival becomes two messages, left before right, and the flags build up
                // between them: for Down the first carries MouseLeft and the second both flags,
                // for Up the first carries MouseRight and the second none.
                for (bool isLeft : {true, false}) {
                    const unsigned flag = isLeft ? plat::MouseLeft : plat::MouseRight;
                    held = a == Down ? held | flag : held & ~flag;
                    plat::WindowMessage m;
                    m.buttons = held;
                    m.type = isLeft ? (a == Down ? plat::MessageType::LeftButtonDown : plat::MessageType::LeftButtonUp)
                                    : (a == Down ? plat::MessageType::RightButtonDown : plat::MessageType::RightButtonUp);
                    m.x = 40;
                    m.y = 50;
                    plat::PostMessage(m);
                }
            }
            // The frame's messages are all delivered before its single button step, which also
            // runs for an empty list.
            plat::WindowMessage m;
            while (plat::PollMessage(m)) DXUTWindowProc(m);
            UpdateMouseButtons();
            left.push_back(g_iLeftState);
            right.push_back(g_iRightState);
        }
        EXPECT_EQ(left, c.states) << c.name;
        EXPECT_EQ(right, c.states) << c.name;
    }
    EXPECT_EQ(g_iMouseX, 40);
    EXPECT_EQ(g_iMouseY, 50);
}

TEST_F(FrameTest, MouseDeltaIsTheMoveSinceThePreviousFrameAndReturningResetsIt) {
    g_iGameState = GS_MAP;
    // This frame only sets the previous position. The next one moves from (10, 10) to (13, 6),
    // which gives the deltas 3 and -4.
    OnMouse(false, false, false, false, false, 0, 10, 10);
    Frame();
    OnMouse(false, false, false, false, false, 0, 13, 6);
    Frame();
    EXPECT_FLOAT_EQ(g_fMouseDeltaX, 3.0f);
    EXPECT_FLOAT_EQ(g_fMouseDeltaY, -4.0f);

    plat::WindowMessage leave;
    leave.type = plat::MessageType::MouseLeave;
    OnWindowMessage(leave, nullptr);
    EXPECT_EQ(g_bMouseOutside, 1);
    // A held state from before the pointer left, which the first move back inside must clear even
    // though the button is reported down.
    g_iLeftState = 2;
    // Measured from the last position, (13, 6), this would be a jump of 187 by 294; the return has
    // to take the new position as the starting point instead.
    OnMouse(true, false, false, false, false, 0, 200, 300);
    plat::WindowMessage move;
    move.type = plat::MessageType::MouseMove;
    OnWindowMessage(move, nullptr);
    EXPECT_EQ(g_bMouseOutside, 0);
    EXPECT_EQ(g_iLeftState, 0);
    Frame();
    EXPECT_FLOAT_EQ(g_fMouseDeltaX, 0.0f);  // no jump on the way back in
    EXPECT_FLOAT_EQ(g_fMouseDeltaY, 0.0f);
}

// Holds the value of g_frame at the moment each loading hook ran, so the test can measure the gaps
// between the steps.
std::vector<int> g_steps;
int g_frame = 0;

TEST_F(FrameTest, LoadingStepsGetTheirOwnFramesThenTheMenuFollows) {
    g_steps.clear();
    g_frame = 0;
    GameFrameHooks& h = GetGameFrameHooks();
    h.loadParticlesAndInterface = []() -> HRESULT {
        g_steps.push_back(g_frame);
        return S_OK;
    };
    h.loadLevelSummary = []() { g_steps.push_back(g_frame); };
    // Static so that the captureless lambda can read it, and assigned again below because the
    // initialiser runs only once per process, even when the test is repeated.
    static bool shown = false;
    shown = false;
    h.backIsLoadingShown = []() { return shown; };
    // Lets the application receive the state change that stage 2 posts, which is what turns
    // g_iGameState into GS_MAINMENU at the end.
    g_EventManager.Register(GetApplication(), EVTTYPE_GAMESTATE);
    g_iGameState = GS_LOADING;
    g_iLoadingStage = 0;
    // With the setting on and the cursor still off, the frame in which g_bCustomCursor turns on
    // marks the step after the two loading hooks.
    g_bCustomCursorSetting = 1;
    g_bCustomCursor = 0;
    Frame(0.04f);
    EXPECT_EQ(g_iLoadingStage, 0);  // waits for the loading screen
    shown = true;
    Frame(0.04f);
    ASSERT_EQ(g_iLoadingStage, 1);
    int cursorFrame = -1;
    // The hooks read g_frame while Frame runs. The limit of 20 ends the loop if the stage never
    // advances.
    for (g_frame = 1; g_frame <= 20 && g_iLoadingStage == 1; ++g_frame) {
        Frame(0.04f);
        if (cursorFrame < 0 && g_bCustomCursor) cursorFrame = g_frame;
    }
    ASSERT_EQ(g_steps.size(), 2u);
    EXPECT_EQ(g_steps[0], 3);  // the counter passes 1 in the third frame
    // A gap of at least two frames shows that the steps do not share a frame or follow back to
    // back; the upper bound leaves one frame of tolerance.
    EXPECT_GE(g_steps[1] - g_steps[0], 2);
    EXPECT_LE(g_steps[1] - g_steps[0], 3);
    EXPECT_GE(cursorFrame - g_steps[1], 2);
    EXPECT_LE(cursorFrame - g_steps[1], 3);
    EXPECT_FLOAT_EQ(g_fLoadingProgress, 5.0f);
    EXPECT_EQ(g_iLoadingStage, 2);
    EXPECT_EQ(g_bPauseWhenInactive, 0);
    Frame(0.04f);  // stage 2 posts the change; the dispatch of that frame switches
    EXPECT_EQ(g_bPauseWhenInactive, 1);
    EXPECT_EQ(g_iLoadingStage, 3);
    EXPECT_EQ(g_iGameState, GS_MAINMENU);
}

TEST_F(FrameTest, LayoutIsTheDesktopOnlyInWideFullscreen) {
    // In fullscreen the 4:3 size 1600x1200 is still used as it is, but the 5:4 size 1280x1024
    // falls back to 1024x768, as any windowed case here does. The centre is half the layout, so
    // the fallback gives (512, 384).
    const struct {
        int w, h;
        bool fullscreen;
        float lw, lh;
    } cases[] = {{1920, 1080, true, 1920, 1080}, {1280, 1024, true, 1024, 768}, {1920, 1080, false, 1024, 768},
                 {1600, 1200, true, 1600, 1200}};
    for (const auto& c : cases) {
        g_desktopW = c.w;
        g_desktopH = c.h;
        UpdateLayout(c.fullscreen);
        EXPECT_FLOAT_EQ(g_rcLayout.w, c.lw) << c.w;
        EXPECT_FLOAT_EQ(g_rcLayout.h, c.lh) << c.w;
        EXPECT_FLOAT_EQ(g_vScreenCenter.x, c.lw / 2) << c.w;
        EXPECT_FLOAT_EQ(g_vScreenCenter.y, c.lh / 2) << c.w;
    }
}

TEST_F(FrameTest, TransitionSwitchesInTheFirstUpdateAtFullBlack) {
    static std::vector<int> entered;
    entered.clear();
    GetGameFrameHooks().backEnterState = [](GameState s, int) { entered.push_back(s); };
    g_iGameState = GS_DEVSPLASH;
    BeginGameStateTransition(GS_LOADING, 0, 0, 0);
    int updates = 0;
    // Each 0.04 s update adds 0.12: eight reach 0.96 and the ninth is held at 1. The tenth enters
    // the new state and already counts towards phase 1, hence the 0.12 below.
    while (updates < 9) {
        UpdateGameStateTransition(0.04f);
        ++updates;
    }
    EXPECT_FLOAT_EQ(GameStateTransition.progress, 1.0f);
    EXPECT_TRUE(entered.empty());
    UpdateGameStateTransition(0.04f);
    EXPECT_EQ(entered, (std::vector<int>{GS_LOADING}));
    EXPECT_EQ(GameStateTransition.phase, 1);
    EXPECT_NEAR(GameStateTransition.progress, 0.12f, 1e-5);
    for (int i = 0; i < 20 && g_bTransitionActive; ++i) UpdateGameStateTransition(0.04f);
    EXPECT_EQ(g_bTransitionActive, 0);
    // A restart while running never enters the earlier target.
    entered.clear();
    BeginGameStateTransition(GS_MAP, 0, 0, 0);
    // Five updates bring the progress to about 0.6, short of full black, so GS_MAP is still
    // pending when the second transition replaces it.
    for (int i = 0; i < 5; ++i) UpdateGameStateTransition(0.04f);
    BeginGameStateTransition(GS_MAINMENU, 0, 0, 0);
    for (int i = 0; i < 20 && g_bTransitionActive; ++i) UpdateGameStateTransition(0.04f);
    EXPECT_EQ(entered, (std::vector<int>{GS_MAINMENU}));
}

TEST_F(FrameTest, AltF4PostsTheQuitOnceThenKeysGoToTheControls) {
    const int f4 = plat::vk::F1 + 3;
    OnKeyboard(f4, true, true);
    EXPECT_EQ(g_bQuitRequested, 1);
    plat::WindowMessage m;
    bool quit = false;
    for (int i = 0; i < 100 && plat::PollMessage(m); ++i) quit |= m.type == plat::MessageType::Quit;
    EXPECT_TRUE(quit);
    // With the quit already requested, the same combination is passed on as an ordinary key.
    // Escape is recorded once because its release is not forwarded.
    OnKeyboard(f4, true, true);
    OnKeyboard(plat::vk::Escape, true, false);
    OnKeyboard(plat::vk::Escape, false, false);
    EXPECT_EQ(g_keys, (std::vector<int>{f4, plat::vk::Escape}));
}

TEST_F(FrameTest, DeviceCallbacksFanOutInOrderAndStopAtTheFirstFailure) {
    static std::vector<std::string> calls;
    calls.clear();
    GameFrameHooks& h = GetGameFrameHooks();
    // Clears each slot so that the three callbacks set below are the only ones that can run.
    for (int i = 0; i < DEVICE_OBJECT_COUNT; ++i) h.deviceObjects[i] = {};
    h.deviceObjects[DEVOBJ_CONTROLS].create = [](plat::RenderDevice*) -> HRESULT {
        calls.push_back("controls");
        return S_OK;
    };
    // Any failing result must end the sequence and be returned unchanged; "map" missing from the
    // calls shows that the later slot was not reached.
    h.deviceObjects[DEVOBJ_FONTS].create = [](plat::RenderDevice*) -> HRESULT {
        calls.push_back("fonts");
        return E_OUTOFMEMORY;
    };
    h.deviceObjects[DEVOBJ_MAP].create = [](plat::RenderDevice*) -> HRESULT {
        calls.push_back("map");
        return S_OK;
    };
    BackBufferDesc bb{64, 64, SurfaceFormat::X8R8G8B8};
    EXPECT_EQ(OnCreateDevice(device.get(), bb), E_OUTOFMEMORY);
    EXPECT_EQ(calls, (std::vector<std::string>{"controls", "fonts"}));
    EXPECT_TRUE(TakeQuitRequest());  // the failure was critical
    // Creating failed above, but with no reset callbacks in the slots this succeeds and makes the
    // sprite object that OnLostDevice then releases.
    EXPECT_EQ(OnResetDevice(device.get(), bb), S_OK);
    EXPECT_NE(g_pSprite, nullptr);
    OnLostDevice();
    EXPECT_EQ(g_pSprite, nullptr);
}

std::vector<std::string> g_drawn;

TEST_F(FrameTest, RenderDrawsEachStateThenTheOverlaysInOrder) {
    GameFrameHooks& h = GetGameFrameHooks();
    h.backRender = [](plat::RenderDevice*) { g_drawn.push_back("back"); };
    h.boardRender = [](plat::RenderDevice*) { g_drawn.push_back("board"); };
    h.mapRender = [](plat::RenderDevice*) { g_drawn.push_back("map"); };
    h.editorRender = [](plat::RenderDevice*) { g_drawn.push_back("editor"); };
    h.controlsRender = [](plat::RenderDevice*) { g_drawn.push_back("controls"); };
    h.renderTutorial = [](plat::RenderDevice*) { g_drawn.push_back("tutorial"); };
    h.fontExists = [](int font) { return font == FONT_XL_V1; };
    // Each text is logged as font, string index and flags, so "text 6 82 9" means font 6, string
    // 82, flags 9. Position and colour are not checked.
    h.drawString = [](plat::RenderDevice*, int font, int index, float, float, uint32_t flags, uint32_t) {
        g_drawn.push_back("text " + std::to_string(font) + " " + std::to_string(index) + " " + std::to_string(flags));
    };
    BackBufferDesc bb{64, 64, SurfaceFormat::X8R8G8B8};
    ASSERT_EQ(OnResetDevice(device.get(), bb), S_OK);
    // The two main menu rows differ by one pixel: with the pointer at y 0 the text is drawn at x
    // 30 and gone at x 31.
    const struct {
        GameState state;
        int mouseX;
        std::vector<std::string> want;
    } cases[] = {
        {GS_SPLASHES, 0, {"back", "controls", "tutorial"}},
        {GS_MAINMENU, 30, {"back", "text 6 82 9", "controls", "tutorial"}},
        {GS_MAINMENU, 31, {"back", "controls", "tutorial"}},
        {GS_LEVEL, 0, {"back", "board", "controls", "tutorial"}},
        {GS_MAP, 0, {"map", "controls", "tutorial"}},
        {GS_EDITOR, 0, {"editor", "controls", "tutorial"}},
    };
    for (const auto& c : cases) {
        g_drawn.clear();
        g_iGameState = c.state;
        g_iMouseX = c.mouseX;
        g_iMouseY = 0;
        OnFrameRender(device.get(), 0.0, 0.02f);
        EXPECT_EQ(g_drawn, c.want) << c.state << " " << c.mouseX;
    }
    // Paused after loading: the dimmed screen and string 39 come last.
    g_iGameState = GS_MAP;
    g_bPauseWhenInactive = 1;
    DXUTPauseCounters(true, false);
    g_drawn.clear();
    OnFrameRender(device.get(), 0.0, 0.02f);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"map", "controls", "tutorial", "text 0 39 18"}));
    // The counters are still paused here, so the missing text shows that the pause screen needs
    // this flag as well.
    g_bPauseWhenInactive = 0;
    g_drawn.clear();
    OnFrameRender(device.get(), 0.0, 0.02f);
    EXPECT_EQ(g_drawn, (std::vector<std::string>{"map", "controls", "tutorial"}));
    DXUTPauseCounters(false, false);
    OnLostDevice();
}

TEST(FadeQuad, AlphaIsClampedToOneAndZero) {
    auto device = plat::RenderDevice::CreateHeadless(8, 8);
    ASSERT_TRUE(device);
    // Over a white target, 2.0 must act as 1 and give pure black, while -1.0 and NaN must act as 0
    // and leave the white untouched.
    const struct {
        float alpha;
        uint32_t want;
    } cases[] = {{2.0f, 0xFF000000u}, {-1.0f, 0xFFFFFFFFu}, {std::nanf(""), 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        // Matches the projection to the 8x8 target, so the quad from (0, 0) with size 8 by 8
        // covers it.
        device->SetTransform(plat::TransformKind::Projection, BuildScreenProjection(8, 8));
        device->Clear(0xFFFFFFFFu);
        device->BeginScene();
        DrawFadeQuad(device.get(), 0, 0, 8, 8, c.alpha);
        device->EndScene();
        plat::Image image;
        ASSERT_TRUE(device->ReadPixels(image));
        // Index 36 is column 4 of row 4, well inside the quad and away from its edges.
        EXPECT_EQ(image.pixels[4 * 8 + 4], c.want) << c.alpha;
    }
}

} // namespace
