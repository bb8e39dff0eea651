// Pressure physics a metrologist would accept: ramp, settle, vent, hold,
// valves, zero adjustment, pressure types, and repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/bench.h"
#include "sim_test_support.h"

namespace {

using simtest::HexToFloat;
using simtest::Host;

// Reads the reference pressure through command 1 every `step_ms` for
// `total_ms`, returning the readings.
std::vector<float> Record(Host& host, uint32_t total_ms, uint32_t step_ms) {
    std::vector<float> values;
    for (uint32_t t = 0; t < total_ms; t += step_ms) {
        auto a = host.Ask("1;1;", step_ms);
        values.push_back(a ? HexToFloat(a->fields.at(0)) : NAN);
    }
    return values;
}

class BraskRegulation : public ::testing::Test {
  protected:
    BraskRegulation() : bench(sim::BenchConfig::Brask()), host(bench.CalibratorPort()) {
        host.Ask("1;8;1;");
        host.Ask("1;2;" + simtest::FloatToHex(300.0f) + ";");
        host.Ask("1;3;1;");
    }
    sim::Bench bench;
    Host host;
};

TEST_F(BraskRegulation, RampsAtItsRateThenSettlesWithSmallOvershoot) {
    const auto p = Record(host, 40000, 100);
    // At 30 kPa/s the first second cannot get beyond 30 kPa.
    EXPECT_LT(p[10], 31.0f);
    EXPECT_GT(p[10], 5.0f);
    const float peak = *std::max_element(p.begin(), p.end());
    EXPECT_GT(peak, 300.0f);
    EXPECT_LT(peak, 306.0f);  // under 2 % of the step
    // The last ten seconds sit within 0.01 % of the 600 kPa span.
    for (size_t i = p.size() - 100; i < p.size(); ++i)
        EXPECT_NEAR(p[i], 300.0f + 0.02f, 0.06f) << i;
}

TEST_F(BraskRegulation, VentsToAtmosphereAndHoldsInMeasureMode) {
    host.Wait(40000);
    host.Ask("1;3;0;");  // measure: the closed volume holds
    auto held = Record(host, 5000, 500);
    EXPECT_NEAR(held.back(), 300.0f, 0.1f);
    host.Ask("1;3;2;");  // vent
    auto vented = Record(host, 10000, 500);
    EXPECT_NEAR(vented.back(), 0.02f, 0.05f);  // only the zero drift remains
}

TEST_F(BraskRegulation, ZeroAdjustmentRemovesTheDriftAndOnlyWhileVented) {
    host.Wait(30000);
    auto refused = host.Ask("1;4;");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error, 5);  // not against atmosphere
    host.Ask("1;3;2;");
    host.Wait(10000);
    auto accepted = host.Ask("1;4;");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->error, 0);
    EXPECT_TRUE(bench.Unit().Zeroing());
    host.Wait(11000);
    auto after = Record(host, 2000, 100);
    EXPECT_NEAR(after.back(), 0.0f, 0.01f);
    EXPECT_FALSE(bench.Unit().Zeroing());
}

TEST(SimPhysics, AbsoluteTypeReportsGaugePlusBarometer) {
    auto config = sim::BenchConfig::Brask();
    config.calibrator.settings.pressure_type = 0;
    config.calibrator.zero_offset_kpa = 0;
    config.pneumatics.barometer_kpa = 99.5;
    sim::Bench bench(config);
    Host host(bench.CalibratorPort());
    bench.Pressure().SetAbsolute(99.5 + 150.0);
    auto a = host.Ask("1;1;", 100);
    ASSERT_TRUE(a);
    EXPECT_NEAR(HexToFloat(a->fields[0]), 249.5f, 0.02f);
    EXPECT_NEAR(HexToFloat(a->fields[1]), 99.5f, 0.01f);  // the barometer
}

TEST(SimPhysics, OrvelValvesConnectSourceAndAtmosphereAndShowInStatus) {
    auto config = sim::BenchConfig::Orvel();
    config.pneumatics.source_kpa = 250.0;
    config.calibrator.zero_offset_kpa = 0;
    sim::Bench bench(config);
    Host host(bench.CalibratorPort());
    host.Ask("1;8;1;");
    auto open = host.Ask("1;3;1;0;");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->fields, (std::vector<std::string>{"1", "0"}));
    host.Wait(20000);
    auto m = host.Ask("1;1;");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->fields.size(), 5u);
    EXPECT_NEAR(HexToFloat(m->fields[0]), 250.0f, 0.05f);
    EXPECT_NEAR(std::stod(m->fields[1]), 250.0, 0.05);  // display text, kPa, 3 decimals
    EXPECT_EQ(m->fields[1].size() - m->fields[1].find('.'), 4u);
    EXPECT_EQ(m->fields[4], "5");  // input valve (bit 2) + sensor 1 (bit 0)

    host.Ask("1;3;0;1;");
    host.Wait(20000);
    m = host.Ask("1;1;");
    EXPECT_NEAR(HexToFloat(m->fields[0]), 0.0f, 0.01f);
    EXPECT_EQ(m->fields[4], "2");  // vent valve, fine sensor 2 near zero
}

TEST(SimPhysics, SameCallsGiveTheSameBytes) {
    auto run = [] {
        sim::Bench bench(sim::BenchConfig::Brask());
        Host host(bench.CalibratorPort());
        host.Ask("1;8;1;");
        host.Ask("1;2;" + simtest::FloatToHex(100.0f) + ";");
        host.Ask("1;3;1;");
        std::string all;
        for (int i = 0; i < 50; ++i) all += host.Send(simtest::RequestFrame("1;1;"), 137);
        return all;
    };
    EXPECT_EQ(run(), run());
}

}  // namespace
