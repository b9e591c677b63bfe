#pragma once
// A bank of periodic flags in game time: slot i raises its flag in a frame in
// which a period of i ticks ended, so drawers and updaters can act once per
// period without timers of their own. Index by the wanted period:
// flags[periodMs / tickMs], accumulators[periodMs / tickMs].

#include <cstdint>

class CTickBank {
public:
    // count = totalMs / tickMs slots, all zeroed.
    CTickBank(int totalMs, int tickMs);
    CTickBank(const CTickBank&) = delete;
    CTickBank& operator=(const CTickBank&) = delete;
    ~CTickBank();

    // Advances every slot by dt seconds (the clamped frame time). A frame
    // longer than a period raises the flag once and keeps the remainder.
    void Update(float dt);

    // Did a period of periodMs end in this frame? False outside the bank.
    bool Fired(int periodMs) const;
    // Seconds gathered into the current period of periodMs; 0 outside the bank.
    float Elapsed(int periodMs) const;

    float periodSeconds;
    int32_t periodMs;
    int32_t count;
    float* accumulators;
    uint8_t* flags;

private:
    int SlotOf(int ms) const;
};

// 300 slots of 10 ms.
extern CTickBank g_TickBank;
