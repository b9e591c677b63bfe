#pragma once
// The game's own start-up and frame callbacks on a headless device: what the
// main loop does before its first frame (frame hooks reset, the application
// made, the subsystems installed as the game installs them, the device
// objects created and reset at the back buffer's size), and the reverse when
// a test is done. Pair it with DataTreeFolders so the loading stages find the
// generated data tree.

#include "game/Application.h"
#include "platform/RenderDevice.h"

#include <gtest/gtest.h>

#include <functional>

::testing::AssertionResult StartHeadlessGame(plat::RenderDevice& device, int width, int height);
void StopHeadlessGame();

// Runs frame() until the game is in state with no transition running; false
// when that has not happened after frameCap frames.
bool RunFramesUntilState(GameState state, const std::function<void()>& frame, int frameCap = 3000);
