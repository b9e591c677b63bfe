/*
 * Runs the framework through the life of a device: opening, losing, resetting, toggling
 * fullscreen, pausing and closing. The fixture installs a headless device factory, a fake desktop
 * size, a fake sleep and one callback for each event. The callbacks append to global logs, and the
 * tests compare those logs with the expected order of events. Callbacks and fakes have to be
 * installed before startup and window creation, and a device is opened by each test itself.
 * Messages are either passed straight to DXUTWindowProc or posted for the message loop.
 */
#include "framework/Desktop.h"
#include "framework/Framework.h"

#include "platform/MessageBox.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

// The callbacks are plain functions without a context argument, so what they record has to live in
// globals that SetUp clears.
std::vector<std::string> g_calls;
std::vector<uint32_t> g_sleeps;
int g_desktopW = 1920, g_desktopH = 1080;
bool g_closeInFrameMove = false;
std::vector<bool> g_toggles;

// Builds a device of the requested back buffer size without touching the window, so the tests need
// no graphics hardware.
std::unique_ptr<plat::RenderDevice> Headless(plat::Window*, const plat::DeviceParams& p) {
    return plat::RenderDevice::CreateHeadless(p.backBufferWidth, p.backBufferHeight);
}

HRESULT Created(plat::RenderDevice*, const BackBufferDesc& bb) {
    g_calls.push_back("created " + std::to_string(bb.width) + "x" + std::to_string(bb.height));
    return S_OK;
}
HRESULT Reset(plat::RenderDevice*, const BackBufferDesc& bb) {
    g_calls.push_back("reset " + std::to_string(bb.width) + "x" + std::to_string(bb.height));
    return S_OK;
}
void Lost() { g_calls.push_back("lost"); }
void Destroyed() { g_calls.push_back("destroyed"); }
void Move(plat::RenderDevice*, double, float) {
    // Logged before the close, so that the log shows the move as the event that led to the
    // shutdown.
    g_calls.push_back("move");
    if (g_closeInFrameMove) DXUTCloseDown();
}
void Render(plat::RenderDevice*, double, float) { g_calls.push_back("render"); }
long Message(const plat::WindowMessage& m, bool*) {
    // Other message types are left out, since they would clutter the exact event lists compared
    // below.
    if (m.type == plat::MessageType::Close) g_calls.push_back("close");
    return 0;
}
void Toggled(bool fullscreen) { g_toggles.push_back(fullscreen); }

class DeviceLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the setters because it would drop whatever they had installed. Some tests
        // call SetUp again in mid-test to get a fresh framework.
        DXUTResetFrameworkState();
        g_calls.clear();
        g_sleeps.clear();
        g_toggles.clear();
        g_closeInFrameMove = false;
        g_desktopW = 1920;
        g_desktopH = 1080;
        plat::SetMessageBoxHandler([](const std::wstring&, const std::wstring&, plat::MessageBoxKind) {
            // Answers at once, so a box raised by the framework cannot block the test run.
            return plat::MessageBoxResult::Yes;
        });
        DXUTSetDeviceFactory(Headless);
        // Records the delay and returns immediately, which keeps the tests fast and lets them
        // check the length of each wait.
        DXUTSetSleepFunc([](uint32_t ms) { g_sleeps.push_back(ms); });
        DXUTSetDesktopQuery([](int& w, int& h) {
            w = g_desktopW;
            h = g_desktopH;
            return true;
        });
        DXUTSetDeviceCreatedFunc(Created);
        DXUTSetDeviceResetFunc(Reset);
        DXUTSetDeviceLostFunc(Lost);
        DXUTSetDeviceDestroyedFunc(Destroyed);
        DXUTSetFrameMoveFunc(Move);
        DXUTSetFrameRenderFunc(Render);
        DXUTSetMessageFunc(Message);
        DXUTSetFullscreenToggledFunc(Toggled);
        ASSERT_EQ(DXUTStartup(false, true, true), S_OK);
        ASSERT_EQ(DXUTOpenWindow(L"Lifecycle"), S_OK);
    }
    void TearDown() override {
        DXUTResetFrameworkState();
        plat::SetMessageBoxHandler({});
        // Set by hand because this is a global of its own that the deactivation test changes.
        g_bPauseWhenInactive = 0;
    }
    // Throws away queued messages so that the message loop starts with just what the test adds.
    // The limit of 1000 keeps a queue that refills itself from hanging the test.
    static void Drain() {
        plat::WindowMessage m;
        for (int i = 0; i < 1000 && plat::PollMessage(m);) ++i;
    }
};

TEST_F(DeviceLifecycle, CreatesThenResetsAndRaisesASmallWindowedSize) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 800, 600, nullptr, nullptr), S_OK);
    // The requested 800x600 is raised to 1024x768 before creation, and a new device gets the
    // created callback followed by a reset callback.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"created 1024x768", "reset 1024x768"}));
    EXPECT_TRUE(DXUTIsWindowed());
    EXPECT_FALSE(DXUTIsTimeStopped());
    EXPECT_FALSE(DXUTIsDrawingStopped());
}

TEST_F(DeviceLifecycle, LostDeviceIsResetBeforeTheNextFrame) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    g_calls.clear();
    // Only marks the device. The framework finds out when it next presents, so the first frame
    // still moves and renders.
    DXUTGetDevice()->MarkLost();
    DXUTRunFrame();  // the present fails: the loss is noticed
    DXUTRunFrame();  // recovered, then the frame runs
    EXPECT_EQ(g_calls, (std::vector<std::string>{"move", "render", "lost", "reset 1024x768", "move", "render"}));
    EXPECT_EQ(g_sleeps, (std::vector<uint32_t>{500}));
    EXPECT_FALSE(GetFrameworkState().deviceLost);
}

TEST_F(DeviceLifecycle, CloseDownSendsCloseThenLosesAndDestroysOnce) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    g_calls.clear();
    DXUTCloseDown();
    // The repeated call must find nothing left to release, so each event appears in the log once.
    DXUTCloseDown();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"close", "lost", "destroyed"}));
    EXPECT_EQ(DXUTGetDevice(), nullptr);
    EXPECT_EQ(DXUTGetWindow(), nullptr);
}

TEST_F(DeviceLifecycle, FrameMoveThatClosesDownSkipsTheRender) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    g_calls.clear();
    // The device is gone when the frame move callback returns, so the frame has to notice this and
    // not go on to render.
    g_closeInFrameMove = true;
    DXUTRunFrame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"move", "close", "lost", "destroyed"}));
}

TEST_F(DeviceLifecycle, ConstantFrameTimeAdvancesTimeByThatStep) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    DXUTSetConstantFrameTime(true, 0.25f);
    for (int i = 0; i < 3; ++i) DXUTRunFrame();
    EXPECT_FLOAT_EQ(DXUTGetElapsedTime(), 0.25f);
    // Three steps of 0.25 add up to 0.75, independent of how long the frames really took.
    EXPECT_NEAR(DXUTGetTime(), 0.75, 1e-6);
}

TEST_F(DeviceLifecycle, FullscreenToggleFollowsTheDesktopShape) {
    const struct {
        int w, h;
        uint32_t wantW, wantH;
    } cases[] = {{1920, 1080, 1920, 1080}, {1280, 1024, 1024, 768}, {1600, 1200, 1600, 1200}};
    // 1280x1024 has a ratio of 1.25 and falls back to 1024x768, whereas the 16:9 desktop and the
    // 4:3 one at 1600x1200 are used at full size.
    for (const auto& c : cases) {
        SetUp();
        // Has to follow SetUp, which puts the desktop back to 1920x1080.
        g_desktopW = c.w;
        g_desktopH = c.h;
        ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
        g_calls.clear();
        ASSERT_EQ(DXUTToggleFullscreen(), S_OK);
        EXPECT_FALSE(DXUTIsWindowed());
        const DXUTDeviceSettings s = DXUTGetDeviceSettings();
        EXPECT_EQ(s.pp.backBufferWidth, c.wantW) << c.w;
        EXPECT_EQ(s.pp.backBufferHeight, c.wantH) << c.w;
        // Same adapter, type and processing: a reset, not a re-creation.
        ASSERT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(g_calls[0], "lost");
        ASSERT_EQ(DXUTToggleFullscreen(), S_OK);
        EXPECT_TRUE(DXUTIsWindowed());
        // Toggling back restores the windowed size from before, not the fullscreen size.
        EXPECT_EQ(DXUTGetDeviceSettings().pp.backBufferWidth, 1024u);
        EXPECT_EQ(g_toggles, (std::vector<bool>{true, false}));
        EXPECT_FALSE(DXUTIsTimeStopped());
        EXPECT_FALSE(DXUTIsDrawingStopped());
        // Pairs with the SetUp at the top of the loop. The fixture runs its own pair around the
        // test as well, so both must tolerate being repeated.
        TearDown();
    }
}

TEST_F(DeviceLifecycle, DeactivationPausesGameTimeOnlyAfterLoading) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    plat::WindowMessage off, on;
    off.type = plat::MessageType::Deactivate;
    on.type = plat::MessageType::Activate;
    // With the flag at 0 losing focus only slows the frames down and game time goes on.
    g_bPauseWhenInactive = 0;
    DXUTWindowProc(off);
    EXPECT_FALSE(DXUTIsTimeStopped());
    DXUTRunFrame();
    EXPECT_FALSE(DXUTIsTimeStopped());
    EXPECT_EQ(g_sleeps, (std::vector<uint32_t>{100}));  // inactive: about ten frames a second
    // Activates again before the flag changes, so the second deactivation starts from a clean
    // active state.
    DXUTWindowProc(on);
    g_bPauseWhenInactive = 1;
    DXUTWindowProc(off);
    EXPECT_TRUE(DXUTIsTimeStopped());
    EXPECT_FALSE(DXUTIsDrawingStopped());
    DXUTWindowProc(on);
    EXPECT_FALSE(DXUTIsTimeStopped());
}

TEST_F(DeviceLifecycle, MinimisingPausesBothUntilRestored) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    plat::WindowMessage m;
    m.type = plat::MessageType::Size;
    m.sizeKind = plat::SizeKind::Minimized;
    DXUTWindowProc(m);
    EXPECT_TRUE(DXUTIsTimeStopped());
    EXPECT_TRUE(DXUTIsDrawingStopped());
    m.sizeKind = plat::SizeKind::Restored;
    DXUTWindowProc(m);
    EXPECT_FALSE(DXUTIsTimeStopped());
    EXPECT_FALSE(DXUTIsDrawingStopped());
    // Pauses are counted. If this extra resume took the counts to -1, the pause on the next line
    // would only bring them to 0 and time would keep running.
    DXUTPauseCounters(false, false);  // never below zero
    DXUTPauseCounters(true, true);
    EXPECT_TRUE(DXUTIsTimeStopped());
}

TEST_F(DeviceLifecycle, CloseMessageAndTheInterruptSignalEndTheLoop) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    Drain();
    plat::WindowMessage close;
    close.type = plat::MessageType::Close;
    plat::PostMessage(close);
    EXPECT_EQ(DXUTRunMessageLoop(), S_OK);
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "close"), g_calls.end());
    EXPECT_EQ(DXUTGetWindow(), nullptr);
    EXPECT_EQ(DXUTGetExitValue(), 0);

    // The first loop shut the framework down, so the second half needs a new window and device.
    SetUp();
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    Drain();
    // Drops the creation events, so that the close message is the first entry.
    g_calls.clear();
    // By default this signal ends the process, so getting past this line already shows that the
    // framework has a handler installed. The loop then turns the signal into an ordinary close.
    std::raise(SIGINT);
    EXPECT_EQ(DXUTRunMessageLoop(), S_OK);
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.front(), "close");
    EXPECT_EQ(DXUTGetExitValue(), 0);
}

TEST_F(DeviceLifecycle, AltEnterTogglesThroughTheWindowProcedure) {
    ASSERT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), S_OK);
    plat::WindowMessage m;
    m.type = plat::MessageType::SystemChar;
    // Alt+Enter arrives as a system character with a carriage return and the alt flag set.
    m.character = L'\r';
    m.alt = true;
    DXUTWindowProc(m);
    EXPECT_FALSE(DXUTIsWindowed());
    EXPECT_EQ(g_toggles, (std::vector<bool>{true}));
    // The toggle pauses while it changes the device, and each pause must be matched by a resume.
    EXPECT_FALSE(DXUTIsTimeStopped());
}

TEST_F(DeviceLifecycle, FailingCreationCallbackReportsDeviceObjectsError) {
    // Takes the place of the fixture's callback. Its E_FAIL is not passed on: the caller gets the
    // device objects error, and the half-built device is released.
    DXUTSetDeviceCreatedFunc([](plat::RenderDevice*, const BackBufferDesc&) -> HRESULT { return E_FAIL; });
    EXPECT_EQ(DXUTOpenDevice(0, true, 1024, 768, nullptr, nullptr), DXUTERR_CREATINGDEVICEOBJECTS);
    EXPECT_EQ(DXUTGetExitValue(), 8);
    EXPECT_EQ(DXUTGetDevice(), nullptr);
}

} // namespace
