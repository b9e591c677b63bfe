// Board effects: every type runs to its end action at a fixed frame time,
// the list reports idle exactly when nothing blocks, and the list keeps its
// order through removals and additions made while it is updated.

#include "board/BoardEffect.h"
#include "board/Playground.h"
#include "core/EventParam.h"
#include "core/Utils.h"
#include "media/SoundIndices.h"
#include "support/BoardTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using boardtest::Put;

namespace {

// Times in seconds become frame counts at this step: 0.6 s is 36 frames and 0.8 s is 48. Float
// steps added up can fall just short of the limit, so such cases accept one frame more.
constexpr float DT = 1.0f / 60.0f;

// One row of the table test. Rows are filled by position, so the order of the members matters. a
// and b go to AddEffect unchanged and are cells for most types, but the bonus flight starts from a
// point such as (-200, 100) outside the grid.
struct EffectCase {
    const char* name;
    int type;
    BoardPos a, b;
    EventParam first, second;
    // Both bounds are inclusive and count calls of UpdateEffects from 1, so 15 means that the
    // fifteenth call removes the effect.
    int minFrames, maxFrames;  // the frame in which it ends
    // Blocking while it runs: 1 always, 0 never, -1 only in its first frames.
    int blocks;
    // Runs before the effect is added, so whatever the effect reads at its set-up is already in
    // place. Both functions may be null, and the test looks before it calls them.
    std::function<void(CPlayground&)> prepare;
    std::function<void(CPlayground&)> check;
};

const BoardPos A{3, 3}, B{4, 3};

std::vector<EffectCase> Cases() {
    std::vector<EffectCase> cases;
    // A quarter of a second, 15 frames. The two kinds differ so that the exchange can be seen
    // afterwards.
    cases.push_back({"swap", EFFECT_SWAP, A, B, EventParam(0), EventParam(0), 15, 16, 1,
                     [](CPlayground& b) {
                         Put(b, 3, 3, 0);
                         Put(b, 4, 3, 1);
                     },
                     [](CPlayground& b) {
                         // The links must agree in both directions, and each token must rest on
                         // the centre of its new cell. A token that kept its old cell pointer or
                         // stopped a little short would fail here.
                         for (BoardPos p : {A, B}) {
                             const BoardCell* cell = b.GetCell(p.x, p.y);
                             ASSERT_TRUE(cell->pToken);
                             EXPECT_EQ(cell->pToken->pCell, cell);
                             EXPECT_FLOAT_EQ(cell->pToken->fX, cell->fCentreX);
                             EXPECT_FLOAT_EQ(cell->pToken->fY, cell->fCentreY);
                         }
                         EXPECT_EQ(b.GetToken(3, 3)->iKind, 1);
                         EXPECT_EQ(b.GetToken(4, 3)->iKind, 0);
                     }});
    // The argument 1.0f is not the running time here: the flash ends after 36 frames, which is 0.6
    // s. It also never holds up the board.
    cases.push_back({"flash", EFFECT_FLASH, A, A, EventParam(1.0f), EventParam(0), 36, 37, 0, nullptr, nullptr});
    // The first argument selects the activation that follows the swap. When the effect ends, both
    // tokens must already be in removal, so the swap and the start of the activation fall into the
    // same frame.
    cases.push_back({"combo swap", EFFECT_COMBO_SWAP, A, B, EventParam(ACTIVATE_ROW_AND_COLUMN), EventParam(0), 15,
                     16, 1,
                     [](CPlayground& b) {
                         Put(b, 3, 3, 0, POWER_ROW);
                         Put(b, 4, 3, 1, POWER_COLUMN);
                     },
                     [](CPlayground& b) {
                         EXPECT_EQ(b.GetToken(3, 3)->iState, TOKEN_REMOVING);
                         EXPECT_EQ(b.GetToken(4, 3)->iState, TOKEN_REMOVING);
                         EXPECT_EQ(b.iCounters[28], 1);
                     }});
    // Here the first argument is the running time: 0.6 s x 60 = 36 frames.
    cases.push_back({"flight", EFFECT_FLIGHT, A, {5, 5}, EventParam(0.6f), EventParam(0), 36, 37, 1, nullptr, nullptr});
    cases.push_back({"blast", EFFECT_BLAST, A, A, EventParam(0), EventParam(0), 120, 121, 1, nullptr, nullptr});
    // The countdown starts at 4 so that its reset to 0 is visible. The end action locks the token
    // in place.
    cases.push_back({"cover", EFFECT_COVER, A, A, EventParam(0), EventParam(0), 30, 31, 0,
                     [](CPlayground& b) { b.GetToken(3, 3)->iCountdownB = 4; },
                     [](CPlayground& b) {
                         const BoardToken* t = b.GetToken(3, 3);
                         EXPECT_EQ(t->iLock, 3);
                         EXPECT_EQ(t->bMovable, 0);
                         EXPECT_EQ(t->iCountdownB, 0);
                         EXPECT_EQ(b.GetCell(3, 3)->iFlowState, FLOW_FIXED);  // the fall graph was rebuilt
                     }});
    // The spread flag, the power and the countdown all start with values that differ from the
    // expected ones, so each check proves that the end action wrote them.
    cases.push_back({"turn blocker", EFFECT_TURN_BLOCKER, A, A, EventParam(0), EventParam(0), 30, 31, 0,
                     [](CPlayground& b) {
                         b.bSpreadDone = 0;
                         Put(b, 3, 3, 2, POWER_ROW)->iCountdownA = 2;
                     },
                     [](CPlayground& b) {
                         const BoardToken* t = b.GetToken(3, 3);
                         EXPECT_EQ(t->iKind, TOKEN_SPREADING);
                         EXPECT_EQ(t->iPower, POWER_NONE);
                         EXPECT_EQ(t->iCountdownA, 0);
                         EXPECT_FLOAT_EQ(t->fAlpha, 1.0f);
                         EXPECT_EQ(b.bSpreadDone, 1);
                     }});
    // The first argument is the new kind and the second the running time: 0.8 s x 60 = 48 frames.
    // The token is hidden while the morph stands in for it, so it must be drawn again at the end.
    cases.push_back({"shuffle morph", EFFECT_SHUFFLE_MORPH, A, A, EventParam(3), EventParam(0.8f), 48, 49, 1,
                     [](CPlayground& b) { Put(b, 3, 3, 1); },
                     [](CPlayground& b) {
                         EXPECT_EQ(b.GetToken(3, 3)->iKind, 3);
                         EXPECT_EQ(b.GetToken(3, 3)->bDrawn, 1);
                     }});
    // Only the kind changes. The column power given to the token here has to survive the morph.
    cases.push_back({"tile morph", EFFECT_TILE_MORPH, A, A, EventParam(2), EventParam(1.0f), 30, 31, 1,
                     [](CPlayground& b) { Put(b, 3, 3, 0, POWER_COLUMN); },
                     [](CPlayground& b) {
                         const BoardToken* t = b.GetToken(3, 3);
                         EXPECT_EQ(t->iKind, 2);
                         EXPECT_EQ(t->iPower, POWER_COLUMN);
                         EXPECT_EQ(t->bDrawn, 1);
                         EXPECT_EQ(t->sprite.iFrame, 0);
                     }});
    // The one case with -1: it blocks during phases 0 and 1 and lets the board go on from phase 2,
    // long before it is removed.
    cases.push_back({"booster single", EFFECT_BOOSTER_SINGLE, A, A, EventParam(0), EventParam(0), 85, 90, -1, nullptr,
                     [](CPlayground& b) {
                         EXPECT_EQ(b.GetToken(3, 3)->iState, TOKEN_REMOVING);
                         EXPECT_EQ(b.GetToken(3, 3)->iFlags & REMOVE_FLAGS_MASK, 0);
                         EXPECT_EQ(b.iScore, 50u);
                     }});
    // One corner of the area is already in removal when the booster strikes, so it must not be
    // started or scored a second time.
    cases.push_back({"booster area", EFFECT_BOOSTER_AREA, A, A, EventParam(0), EventParam(0), 67, 70, 1,
                     [](CPlayground& b) { b.GetToken(2, 2)->StartRemoval(5.0f, 0); },
                     [](CPlayground& b) {
                         for (int x = 2; x <= 4; ++x)
                             for (int y = 2; y <= 4; ++y) EXPECT_EQ(b.GetToken(x, y)->iState, TOKEN_REMOVING);
                         // This cell lies one column to the right of the 3 by 3 block around (3,
                         // 3), so it shows that the area stops at its edge.
                         EXPECT_EQ(b.GetToken(5, 3)->iState, TOKEN_IDLE);
                         // 8 started (one was removing already): (8 + 10) x 50.
                         EXPECT_EQ(b.iScore, 900u);
                         // The flash is added while the list is being updated, and it must still
                         // be there after the booster has left the list.
                         EXPECT_NE(b.FindEffect(EFFECT_FLASH), nullptr);
                     }});
    // The end action changes no token itself. It hands over to the reshuffle state of the board,
    // which does the work from sub-state 7 on.
    cases.push_back({"booster shuffle", EFFECT_BOOSTER_SHUFFLE, A, A, EventParam(0), EventParam(0), 119, 122, 1,
                     nullptr, [](CPlayground& b) {
                         EXPECT_EQ(b.iBoardState, BOARD_RESHUFFLE);
                         EXPECT_EQ(b.iSubState, 7);
                     }});
    cases.push_back({"bonus flight", EFFECT_BONUS_FLIGHT, {-200, 100}, {4, 4}, EventParam(1.0f),
                     EventParam(static_cast<int>(0xFFFFFFFFu)), 89, 92, 1, nullptr, [](CPlayground& b) {
                         const BoardToken* t = b.GetToken(4, 4);
                         // The case does not fix which power the token gets, so the check takes
                         // the whole range from row to diagonal up, both ends included.
                         EXPECT_GE(t->iPower, POWER_ROW);
                         EXPECT_LE(t->iPower, POWER_DIAGONAL_UP);
                         EXPECT_EQ(b.iScore, 2000u);
                     }});
    cases.push_back({"praise", EFFECT_PRAISE, {683, 384}, {683, 384}, EventParam(3.0f), EventParam(5), 89, 91, 1,
                     nullptr, nullptr});
    return cases;
}

} // namespace

// Each case gets a board of its own, so no state passes from one effect to the next. The loop
// predicts the idle result of every frame and stops when the effect has left the list. A failed
// ASSERT ends the whole test, not just the case, and the trace names the case.
TEST(Effects, EveryTypeReachesItsEndAtAFixedFrameTime) {
    for (const EffectCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto board = boardtest::MakePlainBoard(9, 9);
        ASSERT_TRUE(board);
        // The checks compare exact scores, so counting has to start from zero.
        board->iScore = 0;
        if (c.prepare) c.prepare(*board);
        board->AddEffect(c.type, c.a, c.b, c.first, c.second, c.type == EFFECT_PRAISE ? 1 : 0);
        // The pointer is read only while the effect is in the list. After its removal it serves
        // merely as a value to look for.
        BoardEffect* effect = board->effects[0];
        int endedAt = -1;
        // An effect that never ends leaves endedAt at -1 after 400 frames, and the lower bound
        // below then fails.
        for (int frame = 1; frame <= 400 && endedAt < 0; ++frame) {
            // Taken before the update, because the update may move the effect to its next phase.
            const bool blocking = c.blocks == 1 || (c.blocks == -1 && effect->iPhase <= 1);
            const bool idle = board->UpdateEffects(DT);
            // This test has to come first: the branches below read the phase, which is allowed
            // only while the list still holds the effect.
            if (board->effects.IndexOf(effect) < 0) {
                endedAt = frame;
                EXPECT_FALSE(idle) << "the ending frame is never idle";
            } else if (c.blocks != -1) {
                EXPECT_EQ(idle, !blocking) << "frame " << frame;
            } else if (effect->iPhase >= 2) {
                // The phase is read again after the update. A frame that enters phase 2 must
                // already report idle, although the effect was blocking when the frame began.
                EXPECT_TRUE(idle) << "frame " << frame;
            } else if (blocking) {
                EXPECT_FALSE(idle) << "frame " << frame;
            }
        }
        ASSERT_GE(endedAt, c.minFrames);
        ASSERT_LE(endedAt, c.maxFrames);
        if (c.check) c.check(*board);
        EXPECT_EQ(boardtest::CheckOwnership(*board), "");
    }
}

// A hint runs until someone removes it. A thousand frames are more than 16 seconds, and every one
// of them must report idle, or a waiting hint would lock the board.
TEST(Effects, HintNeverEndsAndNeverBlocks) {
    auto board = boardtest::MakePlainBoard(9, 9);
    ASSERT_TRUE(board);
    board->AddEffect(EFFECT_HINT, {2, 2}, {3, 2}, EventParam(0), EventParam(0), 0);
    for (int frame = 0; frame < 1000; ++frame) ASSERT_TRUE(board->UpdateEffects(DT));
    ASSERT_NE(board->FindEffect(EFFECT_HINT), nullptr);
    EXPECT_FLOAT_EQ(board->FindEffect(EFFECT_HINT)->fAlpha, 1.0f);
    board->RemoveEffects(EFFECT_HINT);
    EXPECT_EQ(board->FindEffect(EFFECT_HINT), nullptr);
    EXPECT_TRUE(board->UpdateEffects(DT));
}

// The second position carries a velocity here, not a cell. At 1800 units per second the point
// moves 30 units a frame along an axis. The cases leave to the right, diagonally and downwards.
TEST(Effects, StreakEndsInTheFrameItsPointLeavesTheScreen) {
    struct Case {
        BoardPos start, velocity;
    };
    const Case cases[] = {{{315, 315}, {1800, 0}}, {{315, 315}, {-1800, -1800}}, {{200, 400}, {0, 1800}}};
    for (const Case& c : cases) {
        auto board = boardtest::MakePlainBoard(9, 9);
        ASSERT_TRUE(board);
        board->boardCamera.Update(0.0f, false, 0.0f, 0.0f, 0.0f);
        // The colour travels as a signed int, and its bits must come back unchanged in dwColour.
        board->AddEffect(EFFECT_STREAK, c.start, c.velocity, EventParam(static_cast<int>(0xFFFF0000u)), EventParam(0),
                         0);
        BoardEffect* streak = board->effects[0];
        EXPECT_EQ(streak->dwColour, 0xFFFF0000u);
        float x, y, w, h;
        BoardScreen().GetLayoutRect(&x, &y, &w, &h);
        bool ended = false;
        int frame = 0;
        for (; frame < 600 && !ended; ++frame) {
            // The position is projected before the update, since the streak may be gone
            // afterwards. The streak must therefore end in the very call that finds its point
            // outside, not one call later.
            plat::Vector2 screen;
            board->boardCamera.WorldToScreen(&screen, streak->fX, streak->fY);
            const bool onScreen = IsPointInRectF(screen.x, screen.y, x, y, w, h);
            EXPECT_FALSE(board->UpdateEffects(DT));
            ended = board->effects.GetSize() == 0;
            ASSERT_EQ(ended, !onScreen) << "frame " << frame;
        }
        EXPECT_TRUE(ended);
        // The counter is raised after the ending frame too, so it equals the number of updates
        // made. More than 3 means that the streak survived at least three of them.
        EXPECT_GT(frame, 3) << "the streak should start on screen";
    }
}

TEST(Effects, EffectAddedDuringTheUpdateIsFirstAdvancedInTheNextCall) {
    auto board = boardtest::MakePlainBoard(9, 9);
    ASSERT_TRUE(board);
    board->AddEffect(EFFECT_BOOSTER_AREA, {4, 4}, {4, 4}, EventParam(0), EventParam(0), 0);
    // The booster adds its flash when it ends, and the loop stops right after that call, before
    // another update can advance the flash.
    for (int frame = 0; frame < 200 && !board->FindEffect(EFFECT_FLASH); ++frame) board->UpdateEffects(DT);
    BoardEffect* flash = board->FindEffect(EFFECT_FLASH);
    ASSERT_NE(flash, nullptr);
    // Zero shows that the call that added the flash did not advance it as well. The next call then
    // adds exactly one frame.
    EXPECT_FLOAT_EQ(flash->fTime, 0.0f);
    EXPECT_FLOAT_EQ(flash->fParam, 1.0f);
    board->UpdateEffects(DT);
    EXPECT_FLOAT_EQ(flash->fTime, DT);
}

TEST(Effects, RemoveKeepsTheOrderOfTheRestAndFindTakesTheFirst) {
    auto board = boardtest::MakePlainBoard(9, 9);
    ASSERT_TRUE(board);
    // The types are interleaved, and each effect carries its index in cellA. Removing the hints at
    // 0, 2 and 5 must leave 1, 3 and 4 in that order.
    const int types[] = {EFFECT_HINT, EFFECT_FLASH, EFFECT_HINT, EFFECT_BLAST, EFFECT_FLASH, EFFECT_HINT};
    for (int i = 0; i < 6; ++i)
        board->AddEffect(types[i], {i, i}, {i, i}, EventParam(1.0f), EventParam(0), 0);
    EXPECT_EQ(board->FindEffect(EFFECT_FLASH)->cellA, (BoardPos{1, 1}));
    EXPECT_EQ(board->FindEffect(EFFECT_SWAP), nullptr);
    board->RemoveEffects(EFFECT_HINT);
    ASSERT_EQ(board->effects.GetSize(), 3);
    EXPECT_EQ(board->effects[0]->cellA, (BoardPos{1, 1}));
    EXPECT_EQ(board->effects[1]->cellA, (BoardPos{3, 3}));
    EXPECT_EQ(board->effects[2]->cellA, (BoardPos{4, 4}));
    board->FreeEffects();
    EXPECT_EQ(board->effects.GetSize(), 0);
    // Freeing gives back the storage of the list as well, not just the effects in it.
    EXPECT_EQ(board->effects.GetCapacity(), 0);
}

// The same two arguments land in different members depending on the effect type: whole numbers for
// the combo swap, a kind and a time for the shuffle morph.
TEST(Effects, SetUpTakesTheArgumentsByTheirType) {
    boardtest::RecordingServices services;
    auto board = boardtest::MakePlainBoard(9, 9);
    ASSERT_TRUE(board);
    // Set to something other than zero so that the reset by the combo swap can be seen.
    board->fPhaseTimer = 0.7f;
    board->AddEffect(EFFECT_COMBO_SWAP, {2, 2}, {3, 3}, EventParam(13), EventParam(2), 0);
    const BoardEffect* combo = board->effects[0];
    EXPECT_EQ(combo->iParam1, 13);
    EXPECT_EQ(combo->iParam2, 2);
    // Cells are 70 units wide, so the centre of column 3 lies at 3 x 70 + 35 = 245.
    EXPECT_FLOAT_EQ(combo->fToX, 3 * 70 + 35);
    EXPECT_FLOAT_EQ(board->fPhaseTimer, 0.0f);
    EXPECT_EQ(services.sound.Count(SND_SWAP), 1);
    Put(*board, 5, 5, 4);
    board->AddEffect(EFFECT_SHUFFLE_MORPH, {5, 5}, {5, 5}, EventParam(1), EventParam(0.9f), 0);
    const BoardEffect* morph = board->effects[1];
    EXPECT_EQ(morph->sprite.iAnim, 4);  // a picture of the old token
    EXPECT_EQ(morph->dwColour, 0xFFFCA800u);  // the old token's colour
    EXPECT_FLOAT_EQ(morph->fTime, 0.9f);
    // The board token takes its new kind at once but stays hidden, while the effect shows the old
    // one. Game logic therefore sees the new kind from the first frame of the morph.
    EXPECT_EQ(board->GetToken(5, 5)->iKind, 1);
    EXPECT_EQ(board->GetToken(5, 5)->bDrawn, 0);
    board->AddEffect(EFFECT_PRAISE, {683, 384}, {683, 384}, EventParam(3.0f), EventParam(-1), 1);
    EXPECT_EQ(board->effects[2]->sprite.iFrame, 1);
    EXPECT_EQ(board->effects[2]->iLayer, 1);
}
