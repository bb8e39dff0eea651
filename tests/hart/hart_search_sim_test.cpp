// The HART search and the device-information read against the simulated
// bench.
#include <cstring>

#include "hart_sim_fixture.h"
#include "hart_test_text.h"
#include "link/calibrator/reply_wait.h"

using namespace orvel;

namespace {

sim::TransmitterConfig Transmitter(uint32_t id, uint8_t pollingAddress = 0, int revision = 7) {
    sim::TransmitterConfig t;
    t.device_id = id;
    t.polling_address = pollingAddress;
    t.hart_revision = revision;
    return t;
}

sim::BenchConfig Bench(std::initializer_list<std::pair<int, sim::TransmitterConfig>> wiring) {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    for (auto& channel : config.channels) channel.clear();
    for (const auto& [channel, transmitter] : wiring)
        config.channels[channel].push_back(transmitter);
    return config;
}

class HartSearch : public HartSimTest {};

// At real line timing a resent channel selection's acknowledgement needs
// tens of milliseconds to arrive; one lost acknowledgement must cost a
// repetition, not the search.
TEST_F(HartSearch, OneLostChannelAcknowledgementIsRepeatedInTime) {
    Start(Bench({{1, Transmitter(555)}}));
    bench().SetTiming(sim::LineTiming::Real);
    sim::Fault lost;
    lost.kind = sim::FaultKind::NoReply;
    lost.protocol = sim::Protocol::Calibrator;
    lost.address = 3;
    lost.command = 5;
    bench().MainPort().Faults().Add(lost);
    // The calibrator takes a while to switch its modem before it answers.
    sim::Fault slow = lost;
    slow.kind = sim::FaultKind::SlowReply;
    slow.times = -1;
    slow.value = 60;
    bench().MainPort().Faults().Add(slow);
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 120000));
    EXPECT_TRUE(endedOk);
    EXPECT_NE(dev().errorCode, ORVEL_ERROR_CHANNEL_SELECTION);
    EXPECT_EQ(dev().hart[1].present, 1);
}

// The search's failure paths end the task through its fail continuation.
TEST_F(HartSearch, AnUnacknowledgedChannelSelectionEndsWithErrorSix) {
    Start(Bench({{1, Transmitter(555)}}));
    sim::Fault lost;
    lost.kind = sim::FaultKind::NoReply;
    lost.protocol = sim::Protocol::Calibrator;
    lost.address = 3;
    lost.command = 5;
    lost.times = -1;
    bench().MainPort().Faults().Add(lost);
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    EXPECT_FALSE(endedOk);
    EXPECT_EQ(dev().errorCode, ORVEL_ERROR_CHANNEL_SELECTION);
    EXPECT_TRUE(HartLog().empty());
}

TEST_F(HartSearch, AFailedChannelStateReadEndsTheSearch) {
    Start(Bench({{1, Transmitter(555)}}));
    sim::Fault silent;
    silent.kind = sim::FaultKind::NoReply;
    silent.protocol = sim::Protocol::Calibrator;
    silent.address = 3;
    silent.times = -1;
    bench().MainPort().Faults().Add(silent);
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    EXPECT_FALSE(endedOk);
    EXPECT_TRUE(HartLog().empty());
    EXPECT_EQ(dev().hart[1].present, 0);
}

TEST_F(HartSearch, FindsTheDeviceAtAddressZeroOnChannelTwoOnly) {
    Start(Bench({{1, Transmitter(100042)}}));
    dev().hart[3].present = 1;  // left from an earlier search
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    EXPECT_TRUE(endedOk);
    EXPECT_EQ(dev().firstHartChannel, 1);
    for (int ch = 0; ch < 4; ++ch) {
        const THartDev& block = dev().hart[ch];
        EXPECT_EQ(block.present, ch == 1 ? 1 : 0) << ch;
        EXPECT_EQ(block.size, sizeof(THartDev));
        EXPECT_EQ(block.magic, kHartDevMagic);
    }
    const THartDev& found = dev().hart[1];
    EXPECT_EQ(found.deviceId, 100042u);
    EXPECT_EQ(found.rangeUnits, 12);
    EXPECT_EQ(found.upperRangeValue, 600.0f);
    EXPECT_EQ(std::string(found.tag, 6), "PT-101");

    const TDeviceUnderTest& record = dev().dut[1];
    EXPECT_EQ(record.enabled, 1);
    EXPECT_STREQ(record.serial, "100042");
    EXPECT_EQ(std::string(record.unit), RecordText("кПа"));
    EXPECT_EQ(std::string(record.outputUnit), RecordText("мА"));
    EXPECT_EQ(record.kpaFactor, 1.0f);
    EXPECT_EQ(record.upperLimitKpa, 600.0f);
    EXPECT_EQ(record.outputLow, 4.0f);
    EXPECT_EQ(record.outputHigh, 20.0f);
    EXPECT_EQ(dev().dut[0].enabled, 0);

    // Only the usable channel was probed, and only until its device answered.
    const std::vector<HartExchange> log = HartLog();
    ASSERT_FALSE(log.empty());
    for (const HartExchange& x : log) EXPECT_EQ(x.channel, 1);
    EXPECT_EQ(log[0].pollingAddress, 0);
    EXPECT_EQ(HartCommands(), (std::vector<int>{0, 0, 7, 13, 14, 15}));
    EXPECT_TRUE(HasMessage(kMsgChange, 3));
    EXPECT_TRUE(HasMessage(kMsgChange, 5));
    EXPECT_TRUE(HasMessage(kMsgHartInfoRead, 7));
    EXPECT_TRUE(HasMessage(kMsgHartSearchDone, 0));
}

// A transmitter that checks the whole first address byte answers every long
// frame of the information read, also with a manufacturer code of 64 or above.
TEST_F(HartSearch, AStrictDeviceWithAHighManufacturerCodeAnswersEveryRequest) {
    sim::TransmitterConfig strict = Transmitter(4242);
    strict.manufacturer = 0x6A;
    strict.strict_address = true;
    Start(Bench({{2, strict}}));
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    int longFrames = 0;
    for (const sim::LoggedRequest& r : bench().Log()) {
        if (r.protocol != sim::Protocol::Hart || r.address >= 0) continue;
        ++longFrames;
        EXPECT_TRUE(r.answered) << "command " << r.command;
    }
    EXPECT_GT(longFrames, 0);
    const THartDev& block = dev().hart[2];
    EXPECT_EQ(block.longAddress[0], 0xAA);
    EXPECT_EQ(block.deviceTypeCode, 0x6A31);  // the code as received
    EXPECT_EQ(block.year, 2024);
    EXPECT_EQ(block.upperRangeValue, 600.0f);
}

TEST_F(HartSearch, ReadsOnlyTheLowestOfTwoAddressesOnAChannel) {
    Start(Bench({{0, Transmitter(7007, 7)}, {0, Transmitter(3003, 3)}}));
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    EXPECT_EQ(dev().hart[0].deviceId, 3003u);
    std::vector<int> probed;
    for (const HartExchange& x : HartLog()) {
        if (x.pollingAddress >= 0) probed.push_back(x.pollingAddress);
    }
    EXPECT_EQ(probed, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(HartSearch, ASilentChannelIsProbedAtAllAddressesThenLeft) {
    sim::TransmitterConfig analogOnly = Transmitter(1);
    analogOnly.hart = false;
    Start(Bench({{0, analogOnly}, {2, Transmitter(2002)}}));
    const uint32_t start = PlatTickCount();
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 120000));
    int probes = 0;
    for (const HartExchange& x : HartLog()) probes += x.channel == 0 ? 1 : 0;
    EXPECT_EQ(probes, 64);
    // A device that does not answer gets its full second per address.
    EXPECT_GE(PlatTickCount() - start, 64000u);
    EXPECT_EQ(dev().firstHartChannel, 2);
    EXPECT_EQ(dev().hart[0].present, 0);
    EXPECT_EQ(dev().hart[2].present, 1);
}

// Reading a reply as soon as it is complete must not shorten the wait for
// one that never comes: whoever stays silent, the requests to it go out at
// exactly the ticks the fixed waits give, at real line timing.
enum class Silent { kTransmitter, kCalibrator };

class HartSilence : public HartSimTest, public testing::WithParamInterface<Silent> {
  protected:
    // Ticks of the requests to the silent party, from the first of them.
    std::vector<uint32_t> RequestTicks(bool earlyReads) {
        sim::TransmitterConfig analogOnly = Transmitter(1);
        analogOnly.hart = false;
        Start(Bench({{0, analogOnly}, {2, Transmitter(2002)}}));
        bench().SetTiming(sim::LineTiming::Real);
        if (GetParam() == Silent::kCalibrator) {
            sim::Fault lost;
            lost.kind = sim::FaultKind::NoReply;
            lost.protocol = sim::Protocol::Calibrator;
            lost.address = 3;
            lost.command = 5;
            lost.times = -1;
            bench().MainPort().Faults().Add(lost);
        }
        SetEarlyReplyReads(earlyReads);
        RunTask(kTaskHartSearch, &Continuations::hartSearch, 120000);
        SetEarlyReplyReads(true);
        std::vector<uint32_t> ticks;
        uint32_t origin = 0;
        int channel = -1;
        for (const sim::LoggedRequest& r : bench().Log()) {
            const bool selection =
                r.protocol == sim::Protocol::Calibrator && r.address == 3 && r.command == 5;
            if (selection) channel = std::stoi(r.data);
            const bool toSilent = GetParam() == Silent::kCalibrator
                                      ? selection
                                      : r.protocol == sim::Protocol::Hart && channel == 0;
            if (!toSilent) continue;
            if (ticks.empty()) origin = r.tick;
            ticks.push_back(r.tick - origin);
        }
        return ticks;
    }
};

TEST_P(HartSilence, ASilentPartyCostsExactlyTheFixedWaits) {
    const std::vector<uint32_t> fixed = RequestTicks(false);
    TearDown();
    const std::vector<uint32_t> early = RequestTicks(true);
    ASSERT_EQ(fixed.size(), GetParam() == Silent::kCalibrator ? 4u : 64u);
    EXPECT_EQ(early, fixed);
    // The fixed waits themselves: a second per polling address, or the
    // acknowledgement's 300 ms and then 200 ms per repetition.
    const uint32_t first = GetParam() == Silent::kCalibrator ? 300u : 1000u;
    EXPECT_GE(fixed[1], first);
    EXPECT_LT(fixed[1], first + 200u);
}

INSTANTIATE_TEST_SUITE_P(Parties, HartSilence,
                         testing::Values(Silent::kTransmitter, Silent::kCalibrator));

struct Revision {
    int revision;
    uint8_t universal;
    uint8_t responsePreambles;
};

class HartIdentity : public HartSimTest, public testing::WithParamInterface<Revision> {};

TEST_P(HartIdentity, Hart5KeepsTheHart7FieldsAtZero) {
    const Revision r = GetParam();
    Start(Bench({{0, Transmitter(555, 0, r.revision)}}));
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    const THartDev& block = dev().hart[0];
    EXPECT_EQ(block.present, 1);
    EXPECT_EQ(block.universalRevision, r.universal);
    EXPECT_EQ(block.responsePreambles, r.responsePreambles);
    EXPECT_EQ(block.deviceTypeCode, 0x1131);
    EXPECT_STREQ(block.modelName, "PMD7xB");
    // Manufacturer 0x11: only its low six bits go into the address.
    EXPECT_EQ(block.longAddress[0], 0x91);
    if (r.revision >= 7) {
        EXPECT_NE(block.maxDeviceVariables, 0);
        EXPECT_EQ(block.manufacturerCode16, 0x11);
    } else {
        EXPECT_EQ(block.maxDeviceVariables, 0);
        EXPECT_EQ(block.configChangeCounter, 0);
        EXPECT_EQ(block.manufacturerCode16, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Revisions, HartIdentity,
                         testing::Values(Revision{5, 5, 0}, Revision{7, 7, 5}),
                         [](const testing::TestParamInfo<Revision>& p) {
                             return "Hart" + std::to_string(p.param.revision);
                         });

}  // namespace
