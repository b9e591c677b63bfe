#pragma once
// The goals of one level as the map and the level windows show them, and
// summary.lev, the cache of the 160 summaries built once from the level
// files: 160 records of 84 bytes (int32 kind[10], int32 target[10], int32
// count), little-endian, nothing else.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int SUMMARY_MAX_TASKS = 10;
inline constexpr size_t LEVEL_SUMMARY_BYTES = 84;
inline constexpr int SUMMARY_LEVEL_COUNT = 160;
inline constexpr size_t SUMMARY_FILE_BYTES = LEVEL_SUMMARY_BYTES * SUMMARY_LEVEL_COUNT;  // 13,440

struct LevelSummary {
    int32_t kind[SUMMARY_MAX_TASKS] = {};
    int32_t target[SUMMARY_MAX_TASKS] = {};
    int32_t count = 0;  // entries at and beyond count are undefined
};

// The summary of one level file's bytes: its shown tasks other than the
// score, countdown and spawn rules, then the morph-layer and layer goals the
// board derives at load. False (task count 0) when the level file is refused.
bool SummariseLevelFile(std::span<const uint8_t> bytes, LevelSummary* out);

std::vector<uint8_t> WriteSummaryFile(std::span<const LevelSummary> summaries);
// False, with a logged warning and the summaries untouched, unless the file
// is exactly 13,440 bytes with every task count in 0..10.
bool ParseSummaryFile(std::span<const uint8_t> bytes, std::span<LevelSummary> summaries);
