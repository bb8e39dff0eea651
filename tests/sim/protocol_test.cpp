// The calibrator's wire protocol as the simulator speaks it, checked against
// the test's own checksum and parser.
#include <gtest/gtest.h>

#include "sim/bench.h"
#include "sim_test_support.h"

namespace {

using simtest::Host;

TEST(SimChecksum, MatchesPublishedCheckValues) {
    EXPECT_EQ(simtest::ModbusCrc("123456789"), 0x4B37);
    EXPECT_EQ(simtest::ModbusCrc("1;0;"), 50730);
}

TEST(SimProtocol, IdentificationReplyIsExactBytes) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    const std::string frame = std::string("\xFF:1;0;50730\r");
    const std::string reply = host.Send(frame);
    EXPECT_EQ(reply, "!1;84;" + std::to_string(simtest::ModbusCrc("1;84;")) + "\r");
}

TEST(SimProtocol, OrvelIdentifiesWithItsTypeCode) {
    auto config = sim::BenchConfig::Orvel();
    config.calibrator.type_code = 106;
    sim::Bench bench(config);
    Host host(bench.CalibratorPort());
    auto a = host.Ask("1;0;");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fields, std::vector<std::string>{"106"});
}

struct ErrorCase {
    const char* name;
    const char* request;
    int error;  // expected "$n"; 0 = answered without error; -1 = silence
};

class SimDeviceErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SimDeviceErrors, UnitAnswersAsARealOneWould) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    const auto& c = GetParam();
    const std::string text = c.request;
    std::optional<simtest::CalAnswer> a;
    if (text == "bad-crc") {
        a = simtest::ParseCalAnswer(host.Send(std::string("\xFF:1;9;12345\r")));
    } else {
        if (text.rfind("R:", 0) == 0) {  // in remote mode first
            ASSERT_TRUE(host.Ask("1;8;1;"));
            a = host.Ask(text.substr(2));
        } else {
            a = host.Ask(text);
        }
    }
    if (c.error < 0) {
        EXPECT_FALSE(a) << text;
        return;
    }
    ASSERT_TRUE(a) << text;
    EXPECT_EQ(a->error, c.error) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimDeviceErrors,
    ::testing::Values(
        ErrorCase{"UnknownCommand", "1;77;", 1},             // unknown command
        ErrorCase{"OrvelOnlyCommandOnBrask", "1;5;", 1},     // Orvel-only command on a Brask
        ErrorCase{"BadFormat", "1;8;yes;", 2},               // bad format
        ErrorCase{"OutOfRange", "1;8;3;", 6},                // out of range
        ErrorCase{"ControlOutsideRemote", "1;3;1;", 4},      // control refused outside remote mode
        ErrorCase{"ControlInRemote", "R:1;3;1;", 0},         // accepted in remote mode
        ErrorCase{"NoSuchControllerMode", "R:1;3;7;", 6},    // no such controller mode
        ErrorCase{"SetPointInRange", "R:1;2;0000C842;", 0},  // set-point 100 kPa
        ErrorCase{"SetPointAboveRange", "R:1;2;00002C44;", 6},  // 688 kPa, above the 600 kPa range
        ErrorCase{"ShortFloat", "R:1;2;0000C8;", 2},            // a short float
        ErrorCase{"TooFewSettings", "R:1;17;1;0;3;1;5;0;", 2},  // too few settings fields
        ErrorCase{"SettingsUnitOutOfRange", "R:1;17;1;9;3;1;5;0;00000000;CDCC4C3D;CDCCCC3D;",
                  6},                               // unit 9
        ErrorCase{"BadChecksum", "bad-crc", 50},    // reception error
        ErrorCase{"NobodyAtAddress2", "2;0;", -1},  // nobody at address 2
        ErrorCase{"ModuleAtAddress3", "3;0;", 0}),  // the module at address 3
    [](const auto& test) { return std::string(test.param.name); });

TEST(SimProtocol, CalibratorFramesAreUnderstoodOnlyAt9600WithoutParity) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    host.Line(9600, SERIAL_PARITY_ODD);
    EXPECT_FALSE(host.Ask("1;0;"));
    host.Line(1200, SERIAL_PARITY_ODD);
    EXPECT_FALSE(host.Ask("1;0;"));
    host.Line(19200, SERIAL_PARITY_NONE);
    EXPECT_FALSE(host.Ask("1;0;"));
    host.CalibratorMode();
    EXPECT_TRUE(host.Ask("1;0;"));
}

// Only when asked: a bench serving a workstation all day keeps nothing.
TEST(SimProtocol, RequestsAreLoggedWithTheirDataWhenAsked) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    host.Ask("1;8;1;");
    EXPECT_TRUE(bench.Log().empty());
    bench.KeepLog();
    host.Ask("1;8;1;");
    host.Ask("3;41;16;0;");
    ASSERT_EQ(bench.Log().size(), 2u);
    EXPECT_EQ(bench.Log()[0].command, 8);
    EXPECT_EQ(bench.Log()[0].data, "1");
    EXPECT_EQ(bench.Log()[1].address, 3);
    EXPECT_EQ(bench.Log()[1].data, "16;0");
    EXPECT_TRUE(bench.Log()[1].answered);
}

}  // namespace
