#pragma once
// The board's random generator (the Mersenne Twister MT19937 in its 1998
// reference form with sgenrand seeding, so a seed replays the same board), and
// the 15-bit rand used wherever cosmetic randomness calls for the C library's
// rand (glibc's rand is 31-bit, which breaks the game's arithmetic).

#include <cstdint>

inline constexpr int MT_STATE_WORDS = 624;

class CRandomGenerator {
public:
    CRandomGenerator() = default;  // last seed 1, never seeded

    // state[0] = s, state[i] = state[i-1] * 69069 (32-bit wrap).
    void Seed(uint32_t seed);
    // Seed with the low 32 bits of the calendar time in seconds.
    void SeedFromClock();
    // A value in 0..n-1 (the tempered word modulo n); n = 0 returns 0 and draws
    // nothing. An unseeded generator seeds itself with 4357 first.
    uint32_t Next(uint32_t n);

    int32_t lastSeed = 1;
    uint32_t state[MT_STATE_WORDS] = {};
    int32_t index = MT_STATE_WORDS + 1;  // 624: regenerate at the next draw; 625: never seeded

private:
    void Regenerate();
};

extern CRandomGenerator g_Random;

// The C-library-style rand: values 0..RAND15_MAX, srand semantics (seed 1
// until SRand15 is called; the same seed replays the same values).
inline constexpr int RAND15_MAX = 32767;
int Rand15();
void SRand15(unsigned seed);
