/*
 * Checks small helpers for time text, rectangle hits, clamping, easing curves and angles, mostly
 * with tables of inputs and expected results. The forms of the point-in-rectangle test run over
 * one table, so they have to agree at the edges. The mouse test sets the two globals defined here
 * before it asks about a rectangle.
 */
#include "core/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

// IsMouseInRect reads the framework's mouse position; the test provides it.
int g_iMouseX = 0;
int g_iMouseY = 0;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(FormatTimeTest, MinutesBelowAnHourElseHours) {
    // Seconds are rounded down: 59.99 stays 0:59, 3599.5 stays below the hour and -0.5 goes to -1.
    // Minutes are padded only after an hour: 3725 s is 1 h, 2 min and 5 s, giving 1:02:05.
    struct Case {
        float seconds;
        const wchar_t* text;
    } cases[] = {
        {0.0f, L"0:00"},        {59.99f, L"0:59"},      {75.9f, L"1:15"},      {600.0f, L"10:00"},
        {3599.5f, L"59:59"},    {3600.0f, L"1:00:00"},  {3725.0f, L"1:02:05"}, {36000.0f, L"10:00:00"},
        {-0.5f, L"0:-1"},
    };
    for (const Case& c : cases) {
        // The old content makes a call that writes nothing fail the comparison.
        wchar_t buf[32] = L"junk";
        FormatTime(buf, 32, c.seconds);
        EXPECT_STREQ(buf, c.text) << c.seconds;
    }
}

TEST(FormatTimeTest, TooSmallBufferIsLeftEmpty) {
    wchar_t buf[4] = L"abc";
    FormatTime(buf, 4, 3725.0f);
    EXPECT_STREQ(buf, L"");
    FormatTime(buf, 5, 75.0f);  // "1:15" fits exactly with its terminator
    EXPECT_STREQ(buf, L"1:15");
}

TEST(PointInRectTest, EdgesAreInsideOnAllFourSides) {
    // A side of length 10 from 0 covers 0 to 10 inclusive, so 10 is inside and 11 is not. By the
    // same rule a rectangle of zero size still holds its own corner, while a negative width holds
    // nothing.
    struct Case {
        int x, y;
        IntRect r;
        bool inside;
    } cases[] = {
        {10, 10, {10, 10, 0, 0}, true}, {0, 0, {0, 0, 10, 10}, true},   {10, 10, {0, 0, 10, 10}, true},
        {11, 5, {0, 0, 10, 10}, false}, {5, -1, {0, 0, 10, 10}, false}, {-1, 5, {0, 0, 10, 10}, false},
        {5, 11, {0, 0, 10, 10}, false}, {5, 5, {0, 0, -3, 10}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPointInRect(c.x, c.y, c.r.x, c.r.y, c.r.w, c.r.h), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(IsPointInRect(c.x, c.y, &c.r), c.inside);
        const IntPair p{c.x, c.y};
        EXPECT_EQ(IsPointInRect(&p, &c.r), c.inside);
        const FloatRect fr{float(c.r.x), float(c.r.y), float(c.r.w), float(c.r.h)};
        EXPECT_EQ(IsPointInRectF(float(c.x), float(c.y), &fr), c.inside);
    }
    EXPECT_TRUE(IsPointInRectF(10.5f, 0.0f, 0.0f, 0.0f, 10.5f, 0.0f));
    EXPECT_FALSE(IsPointInRectF(10.51f, 0.0f, 0.0f, 0.0f, 10.5f, 0.0f));
}

TEST(PointInRectTest, MouseTestUsesTheLastMousePosition) {
    g_iMouseX = 100;
    g_iMouseY = 50;
    // The far corner is (90 + 10, 40 + 10) = (100, 50), exactly the mouse position. The second
    // rectangle starts at 101, one past it.
    const IntRect r{90, 40, 10, 10};
    EXPECT_TRUE(IsMouseInRect(&r));
    EXPECT_FALSE(IsMouseInRect(101, 40, 10, 10));
}

TEST(ClampInPlaceTest, HoldsTheValueInRange) {
    // In the last row the bounds are reversed: 7 is below the low bound 9, and 9 wins although it
    // exceeds the high bound 3.
    struct Case {
        int v, lo, hi, out;
    } cases[] = {{5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {0, 0, 0, 0}, {7, 9, 3, 9}};
    for (const Case& c : cases) {
        int v = c.v;
        ClampInPlace(&v, c.lo, c.hi);
        EXPECT_EQ(v, c.out) << c.v;
    }
}

TEST(EasingTest, OvershootCurveShape) {
    EXPECT_FLOAT_EQ(EaseOutOvershoot(0.0f), 0.0f);
    EXPECT_NEAR(EaseOutOvershoot(1.0f), 1.0f, 1e-5f);
    float peak = 0.0f, peakAt = 0.0f, dip = 2.0f, dipAt = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        const float v = EaseOutOvershoot(t);
        // The curve passes 1, peaks near 0.42, dips below 1 near 0.8 and ends at 1. Splitting the
        // search at 0.6 keeps the low values at the start from being taken for the dip.
        if (t < 0.6f && v > peak) peak = v, peakAt = t;
        if (t > 0.6f && v < dip) dip = v, dipAt = t;
    }
    EXPECT_NEAR(peak, 1.087f, 0.002f);
    EXPECT_NEAR(peakAt, 0.42f, 0.02f);
    EXPECT_NEAR(dip, 0.971f, 0.002f);
    EXPECT_NEAR(dipAt, 0.8f, 0.03f);
}

TEST(EasingTest, SmoothStepAndWobble) {
    EXPECT_FLOAT_EQ(SmoothStep(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(SmoothStep(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SmoothStep(1.0f), 1.0f);
    // This point tells the curve from a straight line, which the other three would also fit: 3 *
    // 0.0625 - 2 * 0.015625 = 0.15625.
    EXPECT_FLOAT_EQ(SmoothStep(0.25f), 0.15625f);
    float a = 0.0f, b = 0.0f;
    GetWobbleScale(0.0f, &a, &b);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    GetWobbleScale(0.25f, &a, &b);
    EXPECT_NEAR(a, 1.05f, 1e-6f);
    EXPECT_NEAR(b, 1.0f, 1e-6f);
    GetWobbleScale(0.125f, &a, &b);
    EXPECT_NEAR(a, 1.0f + 0.025f * std::sin(kPi / 4), 1e-6f);
    EXPECT_NEAR(b, 1.0375f, 1e-6f);
}

TEST(AngleTest, DirectionAngleLiesBetweenMinusHalfPiAndThreeHalvesPi) {
    // The range differs from that of atan2: the direction (-1, -1) gives 1.25 pi here, where atan2
    // gives -0.75 pi. Two equal points have no direction and give 0.
    struct Case {
        float x1, y1, x2, y2, angle;
    } cases[] = {
        {0, 0, 1, 0, 0.0f},       {0, 0, 0, 1, kPi / 2}, {0, 0, -1, 0, kPi},         {0, 0, 0, -1, -kPi / 2},
        {0, 0, -1, -1, 1.25f * kPi}, {5, 5, 5, 5, 0.0f},   {1, 1, 2, 2, kPi / 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GetDirectionAngle(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-5f) << c.x2 << "," << c.y2;
        // The vector between the two points must give the same angle as the points themselves. A
        // local struct with x and y is enough for the call.
        struct V {
            float x, y;
        } v{c.x2 - c.x1, c.y2 - c.y1};
        EXPECT_NEAR(GetVectorAngle(&v), c.angle, 1e-5f);
    }
}

} // namespace
