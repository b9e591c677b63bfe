/*
 * Provides two separate pseudo-random sources: a Mersenne Twister object and a small linear
 * congruential generator behind Rand15. Seed fills the state and sets index to its end, so the
 * next draw makes Next call Regenerate; later draws take one word each until the state is used up
 * again.
 */
#include "core/RandomGenerator.h"

#include <ctime>

namespace {

constexpr int kN = MT_STATE_WORDS;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr uint32_t kTemperingB = 0x9d2c5680u;
constexpr uint32_t kTemperingC = 0xefc60000u;
constexpr uint32_t kDefaultSeed = 4357;

inline uint32_t Twist(uint32_t upper, uint32_t lower, uint32_t far) {
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

uint32_t g_rand15Next = 1;

} // namespace

void CRandomGenerator::Seed(uint32_t seed) {
    state[0] = seed;
    for (int i = 1; i < kN; ++i) state[i] = state[i - 1] * 69069u;
    index = kN;
    lastSeed = static_cast<int32_t>(seed);
}

void CRandomGenerator::SeedFromClock() {
    Seed(static_cast<uint32_t>(static_cast<unsigned long long>(std::time(nullptr))));
}

void CRandomGenerator::Regenerate() {
    int k = 0;
    for (; k < kN - kM; ++k) state[k] = Twist(state[k], state[k + 1], state[k + kM]);
    // From here k + kM would pass the end of the state, so the index wraps to words already
    // renewed in this pass.
    for (; k < kN - 1; ++k) state[k] = Twist(state[k], state[k + 1], state[k + (kM - kN)]);
    state[kN - 1] = Twist(state[kN - 1], state[0], state[kM - 1]);
    index = 0;
}

uint32_t CRandomGenerator::Next(uint32_t n) {
    if (n == 0) return 0;
    if (index >= kN || index < 0) {
        if (index != kN) Seed(kDefaultSeed);
        Regenerate();
    }
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & kTemperingB;
    y ^= (y << 15) & kTemperingC;
    y ^= y >> 18;
    return y % n;
}

int Rand15() {
    g_rand15Next = g_rand15Next * 1103515245u + 12345u;
    // Takes bits 16 to 30, giving 0 to 32767; from the initial state 1 the first result is 16838.
    return static_cast<int>((g_rand15Next / 65536u) % 32768u);
}

void SRand15(unsigned seed) {
    g_rand15Next = seed;
}
