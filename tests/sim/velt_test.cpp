// The measuring-channel module: its memory map, the signals of the
// transmitters wired to it, channel status and the pressure switches.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/bench.h"
#include "sim_test_support.h"

namespace {

using simtest::Host;

// Reads `count` bytes at module address `address` the way the host does.
std::vector<uint8_t> ReadMemory(Host& host, int address, int count) {
    EXPECT_TRUE(host.Ask("3;40;1;"));
    EXPECT_TRUE(host.Ask("3;41;" + std::to_string(address) + ";0;"));
    auto a = host.Ask("3;42;" + std::to_string(count) + ";");
    std::vector<uint8_t> bytes;
    if (!a || a->error != 0 || a->fields.size() != 1) return bytes;
    for (size_t i = 0; i + 1 < a->fields[0].size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(a->fields[0].substr(i, 2), nullptr, 16)));
    return bytes;
}

std::array<float, 4> Signals(Host& host) {
    const auto b = ReadMemory(host, 16, 16);
    std::array<float, 4> s{};
    if (b.size() == 16)
        for (size_t i = 0; i < 4; ++i) {
            uint32_t w = uint32_t{b[4 * i]} | uint32_t{b[4 * i + 1]} << 8 |
                         uint32_t{b[4 * i + 2]} << 16 | uint32_t{b[4 * i + 3]} << 24;
            std::memcpy(&s[i], &w, 4);
        }
    return s;
}

struct OutputCase {
    const char* name;
    int output_type;
    int transfer_function;
    double gauge_kpa;
    double expected_ma;
};

class SimVeltSignal : public ::testing::TestWithParam<OutputCase> {};

TEST_P(SimVeltSignal, ChannelCarriesTheTransmitterOutput) {
    const auto c = GetParam();
    auto config = sim::BenchConfig::Brask();
    config.channels[1] = {sim::TransmitterConfig{}};
    config.channels[1][0].output_type = c.output_type;
    config.channels[1][0].transfer_function = c.transfer_function;
    sim::Bench bench(config);
    Host host(bench.CalibratorPort());
    bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + c.gauge_kpa);
    host.Wait(3000);  // past the damping
    EXPECT_NEAR(Signals(host)[1], c.expected_ma, 0.003);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimVeltSignal,
    ::testing::Values(OutputCase{"Linear4to20", 1, 0, 300.0, 12.0},  // 4-20 mA, half range
                      OutputCase{"SquareRoot", 1, 1, 150.0, 12.0},   // square root: x = sqrt(0.25)
                      OutputCase{"Range0to5", 0, 0, 600.0, 5.0},     // 0-5 mA
                      OutputCase{"Range5to0", 2, 0, 0.0, 5.0},       // 5-0 mA
                      OutputCase{"Range20to4", 3, 0, 150.0, 16.0},   // 20-4 mA
                      OutputCase{"SaturatedHigh", 1, 0, 700.0, 20.5}),  // saturated high
    [](const auto& test) { return std::string(test.param.name); });

TEST(SimVelt, StatusWordMarksOpenInputsAndVoltageModeScalesByTen) {
    auto config = sim::BenchConfig::Brask();
    sim::TransmitterConfig volts;
    volts.hart = false;
    volts.signal = sim::OutputSignal::Voltage;
    config.channels[2] = {volts};
    sim::Bench bench(config);
    Host host(bench.CalibratorPort());
    bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + 300.0);
    host.Wait(3000);

    const auto status = ReadMemory(host, 56, 2);
    ASSERT_EQ(status.size(), 2u);
    // Channels 0 and 2 wired (status 0), 1 and 3 open (status 1).
    EXPECT_EQ(status[0] | status[1] << 8, 0x44);
    EXPECT_NEAR(Signals(host)[2], 5.0f, 0.003f);

    // The host writes sensor type 6 into the record at 35 and finishes.
    ASSERT_TRUE(host.Ask("3;41;35;0;"));
    auto w = host.Ask("3;43;060C0000C84200007A4400000000000070420000C8416A;");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->error, 0);
    EXPECT_EQ(bench.Velt()->SensorType(), 8);  // not before command 44
    ASSERT_TRUE(host.Ask("3;44;0;"));
    EXPECT_EQ(bench.Velt()->SensorType(), 6);
    EXPECT_NEAR(Signals(host)[2], 50.0f, 0.03f);
}

TEST(SimVelt, MemoryOutsideTheMapAndReadOnlyPlacesAreRefused) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    ASSERT_TRUE(host.Ask("3;41;100;0;"));
    EXPECT_EQ(host.Ask("3;42;2;")->error, 3);  // no such parameter
    ASSERT_TRUE(host.Ask("3;41;16;0;"));
    EXPECT_EQ(host.Ask("3;42;17;")->error, 6);        // beyond the signals
    EXPECT_EQ(host.Ask("3;43;00000000;")->error, 4);  // signals are read-only
    EXPECT_EQ(host.Ask("3;5;4;")->error, 6);          // no channel 5
}

TEST(SimVelt, PressureSwitchSwitchesWithHysteresisOnTheRelayWord) {
    auto config = sim::BenchConfig::Brask();
    config.velt_config.switches[0][0] = sim::PressureSwitchConfig{true, 250.0, 5.0, false};
    sim::Bench bench(config);
    Host host(bench.CalibratorPort());
    auto relays_at = [&](double kpa) {
        bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + kpa);
        host.Wait(20);  // the contact needs a moment to follow
        auto a = host.Ask("3;1;10;");
        return a ? std::stoi(a->fields.at(0)) : -1;
    };
    EXPECT_EQ(relays_at(240.0), 0xFF);
    EXPECT_EQ(relays_at(249.0), 0xFF);
    EXPECT_EQ(relays_at(251.0), 0xFE);  // active contact reads 0
    EXPECT_EQ(relays_at(246.0), 0xFE);  // inside the hysteresis: still active
    EXPECT_EQ(relays_at(244.9), 0xFF);  // released
    EXPECT_EQ(relays_at(248.0), 0xFF);  // below the set point: stays released
}

}  // namespace
