/*
 * Feeds chosen frame times to a bank of periodic timers and checks which periods fire and how much
 * time each one keeps. Slot i stands for i times the step, so a bank built with 3000 and 10 has
 * 300 slots, for 0 to 2990 ms. Update adds the frame time and sets the flags; Fired and Elapsed
 * then read that state until the next Update.
 */
#include "core/TickBank.h"

#include <gtest/gtest.h>

namespace {

TEST(TickBankTest, OneFrameSetsFlagsAndKeepsRemainders) {
    CTickBank bank(3000, 10);
    ASSERT_EQ(bank.count, 300);
    bank.Update(0.025f);
    // In a 25 ms frame the 10 ms slot drops two whole periods and the 20 ms slot one, so both keep
    // 5 ms. The 30 ms slot has not come due and keeps all 25 ms.
    struct Case {
        int periodMs;
        bool fired;
        float kept;
    } cases[] = {
        {10, true, 0.005f},
        {20, true, 0.005f},
        {30, false, 0.025f},
        {2990, false, 0.025f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bank.Fired(c.periodMs), c.fired) << c.periodMs;
        EXPECT_NEAR(bank.Elapsed(c.periodMs), c.kept, 1e-6f) << c.periodMs;
        EXPECT_EQ(bank.flags[c.periodMs / 10], c.fired ? 1 : 0);
    }
}

TEST(TickBankTest, FlagLastsOneFrameAndSlotZeroNeverFires) {
    CTickBank bank(3000, 10);
    bank.Update(0.015f);
    EXPECT_TRUE(bank.Fired(10));
    // The 10 ms slot kept 5 ms from the first frame; 1 ms more makes 6, so it is not due and its
    // flag must drop.
    bank.Update(0.001f);
    EXPECT_FALSE(bank.Fired(10));
    EXPECT_FALSE(bank.Fired(0));
    EXPECT_FLOAT_EQ(bank.Elapsed(0), 0.0f);
}

TEST(TickBankTest, LongFrameReportsOnePeriodAndKeepsOnlyTheRemainder) {
    CTickBank bank(3000, 10);
    bank.Update(1.234f);
    EXPECT_TRUE(bank.Fired(10));
    EXPECT_LT(bank.Elapsed(10), 0.01f);
    EXPECT_TRUE(bank.Fired(500));
    EXPECT_NEAR(bank.Elapsed(500), 0.234f, 1e-4f);
    EXPECT_FALSE(bank.Fired(2000));
    EXPECT_NEAR(bank.Elapsed(2000), 1.234f, 1e-6f);
}

TEST(TickBankTest, PeriodsCountGameTimeAcrossFrames) {
    CTickBank bank(3000, 10);
    struct Case {
        int periodMs;
        int expectedFires;
    } cases[] = {{500, 40}, {1000, 20}, {250, 80}, {40, 500}};
    int fires[4] = {};
    for (int frame = 0; frame < 1000; ++frame) {  // 20 s of 20 ms frames
        bank.Update(0.02f);
        for (int i = 0; i < 4; ++i) fires[i] += bank.Fired(cases[i].periodMs);
    }
    // Accumulated float error can push a firing into the next frame, hence the tolerance of one.
    // For 500 ms, 20 s gives 40 firings.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(fires[i], cases[i].expectedFires, 1) << cases[i].periodMs;
}

TEST(TickBankTest, OutsideTheBankReadsAsNothing) {
    CTickBank bank(3000, 10);
    bank.Update(5.0f);
    EXPECT_FALSE(bank.Fired(3000));
    EXPECT_FALSE(bank.Fired(-10));
    EXPECT_FLOAT_EQ(bank.Elapsed(99999), 0.0f);
}

TEST(TickBankTest, BankWithFewerThanTwoSlotsDoesNothing) {
    // 10 / 10 leaves only slot zero, which has no period to count, so its accumulator must stay at
    // zero.
    CTickBank bank(10, 10);
    EXPECT_EQ(bank.count, 1);
    bank.Update(1.0f);
    EXPECT_FLOAT_EQ(bank.accumulators[0], 0.0f);
}

TEST(TickBankTest, AbsurdFrameTimeDoesNotHang) {
    CTickBank bank(3000, 10);
    // In float, 1e9 minus 0.01 is still 1e9, so taking periods off one at a time would never
    // finish.
    bank.Update(1.0e9f);
    EXPECT_TRUE(bank.Fired(10));
    EXPECT_LT(bank.Elapsed(10), 0.01f);
    // Infinity or NaN left in the slot would fail the less-than check below.
    bank.Update(std::numeric_limits<float>::infinity());
    EXPECT_LT(bank.Elapsed(10), 0.01f);
}

TEST(TickBankTest, GlobalBankHas300SlotsOf10Ms) {
    EXPECT_EQ(g_TickBank.count, 300);
    EXPECT_EQ(g_TickBank.periodMs, 10);
    EXPECT_FLOAT_EQ(g_TickBank.periodSeconds, 0.01f);
}

} // namespace
