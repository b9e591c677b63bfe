// Matches, score and tasks: run shapes and the powers they make, removal
// requests, hits on neighbours and tile layers, the score with its stars and
// pop-ups, and the task counters.

#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "media/SoundIndices.h"
#include "support/BoardTestUtil.h"
#include "support/LevelBuilder.h"
#include "support/ServiceRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A 9 by 9 board whose inner cells hold spreading obstacles of the kind no
// run or hit touches, so each case draws only its own tokens.
class Matches : public ::testing::Test {
protected:
    // The star thresholds of 1000, 2000 and 3000 are the ones the score tests count against. The
    // recorder is emptied last, so that sounds, texts and strings reported while loading do not
    // show up in a test's counts.
    void SetUp() override {
        g_Random.Seed(3);
        SRand15(3);
        board = std::make_unique<CPlayground>();
        ASSERT_EQ(board->LoadLevelData(0, LevelBuilder::Box(9, 9).Stars(1000, 2000, 3000).Bytes()), S_OK);
        Clear();
        services.sounds.clear();
        services.texts.clear();
        services.strings.clear();
    }

    // Overwrites the 49 inner cells and drops their waiting points, which would otherwise be added
    // to the next case's pop-up. Score, multiplier and recorded services stay as they are, so a
    // test that loops over cases resets those itself.
    void Clear() {
        for (int x = 1; x <= 7; ++x)
            for (int y = 1; y <= 7; ++y) {
                boardtest::Put(*board, x, y, TOKEN_SPREADING_HARD);
                board->GetCell(x, y)->iPendingScore = 0;
            }
    }

    // '0' to '5': a colour token at (1 + column, 1 + row).
    void Draw(const std::vector<std::string>& rows) {
        // Other characters, such as '.', leave the cell as it was. The third character of the
        // second row lands at (3, 2). Drawings must stay within seven rows and seven columns to
        // keep to the inner cells.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (rows[r][c] >= '0' && rows[r][c] <= '5')
                    boardtest::Put(*board, 1 + static_cast<int>(c), 1 + static_cast<int>(r), rows[r][c] - '0');
    }

    // Scans the whole grid and skips cells without a token. The filler obstacles ignore runs and
    // hits, so the count covers the tokens a case has drawn.
    int CountRemoving() const {
        int n = 0;
        for (int x = 0; x < BOARD_SIZE; ++x)
            for (int y = 0; y < BOARD_SIZE; ++y)
                if (const BoardToken* t = board->GetToken(x, y); t && t->iState == TOKEN_REMOVING) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the board goes first, while the recorder and the
    // folder still exist.
    TempFolder folder;
    ServiceRecorder services;
    std::unique_ptr<CPlayground> board;
};

TEST_F(Matches, RunShapesMakeTheirPowers) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int tokens;
        int power;  // of the first token the scan meets
        uint32_t score;
    };
    // Multiplier 2: a run of three scores 300, a longer run 100 per token.
    const Case cases[] = {
        {"row of three", {"000"}, 3, POWER_NONE, 300},
        {"row of four", {"0000"}, 4, POWER_COLUMN, 400},
        {"column of four", {"0", "0", "0", "0"}, 4, POWER_ROW, 400},
        {"row of five", {"00000"}, 5, POWER_BLOCK, 500},
        {"L of three and three", {"0..", "0..", "000"}, 5, POWER_BLOCK, 500},
        {"T of three and three", {"000", ".0.", ".0."}, 5, POWER_BLOCK, 500},
        {"plus", {".0.", "000", ".0."}, 5, POWER_BLOCK, 500},
        {"L of four and three", {"0..", "0..", "0..", "000"}, 6, POWER_DIAGONALS, 600},
        {"row of seven", {"0000000"}, 7, POWER_COLOUR_BOMB, 700},
        {"two crossing rows of four", {"0...", "0...", "0000", "0..."}, 7, POWER_COLOUR_BOMB, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        board->SetScore(0);
        // Each token is worth 50 times the multiplier, so a run of seven gives 7 * 50 * 2 = 700.
        board->iMultiplier = 2;
        services.texts.clear();
        Draw(c.rows);
        // Searches row by row from the top, left to right, which is the order in which the scan
        // meets the tokens. For the plus that is (2, 1), not its centre. The pointer has to be
        // taken before ResolveMatches, because a colour bomb changes the token's kind and a search
        // for kind 0 would then miss it.
        BoardToken* first = nullptr;
        for (int y = 1; y <= 7 && !first; ++y)
            for (int x = 1; x <= 7 && !first; ++x)
                if (board->GetToken(x, y)->iKind == 0) first = board->GetToken(x, y);
        ASSERT_NE(first, nullptr);
        // Crossing lines of one colour count as a single run, so the result is 1 for the L, T and
        // plus shapes as well.
        EXPECT_EQ(board->ResolveMatches(), 1);
        EXPECT_EQ(first->iPower, c.power);
        EXPECT_EQ(board->iScore, c.score);
        if (c.power == POWER_NONE) {
            // A plain run of three goes completely and shows no pop-up.
            EXPECT_EQ(CountRemoving(), c.tokens);
            EXPECT_TRUE(services.texts.empty());
        } else {
            // The power token stays; the rest of the run goes.
            EXPECT_EQ(first->iState, TOKEN_IDLE);
            EXPECT_EQ(CountRemoving(), c.tokens - 1);
            ASSERT_EQ(services.texts.size(), 1u);
            EXPECT_EQ(services.texts[0].text, std::to_wstring(c.score));
        }
        if (c.power == POWER_COLOUR_BOMB) {
            EXPECT_EQ(first->iKind, TOKEN_COLOUR_BOMB);
        }
        EXPECT_EQ(boardtest::CheckOwnership(*board), "");
    }
}

TEST_F(Matches, PowerCodeOfARun) {
    struct Case {
        // Token count of the run, its horizontal and vertical lengths, and the two cells of the
        // swap. Equal cells stand for a run without a swap.
        int n, h, v;
        BoardPos a, b;
        int power;
    };
    // Seven or more, six and five tokens are decided by the count alone. Four need a straight
    // line, so 3 across and 1 down give nothing. If the swap was diagonal, its direction replaces
    // the line's: (3, 4) to (4, 5) changes x and y with the same sign and gives DOWN, (4, 4) to
    // (3, 5) with opposite signs gives UP. Swapping the two cells does not change the answer, and
    // a diagonal swap of three still makes no power.
    const Case cases[] = {
        {9, 0, 0, {0, 0}, {0, 0}, POWER_COLOUR_BOMB}, {7, 4, 3, {0, 0}, {0, 0}, POWER_COLOUR_BOMB},
        {6, 3, 3, {0, 0}, {0, 0}, POWER_DIAGONALS},   {5, 5, 0, {0, 0}, {0, 0}, POWER_BLOCK},
        {4, 4, 0, {0, 0}, {0, 0}, POWER_COLUMN},      {4, 0, 4, {0, 0}, {0, 0}, POWER_ROW},
        {4, 3, 1, {0, 0}, {0, 0}, POWER_NONE},        {4, 4, 0, {3, 4}, {4, 5}, POWER_DIAGONAL_DOWN},
        {4, 0, 4, {4, 4}, {3, 5}, POWER_DIAGONAL_UP}, {4, 4, 0, {4, 5}, {3, 4}, POWER_DIAGONAL_DOWN},
        {4, 4, 0, {2, 3}, {3, 3}, POWER_COLUMN},      {4, 0, 4, {3, 3}, {3, 2}, POWER_ROW},
        {3, 3, 0, {3, 4}, {4, 5}, POWER_NONE},        {0, 0, 0, {0, 0}, {0, 0}, POWER_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPlayground::GetPowerForMatch(c.n, c.h, c.v, c.a, c.b), c.power)
            << c.n << " tokens, h " << c.h << ", v " << c.v << ", (" << c.a.x << ", " << c.a.y << ") to (" << c.b.x
            << ", " << c.b.y << ")";
}

TEST_F(Matches, ADiagonalSwapOfFourMakesADiagonalPower) {
    board->iMultiplier = 3;
    // Row 4 holds colour 0 at x = 2 and at x = 4 to 7. The gap at x = 3 keeps the lone token out,
    // so the run is exactly four long.
    Draw({".......", ".......", "...1...", ".0.0000"});
    // Pressed (4, 3) was swapped down-right with target (5, 4), which now
    // sits in a row of four.
    const BoardPos pressed{4, 3}, target{5, 4};
    int hA = 0, vA = 0, hB = 0, vB = 0;
    // CollectMatches also starts the removal of the run it finds, so both ends of the swap are
    // collected first and scored together afterwards. The 1 at the pressed cell has no partners
    // and gives 0.
    const int nA = board->CollectMatches(pressed.x, pressed.y, &hA, &vA);
    const int nB = board->CollectMatches(target.x, target.y, &hB, &vB);
    EXPECT_EQ(nA, 0);
    EXPECT_EQ(nB, 4);
    EXPECT_EQ(hB, 4);
    board->ScoreSwapMatches(pressed, target, nA, hA, vA, nB, hB, vB);
    // The power goes to the swapped target cell, although the run begins further left at (4, 4).
    // The score is 4 * 50 * 3 = 600.
    EXPECT_EQ(board->GetToken(5, 4)->iPower, POWER_DIAGONAL_DOWN);
    EXPECT_EQ(board->iScore, 600u);
    EXPECT_EQ(services.SoundCount(SND_CASCADE), 1);
    EXPECT_EQ(services.SoundCount(SND_POWER_CREATED), 1);
}

TEST_F(Matches, SwapOfTwoRunsOfThreeScoresBoth) {
    board->iMultiplier = 1;
    Draw({"000", "111"});
    int h = 0, v = 0;
    const int nA = board->CollectMatches(1, 1, &h, &v);
    const int nB = board->CollectMatches(1, 2, &h, &v);
    // The line lengths can be passed as 0 because three tokens make no power. Each run brings 150
    // at multiplier 1, and the two share one cascade sound.
    board->ScoreSwapMatches({1, 1}, {1, 2}, nA, 0, 0, nB, 0, 0);
    EXPECT_EQ(board->iScore, 300u);
    EXPECT_EQ(services.SoundCount(SND_CASCADE), 1);
    // No run, no sound and no score.
    board->ScoreSwapMatches({1, 1}, {1, 2}, 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(board->iScore, 300u);
    EXPECT_EQ(services.SoundCount(SND_CASCADE), 1);
}

TEST_F(Matches, ARunPassesThroughALockButNeverStartsFromOne) {
    Draw({"000"});
    BoardToken* locked = board->GetToken(1, 1);
    // The lock does not keep the token out: the run is found from one of its unlocked neighbours
    // and takes the locked one along. The flag is set beforehand so that the check can see the
    // removal clear it.
    locked->iLock = 2;
    locked->iFlags = REMOVE_SKIP_NEIGHBOURS;
    EXPECT_EQ(board->ResolveMatches(), 1);
    EXPECT_EQ(locked->iState, TOKEN_REMOVING);
    EXPECT_EQ(locked->iFlags & REMOVE_FLAGS_MASK, 0);
    EXPECT_EQ(CountRemoving(), 3);

    Clear();
    Draw({"0", "0", "0"});
    // With a lock on all three there is no token left to start from, so the column stays.
    for (int y = 1; y <= 3; ++y) board->GetToken(1, y)->iLock = 1;
    EXPECT_EQ(board->ResolveMatches(), 0);
    EXPECT_EQ(CountRemoving(), 0);
}

// Normally four tokens at multiplier 1 would score 200 and leave a new power behind. Here the
// existing power stays on its token, no new one is made, and all four tokens are removed while the
// score remains 0.
TEST_F(Matches, ARunWhoseTokenHoldsAPowerScoresNothingAtTheScan) {
    Draw({"0000"});
    board->GetToken(1, 1)->SetPower(POWER_ROW, false);
    board->iMultiplier = 1;
    EXPECT_EQ(board->ResolveMatches(), 1);
    EXPECT_EQ(board->iScore, 0u);
    EXPECT_EQ(board->GetToken(1, 1)->iPower, POWER_ROW);
    EXPECT_EQ(CountRemoving(), 4);
}

TEST_F(Matches, ARefusedRemovalEndsTheSearchThere) {
    Draw({"000"});
    board->GetToken(2, 1)->bProtected = 1;
    int h = 0, v = 0;
    // The result counts granted removals, not matching colours: the protected token in the middle
    // refuses and stays idle, the other two go.
    EXPECT_EQ(board->CollectMatches(1, 1, &h, &v), 2);
    EXPECT_EQ(board->GetToken(2, 1)->iState, TOKEN_IDLE);
    EXPECT_EQ(CountRemoving(), 2);
}

TEST_F(Matches, RemovalRequests) {
    struct Case {
        const char* name;
        int kind, state, lock;
        bool isProtected;
        int flagsBefore, flags;
        bool granted;
        int flagsAfter;
    };
    // A granted request stores its flags, unless the token was locked; then they end as 0 even if
    // some were set before. A lock also overrides protection. An obstacle refuses when flag 4
    // comes with the request or is already on the token, and that refusal uses the flag up, so a
    // later plain hit can break it.
    const Case cases[] = {
        {"idle colour", 0, TOKEN_IDLE, 0, false, 0, 5, true, 5},
        {"moving colour", 1, TOKEN_MOVING, 0, false, 0, 0, true, 0},
        {"already removing", 1, TOKEN_REMOVING, 0, false, 0, 0, false, 0},
        {"vanishing", 1, TOKEN_VANISHING, 0, false, 0, 0, false, 0},
        {"protected", 7, TOKEN_IDLE, 0, true, 0, 0, false, 0},
        {"protected but locked", 7, TOKEN_IDLE, 2, true, 0, 4, true, 0},
        {"locked keeps no flags", 2, TOKEN_IDLE, 1, false, 3, 4, true, 0},
        {"obstacle absorbs a hit that skips neighbours", 6, TOKEN_IDLE, 0, false, 0, 4, false, 0},
        {"obstacle carrying the flag absorbs the next hit", 6, TOKEN_IDLE, 0, false, 4, 0, false, 0},
        {"obstacle hit by a run", 6, TOKEN_IDLE, 0, false, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardToken t;
        t.SetKind(c.kind);
        t.iState = c.state;
        t.iLock = c.lock;
        t.bProtected = c.isProtected ? 1 : 0;
        t.iFlags = c.flagsBefore;
        EXPECT_EQ(t.StartRemoval(0.3f, c.flags), c.granted);
        EXPECT_EQ(t.iFlags, c.flagsAfter);
        if (c.granted) {
            EXPECT_EQ(t.iState, TOKEN_REMOVING);
            EXPECT_EQ(t.fRemoveTimer, 0.3f);
        } else {
            // A refusal must leave the state alone, so a token that is already removing or
            // vanishing carries on as it was.
            EXPECT_EQ(t.iState, c.state);
        }
    }
}

TEST_F(Matches, NeighbourHitsBreakOnlyBreakableObstacles) {
    struct Case {
        const char* name;
        int kind, lock, state;
        bool hit;
    };
    // Among the locked colours just lock 3 breaks from a neighbour's hit; locks 1 and 2 hold. The
    // obstacle must also be at rest, since the same kind is left alone while it falls.
    const Case cases[] = {
        {"obstacle", 6, 0, TOKEN_IDLE, true},        {"spreading", 8, 0, TOKEN_IDLE, true},
        {"fixed", 10, 0, TOKEN_IDLE, true},          {"stage one", 13, 0, TOKEN_IDLE, true},
        {"stage three", 15, 0, TOKEN_IDLE, true},    {"colour with lock 3", 2, 3, TOKEN_IDLE, true},
        {"hard spreading", 9, 0, TOKEN_IDLE, false}, {"collectable", 7, 0, TOKEN_IDLE, false},
        {"colour", 2, 0, TOKEN_IDLE, false},         {"colour with lock 1", 2, 1, TOKEN_IDLE, false},
        {"colour with lock 2", 2, 2, TOKEN_IDLE, false}, {"falling obstacle", 6, 0, TOKEN_MOVING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // The centre needs a colour token, because an obstacle there passes no hit on, as the end
        // of the test shows. The token under test sits directly above it.
        boardtest::Put(*board, 4, 4, 0);
        BoardToken* t = boardtest::Put(*board, 4, 3, c.kind);
        t->iLock = c.lock;
        t->iState = c.state;
        board->HitNeighbours(4, 4);
        EXPECT_EQ(t->iState == TOKEN_REMOVING, c.hit);
    }
    // An obstacle in the centre hits nothing.
    Clear();
    boardtest::Put(*board, 4, 4, TOKEN_OBSTACLE);
    BoardToken* t = boardtest::Put(*board, 3, 4, TOKEN_OBSTACLE);
    board->HitNeighbours(4, 4);
    EXPECT_EQ(t->iState, TOKEN_IDLE);
}

TEST_F(Matches, TileLayerHitsCountAndScore) {
    struct Case {
        const char* name;
        int layers;
        bool morph;
        bool soundBusy;
        int layersAfter;
        int counter40, counter46;
        // Start frame of the first of three particles, the next two following by one frame each;
        // -1 means that no particles are expected.
        int firstFrame;
        bool morphAfter;
    };
    // One hit takes one layer. The morph flag lasts as long as a layer remains: it survives going
    // from 2 to 1 and is cleared going from 1 to 0. A morph layer raises both counters, an
    // ordinary one just the layer counter.
    const Case cases[] = {
        {"two layers", 2, false, false, 1, 1, 0, 3, false},
        {"sound already playing", 2, false, true, 1, 1, 0, 3, false},
        {"last morph layer", 1, true, false, 0, 1, 1, 9, false},
        {"morph layer of two", 2, true, false, 1, 1, 1, 12, true},
        {"plain tile", 0, false, false, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardCell* cell = board->GetCell(4, 4);
        cell->iLayers = c.layers;
        cell->iFlags = c.morph ? CELL_MORPH : 0;
        cell->iPendingScore = 0;
        board->iCounters[TASK_LAYERS] = 0;
        board->iCounters[TASK_MORPH_LAYERS] = 0;
        board->SetScore(0);
        services.particles.clear();
        services.sounds.clear();
        // Makes the recorder report the layer sound as still playing. The hit must then not start
        // it again, while score, counter and particles stay the same.
        services.playingSounds = c.soundBusy ? std::vector<int>{SND_TILE_LAYER} : std::vector<int>{};
        board->HitCellLayer(cell);
        EXPECT_EQ(cell->iLayers, c.layersAfter);
        EXPECT_EQ(board->iCounters[TASK_LAYERS], c.counter40);
        EXPECT_EQ(board->iCounters[TASK_MORPH_LAYERS], c.counter46);
        EXPECT_EQ((cell->iFlags & CELL_MORPH) != 0, c.morphAfter);
        if (c.firstFrame < 0) {
            EXPECT_TRUE(services.particles.empty());
            EXPECT_EQ(board->iScore, 0u);
            // A tile without layers ends here, since the checks below index three particles.
            continue;
        }
        ASSERT_EQ(services.particles.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const BoardParticle& p = services.particles[i];
            EXPECT_EQ(p.startFrame, c.firstFrame + i);
            EXPECT_EQ(p.anim, 25);
            EXPECT_EQ(p.layer, 2);
            // Cells are 70 wide, so column 4 spans 280 to 350 and the particles start inside the
            // cell that was hit.
            EXPECT_GE(p.x, 280.0f);
            EXPECT_LE(p.x, 350.0f);
            EXPECT_GE(p.vy, -70.0f);
            EXPECT_LE(p.vy, 10.0f);
        }
        EXPECT_EQ(services.SoundCount(SND_TILE_LAYER), c.soundBusy ? 0 : 1);
        EXPECT_EQ(board->iScore, 500u);
        // The 500 points are added to the score at once and also wait in the cell for a later
        // pop-up.
        EXPECT_EQ(cell->iPendingScore, 500);
    }
    // A null cell must be accepted and ignored.
    board->HitCellLayer(nullptr);
}

TEST_F(Matches, StarsAtExactThresholds) {
    struct Step {
        uint32_t points;
        uint32_t score;
        int stars;
    };
    // The steps add up, and a star comes on reaching its threshold, not on passing it: 999 gives
    // none, 999 + 1 = 1000 gives the first. Past the last threshold the count stays at 3.
    const Step steps[] = {{999, 999, 0}, {1, 1000, 1}, {999, 1999, 1}, {1, 2000, 2}, {999, 2999, 2}, {1, 3000, 3},
                          {5000, 8000, 3}};
    for (const Step& s : steps) {
        // The cell (-1, -1) stands for points that belong to no cell.
        EXPECT_EQ(board->AddScore(s.points, -1, -1, false), s.score);
        EXPECT_EQ(board->iStars, s.stars) << "score " << s.score;
        EXPECT_EQ(board->iCounters[TASK_SCORE], static_cast<int>(s.score));
        EXPECT_EQ(services.strings[111], std::to_wstring(s.score));
    }
}

TEST_F(Matches, NoPointsChangeNothing) {
    board->fScorePulse = 0.0f;
    // The return value is the total score, still 0 here. Zero points must not restart the pulse or
    // rewrite the score text, while the 10 points further down set the pulse to 1.
    EXPECT_EQ(board->AddScore(0, 3, 3, true), 0u);
    EXPECT_EQ(board->fScorePulse, 0.0f);
    EXPECT_TRUE(services.strings.empty());
    EXPECT_TRUE(services.texts.empty());
    EXPECT_EQ(board->AddScore(10, 3, 3, false), 10u);
    EXPECT_EQ(board->fScorePulse, 1.0f);
}

TEST_F(Matches, PointsWaitInTheirCellForThePopUp) {
    boardtest::Put(*board, 3, 3, 4);
    board->AddScore(150, 3, 3, false);
    board->AddScore(150, 3, 3, false);
    EXPECT_TRUE(services.texts.empty());
    // The pop-up shows what the cell has gathered, 150 + 150 + 200 = 500, and empties it. Its
    // position is the centre of the cell: 3 * 70 + 35 = 245.
    board->AddScore(200, 3, 3, true);
    ASSERT_EQ(services.texts.size(), 1u);
    const BoardFloatingText& text = services.texts[0];
    EXPECT_EQ(text.text, L"500");
    EXPECT_EQ(text.x, 245.0f);
    EXPECT_EQ(text.y, 245.0f);
    EXPECT_EQ(text.colour, 0xFFFCA800u);
    EXPECT_EQ(std::string(text.font), "FONTID_L_V1");
    EXPECT_EQ(text.lifetime, 0.8f);
    EXPECT_EQ(text.key, 0);
    EXPECT_EQ(board->GetCell(3, 3)->iPendingScore, 0);
    // A cell outside the grid only skips the pending score.
    EXPECT_EQ(board->AddScore(100, 40, 3, true), 600u);
    EXPECT_EQ(services.texts.size(), 1u);
}

TEST_F(Matches, SetScoreLeavesStarsAndPulse) {
    // 2500 points earn two stars. Setting the score to 10 afterwards updates the counter and the
    // text but does not take the stars back.
    board->AddScore(2500, -1, -1, false);
    board->fScorePulse = 0.25f;
    board->SetScore(10);
    EXPECT_EQ(board->iScore, 10u);
    EXPECT_EQ(board->iCounters[TASK_SCORE], 10);
    EXPECT_EQ(board->iStars, 2);
    EXPECT_EQ(board->fScorePulse, 0.25f);
    EXPECT_EQ(services.strings[111], L"10");
}

TEST_F(Matches, TaskProgressDrivesTheFirstShownTask) {
    board->iTaskCount = 3;
    // This task is hidden, so string 55 follows the next one, whose target is 10.
    board->tasks[0] = {TASK_SCORE, 5000, 0, 1, 0.0f};
    board->tasks[1] = {3, 10, 0, 0, 0.0f};
    board->tasks[2] = {TASK_LAYERS, 5, 0, 0, 0.0f};
    struct Step {
        const char* name;
        uint32_t kind;
        int amount;
        // The value -1 skips the counter check, because the kind lies outside the counters and
        // must not be used as an index.
        int counter;
        const wchar_t* text;  // string 55 afterwards
        int completions;      // task effects and sounds so far
        int highlighted;      // task index lit, -1 none
    };
    // Completion fires when a step crosses the target: going from 4 to 12 passes 10 and counts, 12
    // to 13 does not count again. The third task reaches 5 of 5 without effect or sound, since it
    // is not the first one shown, but it is still highlighted. A kind without a task raises its
    // counter and lights nothing.
    const Step steps[] = {
        {"progress", 3, 4, 4, L"4/10", 0, 1},
        {"overshoot completes", 3, 8, 12, L"12/10", 1, 1},
        {"past the target", 3, 1, 13, L"13/10", 1, 1},
        {"another task completes quietly", TASK_LAYERS, 5, 5, L"13/10", 1, 2},
        {"kind without a task", 7, 2, 2, L"13/10", 1, -1},
        {"kind out of range", 60, 1, -1, L"13/10", 1, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared before each step, so a lit task must have been lit by this step; counters and
        // completions carry on from step to step.
        for (LevelTask& t : board->tasks) t.fHighlight = 0.0f;
        board->AddTaskProgress(s.kind, s.amount);
        if (s.counter >= 0) {
            EXPECT_EQ(board->iCounters[s.kind], s.counter);
        }
        EXPECT_EQ(services.strings[55], s.text);
        EXPECT_EQ(services.taskEffects, s.completions);
        EXPECT_EQ(services.SoundCount(SND_PROGRESS), s.completions);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(board->tasks[i].fHighlight, i == s.highlighted ? 1.0f : 0.0f) << i;
    }
}

TEST_F(Matches, OneStepThatReachesTheTargetCompletesTheTask) {
    // The step lands exactly on the target from just below it.
    board->iTaskCount = 1;
    board->tasks[0] = {2, 3, 0, 0, 0.0f};
    board->AddTaskProgress(2, 2);
    EXPECT_EQ(services.taskEffects, 0);
    board->AddTaskProgress(2, 1);
    EXPECT_EQ(services.taskEffects, 1);
    // The counter already stands at 3, so adding nothing at the target must not complete the task
    // a second time.
    board->AddTaskProgress(2, 0);
    EXPECT_EQ(services.taskEffects, 1);
}

} // namespace
