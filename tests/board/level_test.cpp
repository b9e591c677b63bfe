// The level file and the board set-up: the reader's fields and checks, the
// fill without ready runs, the specials, the start-up shuffles, the move
// search, the derived tasks, and loads of damaged files.

#include "board/LevelFile.h"
#include "board/Playground.h"
#include "core/AppFolders.h"
#include "core/ByteReader.h"
#include "core/RandomGenerator.h"
#include "core/TextConvert.h"
#include "core/WideFormat.h"
#include "support/BoardTestUtil.h"
#include "support/LevelBuilder.h"
#include "support/ServiceRecorder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The 5 by 5 level below, written byte by byte from the documented layout
// (independently of the level writer): colour count 5, 23 moves, 90 s, stars
// 3000/2000/1000, the given tasks, rectangle (0, 0, 5, 5), the inner 3 by 3
// plain tiles falling down with the top inner row spawning; cell (2, 2) is
// a portal entry to (3, 3) of pair 7 when withPortal.
std::vector<uint8_t> RawLevel(const std::vector<LevelFileTask>& tasks, bool withPortal) {
    ByteWriter out;
    // The header takes 18 bytes: 1 for the colours, 2 and 2 for moves and time, 3 times 4 for the
    // stars with the highest first, and 1 for the task count.
    out.U8(5);
    out.U16(23);
    out.U16(90);
    out.U32(3000);
    out.U32(2000);
    out.U32(1000);
    out.U8(static_cast<uint8_t>(tasks.size()));
    for (const LevelFileTask& t : tasks) {
        // A task record is 13 bytes, three 32-bit values and the shown byte.
        out.U32(t.kind);
        out.U32(t.value1);
        out.U32(t.value2);
        out.U8(t.shown);
    }
    for (uint8_t v : {0, 0, 5, 5}) out.U8(v);
    // All 35 by 35 cells are written whatever the rectangle says, row by row with x running
    // fastest.
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 35; ++x) {
            const bool inner = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            const bool portal = withPortal && x == 2 && y == 2;
            // Byte 0 is the tile, byte 1 its gravity, byte 4 the spawn mark and byte 7 the extra,
            // where 8 announces a portal.
            const uint8_t cell[8] = {static_cast<uint8_t>(inner ? 1 : 0), static_cast<uint8_t>(inner ? 3 : 0), 0, 0,
                                     static_cast<uint8_t>(inner && y == 1 ? 1 : 0), 0, 0,
                                     static_cast<uint8_t>(portal ? 8 : 0)};
            out.Bytes(cell, 8);
            // Only a portal cell has three more bytes, target x, target y and pair number, so a
            // cell's offset depends on the portals before it.
            if (portal) {
                out.U8(3);
                out.U8(3);
                out.U8(7);
            }
        }
    return out.bytes();
}

// A run of three of one kind through an inner cell of the board.
bool HasReadyRun(const CPlayground& board) {
    // Each cell looks only right and down, which is enough because a run is found from its left or
    // top end. The look-ahead reaches two cells, on the full board up to index 35, so GetToken has
    // to answer for places outside the grid.
    for (int y = board.iVisY + 1; y < board.iVisY + board.iVisH - 1; ++y)
        for (int x = board.iVisX + 1; x < board.iVisX + board.iVisW - 1; ++x) {
            const BoardToken* t = board.GetToken(x, y);
            // Only the first token is tested for being matchable. The other two must have the same
            // kind, so rows of obstacles do not count as runs.
            if (!t || !t->bMatchable) continue;
            auto same = [&](int dx, int dy) {
                const BoardToken* a = board.GetToken(x + dx, y + dy);
                const BoardToken* b = board.GetToken(x + 2 * dx, y + 2 * dy);
                return a && b && a->iKind == t->iKind && b->iKind == t->iKind;
            };
            if (same(1, 0) || same(0, 1)) return true;
        }
    return false;
}

// Gives each test a fresh board with both generators seeded, so the random fill repeats from run
// to run. The services recorder and the temporary folder are declared before the board and
// therefore outlive it.
class LevelSetUp : public ::testing::Test {
protected:
    void SetUp() override {
        g_Random.Seed(11);
        SRand15(11);
        board = std::make_unique<CPlayground>();
    }

    // The result is handed back and not asserted, because many tests here expect the load to be
    // refused.
    HRESULT Load(const std::vector<uint8_t>& bytes, int index = 0) { return board->LoadLevelData(index, bytes); }

    TempFolder folder;
    ServiceRecorder services;
    std::unique_ptr<CPlayground> board;
};

TEST_F(LevelSetUp, ReaderTakesEveryFieldAtItsOffset) {
    const std::vector<uint8_t> bytes =
        RawLevel({{7, 4, 3, 1}, {42, 5000, 0, 1}, {43, 6, 2, 1}, {44, 8, 5, 1}, {45, 4, 0, 1}, {2, 12, 0, 0}}, true);
    // 18 bytes of header, 6 tasks of 13, 4 for the rectangle, 35 * 35 cells of 8 and 3 extra
    // portal bytes: 9903 in all.
    ASSERT_EQ(bytes.size(), 18u + 6 * 13 + 4 + 35 * 35 * 8 + 3);
    ASSERT_EQ(Load(bytes, 3), S_OK);
    EXPECT_EQ(CountLoggedWarnings(), 0) << ReadErrorLog();
    EXPECT_EQ(board->iLevelIndex, 3);
    EXPECT_EQ(board->iColourCount, 5);
    EXPECT_EQ(board->iMoveLimit, 23);
    EXPECT_TRUE(board->bTimed);
    EXPECT_EQ(board->fTimeLimit, 90.0f);
    EXPECT_EQ(board->iStarScore3, 3000u);
    EXPECT_EQ(board->iStarScore2, 2000u);
    EXPECT_EQ(board->iStarScore1, 1000u);
    EXPECT_EQ(board->iVisW, 5);
    EXPECT_EQ(board->iVisH, 5);

    ASSERT_EQ(board->iTaskCount, 6);
    EXPECT_TRUE(board->bHasCollectTask);
    // For the collect task the first value is the maximum and the second the period, so the record
    // {7, 4, 3, 1} gives 4 and 3. Tasks 43 and 44 use their two values as start value and period.
    EXPECT_EQ(board->iCollectMax, 4);
    EXPECT_EQ(board->iCollectPeriod, 3);
    EXPECT_EQ(board->iTargetScore, 5000u);
    EXPECT_TRUE(board->bHasTask43);
    EXPECT_EQ(board->iTask43Value, 6);
    EXPECT_EQ(board->iTask43Period, 2);
    EXPECT_TRUE(board->bHasTask44);
    EXPECT_EQ(board->iTask44Value, 8);
    EXPECT_EQ(board->iTask44Period, 5);
    EXPECT_TRUE(board->bHasSpreading);
    EXPECT_TRUE(board->bHasTask45);
    EXPECT_EQ(board->iTask45Period, 4);
    // Score and spawn-rule tasks are hidden whatever their shown byte says;
    // a shown byte of 0 hides any task.
    const uint8_t hidden[6] = {0, 1, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(board->tasks[i].bHidden, hidden[i]) << "task " << i;
    EXPECT_EQ(board->iShownTaskCount, 1);

    // The 11-byte portal record: the cell after it is read in step.
    const BoardCell* entry = board->GetCell(2, 2);
    EXPECT_TRUE(entry->iFlags & CELL_PORTAL_IN);
    EXPECT_EQ(entry->iPortalX, 3);
    EXPECT_EQ(entry->iPortalY, 3);
    EXPECT_EQ(entry->iPortalLink, 7);
    // The file stores the portal only at its entry. The reader marks the target as the exit and
    // writes the way back and the pair number there.
    const BoardCell* exit = board->GetCell(3, 3);
    EXPECT_TRUE(exit->iFlags & CELL_PORTAL_OUT);
    EXPECT_EQ(exit->iPortalFromX, 2);
    EXPECT_EQ(exit->iPortalFromY, 2);
    EXPECT_EQ(exit->iPortalLink, 7);
    EXPECT_TRUE(board->bHasPortals);
    // Layers count what lies on a tile, so a plain tile has 0 and a hole has -1.
    EXPECT_EQ(board->GetCell(3, 2)->iLayers, 0);
    EXPECT_EQ(board->GetCell(3, 2)->iGravity, GRAVITY_DOWN);
    EXPECT_TRUE(board->GetCell(3, 1)->iFlags & CELL_SPAWN);
    EXPECT_EQ(board->GetCell(4, 2)->iLayers, -1);
}

TEST_F(LevelSetUp, WriterProducesTheDocumentedBytes) {
    // The builder takes the stars from lowest to highest while the file holds the highest first. A
    // swap in the writer would show in the byte comparison.
    LevelBuilder level = LevelBuilder::Box(5, 5).Colours(5).Moves(23).TimeLimit(90).Stars(1000, 2000, 3000);
    level.Task(2, 12, 0, false).Portal(2, 2, 3, 3, 7);
    EXPECT_EQ(level.Bytes(), RawLevel({{2, 12, 0, 0}}, true));
    LevelDescription parsed;
    // Reading the bytes and writing them again must give the same file, so nothing the reader
    // keeps may be lost or altered on the way.
    ASSERT_TRUE(ParseLevelFile(level.Bytes(), &parsed));
    EXPECT_EQ(WriteLevelFile(parsed), level.Bytes());
}

TEST_F(LevelSetUp, ZeroTasksAndTheFullRectangleLoad) {
    LevelBuilder level = LevelBuilder::Box(35, 35);
    const std::vector<uint8_t> bytes = level.Bytes();
    // With no tasks the cells follow the 18-byte header and the 4 bytes of the rectangle directly.
    ASSERT_EQ(bytes.size(), 22u + 35 * 35 * 8);
    // The first cell record starts at offset 22.
    EXPECT_EQ(bytes[22 + 8 * (35 + 1)], 1);
    ASSERT_EQ(Load(bytes), S_OK);
    EXPECT_EQ(CountLoggedWarnings(), 0) << ReadErrorLog();
    EXPECT_EQ(board->iTaskCount, 0);
    EXPECT_EQ(board->iVisW, 35);
    EXPECT_FALSE(HasReadyRun(*board));
    EXPECT_TRUE(board->FindPossibleMove(nullptr, nullptr, false));
}

// Each damaged field: the load is refused, or it is mended; either way with a
// logged warning.
TEST_F(LevelSetUp, ReaderBoundsEveryField) {
    // A case with loads set describes a mended level, and check looks at what the mending left. A
    // refused case has no check, as there is no board to look at.
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        bool loads;
        std::function<void(const CPlayground&)> check;
    };
    auto box = [] { return LevelBuilder::Box(7, 7); };
    const Case cases[] = {
        {"file cut inside the header", [] { return std::vector<uint8_t>{4, 10, 0}; }, false, nullptr},
        {"file cut inside a task record",
         [&] {
             auto b = box().Task(2, 10).Bytes();
             // The header ends at byte 18 and the first task record at 31, so a length of 25 cuts
             // the record inside its first value.
             b.resize(25);
             return b;
         },
         false, nullptr},
        {"file cut in the last cell",
         [&] {
             auto b = box().Bytes();
             b.pop_back();
             return b;
         },
         false, nullptr},
        {"file cut inside a portal record",
         [&] {
             // (34, 34) is the last cell of the file, so its three portal bytes are the last bytes
             // and dropping one cuts that record.
             LevelBuilder l = LevelBuilder(0, 0, {"....."}).Portal(34, 34, 3, 3, 1);
             // The drawing is a single row. The height is raised to 5 so that a rectangle too
             // small to accept is not what stops the load.
             l.Level().visH = 5;
             auto b = l.Bytes();
             b.pop_back();
             return b;
         },
         false, nullptr},
        {"no colours", [&] { return box().Colours(0).Bytes(); }, true,
         [](const CPlayground& p) { EXPECT_EQ(p.iColourCount, 1); }},
        {"nine colours", [&] { return box().Colours(9).Bytes(); }, true,
         [](const CPlayground& p) { EXPECT_EQ(p.iColourCount, 6); }},
        {"rectangle leaves the grid", [&] {
             LevelBuilder l = box();
             // The rectangle is 7 wide, so starting at 30 it would reach 37 in a grid of 35.
             l.Level().visX = 30;
             return l.Bytes();
         },
         false, nullptr},
        {"rectangle two cells wide", [&] {
             LevelBuilder l = box();
             l.Level().visW = 2;
             return l.Bytes();
         },
         false, nullptr},
        {"token byte above 16 is left to the fill", [&] { return box().Token(3, 3, 19).Bytes(); }, true,
         [](const CPlayground& p) {
             ASSERT_NE(p.GetToken(3, 3), nullptr);
             EXPECT_LT(p.GetToken(3, 3)->iKind, p.iColourCount);
         }},
        {"gravity byte above 4", [&] { return box().Gravity(3, 3, 9).Bytes(); }, true,
         [](const CPlayground& p) { EXPECT_EQ(p.GetCell(3, 3)->iGravity, GRAVITY_NONE); }},
        {"portal target outside the grid", [&] { return box().Portal(3, 3, 40, 2, 1).Layers(4, 3, 2).Bytes(); },
         true,
         [](const CPlayground& p) {
             EXPECT_FALSE(p.GetCell(3, 3)->iFlags & CELL_PORTAL_IN);
             EXPECT_FALSE(p.bHasPortals);
             // The three portal bytes were still read: the next cell is right.
             EXPECT_EQ(p.GetCell(4, 3)->iLayers, 2);
         }},
        {"portal onto its own entry", [&] { return box().Portal(3, 3, 3, 3, 1).Bytes(); }, true,
         [](const CPlayground& p) { EXPECT_FALSE(p.GetCell(3, 3)->iFlags & (CELL_PORTAL_IN | CELL_PORTAL_OUT)); }},
        {"tile in the margin ring", [&] {
             // (0, 3) lies on the outermost ring of the rectangle, which has to stay free of
             // tiles. The mended cell is a hole again, and the token given for it is dropped with
             // it.
             LevelBuilder l = box();
             l.At(0, 3).tile = 1;
             l.At(0, 3).gravity = LEVEL_GRAVITY_DOWN;
             l.At(0, 3).token = 1;
             return l.Bytes();
         },
         true,
         [](const CPlayground& p) {
             EXPECT_EQ(p.GetCell(0, 3)->iLayers, -1);
             EXPECT_EQ(p.GetToken(0, 3), nullptr);
         }},
        {"spawn on a hole", [&] {
             LevelBuilder l = box();
             l.At(3, 0).spawn = 1;
             return l.Bytes();
         },
         true,
         [](const CPlayground& p) {
             EXPECT_FALSE(p.GetCell(3, 0)->iFlags & CELL_SPAWN);
             EXPECT_EQ(p.GetCell(3, 0)->iFlowState, FLOW_NONE);
         }},
        {"ten tasks beside a tile-layer task",
         [&] {
             // The list is full with ten tasks, but the layers on (3, 3) still need a task of
             // their own. It takes the last place, so kind 9 is lost while kinds 0 to 8 stay.
             LevelBuilder l = box().Layers(3, 3, 2);
             for (uint32_t k = 0; k < 10; ++k) l.Task(k, 5);
             return l.Bytes();
         },
         true,
         [](const CPlayground& p) {
             ASSERT_EQ(p.iTaskCount, 10);
             EXPECT_EQ(p.tasks[8].iKind, 8u);
             EXPECT_EQ(p.tasks[9].iKind, static_cast<uint32_t>(TASK_LAYERS));
             EXPECT_EQ(p.tasks[9].iTarget, 2u);
             // The rectangle after all ten records was still found.
             EXPECT_EQ(p.iVisW, 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own gives each case its own log, so a warning from an earlier case
        // cannot pass for one of this case.
        TempFolder caseFolder;
        const HRESULT hr = Load(c.bytes());
        EXPECT_EQ(SUCCEEDED(hr), c.loads);
        EXPECT_GE(CountLoggedWarnings(), 1);
        // Ownership is checked after refused loads too: the board is reused by the next case and
        // must not keep tokens or cells of a half-read level.
        EXPECT_EQ(boardtest::CheckOwnership(*board), "");
        if (c.loads) {
            EXPECT_NE(board->ppBoard, nullptr);
            if (c.check) c.check(*board);
        } else {
            // A refused level leaves an empty board with both grids gone and index -1, not the
            // level that was loaded before.
            EXPECT_EQ(board->iLevelIndex, -1);
            EXPECT_EQ(board->ppBoard, nullptr);
            EXPECT_EQ(board->ppCopyBoard, nullptr);
            EXPECT_EQ(board->iTaskCount, 0);
        }
    }
}

// Falls that could never come to rest are refused at load, whatever locks
// break later: circles of straight links (through portals too), cells that
// slide diagonally into each other, and portals that run outside the board.
TEST_F(LevelSetUp, RefusesFallsThatCanNeverComeToRest) {
    // Each case names the warning it expects, so a level refused for another reason does not pass.
    // In the slide case (2, 1) falls down and slides to (1, 2), while (1, 2) falls right and
    // slides to (2, 1): two cells that would hand tokens to each other for ever.
    struct Case {
        const char* name;
        std::function<LevelBuilder()> level;
        const char* warning;
    };
    const Case cases[] = {
        {"four gravities round a square",
         [] { return LevelBuilder(0, 0, {"....", ".v<.", ".>^.", "...."}).Tokens({"....", ".01.", ".23.", "...."}); },
         "run in a circle"},
        {"a portal back to the top of its column",
         [] {
             LevelBuilder l(0, 0, {".....", ".vvv.", ".vvv.", ".....", "....."});
             // The hole under the column sends tokens from (2, 2) back to (2, 1), which falls to
             // (2, 2) again.
             l.Gravity(2, 3, LEVEL_GRAVITY_DOWN).Portal(2, 3, 2, 1, 1);
             return l.Tokens({".....", ".012.", ".120.", ".....", "....."});
         },
         "run in a circle"},
        {"a portal circle closed only when its lock breaks",
         [] {
             LevelBuilder l(0, 0, {".....", ".SvS.", ".vvv.", ".vvv.", "....."});
             // The lock at (2, 2) cuts the circle only for now. Once it breaks, (2, 1), (2, 2),
             // (2, 3) and the portal at (2, 4) would form one, so the check has to look past
             // locks.
             l.Gravity(2, 4, LEVEL_GRAVITY_DOWN).Portal(2, 4, 2, 1, 1).Lock(2, 2, 1);
             return l;
         },
         "run in a circle"},
        {"a cell falling right under one falling down slide into each other",
         [] { return LevelBuilder(0, 0, {".....", ".SvS.", ".>vv.", ".vvv.", "....."}); }, "run in a circle"},
        {"a portal from the margin to the margin",
         [] {
             LevelBuilder l = LevelBuilder::Box(7, 7);
             // In a 7 by 7 box both (3, 6) and (0, 3) lie in the margin ring, so the portal has a
             // tile at neither end.
             l.Gravity(3, 6, LEVEL_GRAVITY_DOWN).Portal(3, 6, 0, 3, 1).Gravity(0, 3, LEVEL_GRAVITY_RIGHT);
             return l;
         },
         "both lie outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        EXPECT_EQ(Load(c.level().Bytes()), E_FAIL);
        EXPECT_NE(ReadErrorLog().find(c.warning), std::string::npos) << ReadErrorLog();
        EXPECT_EQ(board->iLevelIndex, -1);
        EXPECT_EQ(board->ppBoard, nullptr);
    }
}

TEST_F(LevelSetUp, TileLayersAndMorphTilesAppendTheirTasks) {
    LevelBuilder level = LevelBuilder::Box(7, 7).Task(0, 20);
    // The layers add up to 2 + 1 + 2 = 5, of which the two morph tiles hold 1 + 2 = 3. A morph
    // tile counts towards both totals.
    level.Layers(2, 2, 2).Layers(3, 4, 1).Special(3, 4, LEVEL_SPECIAL_MORPH);
    level.Layers(4, 4, 2).Special(4, 4, LEVEL_SPECIAL_MORPH);
    ASSERT_EQ(Load(level.Bytes()), S_OK);
    EXPECT_EQ(board->GetCell(2, 2)->iLayers, 2);
    EXPECT_EQ(board->iCounters[TASK_LAYERS_PRESENT], 5);
    EXPECT_EQ(board->iCounters[TASK_MORPH_LAYERS_PRESENT], 3);
    EXPECT_TRUE(board->bHasMorphTiles);
    EXPECT_TRUE(board->GetCell(4, 4)->iFlags & CELL_MORPH);
    // The tasks worked out from the board follow those of the file, the morph task before the
    // layer task, and both are shown.
    ASSERT_EQ(board->iTaskCount, 3);
    EXPECT_EQ(board->tasks[1].iKind, static_cast<uint32_t>(TASK_MORPH_LAYERS));
    EXPECT_EQ(board->tasks[1].iTarget, 3u);
    EXPECT_EQ(board->tasks[2].iKind, static_cast<uint32_t>(TASK_LAYERS));
    EXPECT_EQ(board->tasks[2].iTarget, 5u);
    EXPECT_FALSE(board->tasks[2].bHidden);
    EXPECT_EQ(board->iShownTaskCount, 3);
    // Every counter but the two present-at-load ones starts at 0.
    for (int k = 0; k < TASK_COUNTERS; ++k)
        if (k != TASK_LAYERS_PRESENT && k != TASK_MORPH_LAYERS_PRESENT && k != TASK_SCORE) {
            EXPECT_EQ(board->iCounters[k], 0) << "counter " << k;
        }
}

TEST_F(LevelSetUp, FileTokensLocksAndSpecials) {
    // The two countdown tasks come in reverse order and with different values, so a mix-up between
    // them would show: specials of type A start at 5, those of type B at 7.
    LevelBuilder level = LevelBuilder::Box(8, 8).Task(44, 7, 9, false).Task(43, 5, 9, false);
    // Kind 0 in a ready row: the fill keeps it as it is.
    level.Token(2, 3, 0).Token(3, 3, 0).Token(4, 3, 0);
    level.Lock(5, 5, 3);                                      // lock on an empty cell
    level.Token(2, 5, 6).Lock(2, 5, 3);                       // lock 3 on an obstacle
    level.Token(3, 6, 6).Special(3, 6, LEVEL_SPECIAL_ROW);    // a power byte on an obstacle
    level.Special(4, 5, LEVEL_SPECIAL_ROW);                   // on a cell the fill colours
    level.Special(5, 2, LEVEL_SPECIAL_BLOCK);
    level.Special(6, 2, LEVEL_SPECIAL_COUNTDOWN_A).Special(6, 3, LEVEL_SPECIAL_COUNTDOWN_B);
    ASSERT_EQ(Load(level.Bytes()), S_OK);
    // The three equal kinds form a ready run, which the start-up shuffles would remove had the
    // fill drawn it. Tokens the file names are not redrawn.
    for (int x = 2; x <= 4; ++x) EXPECT_EQ(board->GetToken(x, 3)->iKind, 0) << "x " << x;

    const BoardToken* locked = board->GetToken(5, 5);
    // A lock needs something to hold, so the fill gives the cell a colour token. It cannot move,
    // but it can still be matched, and its cell counts as fixed in the fall graph.
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->iLock, 3);
    EXPECT_FALSE(locked->bMovable);
    EXPECT_TRUE(locked->bMatchable);
    EXPECT_LT(locked->iKind, board->iColourCount);
    EXPECT_EQ(board->GetCell(5, 5)->iFlowState, FLOW_FIXED);
    EXPECT_EQ(board->GetToken(2, 5)->iKind, TOKEN_OBSTACLE);
    EXPECT_FALSE(board->GetToken(2, 5)->bMatchable);

    // Only colour tokens carry a power: the obstacle loses its byte, while the token the fill puts
    // at (4, 5) takes it.
    EXPECT_EQ(board->GetToken(3, 6)->iPower, POWER_NONE);
    EXPECT_EQ(board->GetToken(4, 5)->iPower, POWER_ROW);
    const BoardToken* block = board->GetToken(5, 2);
    EXPECT_EQ(block->iPower, POWER_BLOCK);
    // A block token has a picture for each colour, starting at animation 18, so the animation must
    // follow the kind.
    EXPECT_EQ(block->sprite.iAnim, block->iKind + 18);
    EXPECT_EQ(board->GetToken(6, 2)->iCountdownA, 5);
    EXPECT_EQ(board->GetToken(6, 3)->iCountdownB, 7);
    for (int x = 0; x < BOARD_SIZE; ++x)
        for (int y = 0; y < BOARD_SIZE; ++y)
            if (const BoardToken* t = board->GetToken(x, y)) {
                // Nothing may be left partly faded after the load, neither tokens from the file
                // nor those from the fill.
                EXPECT_EQ(t->fAlpha, 1.0f);
            }
}

TEST_F(LevelSetUp, SameSeedsGiveTheSameBoardAndTheFillLeavesNoRun) {
    struct Fixture {
        const char* name;
        std::function<LevelBuilder()> level;
    };
    const Fixture fixtures[] = {
        {"box", [] { return LevelBuilder::Box(10, 9).Colours(5); }},
        {"holes and odd gravity",
         [] {
             return LevelBuilder(2, 1,
                                 {"..........", ".SSSSSSSS.", ".vvv.vvvv.", ".vvv..vvv.", ".vv....vv.", ".v>>vv<<v.",
                                  ".vvvvvvvv.", ".........."})
                 .Colours(4)
                 .Lock(4, 4, 2)
                 .Layers(5, 6, 2);
         }},
        {"three colours", [] { return LevelBuilder::Box(9, 9).Colours(3); }},
    };
    // Each pair seeds the two generators separately, since the load may draw from both.
    const uint32_t seeds[][2] = {{1, 1}, {4357, 99}, {123456, 7}, {0xDEADBEEF, 31000}};
    for (const Fixture& f : fixtures) {
        for (const auto& seed : seeds) {
            SCOPED_TRACE(testing::Message() << f.name << " seeds " << seed[0] << ", " << seed[1]);
            TempFolder caseFolder;
            std::vector<int> kinds[2];
            for (int run = 0; run < 2; ++run) {
                // Both generators are seeded again before each run. Seeding only once would let
                // the second run go on with the numbers left by the first.
                g_Random.Seed(seed[0]);
                SRand15(seed[1]);
                ASSERT_EQ(Load(f.level().Bytes()), S_OK);
                ASSERT_EQ(boardtest::CheckOwnership(*board), "");
                for (int x = 0; x < BOARD_SIZE; ++x)
                    for (int y = 0; y < BOARD_SIZE; ++y) {
                        const BoardCell* cell = board->GetCell(x, y);
                        if (cell->IsTile() && cell->iFlowState != FLOW_NONE) {
                            EXPECT_NE(cell->pToken, nullptr) << "(" << x << ", " << y << ")";
                        }
                        // Empty cells go in as -1, so the two lists also compare where tokens are
                        // missing.
                        kinds[run].push_back(cell->pToken ? cell->pToken->iKind : -1);
                    }
            }
            EXPECT_EQ(kinds[0], kinds[1]);
            // A board without runs and with a move is only demanded of loads that logged nothing.
            // With a warning in the log, the test still holds the load to equal boards, full tiles
            // and right ownership.
            if (CountLoggedWarnings() == 0) {
                EXPECT_FALSE(HasReadyRun(*board));
                EXPECT_TRUE(board->FindPossibleMove(nullptr, nullptr, false));
            }
        }
    }
}

TEST_F(LevelSetUp, LoadStartsFromACleanBoard) {
    ASSERT_EQ(Load(LevelBuilder::Box(8, 8).Task(1, 30).Task(7, 2, 3).Layers(3, 3, 2).Bytes()), S_OK);
    // Values a game would change are dirtied by hand, so the second load has to reset them and
    // cannot pass just because they were never touched.
    board->iCounters[5] = 9;
    board->iScore = 700;
    ASSERT_EQ(Load(LevelBuilder::Box(6, 6).Bytes(), 4), S_OK);
    EXPECT_EQ(board->iTaskCount, 0);
    EXPECT_EQ(board->iShownTaskCount, 0);
    EXPECT_FALSE(board->bHasCollectTask);
    EXPECT_EQ(board->iCounters[5], 0);
    EXPECT_EQ(board->iCounters[TASK_LAYERS_PRESENT], 0);
    EXPECT_EQ(board->iScore, 0u);
    EXPECT_EQ(board->iMultiplier, 1);
    // A loaded level starts in its intro with 1.5 seconds on the phase timer. The four step marks
    // start as done, so no step of a turn is pending from the level before.
    EXPECT_EQ(board->iBoardState, BOARD_INTRO);
    EXPECT_EQ(board->iSubState, 6);
    EXPECT_EQ(board->fPhaseTimer, 1.5f);
    EXPECT_TRUE(board->bConveyorsDone && board->bSpreadDone && board->bCountdownsDone && board->bMorphDone);
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
    // The services are told of each load once and in order, with the level index that was passed
    // in.
    EXPECT_EQ(services.levelsPlayed, (std::vector<int>{0, 4}));
    EXPECT_EQ(services.hudInits, (std::vector<int>{0, 4}));
}

TEST_F(LevelSetUp, NamesTheLevelInItsTitleString) {
    services.strings[99] = L"Level";
    ASSERT_EQ(Load(LevelBuilder::Box(6, 6).Bytes(), 11), S_OK);
    // Level indices count from 0 and the title from 1, so index 11 reads as 12. The word in front
    // comes from string 99 and the result goes to string 101.
    EXPECT_EQ(services.strings[101], L"Level 12");
    EXPECT_EQ(services.strings[111], L"0");
}

TEST_F(LevelSetUp, MissingSheetsOrLevelFileAreRefused) {
    // No data folder: the sheets cannot load, so the board stays empty.
    EXPECT_TRUE(FAILED(board->LoadLevel(2)));
    EXPECT_EQ(board->iLevelIndex, -1);
    EXPECT_EQ(board->ppBoard, nullptr);

    // The generated data tree has the sheets, but no level 900.
    TempFolder levelFolder;
    // The data folder is a global, so its value is kept here and put back at the end for whatever
    // runs next.
    const std::wstring saved = g_szDataFolder;
    ASSERT_TRUE(WFormatBuf(g_szDataFolder, MAX_PATH_CHARS, L"%s/Data", Utf8ToWide(ZOBBO_BINARY_DIR)));
    EXPECT_EQ(board->LoadLevel(900), E_FAIL);
    EXPECT_EQ(board->iLevelIndex, -1);
    EXPECT_EQ(board->ppBoard, nullptr);
    // The log must name the file as well as the failure, so that a missing level can be told from
    // a damaged one.
    EXPECT_NE(ReadErrorLog().find("Could not load file!"), std::string::npos);
    EXPECT_NE(ReadErrorLog().find("level900.zob"), std::string::npos);

    // A level file read from the tree sets up a board like its bytes do.
    EXPECT_EQ(board->LoadLevel(0), S_OK);
    EXPECT_EQ(board->iLevelIndex, 0);
    EXPECT_NE(board->ppBoard, nullptr);
    EXPECT_TRUE(board->tilesSprites.IsLoaded());
    EXPECT_TRUE(board->hudSprites.IsLoaded());
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
    // The sheets belong to the board's lifetime: freeing the grids unloads them too.
    board->FreeBoards();
    EXPECT_FALSE(board->tilesSprites.IsLoaded());
    std::wcsncpy(g_szDataFolder, saved.c_str(), MAX_PATH_CHARS - 1);
}

// A board of fixed obstacles with a few colour tokens placed by hand.
class MoveSearch : public LevelSetUp {
protected:
    void SetUp() override {
        // The base runs first because it seeds the generators and creates the board that the next
        // line loads into.
        LevelSetUp::SetUp();
        ASSERT_EQ(Load(LevelBuilder::Box(8, 8).Bytes()), S_OK);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                if (board->GetCell(x, y)->IsTile()) boardtest::Put(*board, x, y, TOKEN_FIXED);
    }
};

TEST_F(MoveSearch, FindsTheOnlyMoveInBothColumnOrders) {
    struct Case {
        const char* name;
        std::vector<std::pair<BoardPos, int>> tokens;  // cell, kind (power in the high digit)
        bool found;
        BoardPos a, b;
    };
    // In the first case (5, 4) moves diagonally into (4, 3) and completes the row (2, 3), (3, 3),
    // (4, 3), so diagonal neighbours can be swapped. In the second, (3, 3) moves up into the gap
    // between (2, 2) and (4, 2).
    const Case cases[] = {
        {"a pair and a third token diagonally beside the gap",
         {{{2, 3}, 0}, {{3, 3}, 0}, {{4, 3}, 1}, {{5, 4}, 0}}, true, {5, 4}, {4, 3}},
        {"a gap in the middle", {{{2, 2}, 2}, {{4, 2}, 2}, {{3, 2}, 1}, {{3, 3}, 2}}, true, {3, 3}, {3, 2}},
        {"no move", {{{2, 2}, 0}, {{3, 3}, 0}, {{5, 5}, 0}}, false, {0, 0}, {0, 0}},
        {"two line powers side by side", {{{3, 3}, 10}, {{3, 4}, 21}}, true, {3, 3}, {3, 4}},
    };
    for (const Case& c : cases) {
        // The search draws a random number to choose its column order, so the answer has to hold
        // for several seeds.
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", rand seed " << seed);
            for (const auto& [pos, code] : c.tokens) boardtest::Put(*board, pos.x, pos.y, code % 10, code / 10);
            SRand15(seed);
            // The start value -1 is no cell, so a search that reports success without filling in
            // the positions is caught.
            BoardPos a{-1, -1}, b{-1, -1};
            const bool found = board->FindPossibleMove(&a, &b, false);
            EXPECT_EQ(found, c.found);
            if (c.found) {
                // A pair of powers is found from either end.
                const bool same = a == c.a && b == c.b;
                // Swapping two powers gives the same move from either side. With a run to complete
                // the direction matters, so the swapped answer is accepted only for cases of two
                // tokens.
                const bool swapped = c.tokens.size() == 2 && a == c.b && b == c.a;
                EXPECT_TRUE(same || swapped) << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
            }
            // The cells become obstacles again, or tokens of this case would offer moves to the
            // next one.
            for (const auto& [pos, code] : c.tokens) boardtest::Put(*board, pos.x, pos.y, TOKEN_FIXED);
        }
    }
}

TEST_F(MoveSearch, SearchesTheCopyBoardWhenAsked) {
    // The real board gets the same two kinds without powers, so it has no move. The two searches
    // can only differ if each looks at its own grid.
    boardtest::Put(*board, 3, 3, 0);
    boardtest::Put(*board, 4, 3, 1);
    board->CopyBoard();
    // The copy board gets tokens of its own at the two cells: two line powers.
    BoardToken row, column;
    row.SetKind(0);
    row.SetPower(POWER_ROW, false);
    column.SetKind(1);
    column.SetPower(POWER_COLUMN, false);
    board->ppCopyBoard[3][3].pToken = &row;
    board->ppCopyBoard[4][3].pToken = &column;
    EXPECT_TRUE(board->FindPossibleMove(nullptr, nullptr, true));
    EXPECT_FALSE(board->FindPossibleMove(nullptr, nullptr, false));
    // The two tokens live on the stack of this test, while the board is destroyed later. The
    // pointers are taken out so that it never touches tokens that are gone.
    board->ppCopyBoard[3][3].pToken = nullptr;
    board->ppCopyBoard[4][3].pToken = nullptr;
}

TEST_F(MoveSearch, ShufflesLeaveLockedPoweredAndObstacleTokensAlone) {
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x) boardtest::Put(*board, x, y, 0);
    // The four exceptions get kinds other than 0 and stand side by side in one row. A shuffle that
    // touched one of them would very likely change its kind within the five rounds.
    boardtest::Put(*board, 2, 2, 1)->iLock = 2;
    boardtest::Put(*board, 3, 2, 1, POWER_ROW);
    boardtest::Put(*board, 4, 2, TOKEN_OBSTACLE);
    boardtest::Put(*board, 5, 2, TOKEN_PLACEHOLDER);
    for (int round = 0; round < 5; ++round) {
        // The rounds alternate between both values of the flag, as the exceptions must hold for
        // either.
        board->ShuffleBoard(round % 2 == 0);
        EXPECT_EQ(board->GetToken(2, 2)->iKind, 1);
        EXPECT_EQ(board->GetToken(3, 2)->iKind, 1);
        EXPECT_EQ(board->GetToken(4, 2)->iKind, TOKEN_OBSTACLE);
        EXPECT_EQ(board->GetToken(5, 2)->iKind, TOKEN_PLACEHOLDER);
    }
    // The last shuffle is made with true, and only after it is the board required to be free of
    // ready runs.
    board->ShuffleBoard(true);
    EXPECT_EQ(CountLoggedWarnings(), 0);
    EXPECT_FALSE(HasReadyRun(*board));
    EXPECT_EQ(boardtest::CheckOwnership(*board), "");
}

TEST_F(MoveSearch, MorphShuffleTouchesOnlyMorphTilesOnTheCopyBoard) {
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x) boardtest::Put(*board, x, y, 0);
    boardtest::Put(*board, 3, 3, 0, POWER_BLOCK);
    // The flags are set before CopyBoard, because the shuffle works on the copy and finds its
    // morph tiles there.
    board->GetCell(3, 3)->iFlags |= CELL_MORPH;
    board->GetCell(4, 4)->iFlags |= CELL_MORPH;
    board->CopyBoard();
    bool changed = false;
    for (int round = 0; round < 12; ++round) {
        board->ShuffleMorphTokensCopyBoardSilent(false);
        // A single round may draw kind 0 again, so a change is collected over all twelve rounds
        // and not demanded of each.
        changed |= board->GetCopyToken(3, 3)->iKind != 0 || board->GetCopyToken(4, 4)->iKind != 0;
        EXPECT_EQ(board->GetCopyToken(3, 3)->iPower, POWER_BLOCK);
        // A new kind must bring the matching block picture with it, while the power itself stays.
        EXPECT_EQ(board->GetCopyToken(3, 3)->sprite.iAnim, board->GetCopyToken(3, 3)->iKind + 18);
        EXPECT_EQ(board->GetCopyToken(2, 2)->iKind, 0);
    }
    EXPECT_TRUE(changed);
}

TEST_F(LevelSetUp, HoleBordersConveyorPiecesAndPortalDirections) {
    LevelBuilder level(0, 0, {"........", ".vvvvvv.", ".vv..vv.", ".vv.vvv.", ".vvvvvv.", ".vvvvvv.", ".vvvvvv.",
                              "........"});
    level.Conveyor(2, 4, LEVEL_EXTRA_CONVEYOR_RIGHT).Conveyor(3, 4, LEVEL_EXTRA_CONVEYOR_RIGHT);
    level.Conveyor(4, 4, LEVEL_EXTRA_CONVEYOR_DOWN).Conveyor(4, 5, LEVEL_EXTRA_CONVEYOR_DOWN);
    level.Gravity(3, 2, LEVEL_GRAVITY_DOWN).Portal(3, 2, 5, 5, 2);
    ASSERT_EQ(Load(level.Bytes()), S_OK);
    // The hole at (3, 2) has tiles left and above; the hole at (4, 2) right and above.
    EXPECT_EQ(board->GetCell(3, 2)->iEdgeMask, 1 | 8);
    // The bits are 1 for a tile above, 2 right, 4 below and 8 left. This hole also has a tile
    // below it, at (4, 3), which gives the 4.
    EXPECT_EQ(board->GetCell(4, 2)->iEdgeMask, 1 | 2 | 4);
    EXPECT_EQ(board->GetCell(3, 3)->iEdgeMask, 2 | 4 | 8);
    // (0, 0) touches only the tile at (1, 1), diagonally to the lower right, which is a corner and
    // not an edge.
    EXPECT_EQ(board->GetCell(0, 0)->iCornerMask, 2);
    EXPECT_EQ(board->GetCell(2, 2)->iEdgeMask, 0);
    EXPECT_EQ(board->GetCell(2, 2)->iConveyorPiece, -1);
    struct Piece {
        int x, y, piece, flip;
    };
    // The belt runs right through (2, 4) and (3, 4) and turns down at (4, 4), so that cell gets a
    // corner piece. The cells before and after it get straight ones.
    const Piece pieces[] = {{2, 4, 0, 0}, {3, 4, 0, 0}, {4, 4, 3, 0}, {4, 5, 1, 1}};
    for (const Piece& p : pieces) {
        EXPECT_EQ(board->GetCell(p.x, p.y)->iConveyorPiece, p.piece) << p.x << ", " << p.y;
        EXPECT_EQ(board->GetCell(p.x, p.y)->iConveyorFlip, p.flip) << p.x << ", " << p.y;
    }
    EXPECT_FLOAT_EQ(board->GetCell(2, 4)->fConveyorAngle, 3.14159265f / 2.0f);
    // The entry is fed by the tile above falling down; the exit falls down.
    EXPECT_EQ(board->GetCell(3, 2)->iPortalDir, DIR_DOWN);
    EXPECT_EQ(board->GetCell(3, 3)->iPortalDir, 0);
    EXPECT_EQ(board->GetCell(5, 5)->iPortalDir, DIR_DOWN);
    EXPECT_TRUE(board->bHasConveyors);
}

TEST_F(LevelSetUp, ConveyorPieceFollowsItsNeighbours) {
    ASSERT_EQ(Load(LevelBuilder::Box(7, 7).Bytes()), S_OK);
    // Each row gives the belt's own direction, those of its four neighbours, and the piece, flip
    // and angle they must lead to.
    struct Case {
        int dir;
        int left, right, up, down;  // the neighbours' directions
        int piece, flip;
        float angle;  // 9: kept from before (set to 9 first)
    };
    const float pi = 3.14159265f;
    // A corner needs both a belt running in from the side and one that carries on ahead. With left
    // running right and down running down, a downward belt gets piece 3; without the one ahead it
    // stays the straight piece 1.
    const Case cases[] = {
        {DIR_DOWN, DIR_RIGHT, 0, 0, DIR_DOWN, 3, 0, 9.0f},  {DIR_DOWN, 0, DIR_LEFT, 0, DIR_DOWN, 2, 1, -pi / 2},
        {DIR_DOWN, DIR_RIGHT, 0, 0, 0, 1, 1, 9.0f},         {DIR_UP, DIR_RIGHT, 0, DIR_UP, 0, 5, 1, pi / 2},
        {DIR_UP, 0, DIR_LEFT, DIR_UP, 0, 4, 0, -pi},        {DIR_UP, 0, 0, 0, 0, 1, 0, 9.0f},
        {DIR_RIGHT, 0, DIR_RIGHT, 0, DIR_UP, 2, 0, -pi / 2}, {DIR_RIGHT, 0, DIR_RIGHT, DIR_DOWN, 0, 4, 1, -pi},
        {DIR_RIGHT, 0, 0, DIR_DOWN, 0, 0, 0, pi / 2},       {DIR_LEFT, DIR_LEFT, 0, 0, DIR_UP, 3, 1, 9.0f},
        {DIR_LEFT, DIR_LEFT, 0, DIR_DOWN, 0, 5, 0, pi / 2}, {DIR_LEFT, 0, 0, 0, 0, 0, 1, pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " L" << c.left << " R" << c.right << " U" << c.up
                                        << " D" << c.down);
        BoardCell* cell = board->GetCell(3, 3);
        // The flags are replaced as a whole, so the cell is a belt and nothing else. All four
        // neighbours are set in every case, which keeps one case from leaking into the next.
        cell->iFlags = CELL_CONVEYOR;
        cell->iConveyorDir = c.dir;
        // 9 is no angle the code would set, so finding it afterwards proves that the piece left
        // the angle alone.
        cell->fConveyorAngle = 9.0f;
        board->GetCell(2, 3)->iConveyorDir = c.left;
        board->GetCell(4, 3)->iConveyorDir = c.right;
        board->GetCell(3, 2)->iConveyorDir = c.up;
        // A neighbour without a belt lends its portal direction.
        board->GetCell(3, 4)->iConveyorDir = 0;
        board->GetCell(3, 4)->iPortalDir = c.down;
        board->InitConveyor(3, 3);
        EXPECT_EQ(cell->iConveyorPiece, c.piece);
        EXPECT_EQ(cell->iConveyorFlip, c.flip);
        EXPECT_FLOAT_EQ(cell->fConveyorAngle, c.angle);
    }
    // With the belt flag gone, the same call has to take the old piece away again.
    board->GetCell(3, 3)->iFlags = 0;
    board->InitConveyor(3, 3);
    EXPECT_EQ(board->GetCell(3, 3)->iConveyorPiece, -1);
}

TEST_F(LevelSetUp, PortalDirectionPrefersBeltsThenGravity) {
    ASSERT_EQ(Load(LevelBuilder::Box(7, 7).Bytes()), S_OK);
    struct Case {
        const char* name;
        int flags;
        int ownConveyor, ownGravity;
        int upConveyor, leftConveyor;
        int upGravity, belowGravity, leftGravity;
        int dir;
    };
    // An entry takes its direction from what leads into it: belts first, then the tile above, the
    // one below and the one on the left. Its own gravity does not count, so with nothing leading
    // in the result is 0. An exit looks at itself, its belt before its gravity.
    const Case cases[] = {
        {"entry under a belt running down", CELL_PORTAL_IN, 0, GRAVITY_DOWN, DIR_DOWN, 0, GRAVITY_UP, GRAVITY_UP,
         GRAVITY_DOWN, DIR_DOWN},
        {"entry beside a belt running right", CELL_PORTAL_IN, 0, GRAVITY_DOWN, 0, DIR_RIGHT, GRAVITY_DOWN,
         GRAVITY_DOWN, GRAVITY_DOWN, DIR_RIGHT},
        {"entry under a tile falling down", CELL_PORTAL_IN, 0, GRAVITY_DOWN, 0, 0, GRAVITY_DOWN, GRAVITY_UP,
         GRAVITY_RIGHT, DIR_DOWN},
        {"entry over a tile falling up", CELL_PORTAL_IN, 0, GRAVITY_DOWN, 0, 0, GRAVITY_LEFT, GRAVITY_UP,
         GRAVITY_RIGHT, DIR_UP},
        {"entry beside a tile falling right", CELL_PORTAL_IN, 0, GRAVITY_DOWN, 0, 0, GRAVITY_LEFT, GRAVITY_DOWN,
         GRAVITY_RIGHT, DIR_RIGHT},
        {"entry nothing leads into", CELL_PORTAL_IN, 0, GRAVITY_DOWN, 0, 0, GRAVITY_LEFT, GRAVITY_DOWN, GRAVITY_DOWN,
         0},
        {"exit on a belt", CELL_PORTAL_OUT, DIR_LEFT, GRAVITY_DOWN, 0, 0, GRAVITY_DOWN, GRAVITY_DOWN, GRAVITY_DOWN,
         DIR_LEFT},
        {"exit falling up", CELL_PORTAL_OUT, 0, GRAVITY_UP, 0, 0, GRAVITY_DOWN, GRAVITY_DOWN, GRAVITY_DOWN, DIR_UP},
        {"no portal", 0, 0, GRAVITY_UP, DIR_DOWN, 0, GRAVITY_DOWN, GRAVITY_DOWN, GRAVITY_DOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardCell* cell = board->GetCell(3, 3);
        cell->iFlags = c.flags;
        cell->iConveyorDir = c.ownConveyor;
        cell->iGravity = c.ownGravity;
        // 99 is no direction, so the cases that expect 0 prove that it was written and not merely
        // left over.
        cell->iPortalDir = 99;
        board->GetCell(3, 2)->iConveyorDir = c.upConveyor;
        board->GetCell(2, 3)->iConveyorDir = c.leftConveyor;
        board->GetCell(3, 2)->iGravity = c.upGravity;
        board->GetCell(3, 4)->iGravity = c.belowGravity;
        board->GetCell(2, 3)->iGravity = c.leftGravity;
        board->InitPortalDirection(3, 3);
        EXPECT_EQ(cell->iPortalDir, c.dir);
    }
}

// Truncations and byte flips of valid levels: each is refused with a warning
// or loads into a consistent board; none crashes or hangs.
TEST_F(LevelSetUp, DamagedFilesAreRefusedOrLoadCleanly) {
    std::vector<std::vector<uint8_t>> valid;
    // The first level is plain with a single task. The second brings gaps, side gravities, a
    // portal, a belt, a lock, an exit and a morph tile, so that damage also hits the rarer
    // records.
    valid.push_back(LevelBuilder::Box(9, 9).Task(0, 10).Layers(4, 4, 3).Bytes());
    {
        LevelBuilder l(1, 1, {".........", ".SSSSSSS.", ".vv.vvvv.", ".>>v<<vv.", ".vvvvv^^.", ".vvvvvvv.", "........."});
        l.Gravity(4, 3, LEVEL_GRAVITY_DOWN).Portal(4, 3, 6, 6, 1).Conveyor(3, 6, LEVEL_EXTRA_CONVEYOR_RIGHT);
        l.Lock(5, 5, 1).Token(7, 5, 7).Exit(7, 7).Task(7, 3, 4).Task(45, 5).Special(2, 5, LEVEL_SPECIAL_MORPH);
        valid.push_back(l.Bytes());
    }
    // The generator has a fixed seed of its own, so the same damaged files come up on every run
    // and a failure can be repeated.
    std::mt19937 rng(2024);
    int refused = 0, loaded = 0;
    for (const std::vector<uint8_t>& original : valid) {
        std::vector<std::vector<uint8_t>> damaged;
        // The cuts sit on the borders of the layout: an empty file, one byte short of the 18-byte
        // header, exactly the header, and 30, one byte short of the end of the first task record.
        for (size_t cut : {size_t(0), size_t(1), size_t(17), size_t(18), size_t(30), original.size() / 2,
                           original.size() - 1})
            damaged.emplace_back(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(cut));
        for (int i = 0; i < 150; ++i) {
            std::vector<uint8_t> bytes = original;
            const int flips = 1 + static_cast<int>(rng() % 12);
            for (int f = 0; f < flips; ++f) {
                // Mostly the header, tasks and rectangle; sometimes any byte.
                const size_t at = (rng() % 3 == 0) ? rng() % bytes.size() : rng() % 40;
                bytes[at] = static_cast<uint8_t>(rng());
            }
            damaged.push_back(bytes);
        }
        for (const std::vector<uint8_t>& bytes : damaged) {
            TempFolder caseFolder;
            const HRESULT hr = Load(bytes);
            ASSERT_EQ(boardtest::CheckOwnership(*board), "");
            if (FAILED(hr)) {
                ++refused;
                // A refusal without a word in the log would leave no trace of why the level is
                // missing.
                ASSERT_GE(CountLoggedWarnings(), 1);
                ASSERT_EQ(board->ppBoard, nullptr);
                // A refused level has no grid, so the play steps below are skipped for it.
                continue;
            }
            ++loaded;
            // These limits guard later accesses: the task list has a fixed size, and colours are
            // drawn from a range that must be neither empty nor above 6.
            ASSERT_LE(board->iTaskCount, MAX_TASKS);
            ASSERT_GE(board->iColourCount, 1);
            ASSERT_LE(board->iColourCount, 6);
            // A few frames of falls and matches on whatever loaded, with the
            // moving tokens landing at once.
            for (int frame = 0; frame < 5; ++frame) {
                // The frame goes in the order of play: matches first, then falls into the gaps
                // they left. Landing comes after both, as moving tokens would otherwise never be
                // at rest for the next frame.
                board->ResolveMatches();
                board->ApplyGravity();
                for (int x = 0; x < BOARD_SIZE; ++x)
                    for (int y = 0; y < BOARD_SIZE; ++y)
                        if (BoardToken* t = board->GetToken(x, y); t && t->iState == TOKEN_MOVING) t->iState = 0;
                // Matches and falls may have changed which cells hold fixed tokens, so the links
                // are worked out again before the next frame uses them.
                board->BuildFallGraph();
                ASSERT_EQ(boardtest::CheckOwnership(*board), "");
            }
            // The answer does not matter here; the search only has to come to an end on any board
            // that loaded.
            board->FindPossibleMove(nullptr, nullptr, false);
        }
    }
    // Both outcomes must occur, or the damage was too heavy or too light to test the other path at
    // all.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

} // namespace
