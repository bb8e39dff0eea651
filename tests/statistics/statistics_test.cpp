#include "link/calibrator/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/platform.h"

using namespace orvel;

namespace {

class StatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlatUseVirtualClock(50000);
        StatClear(b);
    }
    void add(float v, uint32_t afterMs = 0) {
        PlatAdvanceClock(afterMs);
        ASSERT_EQ(StatAdd(b, v), 0);
    }
    TStat b{};
};

TEST_F(StatTest, SteadyValuesCountDownAndBecomeStableInTheCorridor) {
    b.capacity = 3;
    b.steadyLimit = 0.5f;
    b.holdTime = 2000;
    b.center = 10.0f;
    b.halfWidth = 1.0f;
    add(10.0f);
    EXPECT_EQ(b.secondsLeft, -2);
    add(10.0f, 100);
    // The mean is over the samples held: 10, not 5 as an average that still
    // counts the never-written first slot would give.
    EXPECT_FLOAT_EQ(b.mean, 10.0f);
    EXPECT_TRUE(b.steady);
    EXPECT_EQ(b.secondsLeft, 2);
    add(10.0f, 100);
    EXPECT_EQ(b.secondsLeft, 1);
    EXPECT_FALSE(b.holdElapsed);
    add(10.0f, 1000);
    add(10.0f, 1000);
    EXPECT_TRUE(b.holdElapsed);
    EXPECT_EQ(b.secondsLeft, 0);
    EXPECT_TRUE(b.inCorridor);
    EXPECT_TRUE(b.stable);
    EXPECT_TRUE(b.corridorChanged);
}

TEST_F(StatTest, AJumpRestartsTheHold) {
    b.capacity = 5;
    b.steadyLimit = 0.5f;
    b.holdTime = 1000;
    for (int i = 0; i < 4; ++i) add(10.0f, 500);
    EXPECT_TRUE(b.holdElapsed);
    add(12.0f, 500);
    EXPECT_FALSE(b.steady);
    EXPECT_FALSE(b.holdElapsed);
    EXPECT_EQ(b.secondsLeft, -2);
}

TEST_F(StatTest, RejectedValuesChangeNothing) {
    b.capacity = 5;
    add(1.0f);
    add(2.0f, 100);
    const TStat before = b;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), 1e31f, -1e31f}) {
        EXPECT_EQ(StatAdd(b, bad), -1);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

TEST_F(StatTest, FirstValueSetsExtremesAndNoCountdown) {
    b.capacity = 5;
    add(7.5f);
    EXPECT_EQ(b.count, 1);
    EXPECT_FLOAT_EQ(b.minimum, 7.5f);
    EXPECT_FLOAT_EQ(b.maximum, 7.5f);
    EXPECT_EQ(b.secondsLeft, -2);
}

TEST_F(StatTest, RateIsUnitsPerSecondBetweenTheTwoNewest) {
    b.capacity = 10;
    add(0.0f);
    add(0.0f, 1000);
    add(5.0f, 1000);
    EXPECT_NEAR(b.rate, 5.0f, 1e-4);
}

// A short ring wraps every few samples; the rate still follows every one.
TEST_F(StatTest, RateFollowsEverySampleInAShortRing) {
    for (int32_t capacity : {2, 3}) {
        StatClear(b);
        b.capacity = capacity;
        add(0.0f);
        for (int i = 1; i <= 7; ++i) {
            add(30.0f * static_cast<float>(i), 500);
            EXPECT_NEAR(b.rate, 60.0f, 1e-3) << "capacity " << capacity << ", sample " << i;
        }
    }
}

TEST_F(StatTest, ExtremesOutliveTheWindowAndSpreadFollowsIt) {
    b.capacity = 3;
    add(-4.0f);
    for (int i = 0; i < 5; ++i) add(2.0f, 100);
    EXPECT_FLOAT_EQ(b.minimum, -4.0f);
    EXPECT_FLOAT_EQ(b.maximum, 2.0f);
    EXPECT_FLOAT_EQ(b.mean, 2.0f);
    EXPECT_FLOAT_EQ(b.spread, 0.0f);
    add(5.0f, 100);  // window 2, 2, 5: mean 3, squares 1 + 1 + 4 = 6, spread sqrt(6 / 8)
    EXPECT_FLOAT_EQ(b.mean, 3.0f);
    EXPECT_NEAR(b.spread, std::sqrt(6.0 / 8.0), 1e-6);
}

TEST_F(StatTest, ResetKeepsSettingsAndClearDropsThem) {
    b.capacity = 4;
    b.center = 1.0f;
    b.halfWidth = 2.0f;
    b.holdTime = 3000;
    b.steadyLimit = 0.25f;
    add(1.0f);
    StatReset(b);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.capacity, 4);
    EXPECT_FLOAT_EQ(b.center, 1.0f);
    EXPECT_FLOAT_EQ(b.halfWidth, 2.0f);
    EXPECT_EQ(b.holdTime, 3000);
    EXPECT_FLOAT_EQ(b.steadyLimit, 0.25f);
    StatClear(b);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_FLOAT_EQ(b.steadyLimit, 0.0f);
}

TEST_F(StatTest, CapacityBeyondTheRingIsServedAsTwoHundred) {
    b.capacity = 5000;  // a host writes seconds here, unbounded
    for (int i = 0; i < 450; ++i) add(static_cast<float>(i % 7), 10);
    EXPECT_EQ(b.count, 200);
    EXPECT_GE(b.position, 0);
    EXPECT_LT(b.position, 200);
}

TEST_F(StatTest, EmptyWindowOnlyFollowsLastAndPrevious) {
    add(3.0f);
    add(4.0f, 10);
    EXPECT_EQ(b.count, 0);
    EXPECT_FLOAT_EQ(b.last, 4.0f);
    EXPECT_FLOAT_EQ(b.previous, 3.0f);
    EXPECT_FALSE(b.steady);
}

}  // namespace
