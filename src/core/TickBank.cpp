/*
 * Counts time per slot and raises a flag where a period ended. Update clears each flag from slot 1
 * up before raising it again, so Fired speaks for the latest Update only, while Elapsed reads the
 * remainder it left.
 */
#include "core/TickBank.h"

#include <cmath>

CTickBank g_TickBank(3000, 10);

CTickBank::CTickBank(int totalMs, int tickMs)
    : periodSeconds(static_cast<float>(tickMs) / 1000.0f),
      periodMs(tickMs),
      count(tickMs > 0 && totalMs > 0 ? totalMs / tickMs : 0),
      accumulators(new float[count > 0 ? count : 1]()),
      flags(new uint8_t[count > 0 ? count : 1]()) {}

CTickBank::~CTickBank() {
    delete[] accumulators;
    delete[] flags;
}

void CTickBank::Update(float dt) {
    if (count < 2) return;
    // Slot 0 has a period of zero, on which the subtraction below would never end.
    for (int i = 1; i < count; ++i) {
        accumulators[i] += dt;
        flags[i] = 0;
        const float p = static_cast<float>(i) * periodSeconds;
        // A time that is not a number or absurdly long must not spin here.
        if (!std::isfinite(accumulators[i])) accumulators[i] = 0.0f;
        // For a far overshoot one fmod replaces many subtractions.
        if (accumulators[i] >= 64.0f * p) {
            accumulators[i] = std::fmod(accumulators[i], p);
            flags[i] = 1;
        }
        // One report per frame at most; a long frame keeps only the remainder.
        while (accumulators[i] >= p) {
            accumulators[i] -= p;
            flags[i] = 1;
        }
    }
}

int CTickBank::SlotOf(int ms) const {
    if (periodMs <= 0 || ms < 0) return -1;
    // Rounds down: with 10 ms ticks, 25 ms reads the 20 ms slot.
    const int slot = ms / periodMs;
    return slot < count ? slot : -1;
}

bool CTickBank::Fired(int ms) const {
    const int slot = SlotOf(ms);
    return slot >= 0 && flags[slot] != 0;
}

float CTickBank::Elapsed(int ms) const {
    const int slot = SlotOf(ms);
    return slot >= 0 ? accumulators[slot] : 0.0f;
}
