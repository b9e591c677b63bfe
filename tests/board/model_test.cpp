// The board model: accessors, the kind table, powers on tokens, token
// creation, the copy board and freeing the boards.

#include "board/Playground.h"
#include "core/RandomGenerator.h"
#include "media/SoundIndices.h"
#include "support/BoardTestUtil.h"
#include "support/LevelBuilder.h"
#include "support/ServiceRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test gets its own board, loaded from a 7 by 7 box level. The assert in SetUp is fatal, so
// if the load fails, googletest skips the test body instead of running it on a half-built board.
class BoardModel : public ::testing::Test {
protected:
    void SetUp() override {
        // Both generators are seeded before the board is built and loaded, so anything drawn on
        // the way comes out the same on every run.
        g_Random.Seed(7);
        SRand15(7);
        board = std::make_unique<CPlayground>();
        ASSERT_EQ(board->LoadLevelData(0, LevelBuilder::Box(7, 7).Bytes()), S_OK);
    }

    // Members are destroyed in reverse order, so the board goes first, while the recorder and the
    // folder still exist. Keep the board declared last.
    TempFolder folder;
    ServiceRecorder services;
    std::unique_ptr<CPlayground> board;
};

TEST_F(BoardModel, AccessorsRefuseCoordinatesOutsideTheGrid) {
    struct Case {
        int x, y;
        bool exists;
    };
    // Valid coordinates run from 0 to 34 on both axes. The cases take the first value past each
    // end, so 35 and -1 must be refused while 34 and 0 are accepted.
    const Case cases[] = {{35, 0, false}, {0, -1, false}, {-1, -1, false}, {0, 35, false},
                          {34, 34, true}, {0, 0, true},   {3, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(board->GetCell(c.x, c.y) != nullptr, c.exists);
        if (c.exists) {
            EXPECT_EQ(board->GetCell(c.x, c.y)->iX, c.x);
            EXPECT_EQ(board->GetCell(c.x, c.y)->iY, c.y);
        } else {
            EXPECT_EQ(board->GetToken(c.x, c.y), nullptr);
            EXPECT_EQ(board->GetCopyToken(c.x, c.y), nullptr);
            EXPECT_FALSE(board->IsCellMovable(c.x, c.y));
        }
    }
    // Comparing addresses shows that the accessor hands out the grid's own cell, so writes through
    // it change the board.
    EXPECT_EQ(board->GetCell(34, 34), &board->ppBoard[34][34]);
}

TEST_F(BoardModel, TokenColoursByKind) {
    struct Case {
        int kind;
        uint32_t colour;
    };
    // Kinds 0 to 5 each have a colour of their own. Kinds 6, 11 and 15 sample the rest, which fall
    // back to opaque white, as does a null token.
    const Case cases[] = {{0, 0xFFD70FD2u}, {1, 0xFFFF004Du}, {2, 0xFFA9DC00u}, {3, 0xFF527CFFu},
                          {4, 0xFFFCA800u}, {5, 0xFF00C2AAu}, {6, 0xFFFFFFFFu}, {11, 0xFFFFFFFFu},
                          {15, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        BoardToken token;
        token.SetKind(c.kind);
        EXPECT_EQ(GetTokenColour(&token), c.colour) << "kind " << c.kind;
    }
    EXPECT_EQ(GetTokenColour(nullptr), 0xFFFFFFFFu);
}

TEST_F(BoardModel, ObstacleKindsNeverMatch) {
    for (int kind = 0; kind < 17; ++kind) {
        BoardToken token;
        token.SetKind(kind);
        const bool obstacle = (kind >= 6 && kind <= 10) || (kind >= 13 && kind <= 15);
        EXPECT_EQ(IsObstacleToken(&token), obstacle) << "kind " << kind;
        // The rule runs one way only: an obstacle is never matchable, but an unmatchable kind need
        // not be an obstacle. Kind 12 is such a case, with matchable 0 in the kind table below.
        if (obstacle) {
            EXPECT_FALSE(token.bMatchable) << "kind " << kind;
        }
    }
    EXPECT_FALSE(IsObstacleToken(nullptr));
    EXPECT_FALSE(IsObstacleCell(nullptr));
}

TEST_F(BoardModel, SetKindFollowsTheKindTable) {
    // Bytes the table leaves alone start from a token whose bytes are all 1,
    // so a dash shows as 1 and a 0 in the table shows as 0.
    struct Case {
        int kind;
        int anim;
        int frame;  // -1: either of the collectable's two looks
        int matchable, movable, prot;
        bool alphaColour;
    };
    // Kind 10 is the only row that clears all three flags. Kind 6 clears just the matchable one,
    // so its two remaining 1s are left over from the preset.
    const Case cases[] = {
        {0, 0, 0, 1, 1, 1, false},   {5, 5, 0, 1, 1, 1, false},   {6, 38, 0, 0, 1, 1, true},
        {7, 11, -1, 0, 1, 1, true},  {8, 14, 0, 0, 0, 1, true},   {9, 27, 0, 0, 0, 1, true},
        {10, 16, 0, 0, 0, 0, true},  {12, 15, 0, 0, 0, 1, true},  {13, 37, 0, 0, 0, 1, true},
        {14, 37, 1, 0, 0, 1, true},  {15, 37, 2, 0, 0, 1, true},  {20, 20, 0, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        BoardToken token;
        token.bMatchable = token.bMovable = token.bProtected = 1;
        // Half alpha tells the two colour rules apart: 0.5 * 255 is 127.5, cut to 127, which gives
        // 0x7FFFFFFF. Kinds that ignore alpha stay at 0xFFFFFFFF.
        token.fAlpha = 0.5f;
        token.SetKind(c.kind);
        EXPECT_EQ(token.iKind, c.kind);
        EXPECT_EQ(token.sprite.iAnim, c.anim);
        if (c.frame >= 0) {
            EXPECT_EQ(token.sprite.iFrame, c.frame);
        } else {
            EXPECT_TRUE(token.sprite.iFrame == 0 || token.sprite.iFrame == 1);
        }
        EXPECT_EQ(token.bMatchable, c.matchable);
        EXPECT_EQ(token.bMovable, c.movable);
        EXPECT_EQ(token.bProtected, c.prot);
        EXPECT_EQ(token.sprite.dwColor, c.alphaColour ? 0x7FFFFFFFu : 0xFFFFFFFFu);
    }
}

TEST_F(BoardModel, ColourBombKindCarriesItsPower) {
    BoardToken token;
    // Setting the kind alone must also set the power. The opposite direction, from power to kind,
    // is checked in the SetPower test.
    token.SetKind(TOKEN_COLOUR_BOMB);
    EXPECT_EQ(token.iPower, POWER_COLOUR_BOMB);
    EXPECT_EQ(token.iKind, TOKEN_COLOUR_BOMB);
    EXPECT_EQ(token.sprite.iAnim, 6);
    EXPECT_EQ(token.bMatchable, 0);
    EXPECT_EQ(token.bMovable, 1);
}

TEST_F(BoardModel, SpreadingObstacleDropsPowerAndCountdowns) {
    BoardToken token;
    token.SetKind(2);
    // The power and both countdowns are given non-zero values before the last SetKind, so the
    // zeros below can only come from that call.
    token.SetPower(POWER_ROW, false);
    token.iCountdownA = 4;
    token.iCountdownB = 5;
    token.SetKind(TOKEN_SPREADING);
    EXPECT_EQ(token.iPower, 0);
    EXPECT_EQ(token.iCountdownA, 0);
    EXPECT_EQ(token.iCountdownB, 0);
}

TEST_F(BoardModel, PowerSpriteFollowsTheColour) {
    struct Case {
        int power;
        int newKind;
        int anim;
    };
    // A colour change keeps the power and picks the sprite from both. Kind 2 with the block power
    // shows animation 20, while kind 4 with the row power shows 4, the same number as its kind.
    const Case cases[] = {
        {POWER_BLOCK, 2, 20}, {POWER_PLUS, 3, 21}, {POWER_DIAGONALS, 1, 29}, {POWER_ROW, 4, 4}, {POWER_NONE, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power);
        BoardToken token;
        token.SetKind(0);
        token.SetPower(c.power, false);
        token.SetKind(c.newKind);
        EXPECT_EQ(token.sprite.iAnim, c.anim);
        EXPECT_EQ(token.iPower, c.power);
    }
}

TEST_F(BoardModel, SetPowerResetsTheTokenAndOnlyTheEffectMakesNoise) {
    for (bool withEffect : {false, true}) {
        // Both passes share one recorder, so it is emptied first; otherwise sounds and bursts from
        // an earlier pass would be counted again.
        services.sounds.clear();
        services.bursts.clear();
        BoardToken token;
        token.SetKind(3);
        token.fX = 105.0f;
        token.fY = 175.0f;
        // The token is put halfway through removal, so the checks prove that SetPower returns it
        // to idle and clears the timer and countdown.
        token.iState = TOKEN_REMOVING;
        token.fRemoveTimer = 0.2f;
        token.iCountdownA = 3;
        token.SetPower(POWER_COLOUR_BOMB, withEffect);
        EXPECT_EQ(token.iState, TOKEN_IDLE);
        EXPECT_EQ(token.fRemoveTimer, 0.0f);
        EXPECT_EQ(token.iCountdownA, 0);
        EXPECT_EQ(token.iKind, TOKEN_COLOUR_BOMB);
        EXPECT_EQ(token.bMatchable, 0);
        EXPECT_EQ(services.SoundCount(SND_POWER_CREATED), withEffect ? 1 : 0);
        ASSERT_EQ(services.bursts.size(), withEffect ? 1u : 0u);
        if (withEffect) {
            EXPECT_EQ(services.bursts[0].x, 105.0f);
            EXPECT_EQ(services.bursts[0].layer, 5);
            // The burst shows the colour the token had before it became a bomb.
            EXPECT_EQ(services.bursts[0].colour, 0xFF527CFFu);
        }
    }
}

TEST_F(BoardModel, CreateTokenDrawsOneColourWhateverTheKind) {
    for (int kind : {-1, 3, 7}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        // This is a copy of the generator, so drawing from it predicts the next colour without
        // advancing g_Random.
        CRandomGenerator before = g_Random;
        const uint32_t drawn = before.Next(static_cast<uint32_t>(board->iColourCount));
        BoardCell* cell = board->GetCell(3, 3);
        ASSERT_TRUE(board->CreateToken(cell, kind));
        // Equal indices mean that creation used exactly one draw, even for the fixed kinds 3 and
        // 7. An extra or missing draw would shift every later random result for the same seed.
        EXPECT_EQ(g_Random.index, before.index);
        EXPECT_EQ(cell->pToken->iKind, kind < 0 ? static_cast<int>(drawn) : kind);
        EXPECT_EQ(cell->pToken->pCell, cell);
        EXPECT_EQ(cell->pToken->fX, 245.0f);
        EXPECT_EQ(cell->pToken->fY, 245.0f);
        EXPECT_EQ(cell->pToken->fAlpha, 0.0f);
        EXPECT_EQ(cell->pToken->iState, TOKEN_IDLE);
    }
    EXPECT_FALSE(board->CreateToken(nullptr, 0));
    // The loop created three tokens in the same cell, so this also checks that replacing a token
    // leaves ownership consistent.
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

TEST_F(BoardModel, CopyBoardSharesTokensAndFreeBoardsDeletesEachOnce) {
    board->CopyBoard();
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y) {
            // The pointers themselves are compared: the copy has its own cells but refers to the
            // same tokens.
            ASSERT_EQ(board->GetCopyToken(x, y), board->GetToken(x, y));
            ASSERT_EQ(board->GetCopyCell(x, y)->iLayers, board->GetCell(x, y)->iLayers);
        }
    // Without this check, the loop would also pass on two boards holding only null tokens.
    EXPECT_NE(board->GetCopyToken(3, 3), nullptr);
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
    // A double delete through the copy board would stop the sanitizer build.
    board->FreeBoards();
    EXPECT_EQ(board->ppBoard, nullptr);
    EXPECT_EQ(board->ppCopyBoard, nullptr);
    EXPECT_EQ(board->GetCell(3, 3), nullptr);
    EXPECT_EQ(board->GetCopyToken(3, 3), nullptr);
    // Freeing a second time must do nothing, since both grids are already null.
    board->FreeBoards();
}

TEST_F(BoardModel, CountsTokensOfAKindInsideTheVisibleRectangle) {
    const int before = board->CountTokensOfKind(TOKEN_COLLECTABLE);
    // The count starts at zero, so the final 3 comes only from the tokens placed below.
    EXPECT_EQ(before, 0);
    boardtest::Put(*board, 2, 2, TOKEN_COLLECTABLE);
    boardtest::Put(*board, 5, 5, TOKEN_COLLECTABLE);
    // The margin ring counts; cells beyond the rectangle do not.
    boardtest::Put(*board, 6, 6, TOKEN_COLLECTABLE);
    // The 7 by 7 box covers indices 0 to 6, so (6, 6) is on its margin and (7, 7) is just outside.
    // Four tokens are placed and three counted.
    boardtest::Put(*board, 7, 7, TOKEN_COLLECTABLE);
    EXPECT_EQ(board->CountTokensOfKind(TOKEN_COLLECTABLE), 3);
}

TEST_F(BoardModel, ConveyorVectors) {
    struct Case {
        int dir, dx, dy;
    };
    // Up is negative y, so y grows downwards. A direction that is zero or combines two flags gives
    // no movement.
    const Case cases[] = {{DIR_LEFT, -1, 0}, {DIR_RIGHT, 1, 0}, {DIR_UP, 0, -1},
                          {DIR_DOWN, 0, 1},  {0, 0, 0},         {DIR_LEFT | DIR_UP, 0, 0}};
    for (const Case& c : cases) {
        // Starting from 9 shows that the function writes both outputs even when the answer is
        // zero.
        int dx = 9, dy = 9;
        CPlayground::GetConveyorVector(c.dir, &dx, &dy);
        EXPECT_EQ(dx, c.dx) << "dir " << c.dir;
        EXPECT_EQ(dy, c.dy) << "dir " << c.dir;
    }
}

TEST(BoardConstruction, StartsEmptyAndSafe) {
    // The fixture is not used here because it loads a level, and these checks need a board that
    // has no grid yet.
    auto board = std::make_unique<CPlayground>();
    EXPECT_EQ(board->ppBoard, nullptr);
    EXPECT_EQ(board->iColourCount, 4);
    EXPECT_EQ(board->iBoardState, BOARD_SETTLE);
    EXPECT_EQ(board->iSettlePhase, 2);
    EXPECT_EQ(board->hovered, (BoardPos{-1, -1}));
    EXPECT_EQ(board->iBoosterSlot, -1);
    EXPECT_EQ(board->fWaveTimer, 1.0f);
    EXPECT_EQ(board->effects.GetSize(), 0);
    // Nothing on an empty board reaches a grid.
    EXPECT_EQ(board->GetCell(1, 1), nullptr);
    EXPECT_TRUE(board->ApplyGravity());
    EXPECT_EQ(board->ResolveMatches(), 0);
    // Null outputs are accepted here, as there is no move to write into them. Both values of the
    // flag are tried.
    EXPECT_FALSE(board->FindPossibleMove(nullptr, nullptr, false));
    EXPECT_FALSE(board->FindPossibleMove(nullptr, nullptr, true));
    // These calls return nothing to check; the test only requires that they get through without a
    // grid.
    board->BuildFallGraph();
    board->ShuffleBoard(true);
    board->CopyBoard();
    board->HitNeighbours(3, 3);
    board->FreeBoards();
}

TEST(BoardPosition, ComparesBothCoordinates) {
    EXPECT_TRUE((BoardPos{2, 3} == BoardPos{2, 3}));
    // Swapped coordinates must differ, which rules out a comparison that ignores their order.
    EXPECT_FALSE((BoardPos{2, 3} == BoardPos{3, 2}));
    EXPECT_TRUE((BoardPos{2, 3} != BoardPos{2, 4}));
    EXPECT_FALSE((BoardPos{2, 3} != BoardPos{2, 3}));
}

} // namespace
