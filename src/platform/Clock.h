#pragma once
// Monotonic time for frame timing and the tick count.

#include <cstdint>

namespace plat {

// Seconds since an arbitrary fixed start, monotonic.
double NowSeconds();

// Milliseconds since the process started, wrapping like a 32-bit tick count.
uint32_t TickCountMs();

// Sleeps the calling (only) thread.
void SleepMs(uint32_t ms);

} // namespace plat
