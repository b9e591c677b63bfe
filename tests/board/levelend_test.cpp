// Level end: the goals as a table, the bonus count as a table, the won phase
// with its flights and fired powers, the failure banners, and the record the
// level end writes into the current profile.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "core/TickBank.h"
#include "game/UserProfile.h"
#include "support/BoardTestUtil.h"
#include "support/ServiceRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives a real CPlayground through the end of a level against a fake services object that records
// what the board asks for. The fixture installs that fake, seeds the random sources and loads a
// board without goals; the tests then write the board's public fields directly and call one method
// or run frames. Phase tests pick the starting point through iBoardState and iSubState and step
// with Frame() until the board reaches the state they wait for. Results are read from the board,
// from the recorded layers, text effects and save count, and from the profile owned by the fake.
constexpr float kDt = 1.0f / 60.0f;

class LevelEndServices : public CPlayground::ITurnServices {
public:
    LevelEndServices() : profile(L"Ann") {}
    int ShowLayer(const wchar_t* id) override {
        layers.push_back(id);
        return 0;
    }
    void AddTextEffect(int type, float, float, int, int, float, float, uint32_t) override { textEffects.push_back(type); }
    // Stands in for a banner that fades out: the counter drops on each query, whatever the type,
    // so the first three queries can answer true and later ones answer false. The type must also
    // have been added before, otherwise the answer is false while the counter still drops.
    bool HasTextEffect(int type) override {
        return bannerFrames-- > 0 && std::find(textEffects.begin(), textEffects.end(), type) != textEffects.end();
    }
    UserProfile* GetCurrentProfile() override { return withProfile ? &profile : nullptr; }
    void SaveUsers() override { ++saves; }

    UserProfile profile;
    bool withProfile = true;
    std::vector<std::wstring> layers;
    std::vector<int> textEffects;
    // Counts queries to HasTextEffect, not frames of the board.
    int bannerFrames = 3;
    int saves = 0;
};

class LevelEndTest : public ::testing::Test {
protected:
    // The services go in before the board is built and loaded, and both random sources get a fixed
    // seed so that a run repeats. The goals of the fixture level are then dropped, so a test that
    // wants a goal has to add its own.
    void SetUp() override {
        CPlayground::SetTurnServices(&services);
        g_Random.Seed(8);
        SRand15(8);
        board = std::make_unique<CPlayground>();
        LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
        ASSERT_TRUE(boardtest::LoadFixture(*board, level));
        board->iTaskCount = 0;
        board->iShownTaskCount = 0;
    }
    // The pointer is static and outlives the test, while the fake dies with the fixture. TearDown
    // runs before the members are destroyed, so the pointer is already cleared by then.
    void TearDown() override { CPlayground::SetTurnServices(nullptr); }
    // The tick bank moves first and the board second, both by the same step, so one call is one
    // frame of 1/60 s.
    void Frame() {
        g_TickBank.Update(kDt);
        board->Update(kDt);
    }

    TempFolder folder;
    LevelEndServices services;
    std::unique_ptr<CPlayground> board;
};

TEST_F(LevelEndTest, TasksCompleteOnlyWhenEveryShownGoalIsMet) {
    struct Case {
        const char* name;
        // Zero means the row has no score goal; a nonzero value also makes the level wait for its
        // moves or its time to run out. With 6000 points against 5000 the goal is still open at 17
        // of 20 moves.
        uint32_t targetScore;
        bool timed;
        float timeLeft;
        int movesUsed, moveLimit;
        uint32_t score;
        // Zero leaves the row without a task.
        uint32_t target;  // a task of kind 3
        int counter;
        bool hidden;
        bool expected;
    };
    // In the last row the counter of -1 reads as 4294967295 when compared unsigned, which is above
    // the target of 10, so the goal counts as met.
    const Case cases[] = {
        {"goal met", 0, false, 0, 5, 20, 0, 10, 10, false, true},
        {"one short", 0, false, 0, 5, 20, 0, 10, 9, false, false},
        {"hidden goal never blocks", 0, false, 0, 5, 20, 0, 10, 0, true, true},
        {"score level with moves left", 5000, false, 0, 17, 20, 6000, 0, 0, false, false},
        {"score level after the last move", 5000, false, 0, 20, 20, 5000, 0, 0, false, true},
        {"score level below the target", 5000, false, 0, 20, 20, 4999, 0, 0, false, false},
        {"timed score level with time left", 5000, true, 3.0f, 0, 999, 9000, 0, 0, false, false},
        {"timed score level at time out", 5000, true, 0.0f, 0, 999, 9000, 0, 0, false, true},
        {"counter compared unsigned", 0, false, 0, 1, 20, 0, 10, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->iTargetScore = c.targetScore;
        board->bTimed = c.timed;
        board->fTimeLeft = c.timeLeft;
        board->iMovesUsed = c.movesUsed;
        board->iMoveLimit = c.moveLimit;
        board->iScore = c.score;
        board->iTaskCount = 0;
        if (c.target) {
            board->tasks[0] = LevelTask();
            board->tasks[0].iKind = 3;
            board->tasks[0].iTarget = c.target;
            board->tasks[0].bHidden = c.hidden;
            board->iTaskCount = 1;
        }
        // Written for rows without a task too, so no value is left over from the row before. The
        // index matches the task's iKind of 3.
        board->iCounters[3] = c.counter;
        EXPECT_EQ(board->AreTasksComplete(), c.expected);
    }
}

TEST_F(LevelEndTest, BonusCountFollowsTheLimitLeft) {
    struct Case {
        const char* name;
        uint32_t targetScore;
        int stars;
        bool timed;
        float timeLeft;
        int movesUsed, moveLimit;
        int expected;
    };
    // Three limits feed the count. With moves, 7 left give 3 and 2 left give 1, while a single
    // move left still earns 1. With a clock, 23.9 s give 4. With a target score the stars decide:
    // two stars give 4 although no move is left.
    const Case cases[] = {
        {"seven moves left", 0, 3, false, 0, 13, 20, 3},
        {"one move left", 0, 3, false, 0, 19, 20, 1},
        {"no move left", 0, 3, false, 0, 20, 20, 0},
        {"two moves left", 0, 0, false, 0, 18, 20, 1},
        {"timed, 23 s left", 0, 1, true, 23.9f, 0, 999, 4},
        {"target score, two stars", 5000, 2, false, 0, 20, 20, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->iTargetScore = c.targetScore;
        board->iStars = c.stars;
        board->bTimed = c.timed;
        board->fTimeLeft = c.timeLeft;
        board->iMovesUsed = c.movesUsed;
        board->iMoveLimit = c.moveLimit;
        EXPECT_EQ(board->GetWonBonusCount(), c.expected);
    }
}

TEST_F(LevelEndTest, WonPhaseFliesBonusesRunsDownTheMovesAndRecordsTheWin) {
    // Level index and progress are equal, which makes this the newest level, so the win has to
    // raise the progress from 4 to 5.
    board->iLevelIndex = 4;
    services.profile.SetProgress(4);
    board->iMoveLimit = 20;
    board->iMovesUsed = 13;  // 7 left: 3 flights
    board->iLevelResult = LEVEL_RESULT_WON;
    board->iBoardState = BOARD_WON;
    board->iSubState = 6;
    // The timings a player sees: a step every 100 ms (three flights, the
    // seven moves counted down), flights of 1 s and a 0.5 s fade, then every
    // power fires 0.6 to 1.2 s later with gravity held for 1 s; each round's
    // settle comes back to the phase and none is cut short by the board's
    // watch.
    int flights = 0, frame = 0, rounds = 0, firstFiringFrame = -1, lastFlightFrame = -1, limitDownFrame = -1;
    const int frames = boardtest::RunUntil(
        [&] { return board->iBoardState == BOARD_FINISHED; },
        [&] {
            // The size is taken before the frame, so effects appended during it are those from
            // this index on.
            const int before = board->effects.GetSize();
            const int stateBefore = board->iBoardState;
            Frame();
            ++frame;
            for (int i = before; i < board->effects.GetSize(); ++i)
                if (board->effects[i]->iType == EFFECT_BONUS_FLIGHT) {
                    ++flights;
                    lastFlightFrame = frame;
                }
            if (limitDownFrame < 0 && board->iMovesUsed == 20) limitDownFrame = frame;
            // The rest runs just in the frame where the board leaves the won phase to settle,
            // which is when the powers have been fired and their timers are still fresh.
            if (stateBefore != BOARD_WON || board->iBoardState != BOARD_SETTLE) return;
            ++rounds;
            if (firstFiringFrame < 0) firstFiringFrame = frame;
            EXPECT_FLOAT_EQ(board->fSettleDelay, 1.0f);
            for (int x = 0; x < BOARD_SIZE; ++x)
                for (int y = 0; y < BOARD_SIZE; ++y)
                    if (const BoardToken* t = board->GetToken(x, y); t && t->iState == TOKEN_REMOVING) {
                        EXPECT_NE(t->iPower, POWER_NONE) << x << ", " << y;
                        EXPECT_GE(t->fRemoveTimer, 0.6f) << x << ", " << y;
                        EXPECT_LE(t->fRemoveTimer, 1.2f) << x << ", " << y;
                    }
        },
        6000);
    ASSERT_GE(frames, 0);
    EXPECT_EQ(flights, 3);
    EXPECT_EQ(board->iMovesUsed, 20) << "the moves run down to the limit";
    // Three launches 100 ms apart put the last one at 0.3 s at the latest; two frames of slack
    // cover rounding to whole frames.
    EXPECT_LE(lastFlightFrame * kDt, 0.3f + 2 * kDt) << "one flight per 100 ms";
    // The seventh step falls at 0.6 s if the first comes at once and at 0.7 s if it waits 100 ms.
    // Both are accepted, with one frame of slack on either side.
    EXPECT_GT(limitDownFrame * kDt, 0.6f - kDt) << "one move per 100 ms";
    EXPECT_LE(limitDownFrame * kDt, 0.7f + kDt) << "one move per 100 ms";
    EXPECT_GE(rounds, 1);
    EXPECT_GE(firstFiringFrame, 0);
    // A flight lands after 1 s and fades for 0.5 s; the powers wait for it.
    EXPECT_NEAR(firstFiringFrame * kDt, lastFlightFrame * kDt + 1.5f, 2 * kDt)
        << "the powers fire once the last flight is over";
    EXPECT_EQ(ReadErrorLog().find("did not come to rest"), std::string::npos);
    const LevelRecord& r = services.profile.levels[4];
    EXPECT_EQ(r.iBestScore, board->iScore);
    EXPECT_EQ(r.iStars, board->iStars);
    EXPECT_EQ(services.profile.GetProgress(), 5) << "a win on the newest level opens the next";
    EXPECT_GE(services.saves, 1);
    ASSERT_FALSE(services.layers.empty());
    EXPECT_EQ(services.layers.back(), L"LAYER_ID_LEVEL_WIN");
}

// With a lock on each token no bonus finds a plain token to fly to, so its points must be added
// directly: two bonuses raise the score by 4000, 2000 apiece.
TEST_F(LevelEndTest, BonusStepsWithoutPlainTokensScoreAtOnce) {
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y)
            if (BoardToken* t = board->GetToken(x, y)) t->iLock = 1;
    board->iBonusCount = 2;
    board->iMoveLimit = 20;
    // No moves are left to count down, so the score change comes from the bonuses alone.
    board->iMovesUsed = 20;
    board->iLevelResult = LEVEL_RESULT_WON;
    board->iBoardState = BOARD_WON;
    board->iSubState = 5;
    const uint32_t before = board->iScore;
    ASSERT_GE(boardtest::RunUntil([&] { return board->iBonusCount == 0; }, [&] { Frame(); }, 200), 0);
    EXPECT_EQ(board->iScore, before + 4000);
    EXPECT_EQ(board->FindEffect(EFFECT_BONUS_FLIGHT), nullptr);
}

TEST_F(LevelEndTest, LevelEndRecordsAndWindows) {
    struct Case {
        const char* name;
        int result;
        int level;
        int progress;
        uint8_t failures;
        uint32_t best;
        const wchar_t* layer;
        int progressAfter;
        uint8_t failuresAfter;
        uint32_t bestAfter;
    };
    // A win clears the failures, keeps the higher best score (5000 stays over 900) and raises the
    // progress just on the newest level. The skip window needs both the third failure and the
    // newest level. At 255 the 8-bit failure count must hold, since one more would wrap it to 0.
    const Case cases[] = {
        {"win on the newest level", LEVEL_RESULT_WON, 7, 7, 2, 0, L"LAYER_ID_LEVEL_WIN", 8, 0, 900},
        {"win below the progress", LEVEL_RESULT_WON, 3, 9, 1, 5000, L"LAYER_ID_LEVEL_WIN", 9, 0, 5000},
        {"win on the last level", LEVEL_RESULT_WON, 159, 159, 0, 0, L"LAYER_ID_LEVEL_WIN", 160, 0, 900},
        {"first failure", LEVEL_RESULT_FAILED, 7, 7, 0, 0, L"LAYER_ID_LEVELFAILED", 7, 1, 0},
        {"third failure on the newest", LEVEL_RESULT_FAILED, 7, 7, 2, 0, L"LAYER_ID_LEVELFAILED_SKIP", 7, 3, 0},
        {"third failure on an older level", LEVEL_RESULT_FAILED, 3, 7, 2, 0, L"LAYER_ID_LEVELFAILED", 7, 3, 0},
        {"failure count stays at 255", LEVEL_RESULT_FAILED, 3, 7, 255, 0, L"LAYER_ID_LEVELFAILED", 7, 255, 0},
        {"no moves", LEVEL_RESULT_NO_MOVES, 7, 7, 1, 0, L"LAYER_ID_NO_MOVES", 7, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh profile per row, because ShowLevelEnd writes into it and the next row would
        // inherit the result.
        services.profile = UserProfile(L"Ann");
        services.layers.clear();
        services.saves = 0;
        services.profile.SetProgress(c.progress);
        services.profile.levels[c.level].iFailures = c.failures;
        services.profile.levels[c.level].iBestScore = c.best;
        board->iLevelIndex = c.level;
        board->iScore = 900;
        board->iStars = 2;
        board->ShowLevelEnd(c.result);
        ASSERT_EQ(services.layers.size(), 1u);
        EXPECT_EQ(services.layers[0], c.layer);
        EXPECT_EQ(services.profile.GetProgress(), c.progressAfter);
        EXPECT_EQ(services.profile.levels[c.level].iFailures, c.failuresAfter);
        EXPECT_EQ(services.profile.levels[c.level].iBestScore, c.bestAfter);
        // A no-moves end leaves the record as it was, so nothing is saved; a win or a failure
        // saves once.
        EXPECT_EQ(services.saves, c.result == LEVEL_RESULT_NO_MOVES ? 0 : 1);
    }
}

TEST_F(LevelEndTest, LevelIndexOutsideTheRecordsChangesNoProfile) {
    // The values sit just below the first record, just past the last valid index of 159, and far
    // outside.
    for (int level : {-1, 160, 1000}) {
        services.profile = UserProfile(L"Ann");
        services.saves = 0;
        board->iLevelIndex = level;
        board->ShowLevelEnd(LEVEL_RESULT_WON);
        board->ShowLevelEnd(LEVEL_RESULT_FAILED);
        EXPECT_EQ(services.profile.GetProgress(), 0) << "level " << level;
        EXPECT_EQ(services.saves, 0);
    }
}

TEST_F(LevelEndTest, FailedPhaseShowsTheBannersThenTheWindow) {
    board->iLevelIndex = 2;
    board->iLevelResult = LEVEL_RESULT_NO_MOVES;
    board->iBoardState = BOARD_FAILED;
    board->iSubState = 6;
    Frame();
    EXPECT_EQ(board->iSubState, 5);
    EXPECT_EQ(services.textEffects, (std::vector<int>{CPlayground::TEXTFX_BANNER, CPlayground::TEXTFX_POP}));
    // The fake still reports the banner on its first queries, so the phase must last at least two
    // more frames before the window opens.
    ASSERT_GE(boardtest::RunUntil([&] { return board->iBoardState == BOARD_FINISHED; }, [&] { Frame(); }, 50), 2)
        << "the window waits for the banner";
    EXPECT_EQ(services.layers, (std::vector<std::wstring>{L"LAYER_ID_NO_MOVES"}));
    EXPECT_EQ(services.profile.levels[2].iFailures, 0) << "a no-moves end counts no failure";
}

TEST_F(LevelEndTest, TimeOutWhileSelectedEndsTheLevelAtOnce) {
    board->bTimed = 1;
    // Less than one frame of 1/60 s, about 0.0167 s, so the single Frame() below uses up the
    // clock.
    board->fTimeLeft = 0.01f;
    board->iMoveLimit = 999;
    board->tasks[0] = LevelTask();
    board->tasks[0].iKind = 0;
    board->tasks[0].iTarget = 500;
    // SetUp left no goals; this unmet one, 500 of kind 0, is what turns the time-out into a
    // failure.
    board->iTaskCount = 1;
    board->iBoardState = BOARD_INPUT;
    board->iSubState = 1;
    Frame();
    EXPECT_EQ(board->iLevelResult, LEVEL_RESULT_FAILED);
    EXPECT_EQ(board->iBoardState, BOARD_FAILED);
    // The failure phase starts in the same frame: its banners are up.
    EXPECT_EQ(board->iSubState, 5);
    EXPECT_EQ(services.textEffects.front(), CPlayground::TEXTFX_BANNER);
}

} // namespace
