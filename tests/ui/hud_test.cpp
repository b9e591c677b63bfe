// The level's heads-up display against a fixture board: slot locks and
// colours, charging, booster mode on a slot press, enabling by board state,
// the score's star bursts.

#include "board/Playground.h"
#include "media/SoundIndices.h"
#include "media/SpriteCollection.h"
#include "media/StringsManager.h"
#include "ui/Control.h"
#include "ui/ControlsManager.h"
#include "ui/MenuBar.h"
#include "ui/CustomInterfaceIGM.h"
#include "ui/FrameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

// The sounds played since the last clear. The player installed in SetUp is a lambda without
// captures, so it needs a list it can reach without the fixture.
std::vector<int>& Sounds() {
    static std::vector<int> s;
    return s;
}

// A started tutorial with the two ends of its pointer, which stay 0 until PointTutorial fills them
// in.
struct TutorialCall {
    int tutorial;
    int x1, y1, x2, y2;
};
std::vector<TutorialCall>& Tutorials() {
    static std::vector<TutorialCall> t;
    return t;
}
// Answers true just the first time a tutorial is asked for, and records it then. Tests read the
// list to see what was started and how often.
bool StartTutorialOnce(int tutorial, bool) {
    for (const TutorialCall& c : Tutorials())
        if (c.tutorial == tutorial) return false;
    Tutorials().push_back({tutorial, 0, 0, 0, 0});
    return true;
}
// Writes to the entry added last, so it needs a StartTutorialOnce that returned true before it. On
// an empty list back() would be undefined.
void PointTutorial(int x1, int y1, int x2, int y2) {
    Tutorials().back().x1 = x1;
    Tutorials().back().y1 = y1;
    Tutorials().back().x2 = x2;
    Tutorials().back().y2 = y2;
}

// Animations 0-10 of the in-game sheet; slot anchors at (100 + 100 i, 300),
// slot steps 50 by 50 from their anchor, the bar 200 wide at (400, 20).
void FillSheet(SpriteCollection& s) {
    s.animations.clear();
    s.animFrames.clear();
    for (int a = 0; a <= IGM_ANIM_TYPE_BADGES; ++a) {
        SpriteAnim anim;
        const int steps = a == IGM_ANIM_SLOT ? 6 : (a == IGM_ANIM_TASK_ICONS ? 50 : 6);
        anim.frameCount = steps;
        for (int k = 0; k < steps; ++k) {
            SpriteAnimFrame f;
            f.BBox = a == IGM_ANIM_BAR_BACK ? SpriteRect{400, 20, 200, 20} : SpriteRect{0, 0, 50, 50};
            // Anchors are carried by the first frame alone: three for the slots on the overlay,
            // seven for the panel. Other frames have none.
            if (a == IGM_ANIM_OVERLAY && k == 0) {
                for (int i = 0; i < 3; ++i) f.points.push_back({100 + 100 * i, 300, 0});
            }
            if (a == IGM_ANIM_PANEL && k == 0) {
                for (int i = 0; i < 7; ++i) f.points.push_back({10 * i, 10, 0});
            }
            // The count is stored apart from the vector, so it is set after the points have been
            // added.
            f.pointCount = static_cast<int32_t>(f.points.size());
            anim.frames.push_back(static_cast<int32_t>(s.animFrames.size()));
            s.animFrames.push_back(f);
        }
        s.animations.push_back(anim);
    }
    s.loaded = true;
}

// Runs the display against a board that is filled in by hand and never plays. A test sets board
// fields, updates or draws the display, then checks both sides. SetUp leaves the display
// uninitialised because the level passed to Init differs between tests.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillSheet(sheet);
        board = std::make_unique<CPlayground>();
        // High enough that the three slots are open, so a test that needs a locked one passes a
        // lower level to Init.
        board->iLevelIndex = 20;
        board->iColourCount = 6;
        board->iBoardState = BOARD_INPUT;
        board->iSubState = 0;
        board->iBoosterSlot = -1;
        board->iStarScore1 = 1000;
        board->iStarScore2 = 2000;
        board->iStarScore3 = 3000;
        g_rcLayout = {0.0f, 0.0f, 1366.0f, 768.0f};
        g_iLeftState = 0;
        g_bTransitionActive = 0;
        Sounds().clear();
        Tutorials().clear();
        SetControlSoundPlayer([](int i) { Sounds().push_back(i); });
        g_pfnHudStartTutorial = StartTutorialOnce;
        g_pfnHudSetTutorialPointer = PointTutorial;
        hud = std::make_unique<CCustomInterfaceIGM>(board.get());
    }
    void TearDown() override {
        SetControlSoundPlayer(nullptr);
        g_pfnHudStartTutorial = nullptr;
        g_pfnHudSetTutorialPointer = nullptr;
        g_iLeftState = 0;
    }
    // A press at display point (x, y), converted to the screen through the
    // display's own camera.
    void PressAt(float x, float y) {
        plat::Vector2 s{};
        hud->camera.WorldToScreen(&s, x, y);
        g_iMouseX = static_cast<int>(std::lround(s.x));
        g_iMouseY = static_cast<int>(std::lround(s.y));
        g_iLeftState = 1;
        hud->Update(0.016f);
        g_iLeftState = 0;
    }
    // The centre of slot i's icon in display units.
    void PressSlot(int i) {
        g_iLeftState = 0;
        hud->Update(0.0f);  // the camera's visible rect exists after its first step
        const FloatRect v = hud->camera.GetVisibleRect();
        // Slot positions count from the top-left corner of the visible area, and 25 is half of the
        // 50 unit icon.
        PressAt(std::trunc(v.x) + hud->slots[i].x + 25.0f, std::trunc(v.y) + hud->slots[i].y + 25.0f);
    }
    SpriteCollection sheet;
    // The display holds a raw pointer to the board. Declared after it, the display is destroyed
    // first.
    std::unique_ptr<CPlayground> board;
    std::unique_ptr<CCustomInterfaceIGM> hud;
};

TEST_F(HudTest, SlotsUnlockWithTheLevelIndex) {
    struct Case {
        int level;
        uint8_t locked[3];
    };
    // The slots open at level indices 4, 9 and 14. The rows take the last locked and the first
    // open level of each, such as 8 and 9 for slot 1.
    const Case cases[] = {{0, {1, 1, 1}}, {3, {1, 1, 1}}, {4, {0, 1, 1}}, {8, {0, 1, 1}},
                          {9, {0, 0, 1}}, {13, {0, 0, 1}}, {14, {0, 0, 0}}, {159, {0, 0, 0}}};
    for (const Case& c : cases) {
        hud->Init(&sheet, c.level);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(hud->slots[i].locked, c.locked[i]) << "level " << c.level << " slot " << i;
            // The charge needed grows by slot: 20, 30 and 40 pieces.
            EXPECT_EQ(hud->slots[i].needed, 20 + 10 * i);
            EXPECT_EQ(hud->slots[i].step, i);
            EXPECT_FLOAT_EQ(hud->slots[i].x, 100.0f + 100.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(hud->slots[i].y, 300.0f);
        }
        EXPECT_FLOAT_EQ(hud->startDelay, 1.5f);
        ASSERT_NE(hud->menuBar, nullptr);
    }
}

TEST_F(HudTest, SlotColoursAreDistinctColoursOfTheLevel) {
    struct Case {
        int colours;
        std::set<int> allowed;
    };
    // With three colours the three slots must use up the whole set, which makes this the tightest
    // case for keeping them distinct.
    const Case cases[] = {{3, {0, 1, 2}}, {6, {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        board->iColourCount = c.colours;
        // Repeated because one lucky draw would prove little: a duplicate or a colour out of range
        // has 20 chances to appear.
        for (int round = 0; round < 20; ++round) {
            hud->Init(&sheet, 20);
            std::set<int> types;
            for (const PowerupSlot& s : hud->slots) {
                EXPECT_TRUE(c.allowed.count(s.type)) << s.type;
                types.insert(s.type);
            }
            EXPECT_EQ(types.size(), 3u);
        }
    }
}

TEST_F(HudTest, AFullChargeFlashesPlaysAndStartsTheBoosterTutorialOnce) {
    hud->Init(&sheet, 20);
    const int type = hud->slots[0].type;
    // Slot 0 needs 20, so 10 pieces give 0.5. The next 20 would make 1.5, and the charge is held
    // at 1.
    hud->AddCharge(type, 10);
    EXPECT_FLOAT_EQ(hud->slots[0].charge, 0.5f);
    EXPECT_TRUE(Sounds().empty());
    hud->AddCharge(type, 20);
    EXPECT_FLOAT_EQ(hud->slots[0].charge, 1.0f);
    EXPECT_EQ(Sounds(), std::vector<int>{SND_SLOT_CHARGED});
    ASSERT_EQ(Tutorials().size(), 1u);
    EXPECT_EQ(Tutorials()[0].tutorial, IGM_TUTORIAL_SLOT_CHARGED);
    EXPECT_EQ(Tutorials()[0].y1, 330);
    EXPECT_EQ(Tutorials()[0].y2, 300);
    hud->AddCharge(type, 20);
    EXPECT_EQ(Sounds().size(), 1u) << "a full slot is not charged again";
    // Colours run from 0 to 5 here, so no slot has colour 6 and even a large amount must change
    // nothing.
    hud->AddCharge(6, 100);
    for (const PowerupSlot& s : hud->slots)
        if (s.type != type) {
            EXPECT_FLOAT_EQ(s.charge, 0.0f);
        }
}

TEST_F(HudTest, LockedSlotsAreNotCharged) {
    hud->Init(&sheet, 5);  // slots 1 and 2 locked
    hud->AddCharge(hud->slots[1].type, 100);
    EXPECT_FLOAT_EQ(hud->slots[1].charge, 0.0f);
}

TEST_F(HudTest, PressingAFullSlotEntersBoosterModeAndPressingAgainCancels) {
    hud->Init(&sheet, 20);
    hud->slots[1].charge = 1.0f;
    PressSlot(1);
    EXPECT_EQ(board->iBoardState, BOARD_BOOSTER);
    EXPECT_EQ(board->iSubState, 0);
    EXPECT_EQ(board->iBoosterSlot, 1);
    EXPECT_EQ(Sounds(), std::vector<int>{SND_CLICK});
    // The board has left its input state, which disables the other slots. The chosen one is
    // exempt, or the second press could not cancel the mode.
    EXPECT_EQ(hud->slots[1].disabled, 0) << "the chosen slot stays pressable";
    EXPECT_EQ(hud->slots[0].disabled, 1);
    PressSlot(1);
    EXPECT_EQ(board->iBoardState, BOARD_INPUT);
    EXPECT_EQ(board->iBoosterSlot, -1);
}

TEST_F(HudTest, APressTheOpenMenuBarTakesIsNotASlotPress) {
    // The four inner buttons of the bar lie over slot 0 (anchor (100, 300),
    // 50 by 50), the menu button elsewhere; the bar's origin is the
    // display's bottom-left corner, (0, 768).
    SpriteCollection& ui = *g_ControlsManager.GetUISprites();
    ui.animations.clear();
    ui.animFrames.clear();
    for (int a = 0; a <= MENUBAR_ANIM_EXIT; ++a) {
        SpriteAnim anim;
        anim.frameCount = 2;
        for (int k = 0; k < 2; ++k) {
            SpriteAnimFrame f;
            // -468 from the bar's origin at y 768 is y 300, so the inner buttons cover exactly the
            // box of slot 0. The menu button at x 600 stays out of the way.
            f.BBox = a == MENUBAR_ANIM_MENU ? SpriteRect{600, -60, 50, 50} : SpriteRect{100, -468, 50, 50};
            anim.frames.push_back(static_cast<int32_t>(ui.animFrames.size()));
            ui.animFrames.push_back(f);
        }
        ui.animations.push_back(anim);
    }
    ui.loaded = true;
    const struct Case {
        const char* name;
        bool barOpen;
        int32_t state;
    } cases[] = {{"closed bar: the slot takes it", false, BOARD_BOOSTER}, {"open bar: the bar takes it", true, BOARD_INPUT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud->Init(&sheet, 20);
        hud->slots[0].charge = 1.0f;
        // The first case ends in booster mode, so the board has to go back to input before the
        // second.
        board->iBoardState = BOARD_INPUT;
        board->iSubState = 0;
        board->iBoosterSlot = -1;
        if (c.barOpen) {
            hud->menuBar->Toggle();
            // 1.5 s of updates let the bar slide out completely. The assertion after it makes sure
            // that the buttons really lie over the slot when the press comes.
            for (int i = 0; i < 30; ++i) hud->Update(0.05f);
            ASSERT_FLOAT_EQ(hud->menuBar->buttonProgress, 1.0f);
        }
        PressSlot(0);
        EXPECT_EQ(board->iBoardState, c.state);
    }
    // The sheet is shared through the global manager; left filled, its buttons would cover slot 0
    // in other tests.
    ui.animations.clear();
    ui.animFrames.clear();
}

TEST_F(HudTest, PressingAnEmptyOrLockedSlotLeavesTheBoardAlone) {
    // At level 5 slot 0 is open but has no charge, while slot 2 is locked. Neither press may reach
    // the board, but only the locked slot answers with a pulse.
    hud->Init(&sheet, 5);
    PressSlot(0);  // empty
    EXPECT_EQ(board->iBoardState, BOARD_INPUT);
    EXPECT_FLOAT_EQ(hud->slots[0].pulse, 0.0f);
    PressSlot(2);  // locked
    EXPECT_EQ(board->iBoardState, BOARD_INPUT);
    EXPECT_GT(hud->slots[2].pulse, 0.0f);
    EXPECT_EQ(board->iBoosterSlot, -1);
}

TEST_F(HudTest, EnablingFollowsTheBoardState) {
    struct Case {
        int state, sub;
        bool enabled;
    };
    // Input counts as open in sub-states 0 and 1 and no longer in 2. In the booster row
    // iBoosterSlot is still -1, so no slot is exempt.
    const Case cases[] = {{BOARD_INPUT, 0, true}, {BOARD_INPUT, 1, true}, {BOARD_INPUT, 2, false},
                          {BOARD_SETTLE, 0, false}, {BOARD_BOOSTER, 0, false}};
    for (const Case& c : cases) {
        hud->Init(&sheet, 20);
        hud->menuBar->Toggle();
        board->iBoardState = c.state;
        board->iSubState = c.sub;
        hud->Update(0.016f);
        for (const PowerupSlot& s : hud->slots) EXPECT_EQ(s.disabled, c.enabled ? 0 : 1) << c.state << "/" << c.sub;
        for (int i = 0; i < hud->menuBar->buttons.GetSize(); ++i)
            EXPECT_EQ(hud->menuBar->buttons[i]->disabled, c.enabled ? 0 : 1);
        // An open bar stays open while input is possible and is told to close as soon as it is
        // not.
        EXPECT_EQ(hud->menuBar->direction, c.enabled ? 1 : -1);
    }
}

TEST_F(HudTest, LockHoldsOnlyUntilTheNextUpdate) {
    hud->Init(&sheet, 20);
    hud->Lock(true);
    EXPECT_EQ(hud->slots[0].disabled, 1);
    // The update derives the disabled flags from the board again, and the board still takes input,
    // so a lock that should last has to be renewed after each update.
    hud->Update(0.016f);
    EXPECT_EQ(hud->slots[0].disabled, 0);
}

TEST_F(HudTest, ScoreFollowsOnlyAfterTheStartDelayAndBurstsOncePerFrame) {
    hud->Init(&sheet, 20);
    board->iScore = 2500;
    hud->Update(1.0f);
    EXPECT_FLOAT_EQ(hud->shownScore, 0.0f) << "score frozen during the slide-in";
    // 0.5 s of the delay is left and this step uses it up, but the score does not move within the
    // same step.
    hud->Update(0.6f);  // delay runs out
    EXPECT_FLOAT_EQ(hud->shownScore, 0.0f);
    Sounds().clear();
    hud->Update(0.1f);  // one step: jumps past 1000 and 2000 at once
    EXPECT_FLOAT_EQ(hud->shownScore, 2500.0f);
    // The jump from 0 to 2500 passes two star scores, yet the sound is played once for the update
    // and not once for each star.
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), SND_STAR_REACHED), 1);
    board->iScore = 100;
    hud->Update(0.1f);
    EXPECT_FLOAT_EQ(hud->shownScore, 2500.0f) << "the shown score never falls";
}

TEST_F(HudTest, TaskFigureShowsWhatIsLeftAndNeverBelowZero) {
    // The figure is written into string 55 as the display draws.
    for (int i = 0; i < 60; ++i) {
        auto* e = new StringEntry;
        e->SetText(L"-");
        g_StringsManager.entries.Add(e);
    }
    hud->Init(&sheet, 20);
    board->iTaskCount = 1;
    board->tasks[0].iKind = 3;
    board->tasks[0].iTarget = 10;
    const struct {
        int counter;
        const wchar_t* shown;
    } cases[] = {{0, L"10"}, {4, L"6"}, {10, L"0"}, {15, L"0"}};
    // The figure is target minus counter, 10 - 4 = 6, and stops at 0 once the counter passes the
    // target. Kind 3 selects iCounters[3].
    for (const auto& c : cases) {
        board->iCounters[3] = c.counter;
        // Without a sprite batch nothing is painted, but the figure is still written.
        hud->Render(nullptr);
        EXPECT_STREQ(g_StringsManager.GetText(55), c.shown) << c.counter;
    }
    g_StringsManager.Destroy();
}

TEST_F(HudTest, TheLimitCounterShowsMovesLeftOrTheClockOfATimedLevel) {
    const struct {
        bool timed;
        int moveLimit, movesUsed;
        float timeLeft;
        const wchar_t* text;
        int label;  // 54 "Moves", 51 "Time"
    } cases[] = {
        {false, 25, 0, 0.0f, L"25", 54},
        {false, 25, 24, 0.0f, L"1", 54},
        {false, 25, 25, 0.0f, L"0", 54},
        {false, 25, 0, 90.0f, L"25", 54},  // a time field left over means nothing on a move level
        {true, 999, 3, 90.0f, L"1:30", 51},
        {true, 999, 3, 89.2f, L"1:30", 51},
        {true, 999, 3, 70.0f, L"1:10", 51},
        {true, 999, 3, 9.5f, L"0:10", 51},
        {true, 999, 3, 0.01f, L"0:01", 51},
        {true, 999, 3, 0.0f, L"0:00", 51},
    };
    // Moves are limit minus used, 25 - 24 = 1. Time is rounded up to whole seconds, so 89.2 shows
    // as 1:30 and 0.01 still as 0:01, and 0:00 appears only when the time is really over. Seconds
    // have two digits.
    for (const auto& c : cases) {
        board->bTimed = c.timed ? 1 : 0;
        board->iMoveLimit = c.moveLimit;
        board->iMovesUsed = c.movesUsed;
        board->fTimeLeft = c.timeLeft;
        EXPECT_EQ(HudLimitText(*board), c.text) << c.timed << " " << c.timeLeft;
        EXPECT_EQ(HudLimitLabel(*board), c.label) << c.timed;
    }
}

TEST_F(HudTest, NoLevelMeansNoUpdate) {
    hud->Init(&sheet, 20);
    // A level index of -1 makes the update return before it does anything: the held button is not
    // consumed and neither the clock nor the start delay moves.
    board->iLevelIndex = -1;
    g_iLeftState = 1;
    EXPECT_FALSE(hud->Update(0.5f));
    EXPECT_FLOAT_EQ(hud->time, 0.0f);
    EXPECT_FLOAT_EQ(hud->startDelay, 1.5f);
}

TEST_F(HudTest, AdapterForwardsTheBoardsCalls) {
    CBoardHudAdapter adapter(hud.get());
    IBoardHud& seam = adapter;
    seam.Init(&sheet, 20);
    EXPECT_EQ(hud->sheet, &sheet);
    // Slot 2 needs exactly 40, so this single call fills it.
    seam.AddCharge(hud->slots[2].type, 40);
    EXPECT_FLOAT_EQ(hud->slots[2].charge, 1.0f);
    seam.Lock(true);
    EXPECT_EQ(hud->slots[2].disabled, 1);
    // A used booster empties its slot; the shown charge eases down after it.
    hud->slots[2].shownCharge = 1.0f;
    hud->slots[0].charge = 0.5f;
    seam.EmptyCharge(2);
    // Slot numbers outside 0 to 2 are ignored; the charge of slot 0 is checked afterwards to show
    // that nothing else was emptied.
    seam.EmptyCharge(3);
    seam.EmptyCharge(-1);
    EXPECT_FLOAT_EQ(hud->slots[2].charge, 0.0f);
    EXPECT_FLOAT_EQ(hud->slots[2].shownCharge, 1.0f);
    EXPECT_FLOAT_EQ(hud->slots[0].charge, 0.5f);
    seam.Release();
    EXPECT_EQ(hud->menuBar, nullptr);
}

} // namespace
