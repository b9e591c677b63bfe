// Level summaries: which tasks of a level file are listed, the layer goals
// derived from the cells, and the checks on summary.lev.

#include "board/LevelFile.h"
#include "game/LevelSummary.h"
#include "support/BoardTestUtil.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Tasks = std::vector<std::pair<int32_t, int32_t>>;

struct SummaryCase {
    const char* name;
    std::vector<LevelFileTask> tasks;
    int layeredCells;    // cells with one layer (tile byte 2), row by row from (1, 1)
    int morphCells;      // of those, the first ones marked as morph tiles
    int doubleLayered;   // further cells with two layers (tile byte 3), not morph
    Tasks expected;
};

// Fills the inner 7 by 7 cells row by row and leaves the border as PlainLevel made it. Single
// layers come first, then double ones; with 4 and 3, cells 1 to 4 of the first row get byte 2 and
// cells 5 to 7 get byte 3. There is room for 49 layered cells, and a case asking for more would be
// cut short without notice.
LevelDescription MakeLevel(const SummaryCase& c) {
    LevelDescription level = boardtest::PlainLevel(9, 9, 4, true);
    level.tasks = c.tasks;
    int placed = 0;
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x) {
            LevelFileCell& cell = level.Cell(x, y);
            if (placed < c.layeredCells) {
                cell.tile = 2;
                if (placed < c.morphCells) cell.special = 9;
            } else if (placed < c.layeredCells + c.doubleLayered) {
                cell.tile = 3;
            }
            ++placed;
        }
    return level;
}

// A task is listed when its fourth value is 1 and its kind is not one of 42 to 45. The derived
// goals follow, kind 46 before kind 40. In "morph and plain layers" kind 40 is 4 + 3 * 2 = 10, so
// the morph cells' layers count there too, yet a level with morph cells alone gets no kind 40.
TEST(LevelSummary, ListsShownGoalsAndDerivedLayerTasks) {
    const SummaryCase cases[] = {
        {"collect and layers", {{7, 5, 2, 1}, {42, 20000, 0, 0}}, 12, 0, 0, {{7, 5}, {40, 12}}},
        {"morph tiles only", {}, 6, 6, 0, {{46, 6}}},
        {"morph and plain layers", {{3, 20, 0, 1}}, 4, 2, 3, {{3, 20}, {46, 2}, {40, 10}}},
        {"rules are never listed, even shown", {{43, 5, 3, 1}, {44, 4, 2, 1}, {45, 6, 0, 1}, {42, 100, 0, 1}}, 0, 0,
         0, {}},
        {"hidden goal is not listed", {{0, 30, 0, 0}, {1, 30, 0, 1}}, 0, 0, 0, {{1, 30}}},
        {"no tasks, no layers", {}, 0, 0, 0, {}},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = WriteLevelFile(MakeLevel(c));
        LevelSummary s;
        ASSERT_TRUE(SummariseLevelFile(bytes, &s));
        // Stops the test on a mismatch, because the loop below indexes the expected list by this
        // count.
        ASSERT_EQ(s.count, static_cast<int32_t>(c.expected.size()));
        for (int i = 0; i < s.count; ++i) {
            EXPECT_EQ(s.kind[i], c.expected[i].first) << "task " << i;
            EXPECT_EQ(s.target[i], c.expected[i].second) << "task " << i;
        }
    }
}

// Ten shown tasks and a layer goal would need eleven entries. The tenth file task, kind 9 with
// target 19, gives way to the goal for the five layered cells.
TEST(LevelSummary, NeverHoldsMoreThanTenTasks) {
    SummaryCase c{"full", {}, 5, 0, 0, {}};
    for (int i = 0; i < 10; ++i) c.tasks.push_back({static_cast<uint32_t>(i), 10u + i, 0, 1});
    LevelSummary s;
    ASSERT_TRUE(SummariseLevelFile(WriteLevelFile(MakeLevel(c)), &s));
    ASSERT_EQ(s.count, 10);
    // The level file keeps room for the layer goal, so it is the last one.
    EXPECT_EQ(s.kind[9], 40);
    EXPECT_EQ(s.target[9], 5);
}

TEST(LevelSummary, RefusedLevelFileGivesNoTasks) {
    SummaryCase c{"short", {{7, 5, 2, 1}}, 3, 0, 0, {}};
    std::vector<uint8_t> bytes = WriteLevelFile(MakeLevel(c));
    bytes.resize(bytes.size() - 1);
    LevelSummary s;
    // Starts at a nonzero count so that the 0 below must have been written by the refusal.
    s.count = 4;
    EXPECT_FALSE(SummariseLevelFile(bytes, &s));
    EXPECT_EQ(s.count, 0);
}

// A record is 84 bytes: ten kinds, ten targets from offset 40 and the count at 80, four bytes
// each; 160 records make 13440. Filling the last target of level 159 checks that the round trip
// reaches the end of the file.
TEST(LevelSummary, FileRoundTripsAndRefusesBadSizesAndCounts) {
    std::vector<LevelSummary> summaries(SUMMARY_LEVEL_COUNT);
    summaries[0].count = 2;
    summaries[0].kind[0] = 7;
    summaries[0].target[0] = 5;
    summaries[0].kind[1] = 40;
    summaries[0].target[1] = 12;
    summaries[159].count = 10;
    summaries[159].target[9] = 99;
    const std::vector<uint8_t> bytes = WriteSummaryFile(summaries);
    ASSERT_EQ(bytes.size(), 13440u);
    EXPECT_EQ(bytes[80], 2);  // task count at offset 80 of the first record
    EXPECT_EQ(bytes[40], 5);  // first target at offset 40

    std::vector<LevelSummary> loaded(SUMMARY_LEVEL_COUNT);
    ASSERT_TRUE(ParseSummaryFile(bytes, loaded));
    EXPECT_EQ(loaded[0].count, 2);
    EXPECT_EQ(loaded[0].kind[1], 40);
    EXPECT_EQ(loaded[159].target[9], 99);

    struct Bad {
        const char* name;
        size_t size;
        int patchLevel;  // -1 none
        int32_t count;
    };
    const Bad bad[] = {
        {"one byte short", 13439, -1, 0},
        {"one byte long", 13441, -1, 0},
        {"empty", 0, -1, 0},
        {"count above ten", 13440, 17, 11},
        {"negative count", 13440, 3, -1},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::vector<uint8_t> file = bytes;
        file.resize(b.size, 0);
        if (b.patchLevel >= 0) {
            // For level 17 this is 17 * 84 + 80 = 1508. The count is written low byte first, and
            // going through uint32_t turns -1 into four 0xFF bytes.
            const size_t at = b.patchLevel * LEVEL_SUMMARY_BYTES + 80;
            for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(b.count) >> (8 * i));
        }
        std::vector<LevelSummary> target(SUMMARY_LEVEL_COUNT);
        // Level 0 holds a valid count of 2 in the file, so finding 7 afterwards shows that no
        // record was stored, even when the bad one is level 17 and those before it are good.
        target[0].count = 7;
        EXPECT_FALSE(ParseSummaryFile(file, target));
        EXPECT_EQ(target[0].count, 7) << "a refused file leaves the summaries as they were";
    }
}

} // namespace
