/*
 * Measures monotonic time from one start point taken at static initialisation, and sleeps.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace plat {
namespace {
const auto g_start = std::chrono::steady_clock::now();
}

double NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

uint32_t TickCountMs() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start);
    // Keeps the low 32 bits: the count wraps after 4294967296 ms, about 49.7 days.
    return static_cast<uint32_t>(ms.count());
}

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace plat
