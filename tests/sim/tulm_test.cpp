// The external reference module on its own port.
#include <gtest/gtest.h>

#include "sim/bench.h"
#include "sim_test_support.h"

namespace {

using simtest::Host;

sim::BenchConfig WithTulm(uint32_t baud, int type, int unit_index) {
    auto config = sim::BenchConfig::Brask();
    config.tulm.link = sim::TulmLink::OwnPort;
    config.tulm.baud = baud;
    config.tulm.type_code = type;
    config.tulm.unit_index = unit_index;
    config.tulm.address = 9;
    config.tulm.noise_kpa = 0;
    return config;
}

TEST(SimTulm, AnswersOnlyAtItsOwnRate) {
    sim::Bench bench(WithTulm(19200, 81, 1));
    Host host(bench.TulmPort());
    for (uint32_t baud : {1200u, 9600u, 57600u}) {
        host.Line(baud, SERIAL_PARITY_NONE);
        EXPECT_FALSE(host.Ask("0;0;", 50)) << baud;
    }
    host.Line(19200, SERIAL_PARITY_NONE);
    auto id = host.Ask("0;0;", 50);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->address, 9);  // the host learns the bus address here
    EXPECT_EQ(id->fields, std::vector<std::string>{"81"});
}

TEST(SimTulm, RegistersAndMeasurementInTheModulesUnit) {
    auto config = WithTulm(9600, 81, 0);  // MPa
    config.tulm.upper = 2.5f;
    config.tulm.serial = 123456;
    sim::Bench bench(config);
    Host host(bench.TulmPort());
    auto upper = host.Ask("9;37;34;");
    ASSERT_TRUE(upper);
    EXPECT_FLOAT_EQ(simtest::HexToFloat(upper->fields[0]), 2.5f);
    EXPECT_EQ(host.Ask("9;37;1E;")->fields[0], "0");
    EXPECT_EQ(host.Ask("9;37;8B;")->fields[0], "40E20100");  // 123456, least significant byte first
    EXPECT_EQ(host.Ask("9;37;77;")->error, 3);

    bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + 250.0);
    auto m = host.Ask("9;1;0;", 50);
    ASSERT_TRUE(m);
    EXPECT_NEAR(std::stod(m->fields[0]), 0.25, 1e-5);
}

TEST(SimTulm, Type108ServesItsPressureRegisterInKpa) {
    sim::Bench bench(WithTulm(57600, 108, 6));
    Host host(bench.TulmPort());
    host.Line(57600, SERIAL_PARITY_NONE);
    bench.Pressure().SetAbsolute(bench.Pressure().Barometer() + 42.0);
    auto m = host.Ask("9;37;02;", 50);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->fields[0].size(), 10u);
    EXPECT_EQ(m->fields[0].substr(0, 2), "02");
    EXPECT_NEAR(simtest::HexToFloat(m->fields[0].substr(2)), 42.0f, 0.001f);
}

TEST(SimTulm, PortIsAbsentWithoutAModuleOnIt) {
    sim::Bench bench(sim::BenchConfig::Brask());
    EXPECT_EQ(bench.TulmPort()->present(bench.TulmPort()->context, 0), 0);
}

}  // namespace
