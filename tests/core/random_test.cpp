/*
 * Checks the generator against fixed outputs and against a separate reference implementation, then
 * the smaller 15-bit generator. Next(n) reduces a 32-bit word modulo n, so the reference's words
 * are reduced the same way before comparing. Further tests fix the unseeded state, a bound of zero
 * and seeding from the clock. Rand15 takes its seed through the free function SRand15, so its
 * tests seed first.
 */
#include "core/RandomGenerator.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// An independent transcription of the 1998 reference generator (sgenrand and
// genrand), kept deliberately close to its original text.
class Reference1998 {
public:
    // unsigned long may have 64 bits, so each product is masked to 32. The loop leaves mti at N,
    // which makes the first genrand build a new block before it returns a word.
    explicit Reference1998(unsigned long seed) {
        mt[0] = seed & 0xffffffffUL;
        for (mti = 1; mti < N; mti++) mt[mti] = (69069 * mt[mti - 1]) & 0xffffffffUL;
    }
    unsigned long genrand() {
        // Indexed by the low bit of y: the constant is mixed in when y is odd, nothing when it is
        // even.
        static const unsigned long mag01[2] = {0x0UL, 0x9908b0dfUL};
        unsigned long y;
        if (mti >= N) {
            int kk;
            for (kk = 0; kk < N - M; kk++) {
                y = (mt[kk] & 0x80000000UL) | (mt[kk + 1] & 0x7fffffffUL);
                mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            // From kk = 227 on, kk + M would pass the end, so the index wraps to words already
            // renewed in this pass: kk = 227 uses mt[0].
            for (; kk < N - 1; kk++) {
                y = (mt[kk] & 0x80000000UL) | (mt[kk + 1] & 0x7fffffffUL);
                mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 0x1];
            }
            // The last word pairs with mt[0], which the first loop has already replaced.
            y = (mt[N - 1] & 0x80000000UL) | (mt[0] & 0x7fffffffUL);
            mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 0x1];
            mti = 0;
        }
        y = mt[mti++];
        // These steps scramble only the returned copy; the stored word stays as it is for the next
        // block.
        y ^= (y >> 11);
        y ^= (y << 7) & 0x9d2c5680UL;
        y ^= (y << 15) & 0xefc60000UL;
        y ^= (y >> 18);
        return y & 0xffffffffUL;
    }

private:
    static constexpr int N = 624, M = 397;
    unsigned long mt[N];
    int mti;
};

constexpr uint32_t kFullRange = 0xffffffffu;  // Next(n) is the word mod n; this keeps all but the top value

TEST(RandomGeneratorTest, MatchesKnownOutputsOfTheReferenceForSeed4357) {
    CRandomGenerator g;
    g.Seed(4357);
    const uint32_t expected[] = {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u};
    for (uint32_t e : expected) EXPECT_EQ(g.Next(kFullRange), e % kFullRange);
}

TEST(RandomGeneratorTest, MatchesKnownOutputsForAClockStyleSeed) {
    CRandomGenerator g;
    g.Seed(1766102400u);  // 2025-12-19 00:00:00 UTC
    const uint32_t expected[] = {2412244649u, 1901270020u, 2500751524u, 653265176u, 260029643u};
    for (uint32_t e : expected) EXPECT_EQ(g.Next(kFullRange), e);
    // The same seed again, so each value is the matching word modulo 6: 2412244649 gives 5 and
    // 1901270020 gives 4.
    CRandomGenerator colours;
    colours.Seed(1766102400u);
    const uint32_t dice[] = {5, 4, 4, 2, 5, 3, 2, 4, 2, 0};
    for (uint32_t d : dice) EXPECT_EQ(colours.Next(6), d);
}

TEST(RandomGeneratorTest, FollowsTheReferenceAcrossSeveralBlocks) {
    // Seed 0 fills the reference table with zeros, so each of its draws is 0 and the generator
    // must agree.
    const uint32_t seeds[] = {0u, 1u, 4357u, 0xDEADBEEFu, 1766102400u};
    for (uint32_t seed : seeds) {
        CRandomGenerator g;
        g.Seed(seed);
        Reference1998 ref(seed);
        // With 624 words to a block, 2000 draws cross into a new one at 624, 1248 and 1872.
        for (int i = 0; i < 2000; ++i) {
            const uint32_t want = static_cast<uint32_t>(ref.genrand());
            ASSERT_EQ(g.Next(1000003u), want % 1000003u) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(RandomGeneratorTest, UnseededGeneratorBehavesAsSeed4357) {
    CRandomGenerator unseeded, seeded;
    // Index 625 marks a generator that was never seeded, as opposed to 624 for one seeded but not
    // yet drawn from.
    EXPECT_EQ(unseeded.index, 625);
    EXPECT_EQ(unseeded.lastSeed, 1);
    seeded.Seed(4357);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(unseeded.Next(97), seeded.Next(97)) << i;
}

// A bound of zero returns 0 without a division and without using up a word, so a and b stay in
// step.
TEST(RandomGeneratorTest, NextOfZeroDrawsNothing) {
    CRandomGenerator a, b;
    a.Seed(99);
    b.Seed(99);
    EXPECT_EQ(a.Next(0), 0u);
    EXPECT_EQ(a.Next(0), 0u);
    EXPECT_EQ(a.index, 624);  // not even the block regeneration happened
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Next(1000), b.Next(1000));
    CRandomGenerator unseeded;
    EXPECT_EQ(unseeded.Next(0), 0u);
    EXPECT_EQ(unseeded.index, 625);
}

TEST(RandomGeneratorTest, SeedFromClockUsesTheCalendarSeconds) {
    CRandomGenerator g;
    // The clock may tick during the call, so the seed is checked against a reading on either side.
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    g.SeedFromClock();
    const auto after = static_cast<uint32_t>(std::time(nullptr));
    const auto seed = static_cast<uint32_t>(g.lastSeed);
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    Reference1998 ref(seed);
    EXPECT_EQ(g.Next(kFullRange), static_cast<uint32_t>(ref.genrand()) % kFullRange);
}

TEST(Rand15Test, ClassicSequenceWithSrandSemantics) {
    SRand15(1);
    const int expected[] = {16838, 5758, 10113, 17515, 31051};
    for (int e : expected) EXPECT_EQ(Rand15(), e);
    SRand15(12345);
    const int seeded[] = {21468, 9988, 22117};
    for (int e : seeded) EXPECT_EQ(Rand15(), e);
}

TEST(Rand15Test, StaysWithin15Bits) {
    // A seed from the clock lets separate runs cover different stretches of the sequence.
    SRand15(static_cast<unsigned>(std::time(nullptr)));
    int highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = Rand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RAND15_MAX);
        if (v > highest) highest = v;
    }
    // Guards against a range that is too narrow: with 14 bits the highest value would be 16383.
    EXPECT_GT(highest, 32000);
}

} // namespace
