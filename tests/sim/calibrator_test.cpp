// Stored settings, range and identity of the main unit of both families.
#include <gtest/gtest.h>

#include "sim/bench.h"
#include "sim_test_support.h"

namespace {

using simtest::HexToFloat;
using simtest::Host;

// Talks to the main unit of a simulated bench in raw command text and checks the replies against
// both the values sent and the bench's own state. A test completes a configuration, builds a bench
// from it, wraps the calibrator port in a host and asks; command 8 with argument 1 goes out ahead
// of the command 17 writes. The two families answer the same commands with different field counts,
// so a field's index has a meaning only within one family.
TEST(SimCalibrator, BraskSettingsWrittenAreReadBackAndDriveTheController) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    ASSERT_TRUE(host.Ask("1;8;1;"));
    // type 1 (gauge), unit 2 (bar), 4 decimals, auto range, averaging 7,
    // regulate, set-point 250 kPa, corridors 0.05 and 0.1 %.
    const std::string settings = "1;2;4;1;7;1;" + simtest::FloatToHex(250.0f) + ";" +
                                 simtest::FloatToHex(0.05f) + ";" + simtest::FloatToHex(0.1f);
    auto w = host.Ask("1;17;" + settings + ";");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->error, 0);

    auto r = host.Ask("1;16;");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->fields.size(), 9u);
    EXPECT_EQ(r->fields[1], "2");
    EXPECT_EQ(r->fields[4], "7");
    EXPECT_EQ(r->fields[5], "1");
    EXPECT_FLOAT_EQ(HexToFloat(r->fields[6]), 250.0f);
    EXPECT_EQ(bench.Pressure().Mode(), sim::ControllerMode::Regulate);
    // The settings carry a gauge set-point while the controller holds its target as absolute
    // pressure, so the barometer is subtracted before comparing with 250.
    EXPECT_NEAR(bench.Pressure().TargetAbsolute() - bench.Pressure().Barometer(), 250.0, 1e-3);
}

TEST(SimCalibrator, OrvelSettingsCarryTheCorridorTwiceAndFitTheLengthRule) {
    sim::Bench bench(sim::BenchConfig::Orvel());
    Host host(bench.CalibratorPort());
    ASSERT_TRUE(host.Ask("1;8;1;"));
    // Eight fields here against nine for Brask, because no set-point is sent. 0000803F is 1.0
    // written low byte first, that is 0x3F800000.
    auto w = host.Ask("1;17;0;2;1;3;2;10;0000803F;0000803F;");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->error, 0);
    EXPECT_EQ(bench.Unit().Settings().unit, 3);
    EXPECT_EQ(bench.Unit().Settings().subrange, 2);
    EXPECT_FLOAT_EQ(bench.Unit().Settings().corridor1, 1.0f);

    // The host accepts a settings payload of 21 to 41 characters only.
    for (auto config : {sim::BenchConfig::Orvel(), sim::BenchConfig::Brask()}) {
        sim::Bench b(config);
        Host h(b.CalibratorPort());
        const std::string raw = h.Send(simtest::RequestFrame("1;16;"));
        // The payload runs from behind the first semicolon up to and including the last one, which
        // drops the unit number in front and the checksum behind. A reply "!1;84;" plus checksum
        // would leave "84;", three characters.
        const auto start = raw.find(';') + 1;
        const auto payload = raw.substr(start, raw.rfind(';') + 1 - start);
        EXPECT_GE(payload.size(), 21u);
        // Brask comes close to this limit: six one-digit fields and three eight-digit floats, each
        // with its semicolon, make 6 x 2 + 3 x 9 = 39.
        EXPECT_LE(payload.size(), 41u);
    }
}

TEST(SimCalibrator, RangeAndIdentityFollowTheFamily) {
    auto config = sim::BenchConfig::Orvel();
    config.calibrator.lower_kpa = -100.0f;
    config.calibrator.upper_kpa = 2500.0f;
    config.calibrator.model = "ORVEL-2500";
    sim::Bench orvel(config);
    Host host(orvel.CalibratorPort());
    auto range = host.Ask("1;9;");
    ASSERT_TRUE(range);
    ASSERT_EQ(range->fields.size(), 4u);
    EXPECT_FLOAT_EQ(HexToFloat(range->fields[2]), -100.0f);
    EXPECT_FLOAT_EQ(HexToFloat(range->fields[3]), 2500.0f);
    auto id = host.Ask("1;11;");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->fields, (std::vector<std::string>{"1", "5", "ORVEL-2500", "2", "3"}));

    sim::Bench brask(sim::BenchConfig::Brask());
    Host h2(brask.CalibratorPort());
    auto bid = h2.Ask("1;11;");
    ASSERT_TRUE(bid);
    EXPECT_EQ(bid->fields, (std::vector<std::string>{"1", "5", "6000"}));
}

TEST(SimCalibrator, OrvelReportsItsExternalModuleThroughCommand5) {
    auto config = sim::BenchConfig::Orvel();
    sim::Bench without(config);
    Host h1(without.CalibratorPort());
    auto none = h1.Ask("1;5;");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->fields[0], "0");

    config.tulm.link = sim::TulmLink::ThroughCalibrator;
    config.tulm.unit_index = 0;  // MPa
    config.tulm.upper = 2.5f;
    config.tulm.serial = 777;
    sim::Bench with(config);
    Host h2(with.CalibratorPort());
    auto a = h2.Ask("1;5;");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->fields.size(), 5u);
    EXPECT_EQ(a->fields[0], "1");
    EXPECT_EQ(a->fields[1], "1");  // gauge module
    // The module's limit is configured in its own unit but reported in kPa as decimal text, so 2.5
    // MPa must read 2500.
    EXPECT_NEAR(std::stod(a->fields[3]), 2500.0, 1e-6);
    EXPECT_EQ(a->fields[4], "777");

    // With the module as pressure source, command 1 reports its reading.
    ASSERT_TRUE(h2.Ask("1;8;1;"));
    ASSERT_EQ(h2.Ask("1;17;3;0;1;0;3;5;0000803F;0000803F;")->error, 0);
    // The source is set in absolute pressure; adding 123 to the barometer makes a gauge module
    // read 123.
    with.Pressure().SetAbsolute(with.Pressure().Barometer() + 123.0);
    auto m = h2.Ask("1;1;", 100);
    ASSERT_TRUE(m);
    EXPECT_NEAR(HexToFloat(m->fields[0]), 123.0, 0.01);
}

}  // namespace
