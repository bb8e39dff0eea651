// Line timing and the scripted faults of a port.
#include <gtest/gtest.h>

#include "sim/bench.h"
#include "sim_test_support.h"

namespace {

using simtest::Host;

// Checks when bytes become readable on a simulated port and how scripted faults alter replies.
// Time is a millisecond count that the caller passes in or the host advances, so exact edges can
// be tested. Faults are queued on the bench's main port, matched against protocol and command, and
// used up by count, while unplugging acts on the port itself. Most tests spoil something and then
// ask again to show that the line recovers.
TEST(SimLineTiming, RealTimingTakesElevenBitsPerByteAndRevealsRepliesByteByByte) {
    auto config = sim::BenchConfig::Brask();
    config.timing = sim::LineTiming::Real;
    sim::Bench bench(config);
    const SerialDevice* dev = bench.CalibratorPort();
    Host host(dev);
    const std::string frame = simtest::RequestFrame("1;0;");  // 12 bytes
    const uint32_t t0 = host.Now();
    dev->write(dev->context, reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), t0);
    const std::string reply =
        "!1;84;" + std::to_string(simtest::ModbusCrc("1;84;")) + "\r";  // 12 bytes
    // 12 bytes x 11 bits at 9600 baud = 13.75 ms on the line.
    EXPECT_EQ(dev->queued(dev->context, t0 + 14), 0u);
    // The reply starts 5 ms after the request has arrived (18.75 ms), and
    // each byte is readable once it has fully arrived, 1.146 ms apiece.
    EXPECT_EQ(dev->queued(dev->context, t0 + 19), 0u);
    // The first byte is complete at 18.75 + 1.146 = 19.90 ms, just before this query.
    EXPECT_EQ(dev->queued(dev->context, t0 + 20), 1u);
    // By now 4.25 ms of reply have passed, 3.7 bytes, and the unfinished fourth is not counted.
    EXPECT_EQ(dev->queued(dev->context, t0 + 23), 3u);
    // 13.25 ms make 11.6 bytes, so the last of the twelve is still on its way; it is complete at
    // 32.5 ms.
    EXPECT_EQ(dev->queued(dev->context, t0 + 32), reply.size() - 1);
    EXPECT_EQ(dev->queued(dev->context, t0 + 40), reply.size());
}

TEST(SimLineTiming, WriteReportsTheTimeTheBytesTake) {
    auto config = sim::BenchConfig::Brask();
    config.timing = sim::LineTiming::Real;
    sim::Bench bench(config);
    Host host(bench.CalibratorPort());
    host.Send(simtest::RequestFrame("1;0;"));
    EXPECT_EQ(host.last_write_ms, 14u);  // ceil(12 x 11 / 9.6)
    // HART mode adds a parity bit to the eleven: start, eight data, parity and two stop bits.
    host.HartMode();
    host.Send(simtest::HartShortFrame(0, 0));
    EXPECT_EQ(host.last_write_ms, 110u);  // 11 bytes x 12 bits at 1200 baud
}

// One row of the fault table. The meaning of value depends on the kind, for example the error code
// for DeviceError, and reply_parses tells whether the test's parser can still find a valid reply
// in the spoiled bytes.
struct FaultCase {
    const char* name;
    sim::FaultKind kind;
    int value;
    bool reply_parses;
};

class SimFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimFaults, NextReplyIsSpoiledThenTheLineRecovers) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    const auto c = GetParam();
    // Limited to one use on calibrator command 0, so the first request below takes the fault and
    // the second is answered normally.
    bench.MainPort().Faults().Add(sim::Fault{c.kind, 1, 0, -1, sim::Protocol::Calibrator, c.value});
    const std::string raw = host.Send(simtest::RequestFrame("1;0;"));
    const auto spoiled = simtest::ParseCalAnswer(raw);
    EXPECT_EQ(spoiled.has_value(), c.reply_parses);
    if (c.kind == sim::FaultKind::DeviceError) {
        EXPECT_EQ(spoiled->error, 11);
    }
    if (c.kind == sim::FaultKind::GarbageBefore) {
        // The junk stands before the '!' that starts a reply, and the parser is expected to skip
        // it.
        EXPECT_NE(raw[0], '!');
    }
    auto next = host.Ask("1;0;");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->fields[0], "84");
}

// The last argument turns the name of a row into the test's suffix, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, SimFaults,
    ::testing::Values(FaultCase{"NoReply", sim::FaultKind::NoReply, 0, false},
                      FaultCase{"PartialFrame", sim::FaultKind::PartialFrame, 0, false},
                      FaultCase{"WrongChecksum", sim::FaultKind::WrongChecksum, 0, false},
                      FaultCase{"GarbageBefore", sim::FaultKind::GarbageBefore, 8, true},
                      FaultCase{"DeviceError", sim::FaultKind::DeviceError, 11, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SimFaults, SlowReplyArrivesLateAndFaultsCanBeLimitedToOneCommand) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    // A count of -1 keeps the fault active for each command 1 until Clear; the value 300 is the
    // delay in milliseconds.
    bench.MainPort().Faults().Add(
        sim::Fault{sim::FaultKind::SlowReply, -1, 1, -1, sim::Protocol::Any, 300});
    EXPECT_TRUE(host.Ask("1;0;"));        // command 0 is not affected
    EXPECT_FALSE(host.Ask("1;1;", 299));  // not yet
    // Sending an empty string puts nothing on the line and waits one more millisecond. Together
    // with the 299 before, that reaches the 300 ms delay, and the reply to the earlier request is
    // collected.
    EXPECT_TRUE(simtest::ParseCalAnswer(host.Send(std::string(), 1)));
    bench.MainPort().Faults().Clear();
    EXPECT_TRUE(host.Ask("1;1;"));
}

TEST(SimFaults, HartBusyCodeIsInjectedIntoTheDevicesReply) {
    sim::Bench bench(sim::BenchConfig::Brask());
    Host host(bench.CalibratorPort());
    host.Ask("3;5;0;");
    host.HartMode();
    // The -1 in the command place matches any command, and the protocol restricts the fault to
    // HART frames. With a count of one, the second request gets response code 0 again.
    bench.MainPort().Faults().Add(
        sim::Fault{sim::FaultKind::DeviceError, 1, -1, -1, sim::Protocol::Hart, 32});
    auto busy = host.AskHart(simtest::HartShortFrame(0, 0), 50);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->response_code, 32);
    EXPECT_EQ(host.AskHart(simtest::HartShortFrame(0, 0), 50)->response_code, 0);
}

TEST(SimFaults, UnpluggedPortIsAbsentSilentAndComesBack) {
    sim::Bench bench(sim::BenchConfig::Brask());
    const SerialDevice* dev = bench.CalibratorPort();
    Host host(dev);
    bench.MainPort().Unplug();
    EXPECT_EQ(dev->present(dev->context, host.Now()), 0);
    EXPECT_FALSE(host.Ask("1;0;", 50));
    bench.MainPort().Plug();
    EXPECT_EQ(dev->present(dev->context, host.Now()), 1);
    // The host sets the line again before it asks, as it would after reopening a port.
    host.CalibratorMode();
    EXPECT_TRUE(host.Ask("1;0;"));
}

}  // namespace

namespace {

TEST(SimFaults, ScriptedUnplugAndPlugHappenOnTheCallersClock) {
    sim::Bench bench(sim::BenchConfig::Brask());
    const SerialDevice* dev = bench.CalibratorPort();
    Host host(dev);
    // Nothing sleeps here: the action takes effect when the port is queried with a time at or past
    // its due moment. The queries below stand one millisecond before each due time and exactly on
    // it.
    bench.After(1000, [](sim::Bench& b) { b.MainPort().Unplug(); });
    bench.After(3000, [](sim::Bench& b) { b.MainPort().Plug(); });
    EXPECT_EQ(dev->present(dev->context, host.Now() + 999), 1);
    EXPECT_EQ(dev->present(dev->context, host.Now() + 1000), 0);
    EXPECT_EQ(dev->present(dev->context, host.Now() + 2999), 0);
    EXPECT_EQ(dev->present(dev->context, host.Now() + 3000), 1);
}

}  // namespace
