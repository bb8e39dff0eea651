// The relay switching check: targets around each selected relay's switching
// point, the switching pressures recorded on the way, and its end.
#include <cmath>
#include <vector>

#include "tests/calibrator/sim_fixture.h"

namespace {

class RelayCheckTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        sim::BenchConfig config = sim::BenchConfig::Brask();
        config.velt_config.switches[0][0] = {true, 100.0, 1.0, false};
        config.velt_config.switches[0][1] = {true, 300.0, 1.0, false};
        Attach(5, config);
        ASSERT_TRUE(Connect(5, 0));
        dev().runMode = 1;
        dev().rangeBase = 0;
        dev().rangeSpan = 600;
        dev().relay1Nominal = 100;
        dev().relay1Hysteresis = 5;
        dev().relay2Nominal = 300;
        dev().relay2Hysteresis = 10;
    }

    // Runs until notice 15 or the limit; collects each new set-point and the
    // highest target count seen.
    void RunCheck(uint32_t limit_ms) {
        float last = dev().setpoint;
        for (uint32_t t = 0; t < limit_ms && CountNotice(15) == 0; t += 20) {
            PlatPump(20);
            if (dev().setpoint != last && !std::isnan(dev().setpoint)) {
                last = dev().setpoint;
                targets.push_back(last);
            }
            if (dev().pointIndex > maxCount) maxCount = dev().pointIndex;
        }
    }

    std::vector<float> targets;
    int32_t maxCount = 0;
};

TEST_F(RelayCheckTest, BothRelaysAreDrivenAcrossTheirSwitchingPoints) {
    dev().relay1Selected = 1;
    dev().relay2Selected = 1;
    Task(21);
    RunCheck(300000);
    ASSERT_EQ(CountNotice(15), 1);
    const std::vector<float> expected = {95, 105, 95, 290, 310, 290};
    EXPECT_EQ(targets, expected);
    EXPECT_EQ(maxCount, 6);
    EXPECT_EQ(dev().pointIndex, 0);
    // A switching pressure is the reference of the pass in which the relay
    // word changed, so it lies between the targets around the switch.
    const orvel::TRelayRecord& relay = dev().relays[0];
    EXPECT_GE(relay.relay1OnPressure, 94.5f);
    EXPECT_LE(relay.relay1OnPressure, 105.5f);
    EXPECT_GE(relay.relay1OffPressure, 94.5f);
    EXPECT_LE(relay.relay1OffPressure, 105.5f);
    EXPECT_GE(relay.relay2OnPressure, 289.5f);
    EXPECT_LE(relay.relay2OnPressure, 310.5f);
    EXPECT_GE(relay.relay2OffPressure, 289.5f);
    EXPECT_LE(relay.relay2OffPressure, 310.5f);
    EXPECT_EQ(relay.relay1Active, 1);  // 290 kPa is above its switch
    EXPECT_EQ(relay.relay2Active, 0);
    // Plain measuring afterwards; the check does not run again.
    messages.clear();
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 4; }, 20000));
    EXPECT_EQ(CountNotice(15), 0);
}

TEST_F(RelayCheckTest, OnlyRelayTwoStartsWithRelayTwo) {
    dev().relay2Selected = 1;
    Task(21);
    RunCheck(300000);
    ASSERT_EQ(CountNotice(15), 1);
    const std::vector<float> expected = {290, 310, 290};
    EXPECT_EQ(targets, expected);
    EXPECT_FALSE(std::isnan(dev().relays[0].relay2OnPressure));
    EXPECT_FALSE(std::isnan(dev().relays[0].relay2OffPressure));
}

TEST_F(RelayCheckTest, NeitherSelectedGoesStraightBackToMeasuring) {
    dev().pressureStats.steadyLimit = 1.25f;
    Task(21);
    Run(5000);
    EXPECT_EQ(CountNotice(15), 0);
    EXPECT_FLOAT_EQ(dev().pressureStats.steadyLimit, 1.25f);
    EXPECT_GT(Count(2), 0);
}

TEST_F(RelayCheckTest, AnotherTaskEndsTheCheckForGood) {
    dev().relay1Selected = 1;
    Task(21);
    ASSERT_TRUE(RunUntil([&] { return dev().pointIndex >= 1; }, 60000));
    Task(7);  // the host reads the settings meanwhile
    ASSERT_TRUE(RunUntil([&] { return Count(3) > 0; }, 5000));
    const float setpoint = dev().setpoint;
    messages.clear();
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 20; }, 60000));
    EXPECT_FLOAT_EQ(dev().setpoint, setpoint);
    EXPECT_EQ(CountNotice(15), 0);
}

}  // namespace
