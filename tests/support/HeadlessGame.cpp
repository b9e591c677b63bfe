/*
 * Takes the game through start-up, frames and shutdown by calling its own callbacks in order. A
 * start ends at the first step that fails and names it in the assertion message; stopping loses
 * the device before destroying it, then releases g_Back and resets the frame hooks.
 */
#include "support/HeadlessGame.h"

#include "framework/Framework.h"
#include "game/Back.h"
#include "game/GameFrame.h"
#include "game/GameWiring.h"
#include "game/Startup.h"
#include "ui/FrameState.h"

::testing::AssertionResult StartHeadlessGame(plat::RenderDevice& device, int width, int height) {
    ResetGameFrameHooks();
    if (InitApplication() != S_OK) return ::testing::AssertionFailure() << "InitApplication failed";
    InstallGameSubsystems();
    BackBufferDesc bb;
    bb.width = static_cast<uint32_t>(width);
    bb.height = static_cast<uint32_t>(height);
    // The interface lays its camera out on the framework's back buffer.
    GetFrameworkState().backBuffer = bb;
    if (OnCreateDevice(&device, bb) != S_OK) return ::testing::AssertionFailure() << "OnCreateDevice failed";
    if (OnResetDevice(&device, bb) != S_OK) return ::testing::AssertionFailure() << "OnResetDevice failed";
    return ::testing::AssertionSuccess();
}

void StopHeadlessGame() {
    OnLostDevice();
    OnDestroyDevice();
    g_Back.Release();
    ResetGameFrameHooks();
}

bool RunFramesUntilState(GameState state, const std::function<void()>& frame, int frameCap) {
    for (int i = 0; i < frameCap; ++i) {
        // Tested ahead of each frame, so a game already in the state runs none.
        if (g_iGameState == state && !g_bTransitionActive) return true;
        frame();
    }
    return false;
}
