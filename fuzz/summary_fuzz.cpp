// summary.lev: the level summary reader; what it accepts writes back whole.

#include "FuzzSupport.h"

#include "game/LevelSummary.h"

#include <array>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    std::array<LevelSummary, SUMMARY_LEVEL_COUNT> summaries{};
    if (!ParseSummaryFile(std::span<const uint8_t>(data, size), summaries)) return 0;
    for (const LevelSummary& s : summaries)
        if (s.count < 0 || s.count > SUMMARY_MAX_TASKS) fuzz::Fail("a summary task count out of range");
    // Only the length is compared, not the bytes: an accepted file must be exactly as long as what
    // the writer produces, so a reader that let extra trailing bytes through would fail here.
    if (WriteSummaryFile(summaries).size() != size) fuzz::Fail("a summary written back has another size");
    return 0;
}
