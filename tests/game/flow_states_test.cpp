/*
 * Checks the order in which SetGameState calls the rest of the game when it leaves one state and
 * enters another. Every hook set here is replaced by a recorder that appends a short text to one
 * shared list, which is then compared as a whole, so a missing, extra or misplaced call fails. No
 * real background, map or layer is needed.
 */
#include "game/Application.h"
#include "game/GameFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

class FlowStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the hooks first, so those not replaced below are not left over from another test.
        ResetGameFrameHooks();
        g_calls.clear();
        GameFrameHooks& h = GetGameFrameHooks();
        h.particlesReset = [] { g_calls.push_back("reset particles"); };
        h.stopTutorialNow = [] { g_calls.push_back("stop tutorial"); };
        h.backRelease = [] { g_calls.push_back("release back"); };
        h.closeAllLayers = [](bool now) { g_calls.push_back(now ? "close now" : "close"); };
        h.backEnterState = [](GameState s, int arg) {
            g_calls.push_back("back " + std::to_string(s) + " " + std::to_string(arg));
        };
        h.mapRelease = [] { g_calls.push_back("release map"); };
        h.mapLoad = [](int page, int chapter, int progress) {
            g_calls.push_back("map " + std::to_string(page) + " " + std::to_string(chapter) + " " +
                              std::to_string(progress));
        };
    }
    void TearDown() override {
        ResetGameFrameHooks();
        g_iGameState = GS_SPLASHES;
    }
};

// From map to menu, "release map" and the first "close now" leave the old state, then "back 3 0"
// and the second "close now" enter the new one.
TEST_F(FlowStatesTest, LeavesTheOldStateBeforeEnteringTheNew) {
    const struct {
        const char* name;
        GameState from, to;
        std::vector<std::string> calls;
    } cases[] = {
        {"menu re-entered", GS_MAINMENU, GS_MAINMENU,
         {"reset particles", "stop tutorial", "release back", "close now", "close now", "back 3 0", "close now"}},
        {"menu to map", GS_MAINMENU, GS_MAP,
         {"reset particles", "stop tutorial", "release back", "close now", "map 0 0 0"}},
        {"map to menu", GS_MAP, GS_MAINMENU,
         {"reset particles", "stop tutorial", "release map", "close now", "back 3 0", "close now"}},
        {"splashes to maker splash", GS_SPLASHES, GS_DEVSPLASH, {"reset particles", "stop tutorial", "back 1 0"}},
        {"maker splash to loading", GS_DEVSPLASH, GS_LOADING, {"reset particles", "stop tutorial", "back 2 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        // Assigned directly, because going through SetGameState would record calls of its own.
        g_iGameState = c.from;
        // Any value but 0 would do: it makes a restart to 0 distinguishable from a stage left
        // alone.
        g_iLoadingStage = 2;
        SetGameState(c.to, 0, 0);
        EXPECT_EQ(g_iGameState, c.to);
        EXPECT_EQ(g_calls, c.calls);
        // The splash states restart the loading stages; loading itself leaves them.
        EXPECT_EQ(g_iLoadingStage, c.to == GS_DEVSPLASH ? 0 : 2);
    }
}

} // namespace
