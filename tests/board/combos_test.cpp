// Two-power combos: the decision table of swapped power pairs and the cell
// patterns, targets, timers and counters of the combo activations.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/EventParam.h"
#include "support/BoardTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using boardtest::Put;

namespace {

// The time step in seconds for the tests that run frame by frame.
constexpr float FRAME = 0.01f;

// A board whose inner cells hold kinds 0 and 1 in a checkerboard, so that
// no kind above 1 is on it until a test puts one.
std::unique_ptr<CPlayground> MakeCheckerBoard(int size) {
    auto board = boardtest::MakePlainBoard(size, size);
    if (!board) return nullptr;
    // Only cells 1 to size - 2 are filled, so a size of 10 gives 8 by 8 tokens. Side neighbours
    // always differ in kind, which keeps the filling free of straight runs.
    for (int x = 1; x < size - 1; ++x)
        for (int y = 1; y < size - 1; ++y) Put(*board, x, y, (x + y) % 2);
    return board;
}

// The token kind to place for a power. The colour bomb is a kind of its own; the other powers sit
// on kind 2, which the checkerboard does not contain.
int TokenPower(int power) {
    return power == POWER_COLOUR_BOMB ? TOKEN_COLOUR_BOMB : 2;
}

// Starts the swap effect with its combo type and line index, then updates effects until it has
// ended. The limit of 100 frames is one second, and reaching it is not reported, so the caller's
// own checks have to notice a combo that did not fire. Tokens are not updated here.
void RunComboSwap(CPlayground& board, BoardPos a, BoardPos b, int type, int lineIndex) {
    board.AddEffect(EFFECT_COMBO_SWAP, a, b, EventParam(type), EventParam(lineIndex), 0);
    for (int frame = 0; frame < 100 && board.FindEffect(EFFECT_COMBO_SWAP); ++frame)
        board.UpdateEffects(FRAME);
}

} // namespace

// Each row places two tokens and compares the combo type and line index that GetSwapCombo gives,
// where type 0 means no combo. The expected types are plain numbers, so a renumbering in the board
// code shows up here.
TEST(Combos, SwapComboFollowsTheTableOfPowerPairs) {
    struct Case {
        int powerA, powerB;
        int dx, dy;  // target cell relative to the pressed one
        int type, line;
    };
    // Two line powers give 8 when swapped sideways or up and down and 5 when swapped diagonally,
    // whichever lines they are. The line index matters for types 10 and 11: 0 is the row, 1 the
    // column, 2 the downward and 3 the upward diagonal. A plus power gives no combo with any
    // partner listed.
    const Case cases[] = {
        {POWER_ROW, POWER_COLUMN, 1, 0, 8, 0},
        {POWER_COLUMN, POWER_COLUMN, 0, 1, 8, 0},
        {POWER_DIAGONAL_DOWN, POWER_DIAGONAL_UP, 1, 1, 5, 0},
        {POWER_COLUMN, POWER_ROW, -1, 1, 5, 0},
        {POWER_COLOUR_BOMB, POWER_NONE, 1, 0, 9, 0},
        {POWER_NONE, POWER_COLOUR_BOMB, 1, 1, 9, 0},
        {POWER_BLOCK, POWER_NONE, 1, 0, 0, 0},
        {POWER_DIAGONALS, POWER_NONE, 0, 1, 0, 0},
        {POWER_ROW, POWER_NONE, 1, 0, 0, 0},
        {POWER_BLOCK, POWER_ROW, 1, 0, 10, 0},
        {POWER_COLUMN, POWER_BLOCK, 1, 1, 10, 1},
        {POWER_BLOCK, POWER_DIAGONAL_UP, 0, 1, 10, 3},
        {POWER_COLOUR_BOMB, POWER_DIAGONAL_DOWN, 1, 0, 11, 2},
        {POWER_ROW, POWER_COLOUR_BOMB, 1, 1, 11, 0},
        {POWER_COLOUR_BOMB, POWER_BLOCK, 1, 0, 12, 0},
        {POWER_DIAGONALS, POWER_COLUMN, 1, 0, 13, 0},
        {POWER_DIAGONAL_UP, POWER_DIAGONALS, 1, 1, 13, 0},
        {POWER_BLOCK, POWER_DIAGONALS, 1, 0, 14, 0},
        {POWER_DIAGONALS, POWER_COLOUR_BOMB, 0, 1, 15, 0},
        {POWER_BLOCK, POWER_BLOCK, 1, 0, 16, 0},
        {POWER_COLOUR_BOMB, POWER_COLOUR_BOMB, 1, 1, 17, 0},
        {POWER_DIAGONALS, POWER_DIAGONALS, 0, 1, 18, 0},
        {POWER_PLUS, POWER_ROW, 1, 0, 0, 0},
        {POWER_PLUS, POWER_COLOUR_BOMB, 1, 0, 0, 0},
        {POWER_PLUS, POWER_NONE, 1, 0, 0, 0},
        {POWER_PLUS, POWER_PLUS, 1, 1, 0, 0},
        {POWER_NONE, POWER_NONE, 1, 0, 0, 0},
    };
    auto board = MakeCheckerBoard(10);
    ASSERT_TRUE(board);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.powerA << " with " << c.powerB << " at (" << c.dx << ", " << c.dy << ")");
        // A colour bomb is placed with power 0, because its kind alone brings the power. The two
        // assertions below check this, so a row cannot pass with the wrong tokens on the board.
        BoardToken* a = Put(*board, 4, 4, TokenPower(c.powerA), c.powerA == POWER_COLOUR_BOMB ? 0 : c.powerA);
        BoardToken* b =
            Put(*board, 4 + c.dx, 4 + c.dy, TokenPower(c.powerB), c.powerB == POWER_COLOUR_BOMB ? 0 : c.powerB);
        ASSERT_EQ(a->iPower, c.powerA);
        ASSERT_EQ(b->iPower, c.powerB);
        // 99 is no valid index, so the check also proves that the line is written when there is no
        // combo.
        int line = 99;
        EXPECT_EQ(board->GetSwapCombo(a, b, &line), c.type);
        EXPECT_EQ(line, c.line);
    }
}

// A colour bomb combines even with a plain token, which makes it the strictest partner for showing
// that these kinds never combine.
TEST(Combos, NoComboWithAnObstacleOrAMissingToken) {
    auto board = MakeCheckerBoard(8);
    ASSERT_TRUE(board);
    BoardToken* bomb = Put(*board, 3, 3, TOKEN_COLOUR_BOMB);
    const int obstacles[] = {TOKEN_OBSTACLE, TOKEN_COLLECTABLE, TOKEN_SPREADING, TOKEN_FIXED, TOKEN_STAGE_2};
    for (int kind : obstacles) {
        SCOPED_TRACE(kind);
        BoardToken* other = Put(*board, 4, 3, kind);
        // Even a power set on the obstacle must not lead to a combo, in either order of the two
        // tokens.
        other->iPower = POWER_ROW;
        int line = 5;
        EXPECT_EQ(board->GetSwapCombo(bomb, other, &line), 0);
        EXPECT_EQ(board->GetSwapCombo(other, bomb, &line), 0);
        EXPECT_EQ(line, 0);
    }
    // With a missing token only the returned type is checked; what happens to line is left open.
    int line = 5;
    EXPECT_EQ(board->GetSwapCombo(bomb, nullptr, &line), 0);
    EXPECT_EQ(board->GetSwapCombo(nullptr, bomb, &line), 0);
}

// Follows one swap of a row power onto a column power in two large steps: the first stops in the
// middle of the slide, the second carries it past the end, where the combo fires at the target
// cell.
TEST(Combos, ComboSwapSlidesThePressedTokenAndFiresAtTheTarget) {
    auto board = MakeCheckerBoard(10);
    ASSERT_TRUE(board);
    BoardToken* a = Put(*board, 3, 4, 0, POWER_ROW);
    BoardToken* b = Put(*board, 4, 4, 1, POWER_COLUMN);
    const float bX = b->fX, bY = b->fY;
    board->AddEffect(EFFECT_COMBO_SWAP, {3, 4}, {4, 4}, EventParam(8), EventParam(0), 0);
    EXPECT_FALSE(board->UpdateEffects(0.1f));
    // The pressed token has left the centre of column 3 towards column 4, while the target token
    // has not moved.
    EXPECT_GT(a->fX, board->GetCell(3, 4)->fCentreX);
    EXPECT_FLOAT_EQ(b->fX, bX);
    EXPECT_FLOAT_EQ(b->fY, bY);
    EXPECT_EQ(a->iState, TOKEN_IDLE);
    EXPECT_FALSE(board->UpdateEffects(0.2f));  // ends: reports busy in its last frame too
    EXPECT_EQ(board->FindEffect(EFFECT_COMBO_SWAP), nullptr);
    // The slide is only visual: the two tokens do not exchange cells on the board.
    EXPECT_EQ(board->GetToken(3, 4), a);
    EXPECT_EQ(board->GetToken(4, 4), b);
    for (BoardToken* t : {a, b}) {
        // Both swapped tokens go and have lost their powers, so neither can fire its own line on
        // top of the combo.
        EXPECT_EQ(t->iState, TOKEN_REMOVING);
        EXPECT_EQ(t->iPower, POWER_NONE);
    }
    // Row and column through the target: (4, 1) and (8, 4) are hit.
    EXPECT_EQ(board->GetToken(4, 1)->iState, TOKEN_REMOVING);
    EXPECT_EQ(board->GetToken(8, 4)->iState, TOKEN_REMOVING);
    // Cell (3, 3) lies in neither row 4 nor column 4 and has to stay.
    EXPECT_EQ(board->GetToken(3, 3)->iState, TOKEN_IDLE);
}

// The powers that make up a combo must not count or fire as single powers as well. Both tokens
// carry a row power, so a row fired by mistake would raise counter 21.
TEST(Combos, SwappedPowersAreNotCountedAndNeverFireThemselves) {
    auto board = MakeCheckerBoard(10);
    ASSERT_TRUE(board);
    Put(*board, 3, 4, 0, POWER_ROW);
    Put(*board, 4, 4, 1, POWER_ROW);
    const int before21 = board->iCounters[21], before23 = board->iCounters[23];
    const uint32_t scoreBefore = board->iScore;
    RunComboSwap(*board, {3, 4}, {4, 4}, 8, 0);
    // Row 4 and column 4 of the 8 by 8 inner area without the two swapped
    // tokens: 6 + 7 started, count 14: (14 + 20) x 50.
    EXPECT_EQ(board->iScore - scoreBefore, 1700u);
    // Lets all removals finish, because a power left on a token could still fire while it goes.
    // The limit of 1000 frames is ten seconds; a negative result means it was reached.
    const int frames = boardtest::RunUntil([&] { return !boardtest::AnyTokenLeaving(*board); },
                                           [&] { boardtest::StepEffectsAndTokens(*board, FRAME); }, 1000);
    ASSERT_GE(frames, 0);
    EXPECT_EQ(board->iCounters[21], before21);  // no single line fired
    EXPECT_EQ(board->iCounters[23], before23 + 1);
    // A combo's own counter has the index 20 plus its type, here 28 for type 8.
    EXPECT_EQ(board->iCounters[28], 1);
}

// A colour bomb swapped with a plain token of kind 3 takes the other tokens of that kind, wherever
// they are on the board. Tokens in motion and tokens of other kinds are left alone.
TEST(Combos, ColourBombWithPlainTokenTakesIdleTokensOfThePartnersKind) {
    auto board = MakeCheckerBoard(10);
    ASSERT_TRUE(board);
    Put(*board, 4, 4, TOKEN_COLOUR_BOMB);
    Put(*board, 5, 4, 3);
    const BoardPos targets[] = {{1, 1}, {8, 8}, {2, 7}, {6, 2}};
    for (BoardPos p : targets) Put(*board, p.x, p.y, 3);
    // It has the right kind but is not idle, so it must neither be taken nor counted in the score.
    BoardToken* falling = Put(*board, 7, 7, 3);
    falling->iState = TOKEN_MOVING;
    const uint32_t before = board->iScore;
    RunComboSwap(*board, {4, 4}, {5, 4}, 9, 0);
    for (BoardPos p : targets) {
        const BoardToken* t = board->GetToken(p.x, p.y);
        EXPECT_EQ(t->iState, TOKEN_REMOVING);
        // The delay is the same for each target, however far it is from the bomb. RunComboSwap
        // does not update tokens, so the timer still holds its starting value.
        EXPECT_FLOAT_EQ(t->fRemoveTimer, 0.7f);
        EXPECT_EQ(t->iFlags & REMOVE_FLAGS_MASK, REMOVE_SKIP_NEIGHBOURS);
    }
    EXPECT_EQ(falling->iState, TOKEN_MOVING);
    EXPECT_EQ(board->GetToken(3, 3)->iState, TOKEN_IDLE);
    // Four targets give (4 + 20) x 50 = 1200. The falling token would have made it 1250.
    EXPECT_EQ(board->iScore - before, static_cast<uint32_t>((4 + 20) * 50));
    EXPECT_EQ(board->iCounters[29], 1);
    EXPECT_EQ(board->iCounters[27], 1);
}

// A colour bomb swapped with a powered token first gives that power to tokens of the partner's
// kind and then removes them. The three tokens of kind 3 cover the cases: a plain one takes the
// power, one with a power keeps its own, and a locked one takes none but is removed too.
TEST(Combos, ColourBombWithPowerConvertsItsTargets) {
    struct Case {
        int type;
        int partnerPower;
        int line;
        int givenPower;
        float settle;
    };
    // The given power is mostly the partner's own; type 12 differs, as a block partner hands out
    // the plus power.
    const Case cases[] = {
        {11, POWER_COLUMN, 1, POWER_COLUMN, 2.0f},
        {11, POWER_DIAGONAL_UP, 3, POWER_DIAGONAL_UP, 2.0f},
        {12, POWER_BLOCK, 0, POWER_PLUS, 1.6f},
        {15, POWER_DIAGONALS, 0, POWER_DIAGONALS, 1.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fresh board for each case, because the counter check below expects a count that starts
        // at zero.
        auto board = MakeCheckerBoard(10);
        ASSERT_TRUE(board);
        Put(*board, 4, 4, TOKEN_COLOUR_BOMB);
        Put(*board, 5, 4, 3, c.partnerPower);
        BoardToken* plain = Put(*board, 1, 1, 3);
        BoardToken* powered = Put(*board, 8, 8, 3, POWER_ROW);
        BoardToken* locked = Put(*board, 2, 7, 3);
        locked->iLock = 1;
        locked->bMovable = 0;
        const uint32_t before = board->iScore;
        RunComboSwap(*board, {4, 4}, {5, 4}, c.type, c.line);
        EXPECT_EQ(plain->iPower, c.givenPower);
        EXPECT_EQ(powered->iPower, POWER_ROW);
        EXPECT_EQ(locked->iPower, POWER_NONE);
        for (const BoardToken* t : {plain, powered, locked}) {
            EXPECT_EQ(t->iState, TOKEN_REMOVING);
            // Checked as a range, since the delay is not the same fixed value for each target.
            EXPECT_GE(t->fRemoveTimer, 0.8f);
            EXPECT_LE(t->fRemoveTimer, 1.8f);
        }
        // The converted tokens add nothing here: the score is 20 x 50, the same for all three
        // types.
        EXPECT_EQ(board->iScore - before, 1000u);
        EXPECT_FLOAT_EQ(board->fSettleDelay, c.settle);
        EXPECT_EQ(board->iCounters[20 + c.type], 1);
    }
}

// The combo clears a diamond of radius 2 around its centre and a line three cells wide through it.
// The cells checked first lie outside the diamond, so only the line can have removed them.
TEST(Combos, BlockWithLineWidensTheLineAcrossItsDirection) {
    struct Case {
        int line;
        BoardPos hit[3];   // beyond the diamond, relative to the centre
        BoardPos spared[2];
    };
    // The spared cells are two steps off the line. For the row, (3, 2) is just above or below the
    // three rows taken; for the downward diagonal, (5, 3) differs by 2 between x and y where the
    // line allows 1.
    const Case cases[] = {
        {0, {{4, 0}, {4, -1}, {4, 1}}, {{3, 2}, {-4, 2}}},
        {1, {{0, 4}, {-1, 4}, {1, 4}}, {{2, 3}, {-2, -4}}},
        {2, {{4, 4}, {4, 5}, {4, 3}}, {{5, 3}, {3, 5}}},
        {3, {{-4, 4}, {-4, 5}, {-4, 3}}, {{-5, 3}, {-3, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The inner cells run from 1 to 14, so offsets of up to 5 from the centre at 7 stay on the
        // board.
        auto board = MakeCheckerBoard(16);
        ASSERT_TRUE(board);
        const int x = 7, y = 7;
        board->ActivatePower(ACTIVATE_BLOCK_LINE, x, y, 0, 0, c.line);
        for (BoardPos p : c.hit) {
            const BoardToken* t = board->GetToken(x + p.x, y + p.y);
            EXPECT_EQ(t->iState, TOKEN_REMOVING) << p.x << "," << p.y;
            // The delay grows with the steps along the line, not with the distance from the
            // centre: the side cell (4, 5) has the same 4 steps as (4, 4) and so the same 0.32.
            EXPECT_FLOAT_EQ(t->fRemoveTimer, static_cast<float>(0.2 + 0.03 * 4)) << p.x << "," << p.y;
        }
        for (BoardPos p : c.spared) EXPECT_EQ(board->GetToken(x + p.x, y + p.y)->iState, TOKEN_IDLE);
        // The diamond of radius 2 goes with flags 0 at 0.2.
        const BoardToken* diamond = board->GetToken(x + 1, y - 1);
        EXPECT_EQ(diamond->iState, TOKEN_REMOVING);
        EXPECT_EQ(diamond->iFlags & REMOVE_FLAGS_MASK, 0);
        EXPECT_EQ(board->iCounters[30], 2);
    }
}

// Types 14 and 18 both clear two diagonals widened by one cell above and below; type 18 also
// clears the row and the column through the centre.
TEST(Combos, WideDiagonalsAreThreeCellsTall) {
    struct Case {
        int type;
        bool rowAndColumn;
    };
    for (const Case& c : {Case{14, false}, Case{18, true}}) {
        SCOPED_TRACE(c.type);
        auto board = MakeCheckerBoard(16);
        ASSERT_TRUE(board);
        const int x = 7, y = 7;
        board->ActivatePower(c.type, x, y, 0, 0, 0);
        // At three columns to the right the diagonal takes the rows 2, 3 and 4 below the centre.
        // The other offsets check the opposite diagonal and a cell further out.
        const BoardPos hit[] = {{3, 3}, {3, 4}, {3, 2}, {-3, 3}, {-3, 4}, {-3, 2}, {-5, -5}, {-5, -4}};
        for (BoardPos p : hit) EXPECT_EQ(board->GetToken(x + p.x, y + p.y)->iState, TOKEN_REMOVING);
        // Comparing with the flag tests both directions: type 18 must remove this cell and type 14
        // must leave it.
        EXPECT_EQ(board->GetToken(x + 4, y)->iState == TOKEN_REMOVING, c.rowAndColumn);
        EXPECT_EQ(board->GetToken(x, y - 5)->iState == TOKEN_REMOVING, c.rowAndColumn);
        // Two rows from the centre row and two from the diagonal cell (4, 4), so it lies just
        // outside both patterns.
        EXPECT_EQ(board->GetToken(x + 4, y + 2)->iState, TOKEN_IDLE);
    }
}

// Two colour bombs clear the board apart from obstacles and locked tokens. Unlike the bomb with a
// plain token, they also take tokens that are moving.
TEST(Combos, DoubleColourBombClearsUnlockedTokensInAWave) {
    auto board = MakeCheckerBoard(10);
    ASSERT_TRUE(board);
    BoardToken* obstacle = Put(*board, 2, 2, TOKEN_OBSTACLE);
    BoardToken* locked = Put(*board, 3, 6, 1);
    locked->iLock = 2;
    BoardToken* moving = Put(*board, 6, 3, 1);
    moving->iState = TOKEN_MOVING;
    board->ActivatePower(ACTIVATE_DOUBLE_BOMB, 4, 4, TOKEN_COLOUR_BOMB, TOKEN_COLOUR_BOMB, 0);
    EXPECT_EQ(obstacle->iState, TOKEN_IDLE);
    EXPECT_EQ(locked->iState, TOKEN_IDLE);
    EXPECT_EQ(moving->iState, TOKEN_REMOVING);
    const BoardToken* corner = board->GetToken(1, 1);
    // The delay rises with x + y rather than with the distance from the bombs at (4, 4): cell (1,
    // 1) waits 0.7 + 0.05 x 2 = 0.8 and cell (8, 8) 0.7 + 0.05 x 16 = 1.5. The wave therefore runs
    // from one corner to the opposite one.
    EXPECT_FLOAT_EQ(corner->fRemoveTimer, static_cast<float>(0.7 + 0.05 * 2));
    EXPECT_EQ(corner->iFlags & REMOVE_FLAGS_MASK, 0);  // they hit their neighbours
    EXPECT_FLOAT_EQ(board->GetToken(8, 8)->fRemoveTimer, static_cast<float>(0.7 + 0.05 * 16));
    EXPECT_NE(board->FindEffect(EFFECT_BLAST), nullptr);
    EXPECT_FLOAT_EQ(board->fSettleDelay, 1.5f);
    EXPECT_EQ(board->iCounters[37], 1);
    // Both bombs are counted, where a bomb with a plain token counts one.
    EXPECT_EQ(board->iCounters[27], 2);
}

// Two blocks clear the square from -2 to 2 around the centre without its four corners: 25 - 4 = 21
// cells.
TEST(Combos, DoubleBlockHitsTheFiveByFiveWithoutCorners) {
    auto board = MakeCheckerBoard(12);
    ASSERT_TRUE(board);
    board->ActivatePower(ACTIVATE_DOUBLE_BLOCK, 5, 5, 0, 0, 0);
    int removing = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const bool corner = std::abs(dx) == 2 && std::abs(dy) == 2;
            const bool hit = board->GetToken(5 + dx, 5 + dy)->iState == TOKEN_REMOVING;
            // Checks the corners as well, which must not be removed.
            EXPECT_EQ(hit, !corner) << dx << "," << dy;
            removing += hit;
        }
    EXPECT_EQ(removing, 21);
    EXPECT_EQ(board->iCounters[26], 2);
    EXPECT_EQ(board->iCounters[36], 1);
}

// Valid line indices are 0 to 3. The values just below and just above that range, and one far
// outside, must all act like 0, for the block with a line and for the bomb with a line.
TEST(Combos, LineIndexOutsideTheTableIsTakenAsTheRow) {
    for (int line : {-1, 4, 1000}) {
        SCOPED_TRACE(line);
        auto board = MakeCheckerBoard(12);
        ASSERT_TRUE(board);
        board->ActivatePower(ACTIVATE_BLOCK_LINE, 5, 5, 0, 0, line);
        // Cell (10, 4) is in the upper of the three rows around row 5, and (5, 10) would go only
        // if the line were a column.
        EXPECT_EQ(board->GetToken(10, 4)->iState, TOKEN_REMOVING);
        EXPECT_EQ(board->GetToken(5, 10)->iState, TOKEN_IDLE);
        // These tokens lie in rows 8 and 9, clear of what the first activation removed, so the
        // same board can serve the second check.
        Put(*board, 2, 8, TOKEN_COLOUR_BOMB);
        Put(*board, 3, 8, 3);
        Put(*board, 9, 9, 3);
        board->ActivatePower(ACTIVATE_BOMB_LINE, 3, 8, TOKEN_COLOUR_BOMB, 3, line);
        // The target of kind 3 receives the row power, which is what line index 0 hands out.
        EXPECT_EQ(board->GetToken(9, 9)->iPower, POWER_ROW);
    }
}
