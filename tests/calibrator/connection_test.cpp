// Finding the calibrator: which ports are probed, which answer is taken,
// and what a lost link leaves behind.
#include <cmath>

#include "link/core/hart_block.h"
#include "tests/calibrator/sim_fixture.h"

namespace {

// Follows the search for a calibrator from the first probe to the recovery of a lost link. Tests
// attach simulated benches to numbered ports, start the search through Connect or by setting
// family and port and running Task(3), then compare the device record with the bench's request
// log. The log shows what the record cannot: command 0 at address 1 is the probe, and command 8
// switches remote mode once an answer has been accepted. Family 0 accepts device type 84 and
// family 1 type 105.
sim::BenchConfig OrvelBench() {
    return sim::BenchConfig::Orvel();
}
sim::BenchConfig BraskBench() {
    return sim::BenchConfig::Brask();
}

TEST_F(SimTest, BraskOnChosenPortConnectsAndMeasures) {
    sim::Bench& bench = Attach(5, BraskBench());
    ASSERT_TRUE(Connect(5, 0));
    EXPECT_EQ(dev().foundComPort, 5);
    EXPECT_EQ(dev().linkState, 2);
    EXPECT_EQ(dev().deviceType, 84);
    EXPECT_EQ(CountNotice(16), 1);
    EXPECT_EQ(dev().settingsRead, 1);
    EXPECT_EQ(dev().identityRead, 1);
    EXPECT_FLOAT_EQ(dev().upperLimit, 600.0f);
    EXPECT_EQ(dev().moduleFitted, 1);
    EXPECT_EQ(dev().inputMode, 8);
    EXPECT_TRUE(bench.Unit().Remote());
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 5; }, 20000));
    // The bench is brought up to the library's clock first; otherwise the record would be compared
    // with an older simulated pressure.
    bench.AdvanceTo(PlatTickCount());
    EXPECT_NEAR(dev().referencePressure, bench.Unit().ReadingKpa(), 0.5);
    EXPECT_EQ(dev().channelDataValid, 1);
    // 4 mA is the bottom of the transmitter's range, as the pressure is still near zero.
    EXPECT_NEAR(dev().channelSignal[0], 4.0f, 0.05f);
    EXPECT_EQ(dev().taskCode, 4);
}

TEST_F(SimTest, OrvelConnectsAndReadsItsTexts) {
    Attach(2, OrvelBench());
    ASSERT_TRUE(Connect(2, 1));
    EXPECT_EQ(dev().deviceType, 105);
    EXPECT_STREQ(dev().model.modelText, "ORVEL-600");
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 20000));
    EXPECT_FALSE(std::isnan(dev().referencePressure));
    // The dashes are the text shown without a reading, so both fields must have been replaced by
    // what the calibrator sent.
    EXPECT_STRNE(dev().pressureText, "- - - -");
    EXPECT_STRNE(dev().barometerText, "- - - -");
}

TEST_F(SimTest, OnlyTheChosenPortIsProbed) {
    Attach(3, BraskBench());
    Attach(5, BraskBench());
    ASSERT_TRUE(Connect(5, 0));
    EXPECT_EQ(dev().foundComPort, 5);
    // Both benches would answer alike, so the empty log is the proof that port 3 was not even
    // asked.
    EXPECT_TRUE(Bench(3).Log().empty());
}

TEST_F(SimTest, AMissingChosenPortIsRetriedAfterTheFailure) {
    dev().family = 0;
    dev().comPort = 5;
    Task(3);
    Run(1000);
    // Each attempt: a refresh at Connect, another at Connect_NotFound 100 ms
    // later, and the next Connect 20 ms after that.
    std::vector<uint32_t> ticks;
    for (const HostMessage& m : messages) {
        if (m.kind == 0 && m.detail == 0) ticks.push_back(m.tick);
    }
    ASSERT_GE(ticks.size(), 4u);
    // Gaps of 100 and 20 ms alternate, each with 20 ms of tolerance. A round takes about 120 ms,
    // so the 1000 ms run holds well over the four refreshes needed.
    EXPECT_GE(ticks[1] - ticks[0], 100u);
    EXPECT_LE(ticks[1] - ticks[0], 120u);
    EXPECT_GE(ticks[2] - ticks[1], 20u);
    EXPECT_LE(ticks[2] - ticks[1], 40u);
    EXPECT_EQ(dev().connected, 0);
}

// A failed search leaves the calibrator's part of the record as start-up
// does, whatever an earlier connection left there.
TEST_F(SimTest, AFailedSearchLeavesNoCalibratorValuesBehind) {
    orvel::TDev& d = dev();
    d.channelSignal[2] = 12.0f;
    d.referencePressure = 100.0f;
    d.setpoint = 50.0f;
    d.channels[1].statB.count = 3;
    d.pressureStats.capacity = 7;
    d.hart[1].present = 1;
    // Clearing the present flag is not enough: after this size has been overwritten, the block
    // must pass HartBlockValid again.
    d.hart[1].size = 0;
    d.currentCheck[2].measured[1] = 12.0f;
    d.currentCheck[3].deviation[0] = 0.1f;
    d.comPort = 5;  // nothing attached there
    Task(3);
    // 200 ms covers the first attempt and its failure step, which follows 100 ms later.
    Run(200);
    EXPECT_TRUE(std::isnan(d.channelSignal[2]));
    EXPECT_TRUE(std::isnan(d.referencePressure));
    EXPECT_TRUE(std::isnan(d.setpoint));
    EXPECT_EQ(d.channels[1].statB.count, 0);
    EXPECT_EQ(d.pressureStats.capacity, 0);
    EXPECT_EQ(d.hart[1].present, 0);
    EXPECT_TRUE(orvel::HartBlockValid(&d.hart[1]));
    EXPECT_TRUE(std::isnan(d.currentCheck[2].measured[1]));
    EXPECT_TRUE(std::isnan(d.currentCheck[3].deviation[0]));
}

TEST_F(SimTest, OfTwoCalibratorsTheLowerPortIsTaken) {
    Attach(3, BraskBench());
    Attach(7, BraskBench());
    // Port 0 asks for a search over the ports instead of one chosen port. The bench that is not
    // taken must end with its port closed and must not be left in remote mode.
    ASSERT_TRUE(Connect(0, 0));
    EXPECT_EQ(dev().foundComPort, 3);
    EXPECT_TRUE(Bench(3).MainPort().IsOpen());
    EXPECT_FALSE(Bench(7).MainPort().IsOpen());
    EXPECT_FALSE(Bench(7).Unit().Remote());
}

TEST_F(SimTest, ACalibratorOfTheOtherFamilyIsIgnored) {
    Attach(4, OrvelBench());
    dev().family = 0;
    dev().comPort = 4;
    Task(3);
    Run(3000);
    EXPECT_EQ(dev().connected, 0);
    // Repeated probes without any command 8 show that the answer was read and turned down each
    // time.
    EXPECT_GE(Requests(4, 1, 0).size(), 3u);  // the search goes on
    EXPECT_TRUE(Requests(4, 1, 8).empty());
}

TEST_F(SimTest, SwitchingFamilyChecksTheNewFamilyOnly) {
    Attach(4, BraskBench());
    dev().family = 1;
    dev().comPort = 4;
    Task(3);
    Run(2000);
    ASSERT_EQ(dev().connected, 0);
    // The same bench was just turned down under family 1; that refusal must not outlast the change
    // to family 0.
    EXPECT_TRUE(Connect(4, 0));
    EXPECT_EQ(dev().deviceType, 84);
}

// Code 2 brings no type check of its own. With no earlier family in force, the type is taken from
// the answer.
TEST_F(SimTest, FamilyCodeTwoAcceptsAnyCalibratorAtFirst) {
    Attach(4, OrvelBench());
    ASSERT_TRUE(Connect(4, 2));
    EXPECT_EQ(dev().deviceType, 105);
    // Measured as the type says: Orvel's texts arrive as sent.
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 2; }, 10000));
    EXPECT_STRNE(dev().speedText, "");
}

// Here family 0 was used first, so its check stays in force under code 2 and the Orvel is probed
// but not accepted. The first calibrator is unplugged so that its link ends.
TEST_F(SimTest, FamilyCodeTwoKeepsTheEarlierFamilysCheck) {
    Attach(4, BraskBench());
    ASSERT_TRUE(Connect(4, 0));
    Bench(4).MainPort().Unplug();
    Attach(6, OrvelBench());
    dev().family = 2;
    dev().comPort = 6;
    Task(3);
    Run(3000);
    EXPECT_EQ(dev().connected, 0);
    EXPECT_TRUE(Requests(6, 1, 8).empty());
}

TEST_F(SimTest, WithoutTheChannelModuleTheConnectionStillCompletes) {
    sim::BenchConfig config = BraskBench();
    config.velt = false;
    Attach(5, config);
    ASSERT_TRUE(Connect(5, 0));
    EXPECT_EQ(dev().moduleFitted, 0);
    EXPECT_EQ(dev().moduleFittedForPass, 0);
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 10000));
    EXPECT_TRUE(Requests(5, 3, 40).empty());  // passes skip the module
}

TEST_F(SimTest, UnpluggedCalibratorIsSearchedForAndFoundAgain) {
    sim::Bench& bench = Attach(5, BraskBench());
    ASSERT_TRUE(Connect(5, 0));
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 10000));
    bench.MainPort().Unplug();
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 0; }, 10000));
    // Two more seconds let several searches fail, so the values below must stay NaN through each
    // of them.
    Run(2000);
    EXPECT_EQ(dev().linkState, 0);
    EXPECT_TRUE(std::isnan(dev().referencePressure));
    EXPECT_TRUE(std::isnan(dev().setpoint));
    for (float s : dev().channelSignal) EXPECT_TRUE(std::isnan(s));
    // The first connection's messages are dropped so that Count(1) can only be satisfied by the
    // new one.
    messages.clear();
    bench.MainPort().Plug();
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 1 && Count(1) > 0; }, 10000));
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 2; }, 10000));
    EXPECT_FALSE(std::isnan(dev().referencePressure));
}

TEST_F(SimTest, UnloadingTakesTheCalibratorOutOfRemoteMode) {
    sim::Bench& bench = Attach(5, BraskBench());
    ASSERT_TRUE(Connect(5, 0));
    // Connecting has already sent command 8 once; with the log cleared, the single request left is
    // the release, with data 0.
    bench.ClearLog();
    orvel::ExitDll();
    const auto sent = Requests(5, 1, 8);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, "0");
    EXPECT_FALSE(bench.Unit().Remote());
}

TEST_F(SimTest, UnloadingTriesFourTimesAtMost) {
    sim::Bench& bench = Attach(5, BraskBench());
    ASSERT_TRUE(Connect(5, 0));
    bench.ClearLog();
    // The fault does not run out, so the four sends are the library's own limit. With at least 500
    // ms between sends, the last goes out 1.5 s or more after the first.
    bench.MainPort().Faults().Add(
        {sim::FaultKind::NoReply, -1, 8, 1, sim::Protocol::Calibrator, 0});
    orvel::ExitDll();
    const auto sent = Requests(5, 1, 8);
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_GE(sent[i].tick - sent[i - 1].tick, 500u);
}

}  // namespace
