// The turn machine: pointer input (press, the eight drag sectors, the drag
// threshold, clicks), scripted tutorial swaps, a swap that goes back, a swap
// that scores, and a settle with cascades.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "media/SoundIndices.h"
#include "media/StringsManager.h"
#include "support/BoardTestUtil.h"
#include "support/ServiceRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Every simulated frame advances by this fixed step, so frame counts in the tests convert directly
// to seconds: 240 frames are four seconds.
constexpr float kDt = 1.0f / 60.0f;

// Stands in for the input and tutorial side of the board. The tests write plain fields and the
// board reads them back through the interface during Update, so a field must be set before the
// frame that should see it. Started tutorial ids pile up until a test clears them.
class ScriptedServices : public CPlayground::ITurnServices {
public:
    bool StartTutorial(int id, bool) override {
        started.push_back(id);
        return true;
    }
    std::vector<int> started;
    CPlayground::BoardPointer ReadPointer() override { return pointer; }
    // With no scripted step it returns false and leaves both outputs unwritten.
    bool GetTutorialSwap(BoardPos* a, BoardPos* b) override {
        if (!swapStep) return false;
        *a = swapA;
        *b = swapB;
        return true;
    }
    // Follows the same flag as the scripted swap, so one field switches both answers together and
    // they cannot disagree.
    int GetTutorialPosition() override { return swapStep ? 10 : -1; }
    CPlayground::BoardPointer pointer;
    bool swapStep = false;
    BoardPos swapA, swapB;
};

// The display's slots whose charge the board emptied.
class ChargeRecorder : public IBoardHud {
public:
    void EmptyCharge(int slot) override { emptied.push_back(slot); }
    std::vector<int> emptied;
};

// Keeps the factors of the cascade sound alone, in the order they were set. Other sounds are
// skipped so that entry 0 belongs to the first run and entry 1 to the second.
class FrequencyRecorder : public boardtest::SoundRecorder {
public:
    void SetFrequency(int index, float factor) override {
        if (index == SND_CASCADE) frequencies.push_back(factor);
    }
    std::vector<float> frequencies;
};

// A 9 by 9 inner area whose tokens follow (x + 2y) mod 4: no run and no
// token next to an equal one in its row.
class TurnTest : public ::testing::Test {
protected:
    // The sound and turn services are hooked up and both random generators seeded before the board
    // is built and loaded, so refills repeat from run to run. One test calls this again to get a
    // fresh board.
    void SetUp() override {
        SetBoardSound(&sound);
        CPlayground::SetTurnServices(&services);
        g_Random.Seed(42);
        SRand15(9);
        board = std::make_unique<CPlayground>();
        LevelDescription level = boardtest::PlainLevel(11, 11, 4, true);
        level.tasks.push_back({0, 999, 0, 1});  // a goal that keeps the level running
        ASSERT_TRUE(boardtest::LoadFixture(*board, level));
        // One step right adds 1 to the kind, one step down adds 2, and the diagonals add 3 or 1,
        // all modulo 4, so none of a cell's eight neighbours shares its kind. For example (3, 3)
        // holds 9 mod 4 = 1, (4, 3) holds 2 and (3, 4) holds 3.
        for (int y = 1; y <= 9; ++y)
            for (int x = 1; x <= 9; ++x) boardtest::Put(*board, x, y, (x + 2 * y) % 4);
        // Writing the state directly skips the intro. The very long hint delay keeps the hint
        // effect out of tests that are not about it.
        board->iBoardState = BOARD_INPUT;
        board->iSubState = 0;
        board->fHintDelay = 1000.0f;
        board->iMultiplier = 1;
        Frame(0);  // the view fit places the camera
    }
    // The global hooks point at members of this fixture, so they are cleared before those members
    // are destroyed.
    void TearDown() override {
        CPlayground::SetTurnServices(nullptr);
        SetBoardSound(nullptr);
    }

    // Converts through the board's own camera, which must already be placed. The result is rounded
    // to whole pixels, so the board sees a position slightly off the requested one; distances near
    // a threshold need some margin.
    void AimWorld(float wx, float wy) {
        plat::Vector2 s{};
        board->boardCamera.WorldToScreen(&s, wx, wy);
        services.pointer.x = static_cast<int>(std::lround(s.x));
        services.pointer.y = static_cast<int>(std::lround(s.y));
    }
    void AimCell(BoardPos c) { AimWorld(CELL_SIZE * c.x + CELL_HALF, CELL_SIZE * c.y + CELL_HALF); }
    // The tests pass 1 for the frame of a press, 2 while the button stays down and 0 when it is
    // up. The tick bank advances before the board, so the board works with the current frame's
    // time.
    void Frame(int left) {
        services.pointer.left = left;
        g_TickBank.Update(kDt);
        board->Update(kDt);
    }
    void Press(BoardPos c) {
        AimCell(c);
        Frame(1);
    }
    // Frames until the board waits for input again; false at the cap.
    bool RunToInput() {
        // RunUntil gives a negative number when the cap of 3000 frames, fifty seconds, is reached.
        // The comma expression then records where the board hangs and still yields false for the
        // caller's ASSERT_TRUE.
        return boardtest::RunUntil(
                   [&] { return board->iBoardState == BOARD_INPUT && board->iSubState == 0; },
                   [&] { Frame(0); }, 3000) >= 0 ||
               (ADD_FAILURE() << "stuck in state " << board->iBoardState << " sub " << board->iSubState << " phase "
                              << board->iSettlePhase << " effects " << board->effects.GetSize(),
                false);
    }

    TempFolder folder;
    FrequencyRecorder sound;
    ScriptedServices services;
    std::unique_ptr<CPlayground> board;
};

TEST_F(TurnTest, DragIntoEachOfTheEightSectorsTargetsThatNeighbour) {
    const BoardPos pressed{5, 5};
    const int dirs[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (const auto& d : dirs) {
        SCOPED_TRACE(testing::Message() << "direction " << d[0] << ", " << d[1]);
        // The previous direction ended with a swap requested. Going back to sub-state 0 drops that
        // request before another frame can carry it out, so all eight drags start from the same
        // tokens.
        board->iSubState = 0;
        Press(pressed);
        ASSERT_EQ(board->iSubState, 1);
        EXPECT_EQ(board->pressed, pressed);
        // The offset is 40 units on each axis used, so a straight drag is 40 long and a diagonal
        // one about 57; both exceed the threshold of 35.
        AimWorld(CELL_SIZE * pressed.x + CELL_HALF + 40.0f * d[0], CELL_SIZE * pressed.y + CELL_HALF + 40.0f * d[1]);
        Frame(2);
        ASSERT_EQ(board->iSubState, 5);
        EXPECT_EQ(board->target, (BoardPos{pressed.x + d[0], pressed.y + d[1]}));
    }
}

TEST_F(TurnTest, ShortDragChoosesNothingUntilItPassesThirtyFiveUnits) {
    const float y = CELL_SIZE * 5 + CELL_HALF;
    // The press is right of the cell's centre, so the pointer can enter the next cell while the
    // drag is still short. Distance counts from the press point: 90 - 60 = 30 is too little, 98 -
    // 60 = 38 is enough. Measured from the centre, the first move would already have passed.
    AimWorld(CELL_SIZE * 5 + 60.0f, y);
    Frame(1);
    ASSERT_EQ(board->iSubState, 1);
    AimWorld(CELL_SIZE * 5 + 90.0f, y);  // over the next cell, 30 units away
    Frame(2);
    EXPECT_EQ(board->iSubState, 1);
    AimWorld(CELL_SIZE * 5 + 98.0f, y);  // 38 units
    Frame(2);
    EXPECT_EQ(board->iSubState, 5);
    EXPECT_EQ(board->target, (BoardPos{6, 5}));
}

TEST_F(TurnTest, ClicksSelectDeselectMoveTheSelectionAndPickANeighbour) {
    struct Step {
        BoardPos cell;
        int subState;   // after the press
        BoardPos pressed;
    };
    // The steps build on each other. Deselecting changes only the sub-state and leaves the old
    // cell in pressed, which is why the second step still expects (3, 3); the third selects again
    // so that the fourth has a selection to move.
    const Step steps[] = {
        {{3, 3}, 1, {3, 3}},  // select
        {{3, 3}, 0, {3, 3}},  // the same cell again: deselect
        {{3, 3}, 1, {3, 3}},
        {{7, 7}, 1, {7, 7}},  // a distant cell moves the selection
        {{8, 7}, 5, {7, 7}},  // a neighbour of another kind: swap requested
    };
    for (const Step& s : steps) {
        Press(s.cell);
        EXPECT_EQ(board->iSubState, s.subState);
        EXPECT_EQ(board->pressed, s.pressed);
        // The release frame between two presses makes the next one a new click instead of a
        // continued hold.
        Frame(0);
        if (board->iSubState == 5) break;
    }
    EXPECT_EQ(board->target, (BoardPos{8, 7}));
}

TEST_F(TurnTest, NeighbourOfTheSameKindOnlyMovesTheSelection) {
    // Both cells now hold kind 1, and exchanging equal kinds could never change the board. The
    // neighbours (2, 3) and (5, 3) hold 0 and 3, so the edit makes no run.
    boardtest::Put(*board, 4, 3, board->GetToken(3, 3)->iKind);
    Press({3, 3});
    Frame(0);
    Press({4, 3});
    EXPECT_EQ(board->iSubState, 1);
    EXPECT_EQ(board->pressed, (BoardPos{4, 3}));
}

TEST_F(TurnTest, ScriptedSwapAcceptsOnlyItsTwoCells) {
    services.swapStep = true;
    services.swapA = {4, 4};
    services.swapB = {4, 5};
    Press({6, 6});
    EXPECT_EQ(board->iSubState, 0) << "a cell outside the scripted swap is refused";
    Frame(0);
    Press({4, 4});
    ASSERT_EQ(board->iSubState, 1);
    Frame(0);
    // The refusal leaves (4, 4) selected, so the next press on the right partner completes the
    // swap without selecting again.
    Press({5, 4});
    EXPECT_EQ(board->iSubState, 1) << "the wrong partner is refused";
    Frame(0);
    Press({4, 5});
    EXPECT_EQ(board->iSubState, 5);
}

TEST_F(TurnTest, SwapWithoutRunGoesBackAndCostsNoMove) {
    BoardToken* a = board->GetToken(4, 4);
    BoardToken* b = board->GetToken(5, 4);
    Press({4, 4});
    Frame(0);
    Press({5, 4});
    ASSERT_TRUE(RunToInput());
    // Comparing pointers and not kinds shows that the very same token objects returned to their
    // cells, not lookalikes created on the way.
    EXPECT_EQ(board->GetToken(4, 4), a);
    EXPECT_EQ(board->GetToken(5, 4), b);
    EXPECT_EQ(board->iMovesUsed, 0);
    EXPECT_EQ(board->iMultiplier, 1);
    EXPECT_EQ(board->iScore, 0u);
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

TEST_F(TurnTest, SwapWithRunScoresCountsAMoveAndSettles) {
    // Moving (4, 5) up completes row 4 from x = 4 to 6. The run is exactly three long, because (3,
    // 4) and (7, 4) hold kind 3, and the kind 0 token going down to (4, 5) matches nothing there.
    boardtest::Put(*board, 5, 4, 2);  // (5, 4) and (6, 4) of kind 2; (4, 5) of kind 2 below (4, 4)
    Press({4, 5});
    AimCell({4, 4});
    Frame(2);
    ASSERT_EQ(board->iSubState, 5);
    ASSERT_TRUE(RunToInput());
    EXPECT_EQ(board->iMovesUsed, 1);
    // Only a lower bound can be checked, as refilled tokens may form further runs and add to the
    // score.
    EXPECT_GE(board->iScore, 150u);
    EXPECT_EQ(board->iMultiplier, 1) << "the end of the turn puts the multiplier back";
    ASSERT_FALSE(sound.frequencies.empty());
    EXPECT_FLOAT_EQ(sound.frequencies[0], 1.0f) << "the swap's run plays at frequency 1";
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
    // Resolving the board serves as the probe for leftover runs, so it comes after the other
    // checks.
    EXPECT_EQ(board->ResolveMatches(), 0) << "no run is left on the settled board";
}

TEST_F(TurnTest, SettleResolvesACascadeWithRisingPitch) {
    // A run in row 7; when it goes, column 3 drops kind 1 onto (3, 7) and
    // (3, 6) above the kind 1 at (3, 8): a second run.
    for (int x = 3; x <= 5; ++x) boardtest::Put(*board, x, 7, 0);
    // The pattern adds to both runs. (2, 7) and (6, 7) already hold kind 0, since 16 and 20 divide
    // by 4, so the first run spans five cells. (3, 9) holds 21 mod 4 = 1, which extends the second
    // one downwards.
    boardtest::Put(*board, 3, 5, 1);
    boardtest::Put(*board, 3, 6, 1);
    boardtest::Put(*board, 3, 8, 1);
    // Entering the settle at phase 0 resolves the prepared run without any swap, which is why no
    // move may be counted below.
    board->iBoardState = BOARD_SETTLE;
    board->iSettlePhase = 0;
    ASSERT_TRUE(RunToInput());
    // At least two, because random refills can add more runs after the planned pair. Only the
    // first two factors are certain.
    ASSERT_GE(sound.frequencies.size(), 2u);
    EXPECT_FLOAT_EQ(sound.frequencies[0], 1.0f);
    EXPECT_NEAR(sound.frequencies[1], 1.1f, 1e-5);
    EXPECT_EQ(board->iMultiplier, 1);
    EXPECT_EQ(board->iMovesUsed, 0) << "cascades count no move";
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

// The last resort against a board that never comes to rest: a token left
// moving where the token update never reaches (the margin ring) keeps the
// settle open. The watch ends it after the stall time and the turn goes on;
// a board that refills for real is never cut short.
TEST_F(TurnTest, ASettleWithoutProgressEndsAndTheTurnGoesOn) {
    struct Case {
        const char* name;
        bool stalled;  // a token moving for ever in the margin, else a third of the board emptied
    };
    for (const Case c : {Case{"token stuck moving in the margin", true}, Case{"a third of the board refills", false}}) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case gives each its own error log; otherwise the second case would
        // find the message written by the first.
        TempFolder caseFolder;
        // The framework has already run this once; the repeat replaces the board, so nothing from
        // the previous case survives. The TearDown at the end of the loop may run twice as well,
        // since it only sets the hooks to null.
        SetUp();
        BoardToken* stuck = nullptr;
        if (c.stalled) {
            // Column 0 lies outside the inner cells 1 to 9. The token starts 30 units off its
            // centre, so the later position check proves that the watch put it back in place and
            // did not merely change its state.
            stuck = boardtest::Put(*board, 0, 5, 0);
            stuck->iState = TOKEN_MOVING;
            stuck->fX = stuck->pCell->fCentreX + 30.0f;
        } else {
            // x + y is divisible by 3 in 27 of the 81 cells, spread over all columns, so every
            // column has to drop and refill.
            for (int y = 1; y <= 9; ++y)
                for (int x = 1; x <= 9; ++x)
                    if ((x + y) % 3 == 0) boardtest::Put(*board, x, y, 0)->StartRemoval(0.2f, 0);
        }
        board->iSettlePhase = 0;
        board->iBoardState = BOARD_SETTLE;
        // Three seconds beyond the stall time leave room for the rest of the turn after the watch
        // has stepped in.
        const int limit = static_cast<int>((CPlayground::SETTLE_STALL_SECONDS + 3.0f) / kDt);
        const int frames = boardtest::RunUntil(
            [&] { return board->iBoardState == BOARD_INPUT && board->iSubState == 0; }, [&] { Frame(0); }, limit);
        ASSERT_GE(frames, 0) << "the settle never ended";
        EXPECT_EQ(boardtest::CheckOwnership(*board), "");
        if (c.stalled) {
            EXPECT_GE(frames * kDt, CPlayground::SETTLE_STALL_SECONDS);
            EXPECT_EQ(stuck->iState, TOKEN_IDLE);
            EXPECT_EQ(stuck->fX, stuck->pCell->fCentreX);
            EXPECT_NE(ReadErrorLog().find("did not come to rest"), std::string::npos);
            // The falls are held for the rest of the turn and run again once
            // the board waits for input.
            EXPECT_TRUE(board->bFallsHeld);
            Frame(0);
            EXPECT_FALSE(board->bFallsHeld);
        } else {
            EXPECT_LT(frames * kDt, CPlayground::SETTLE_STALL_SECONDS);
            EXPECT_EQ(ReadErrorLog().find("did not come to rest"), std::string::npos);
            for (int y = 1; y <= 9; ++y)
                for (int x = 1; x <= 9; ++x) EXPECT_NE(board->GetToken(x, y), nullptr) << x << ", " << y;
        }
        TearDown();
    }
}

TEST_F(TurnTest, RightButtonRemovesTheHoveredTokenWithoutAMove) {
    AimCell({6, 6});
    // Frame sets only the left button, so the right one has to be raised and lowered by hand. Left
    // at 1, it would be reported again in every later frame.
    services.pointer.right = 1;
    Frame(0);
    services.pointer.right = 0;
    EXPECT_EQ(board->iBoardState, BOARD_SETTLE);
    ASSERT_TRUE(RunToInput());
    EXPECT_EQ(board->iMovesUsed, 0);
}

TEST_F(TurnTest, CancelSelectionOnlyLeavesTheSelectedState) {
    Press({3, 3});
    ASSERT_EQ(board->iSubState, 1);
    board->CancelSelection();
    EXPECT_EQ(board->iSubState, 0);
    // The same sub-state number under another board state is not a selection, so cancelling must
    // check both values and leave a running settle alone.
    board->iBoardState = BOARD_SETTLE;
    board->iSubState = 1;
    board->CancelSelection();
    EXPECT_EQ(board->iSubState, 1);
}

TEST_F(TurnTest, HintAppearsAfterThreeIdleSecondsUnlessATutorialRuns) {
    boardtest::Put(*board, 5, 4, 2);  // a move: (4, 5) up into row 4
    board->fHintDelay = 3.0f;
    services.swapStep = true;  // a tutorial step holds the hint back
    // Four seconds pass, longer than the delay, yet it stays at its full 3.0: the tutorial stops
    // the countdown itself and does not just hide the hint.
    for (int i = 0; i < 240; ++i) Frame(0);
    EXPECT_FLOAT_EQ(board->fHintDelay, 3.0f);
    EXPECT_EQ(board->FindEffect(EFFECT_HINT), nullptr);
    services.swapStep = false;
    const int frames =
        boardtest::RunUntil([&] { return board->FindEffect(EFFECT_HINT) != nullptr; }, [&] { Frame(0); }, 400);
    // Three seconds are 180 frames. The window around that number allows for rounding in the
    // repeated subtraction and for the frame in which the effect appears.
    EXPECT_GE(frames, 170);
    EXPECT_LE(frames, 185);
    Press({2, 2});
    EXPECT_EQ(board->FindEffect(EFFECT_HINT), nullptr) << "a press takes the hint away";
    EXPECT_FLOAT_EQ(board->fHintDelay, 3.0f);
}

TEST_F(TurnTest, BoostersTakeAPressOnAllowedTokensAndCountAMove) {
    boardtest::Put(*board, 3, 3, TOKEN_COLLECTABLE);
    board->iBoardState = BOARD_BOOSTER;
    board->iSubState = 0;
    board->iBoosterSlot = 0;
    Press({3, 3});
    EXPECT_EQ(board->iSubState, 0) << "a collectable is no booster target";
    EXPECT_EQ(board->iMovesUsed, 0);
    Frame(0);
    // The refused press left the booster armed, so this one uses it. The move is counted at the
    // press, before the board settles, and the slot goes to -1 to mark that no booster is pending.
    Press({5, 5});
    EXPECT_EQ(board->iSubState, 5);
    EXPECT_EQ(board->iBoosterSlot, -1);
    EXPECT_EQ(board->iMovesUsed, 1);
    EXPECT_EQ(sound.Count(SND_BOOSTER_USED), 1);
    ASSERT_TRUE(RunToInput());
}

TEST_F(TurnTest, AUsedBoosterEmptiesTheChargeOfItsSlotOnly) {
    const struct Case {
        const char* name;
        int slot;
        bool press;  // the single and area boosters wait for a target
    } cases[] = {{"single", 0, true}, {"area", 1, true}, {"shuffle", 2, false}};
    ChargeRecorder hud;
    SetBoardHud(&hud);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud.emptied.clear();
        board->iBoardState = BOARD_BOOSTER;
        board->iSubState = 0;
        board->iBoosterSlot = c.slot;
        if (c.press) {
            AimCell({5, 5});
            Frame(0);
            EXPECT_TRUE(hud.emptied.empty()) << "waiting for the target keeps the charge";
            Press({5, 5});
        } else {
            Frame(0);
        }
        EXPECT_EQ(hud.emptied, std::vector<int>{c.slot});
        ASSERT_TRUE(RunToInput());
        // Each booster leaves random tokens behind. Restoring the pattern gives the next case a
        // board without runs.
        for (int y = 1; y <= 9; ++y)
            for (int x = 1; x <= 9; ++x) boardtest::Put(*board, x, y, (x + 2 * y) % 4);
    }
    // The recorder is local to this test and TearDown does not clear this hook, so it is removed
    // here before the object goes away.
    SetBoardHud(nullptr);
}

TEST_F(TurnTest, IntroClearsPlaceholdersWritesTheGoalAndStartsTheLevelTutorial) {
    ASSERT_EQ(g_StringsManager.LoadStringsXML(L"Data/strings.xml"), S_OK);
    struct Case {
        int level;
        int tutorial;  // -1: the first-sight check instead
    };
    // Every case has a lock on the board, yet the first three expect the level's tutorial alone.
    // Only level 5, which has none of its own, falls through to the lock's tutorial.
    const Case cases[] = {{0, 108}, {2, 116}, {14, 113}, {5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LevelDescription level = boardtest::PlainLevel(11, 11, 4, true);
        level.tasks.push_back({0, 999, 0, 1});
        level.Cell(4, 4).token = 13;  // a placeholder
        level.Cell(6, 6).extra = LEVEL_EXTRA_LOCK1;
        ASSERT_TRUE(SUCCEEDED(board->LoadLevelData(c.level, WriteLevelFile(level))));
        ASSERT_EQ(board->iBoardState, BOARD_INTRO);
        ASSERT_EQ(board->GetToken(4, 4)->iKind, TOKEN_PLACEHOLDER);
        services.started.clear();
        // One and a half seconds are 90 frames; 80 is a loose lower bound and 200 the cap.
        ASSERT_GE(boardtest::RunUntil([&] { return board->iBoardState != BOARD_INTRO; }, [&] { Frame(0); }, 200), 80)
            << "the intro lasts one and a half seconds";
        EXPECT_EQ(board->iBoardState, BOARD_SETTLE);
        EXPECT_EQ(board->iSettlePhase, 0);
        EXPECT_EQ(std::wstring(g_StringsManager.GetText(67)), L"Reach the goals in 30 moves!");
        if (c.tutorial >= 0) {
            EXPECT_EQ(services.started, (std::vector<int>{c.tutorial}));
        } else {
            EXPECT_EQ(services.started, (std::vector<int>{105})) << "the first lock seen";
        }
        ASSERT_TRUE(RunToInput());
        EXPECT_NE(board->GetToken(4, 4), nullptr) << "the placeholder's cell is filled by the fall";
        EXPECT_NE(board->GetToken(4, 4)->iKind, TOKEN_PLACEHOLDER);
    }
    // The string table is global, so it is emptied again for the tests that follow.
    g_StringsManager.Destroy();
}

} // namespace
