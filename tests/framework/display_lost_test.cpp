// The game's window on SDL's dummy driver; the loss of the display is played
// by calling the connection-lost handler Xlib holds, in a child process.

#include "framework/Framework.h"

#include "platform/Window.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, Status) would clash with it.
#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string g_exitMarker;

void MarkExitHandlersRan() {
    if (FILE* f = std::fopen(g_exitMarker.c_str(), "wb")) std::fclose(f);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

} // namespace

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own handler would exit(): the exit handlers' close-down then waits on
// the dead connection for ever. The game records the loss and ends at once.
TEST(DisplayLost, GameRecordsTheLossAndEndsWithoutItsExitHandlers) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this folder
    TempFolder folder;
    g_exitMarker = folder.File("exit-handlers-ran");
    DXUTResetFrameworkState();
    ASSERT_EQ(DXUTStartup(false, true, true), S_OK);
    ASSERT_EQ(DXUTOpenWindow(L"Display lost"), S_OK);

    EXPECT_EXIT(
        {
            std::atexit(MarkExitHandlersRan);
            const XIOErrorHandler installed = XSetIOErrorHandler(nullptr);
            installed(nullptr);
        },
        ::testing::ExitedWithCode(plat::kDisplayLostExitCode), "");

    const std::string log = ReadFile(folder.File("error.log"));
    EXPECT_NE(log.find("\tThe connection to the display was lost; the game ends.\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("connection", log.find("connection") + 1), std::string::npos) << "one record: " << log;
    EXPECT_FALSE(Exists(g_exitMarker)) << "the close-down at exit would reach the dead display";
    DXUTResetFrameworkState();
}
#endif
