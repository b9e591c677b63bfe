// The world map's heads-up display: its buttons, the play button held at
// the end of the game, and the menu bar closing when a button takes a press.

#include "media/SpriteCollection.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/CustomInterfaceMap.h"
#include "ui/FrameState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The progress handed to the display through a plain function pointer, so a test sets it before it
// calls Init.
int g_progress = 0;
int Progress() { return g_progress; }

void FillSheet(SpriteCollection& s, int anims, SpriteRect box) {
    s.animations.clear();
    s.animFrames.clear();
    for (int a = 0; a < anims; ++a) {
        SpriteAnim anim;
        anim.frameCount = 2;
        for (int k = 0; k < 2; ++k) {
            SpriteAnimFrame f;
            f.BBox = box;
            // The index is taken before the frame is appended, so it names the frame about to be
            // added.
            anim.frames.push_back(static_cast<int32_t>(s.animFrames.size()));
            s.animFrames.push_back(f);
        }
        s.animations.push_back(anim);
    }
    s.loaded = true;
}

class MapHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillSheet(sheet, 3, {0, 0, 80, 80});              // buttons hang right-down of their origin
        // This sheet belongs to the global manager and not to the fixture. It is filled before a
        // display is built, so the menu bar has known boxes to test presses against.
        FillSheet(*g_ControlsManager.GetUISprites(), 28, {0, -60, 60, 60});  // the bar sits above it
        g_rcLayout = {0.0f, 0.0f, 1366.0f, 768.0f};
        g_iLeftState = 0;
        g_bTransitionActive = 0;
        g_pfnHudCurrentProgress = Progress;
        SetControlSoundPlayer([](int) {});
    }
    void TearDown() override {
        g_pfnHudCurrentProgress = nullptr;
        SetControlSoundPlayer(nullptr);
        g_iLeftState = 0;
    }
    // An update with the button up comes first, so that the camera has its visible rectangle and
    // the press counts as new. The point then goes through the display's own camera, which makes
    // it independent of scale. The result tells whether the display took the press.
    bool PressAt(CCustomInterfaceMap& hud, float x, float y) {
        g_iLeftState = 0;
        hud.Update(0.0f);
        plat::Vector2 s{};
        hud.camera.WorldToScreen(&s, x, y);
        g_iMouseX = static_cast<int>(std::lround(s.x));
        g_iMouseY = static_cast<int>(std::lround(s.y));
        g_iLeftState = 1;
        const bool consumed = hud.Update(0.016f);
        g_iLeftState = 0;
        return consumed;
    }
    SpriteCollection sheet;
};

TEST_F(MapHudTest, BuildsOverviewAndPlayButtonsInOrder) {
    g_progress = 12;
    CCustomInterfaceMap hud;
    hud.Init(&sheet);
    ASSERT_EQ(hud.buttons.GetSize(), 2);
    EXPECT_EQ(hud.buttons[0]->animation, MAPHUD_ANIM_OVERVIEW);
    EXPECT_EQ(hud.buttons[1]->animation, MAPHUD_ANIM_PLAY);
    EXPECT_EQ(FindCustomButton(hud.buttons, "UI_MAP_BUT_PLAY"), hud.buttons[1]);
    EXPECT_EQ(hud.buttons[1]->disabled, 0);
    ASSERT_NE(hud.menuBar, nullptr);
    hud.Release();
    EXPECT_EQ(hud.buttons.GetSize(), 0);
    EXPECT_EQ(hud.menuBar, nullptr);
}

TEST_F(MapHudTest, PlayButtonIsDisabledOnceEveryLevelIsDone) {
    struct Case {
        int progress;
        uint8_t disabled;
    };
    // There are 160 levels, so 159 still leaves one to play and 160 leaves none.
    const Case cases[] = {{0, 0}, {159, 0}, {160, 1}};
    for (const Case& c : cases) {
        g_progress = c.progress;
        CCustomInterfaceMap hud;
        hud.Init(&sheet);
        EXPECT_EQ(hud.buttons[1]->disabled, c.disabled) << c.progress;
    }
}

TEST_F(MapHudTest, APressOnAButtonIsConsumedAndClosesTheMenuBar) {
    g_progress = 3;
    CCustomInterfaceMap hud;
    hud.Init(&sheet);
    hud.Update(0.0f);
    const FloatRect v = hud.camera.GetVisibleRect();
    // The bar is opened first; without that, the direction of -1 below would not show that the
    // press closed it.
    hud.menuBar->Toggle();
    // The button's box is 80 by 80 from the corner, so 40 in both directions hits its middle.
    EXPECT_TRUE(PressAt(hud, std::trunc(v.x) + 40.0f, std::trunc(v.y) + 40.0f));  // overview, top-left
    EXPECT_EQ(hud.menuBar->direction, -1);
    EXPECT_EQ(hud.buttons[0]->scriptPos, 1);
    EXPECT_TRUE(hud.Update(0.016f)) << "the button holds the mouse until the release";
    // PressAt returns with the button state at 0 but sends no release. This frame delivers it;
    // otherwise the button would keep the mouse and the last check would find the press consumed.
    g_iLeftState = 3;
    hud.Update(0.016f);
    EXPECT_FALSE(PressAt(hud, v.x + v.w / 2.0f, v.y + v.h / 2.0f)) << "the middle of the screen is the map's";
}

} // namespace
