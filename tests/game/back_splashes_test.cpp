/*
 * Runs one CBack on a headless 1024x768 device through its splash and loading states, with splash
 * lists written at run time. SetUp points the global program folder at a temporary one and creates
 * the device; a test then writes its list before SetState, whose outcome depends on that file.
 * Time moves only through the seconds passed to Update, and a mouse click is played by setting the
 * global g_iLeftState between updates.
 */
#include "game/Back.h"

#include "core/AppFolders.h"
#include "game/GameFrame.h"
#include "platform/RenderDevice.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A program folder of our own whose Splashes/ holds the list under test and
// copies of the generated splash picture.
class BackSplashesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_szAppFolder;
        std::wcsncpy(g_szAppFolder, folder.WidePath().c_str(), MAX_PATH_CHARS - 1);
        std::filesystem::create_directories(folder.File("Splashes"));
        // The source path is relative, so the tests must run where the generated Splashes folder
        // lies; copy_file throws if the picture is missing.
        for (const char* name : {"a.png", "b.png"})
            std::filesystem::copy_file("Splashes/splash0.png", folder.File(std::string("Splashes/") + name));
        device = plat::RenderDevice::CreateHeadless(1024, 768);
        ASSERT_EQ(back.OnCreateDevice(device.get(), nullptr), S_OK);
        g_iLeftState = 0;
    }
    void TearDown() override {
        // The resources go while the device still exists; the members are destroyed only after
        // TearDown.
        back.Release();
        back.OnDestroyDevice();
        std::wcsncpy(g_szAppFolder, saved.c_str(), MAX_PATH_CHARS - 1);
    }
    void WriteList(const std::string& children) {
        std::ofstream(folder.File("Splashes/splashes.xml")) << "<Splashes>" << children << "</Splashes>";
    }

    TempFolder folder;
    std::wstring saved;
    std::unique_ptr<plat::RenderDevice> device;
    CBack back;
};

// Twelve elements, S0 to S11, exceed the limit: the surplus is dropped and the state is still
// entered with result 0.
TEST_F(BackSplashesTest, ReadsAtMostTenSplashesOfAnyElementName) {
    std::string children;
    for (int i = 0; i < 12; ++i) children += "<S" + std::to_string(i) + " fileName=\"a.png\" durationSeconds=\"2\"/>";
    WriteList(children);
    EXPECT_EQ(back.SetState(BACK_SPLASHES, 0), 0);
    EXPECT_EQ(back.GetState(), BACK_SPLASHES);
    EXPECT_EQ(back.GetSplashCount(), BACK_MAX_SPLASHES);
}

TEST_F(BackSplashesTest, RefusedListsLeaveNoSplashScreen) {
    const struct {
        const char* name;
        const char* xml;  // null: no file
        int result;
    } cases[] = {
        {"missing file", nullptr, 1},
        {"not well-formed", "<Splashes><S fileName=", 1},
        {"no splash listed", "<Splashes/>", 0},
        {"first picture missing", "<Splashes><S fileName=\"none.png\" durationSeconds=\"1\"/></Splashes>", 0},
    };
    // A list that cannot be read or parsed gives 1, one without a usable first picture gives 0;
    // the state is BACK_NONE either way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        back.Release();
        std::filesystem::remove(folder.File("Splashes/splashes.xml"));
        if (c.xml) std::ofstream(folder.File("Splashes/splashes.xml")) << c.xml;
        EXPECT_EQ(back.SetState(BACK_SPLASHES, 0), c.result);
        EXPECT_EQ(back.GetState(), BACK_NONE);
    }
}

TEST_F(BackSplashesTest, AClickSkipsToTheFadeOutOnlyBeforeIt) {
    WriteList("<S fileName=\"a.png\" durationSeconds=\"3\"/><S fileName=\"b.png\"/>");
    ASSERT_EQ(back.SetState(BACK_SPLASHES, 0), 0);
    EXPECT_FLOAT_EQ(back.GetSplashDuration(1), 0.0f);  // no duration reads 0
    back.Update(0.2f);
    g_iLeftState = 1;
    back.Update(0.0f);
    // The click jumps from 0.2 to 3 - 0.5 = 2.5, where the fade-out starts.
    EXPECT_FLOAT_EQ(back.GetSplashTime(), 2.5f);
    back.Update(0.1f);  // a click in the last half second changes nothing
    EXPECT_FLOAT_EQ(back.GetSplashTime(), 2.6f);
    g_iLeftState = 0;
    // 2.6 + 0.5 passes the 3 seconds; the next splash starts at 0, without the 0.1 left over.
    back.Update(0.5f);
    EXPECT_EQ(back.GetCurrentSplash(), 1);
    EXPECT_FLOAT_EQ(back.GetSplashTime(), 0.0f);
}

TEST_F(BackSplashesTest, LoadingScreenIsShownAfterItsSecondOfFadeIn) {
    std::wcsncpy(g_szDataFolder, L"Data", MAX_PATH_CHARS - 1);
    ASSERT_EQ(back.SetState(BACK_LOADING, 0), 0);
    EXPECT_FALSE(back.IsLoadingShown());
    back.Update(0.6f);
    EXPECT_FLOAT_EQ(back.GetLoadingFade(), 0.6f);
    EXPECT_FALSE(back.IsLoadingShown());
    // The fade equals the elapsed seconds up to 1, so 0.6 + 0.6 reads 1.0, not 1.2.
    back.Update(0.6f);
    EXPECT_TRUE(back.IsLoadingShown());
    EXPECT_FLOAT_EQ(back.GetLoadingFade(), 1.0f);
}

} // namespace
