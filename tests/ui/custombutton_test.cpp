// The heads-up displays' sprite button (press, release, script, disabled
// fade, input gates) and the menu bar (growth, inner buttons' input, art
// following the volumes).

#include "core/EventManager.h"
#include "core/GameEvent.h"
#include "core/HashedString.h"
#include "media/SoundIndices.h"
#include "media/SpriteCollection.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/CustomButton.h"
#include "ui/FrameState.h"
#include "ui/MenuBar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The tests drive real buttons and menu bars frame by frame and check what comes back: the
// consumed flag, the button's public state, the sounds played and the click events posted. Clicks
// travel through the global event queue, so they show up in the recorder only after the event
// manager has been updated, while sounds arrive at once through a replaceable player. Recorder,
// sound log, sprite sheet of the interface, HUD origin and input gates are shared by the whole
// process. The fixture therefore resets them before each test, and the menu bar's fixture builds
// on it with another origin.
struct Click {
    uint32_t ctrlID;
    bool locked;
};

class ClickRecorder : public IEventListener {
public:
    const char* GetName() override { return "CustomButtonTestRecorder"; }
    bool HandleEvent(CGameEvent* e) override {
        // Control events of other kinds are also accepted with true but leave no record, so the
        // size of clicks counts clicks alone.
        if (e->name.GetHash() == CONTROLS_CLICK.GetHash())
            clicks.push_back({e->GetParam(L"ctrlID")->GetHash(), e->GetParam(L"locked")->GetBool()});
        return true;
    }
    std::vector<Click> clicks;
};

// The recorder is static because the event manager keeps a pointer to it across tests. The second
// static makes registration happen once, on the first call, so a click is not recorded twice.
ClickRecorder& Recorder() {
    static ClickRecorder rec;
    static const bool registered = g_EventManager.Register(&rec, EVTTYPE_CONTROLS);
    (void)registered;
    return rec;
}

std::vector<int>& Sounds() {
    static std::vector<int> s;
    return s;
}

// A sheet of `anims` animations with `steps` steps each, every step the box
// (x, y, w, h); no images, so nothing is drawn.
void FillSheet(SpriteCollection& s, int anims, int steps, SpriteRect box) {
    s.animations.clear();
    s.animFrames.clear();
    for (int a = 0; a < anims; ++a) {
        SpriteAnim anim;
        anim.frameCount = steps;
        for (int k = 0; k < steps; ++k) {
            SpriteAnimFrame f;
            f.BBox = box;
            f.bounds = box;
            // The index is read before the push below, so it names the frame about to be appended.
            anim.frames.push_back(static_cast<int32_t>(s.animFrames.size()));
            s.animFrames.push_back(f);
        }
        s.animations.push_back(anim);
    }
    s.loaded = true;
}

bool LockOn() { return true; }

class CustomButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillSheet(sheet, 3, 2, {0, 0, 40, 20});
        // Menu bar buttons take their art from this shared sheet, not from the fixture's own one.
        FillSheet(*g_ControlsManager.GetUISprites(), 28, 2, {0, 0, 30, 30});
        Recorder().clicks.clear();
        // Delivers events an earlier test left in the queue, so that the second clear drops them
        // and they cannot count as this test's clicks.
        g_EventManager.Update(0.0f, 0.0f);
        Recorder().clicks.clear();
        Sounds().clear();
        SetControlSoundPlayer([](int i) { Sounds().push_back(i); });
        // With the 40 by 20 box, a button without an offset is hit from (100, 50) to (140, 70).
        g_HudOriginX = 100;
        g_HudOriginY = 50;
        g_iLeftState = 0;
        g_bTransitionActive = 0;
        g_pfnHudInputLocked = nullptr;
    }
    void TearDown() override {
        SetControlSoundPlayer(nullptr);
        g_pfnHudInputLocked = nullptr;
        g_bTransitionActive = 0;
        g_iLeftState = 0;
    }
    // One frame: the left button's edge state, the update, then the queue.
    bool Frame(CCustomButton& b, int left, int mx, int my, float dt = 0.016f) {
        g_iLeftState = left;
        const bool consumed = b.Update(dt, mx, my, nullptr);
        g_EventManager.Update(dt, 0.0f);
        return consumed;
    }
    SpriteCollection sheet;
};

TEST_F(CustomButtonTest, PressAndReleaseInsidePostsOneClickAndAdvancesTheSprite) {
    CCustomButton b(&sheet, 1, 0, "UI_MAP_BUT_PLAY");
    EXPECT_TRUE(Frame(b, 1, 110, 60));  // rect (100, 50, 40, 20)
    EXPECT_EQ(Sounds(), std::vector<int>{SND_CLICK});
    EXPECT_EQ(b.scriptPos, 1);
    EXPECT_TRUE(Frame(b, 2, 110, 60));  // pulse step runs once
    EXPECT_FLOAT_EQ(b.pulse, 1.0f);
    EXPECT_EQ(b.scriptPos, 2);
    EXPECT_TRUE(Frame(b, 2, 110, 60));  // held: waits for the release
    Frame(b, 3, 139, 69);               // release on the far edge: inclusive
    ASSERT_EQ(Recorder().clicks.size(), 1u);
    // 15 is the length of the name without its terminator.
    EXPECT_EQ(Recorder().clicks[0].ctrlID, GetStringHashA("UI_MAP_BUT_PLAY", 15));
    EXPECT_FALSE(Recorder().clicks[0].locked);
    // The release frame only posts the click; the sprite moves on in the frame after it.
    EXPECT_EQ(b.step, 0);
    Frame(b, 0, 0, 0);  // next-frame step
    EXPECT_EQ(b.step, 1);
    EXPECT_EQ(b.scriptPos, 0);
    Frame(b, 0, 0, 0);
    EXPECT_EQ(b.step, 1) << "the sprite advances once per click";
}

TEST_F(CustomButtonTest, ReleaseOutsidePostsNothingAndKeepsTheStep) {
    CCustomButton b(&sheet, 1, 0, "UI_BUT_SOUNDS");
    Frame(b, 1, 110, 60);
    Frame(b, 2, 110, 60);
    // One unit past the right edge at 140.
    Frame(b, 3, 141, 60);
    Frame(b, 0, 0, 0);
    Frame(b, 0, 0, 0);
    EXPECT_EQ(Sounds(), std::vector<int>{SND_CLICK});
    EXPECT_TRUE(Recorder().clicks.empty());
    EXPECT_EQ(b.step, 0);
    EXPECT_EQ(b.scriptPos, 0);
}

TEST_F(CustomButtonTest, OffsetMovesTheHitRectangle) {
    CCustomButton b(&sheet, 1, 0, "B");
    // Shifts the hit rectangle to (300, 50, 40, 20), so the old spot misses and x 310 hits. Update
    // is called directly because Frame passes no offset.
    const float off[2] = {200.0f, 0.0f};
    g_iLeftState = 1;
    EXPECT_FALSE(b.Update(0.016f, 110, 60, off));
    EXPECT_TRUE(b.Update(0.016f, 310, 60, off));
}

// Each case closes exactly one gate and repeats a press that is taken when all are open, so a
// refusal can come only from that gate.
TEST_F(CustomButtonTest, PressesAreIgnoredBehindEveryInputGate) {
    struct Case {
        const char* what;
        uint8_t transition;
        bool lock;
        bool disabled;
    };
    const Case cases[] = {
        {"game-state transition", 1, false, false},
        {"tutorial input lock", 0, true, false},
        {"disabled button", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sounds().clear();
        CCustomButton b(&sheet, 1, 0, "B");
        b.disabled = c.disabled;
        g_bTransitionActive = c.transition;
        g_pfnHudInputLocked = c.lock ? LockOn : nullptr;
        EXPECT_FALSE(Frame(b, 1, 110, 60));
        EXPECT_EQ(b.scriptPos, 0);
        EXPECT_TRUE(Sounds().empty());
    }
}

// The fade changes by 10 per second and is clamped: 0.05 s gives 0.5, a further 0.06 s would give
// 1.1 and stops at 1, and 0.2 s back stops at 0.
TEST_F(CustomButtonTest, DisabledFadeReachesFullWithinATenthOfASecondAndReturns) {
    CCustomButton b(&sheet, 1, 0, "B");
    b.disabled = 1;
    Frame(b, 0, 0, 0, 0.05f);
    EXPECT_NEAR(b.disabledFade, 0.5f, 1e-5);
    Frame(b, 0, 0, 0, 0.06f);
    EXPECT_FLOAT_EQ(b.disabledFade, 1.0f);
    b.disabled = 0;
    Frame(b, 0, 0, 0, 0.2f);
    EXPECT_FLOAT_EQ(b.disabledFade, 0.0f);
}

// Disabling blocks new presses only. A click already under way keeps the mouse even far outside
// the rectangle, and a release inside still posts it.
TEST_F(CustomButtonTest, DisabledWhileHeldStillHoldsTheMouseUntilTheRelease) {
    CCustomButton b(&sheet, 1, 0, "B");
    Frame(b, 1, 110, 60);
    Frame(b, 2, 110, 60);
    b.disabled = 1;
    EXPECT_TRUE(Frame(b, 2, 500, 500));
    Frame(b, 3, 110, 60);
    EXPECT_EQ(Recorder().clicks.size(), 1u);
}

TEST_F(CustomButtonTest, APressDuringThePulseIsTakenButStartsNoClick) {
    CCustomButton b(&sheet, 1, 0, "B");
    Frame(b, 1, 110, 60);
    Frame(b, 2, 110, 60);
    Frame(b, 3, 110, 60);
    Frame(b, 0, 0, 0);
    ASSERT_EQ(b.scriptPos, 0);
    // The script is back at its start while the pulse is still falling, which is the state the
    // next press must meet.
    ASSERT_GT(b.pulse, 0.0f);
    Sounds().clear();
    EXPECT_TRUE(Frame(b, 1, 110, 60));
    EXPECT_EQ(b.scriptPos, 0);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(CustomButtonTest, FindsButtonsByNameOnly) {
    GrowableArray<CCustomButton*> list;
    CCustomButton a(&sheet, 1, 0, "UI_MAP_BUT_OVERVIEW");
    CCustomButton p(&sheet, 2, 0, "UI_MAP_BUT_PLAY");
    list.Add(&a);
    list.Add(&p);
    EXPECT_EQ(FindCustomButton(list, "UI_MAP_BUT_PLAY"), &p);
    EXPECT_EQ(FindCustomButton(list, "UI_MAP_BUT_OVERVIEW"), &a);
    // A shared prefix of both names must not match.
    EXPECT_EQ(FindCustomButton(list, "UI_MAP_BUT"), nullptr);
    EXPECT_EQ(FindCustomButton(list, nullptr), nullptr);
}

class MenuBarTest : public CustomButtonTest {
protected:
    void SetUp() override {
        // Runs first because the base sets its own HUD origin, which the lines below replace.
        CustomButtonTest::SetUp();
        g_HudOriginX = 0;
        g_HudOriginY = 700;
    }
    CCustomButton* Btn(CMenuBar& bar, const char* id) { return FindCustomButton(bar.buttons, id); }
};

TEST_F(MenuBarTest, BuildsFiveButtonsOnTheInterfaceSheetWithArtFromTheVolumes) {
    struct Case {
        float sound, music;
        int soundStep, musicStep;
    };
    // Art step 1 stands for a volume above zero and step 0 for silence. The volumes are set before
    // the bar is built, since its constructor reads them.
    const Case cases[] = {{0.9f, 0.7f, 1, 1}, {0.0f, 0.7f, 0, 1}, {0.5f, 0.0f, 1, 0}};
    for (const Case& c : cases) {
        g_fSoundVolume = c.sound;
        g_fMusicVolume = c.music;
        CMenuBar bar;
        ASSERT_EQ(bar.buttons.GetSize(), 5);
        const char* ids[] = {"UI_BUT_MENU", "UI_BUT_SOUNDS", "UI_BUT_MUSIC", "UI_BUT_OPTIONS", "UI_BUT_EXIT"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(bar.buttons[i]->name.GetHash(), GetStringHashA(ids[i], static_cast<int>(std::strlen(ids[i]))));
            EXPECT_EQ(bar.buttons[i]->animation, MENUBAR_ANIM_MENU + i);
            EXPECT_EQ(bar.buttons[i]->sheet, g_ControlsManager.GetUISprites());
        }
        EXPECT_EQ(Btn(bar, "UI_BUT_SOUNDS")->step, c.soundStep);
        EXPECT_EQ(Btn(bar, "UI_BUT_MUSIC")->step, c.musicStep);
        EXPECT_EQ(bar.direction, -1);
        bar.Release();
        EXPECT_EQ(bar.buttons.GetSize(), 0);
    }
}

TEST_F(MenuBarTest, OpensInHalfASecondAndClosesFasterWithTheButtonsFirst) {
    CMenuBar bar;
    bar.Toggle();
    const float dt = 0.0625f;  // 1/16 s, exact in binary
    // The bar gains 0.25 per frame and the buttons follow one frame behind at the same rate, so
    // both are full after the fifth frame. The remaining frames check that they stay at 1.
    const float openP[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    const float buttonP[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 8; ++i) {
        // The pointer is kept off the buttons so that only time drives the bar.
        bar.Update(dt, -100, -100);
        EXPECT_FLOAT_EQ(bar.openProgress, openP[i]) << "frame " << i;
        EXPECT_FLOAT_EQ(bar.buttonProgress, buttonP[i]) << "frame " << i;
    }
    EXPECT_EQ(Btn(bar, "UI_BUT_MENU")->step, 1);
    bar.Close();
    bar.Update(dt, -100, -100);
    EXPECT_FLOAT_EQ(bar.openProgress, 0.75f);
    // Closing takes 0.5 per frame from the buttons but 0.25 from the bar, so the buttons are gone
    // after two frames.
    EXPECT_FLOAT_EQ(bar.buttonProgress, 0.5f);
    bar.Update(dt, -100, -100);
    EXPECT_FLOAT_EQ(bar.buttonProgress, 0.0f);
    EXPECT_EQ(Btn(bar, "UI_BUT_MENU")->step, 0);
    bar.Close();
    EXPECT_EQ(bar.direction, -1) << "closing a closed bar leaves it closed";
}

TEST_F(MenuBarTest, InnerButtonsTakeInputOnlyWhenFullyOpen) {
    CMenuBar bar;
    CCustomButton* exitButton = Btn(bar, "UI_BUT_EXIT");
    // every button shares the box (0, 0, 30, 30): all lie under (10, 710)
    g_iLeftState = 1;
    EXPECT_TRUE(bar.Update(0.016f, 10, 710));  // the menu button always listens
    EXPECT_EQ(exitButton->scriptPos, 0);
    bar.Toggle();
    g_iLeftState = 0;
    // The frame limit makes a bar that never opens fail at the assertion below instead of looping
    // forever.
    for (int i = 0; i < 20 && bar.buttonProgress < 1.0f; ++i) bar.Update(0.05f, -100, -100);
    ASSERT_FLOAT_EQ(bar.buttonProgress, 1.0f);
    for (int i = 0; i < 20; ++i) bar.Update(0.05f, -100, -100);  // let the menu button's pulse fall
    g_iLeftState = 1;
    EXPECT_TRUE(bar.Update(0.016f, 10, 710));
    // The menu button lies under the same point, yet the press still reaches the exit button.
    EXPECT_EQ(exitButton->scriptPos, 1);
}

TEST_F(MenuBarTest, OpeningTakesTheSoundsAndMusicArtFromTheCurrentVolumes) {
    g_fSoundVolume = 0.9f;
    g_fMusicVolume = 0.7f;
    CMenuBar bar;
    g_fSoundVolume = 0.0f;
    // Sets art that contradicts the music volume, so a correct step afterwards proves that opening
    // recomputed it. The sound volume is changed after construction for the same reason, and the
    // leftover pulse must be cleared too.
    Btn(bar, "UI_BUT_MUSIC")->step = 0;
    Btn(bar, "UI_BUT_EXIT")->pulse = 0.5f;
    bar.Toggle();
    bar.Update(0.016f, -100, -100);
    EXPECT_EQ(Btn(bar, "UI_BUT_SOUNDS")->step, 0);
    EXPECT_EQ(Btn(bar, "UI_BUT_MUSIC")->step, 1);
    EXPECT_FLOAT_EQ(Btn(bar, "UI_BUT_EXIT")->pulse, 0.0f);
}

} // namespace
