/*
 * Reduces a parsed level to its short list of goals and stores arrays of such lists as fixed-size
 * binary records. Goals come first from the level's own task list, then from a pass over the grid
 * that adds up tile layers. Writer and parser walk the fields in the same order, so a change to
 * one needs the same change in the other and in LEVEL_SUMMARY_BYTES.
 */
#include "game/LevelSummary.h"

#include "board/LevelFile.h"
#include "core/ByteReader.h"
#include "core/Logger.h"

namespace {

// Task kinds that are rules rather than goals: target score, countdowns and
// the obstacle spawn rule.
bool IsRuleTask(uint32_t kind) {
    return kind >= 42 && kind <= 45;
}

constexpr int32_t TASK_KIND_LAYERS = 40;
constexpr int32_t TASK_KIND_MORPH_LAYERS = 46;
constexpr int8_t SPECIAL_MORPH = 9;

void Append(LevelSummary* s, int32_t kind, int32_t target) {
    // Goals past the tenth are dropped silently; the derived layer goals are appended last, so
    // they are the first to go.
    if (s->count >= SUMMARY_MAX_TASKS) return;
    s->kind[s->count] = kind;
    s->target[s->count] = target;
    ++s->count;
}

} // namespace

bool SummariseLevelFile(std::span<const uint8_t> bytes, LevelSummary* out) {
    *out = LevelSummary();
    LevelDescription level;
    if (!ParseLevelFile(bytes, &level)) return false;
    for (const LevelFileTask& t : level.tasks)
        if (!IsRuleTask(t.kind) && t.shown != 0) Append(out, static_cast<int32_t>(t.kind), static_cast<int32_t>(t.value1));

    int32_t allLayers = 0;
    int32_t morphLayers = 0;
    for (int y = 0; y < LEVEL_GRID; ++y)
        for (int x = 0; x < LEVEL_GRID; ++x) {
            const LevelFileCell& c = level.Cell(x, y);
            // A tile value of 3 holds two layers; 1 holds none, and 0 gives -1, which the checks
            // below leave out.
            const int layers = static_cast<int>(c.tile) - 1;
            if (layers > 0) allLayers += layers;
            if (c.special == SPECIAL_MORPH && layers > 0) morphLayers += layers;
        }
    if (morphLayers > 0) Append(out, TASK_KIND_MORPH_LAYERS, morphLayers);
    // The total includes the morph cells: 4 morph layers and 6 others give targets 4 and 10. When
    // all layers are morph layers, this second goal is left out.
    if (allLayers > morphLayers) Append(out, TASK_KIND_LAYERS, allLayers);
    return true;
}

std::vector<uint8_t> WriteSummaryFile(std::span<const LevelSummary> summaries) {
    ByteWriter w;
    for (const LevelSummary& s : summaries) {
        // All ten slots are written whatever the count, which keeps each record at 40 + 40 + 4
        // bytes.
        for (int32_t k : s.kind) w.I32(k);
        for (int32_t t : s.target) w.I32(t);
        w.I32(s.count);
    }
    return w.bytes();
}

bool ParseSummaryFile(std::span<const uint8_t> bytes, std::span<LevelSummary> summaries) {
    if (bytes.size() != LEVEL_SUMMARY_BYTES * summaries.size()) {
        LogError(-2, __FILE__, __LINE__, L"summary.lev refused: %d bytes instead of %d", static_cast<int>(bytes.size()),
                 static_cast<int>(LEVEL_SUMMARY_BYTES * summaries.size()));
        return false;
    }
    // Records are read into a temporary, so a bad count in a late record cannot leave the caller
    // with half a table.
    std::vector<LevelSummary> parsed(summaries.size());
    ByteReader r(bytes);
    for (size_t i = 0; i < parsed.size(); ++i) {
        LevelSummary& s = parsed[i];
        for (int32_t& k : s.kind) k = r.I32();
        for (int32_t& t : s.target) t = r.I32();
        s.count = r.I32();
        if (s.count < 0 || s.count > SUMMARY_MAX_TASKS) {
            LogError(-2, __FILE__, __LINE__, L"summary.lev refused: level %d has %d tasks", static_cast<int>(i), s.count);
            return false;
        }
    }
    std::copy(parsed.begin(), parsed.end(), summaries.begin());
    return true;
}
