// The measuring-channel module: conversion of the signals, relay switching
// pressures, the status read, the sensor-type write, and failing reads.
#include <cmath>

#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/channel_convert.h"
#include "link/calibrator/channel_module.h"
#include "link/core/tasks.h"
#include "tests/calibrator/sim_fixture.h"

namespace {

// Checks the channel code at two levels. Some tests fill the device record by hand and call the
// conversion or relay functions directly; the others attach a simulated bench, connect and run the
// task loop until a condition holds. Both kinds read their results from the shared record behind
// dev(). Where a test needs fresh data it takes the present Count(2) and waits for a few more
// passes, because values in the record may stem from an earlier pass.
struct ConversionCase {
    const char* name;
    int transferFunction;
    float signal;
    float pressure;
    float deviation;
};

class ConversionTest : public SimTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, SignalToPressureAndDeviation) {
    const ConversionCase& c = GetParam();
    orvel::TDeviceUnderTest& dut = dev().dut[0];
    dut.lowerLimit = 0;
    dut.upperLimit = 600;
    dut.outputLow = 4;
    dut.outputHigh = 20;
    dut.kpaFactor = 1;
    dut.transferFunction = c.transferFunction;
    dev().inputMode = 8;
    dev().referencePressure = 300;
    dev().channelSignal[0] = c.signal;
    orvel::ConvertChannels(dev());
    EXPECT_NEAR(dev().channels[0].pressure, c.pressure, 1e-3);
    EXPECT_NEAR(dev().channels[0].pressureKpa, c.pressure, 1e-3);
    EXPECT_NEAR(dev().channels[0].deviation, c.deviation, 1e-4);
    // The converted pressure must also have been fed to the channel's statistics, not just stored.
    EXPECT_FLOAT_EQ(dev().channels[0].statA.last, c.pressure);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ConversionTest,
    ::testing::Values(ConversionCase{"LinearMidScale", 0, 12.0f, 300.0f, 0.0f},
                      ConversionCase{"SquareRootMidSignal", 1, 12.0f, 150.0f, -25.0f},
                      // Below 4 mA the square keeps its sign.
                      ConversionCase{"SquareRootBelowLowerSignal", 1, 0.0f, -37.5f, -56.25f}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The signal and both spans are usable here, so the zero factor alone must produce NaN. The
// statistics get a capacity of 5 so that a count of 0 shows the NaN was held back, not that there
// was no room for it.
TEST_F(SimTest, ZeroSpansOrFactorGiveNanAndFeedNothing) {
    dev().channelSignal[1] = 12.0f;
    dev().dut[1].upperLimit = 600;
    dev().dut[1].outputLow = 4;
    dev().dut[1].outputHigh = 20;  // kpaFactor 0
    dev().channels[1].statA.capacity = 5;
    orvel::ConvertChannels(dev());
    EXPECT_TRUE(std::isnan(dev().channels[1].pressure));
    EXPECT_TRUE(std::isnan(dev().channels[1].deviation));
    EXPECT_EQ(dev().channels[1].statA.count, 0);
}

// Relay bits are active low, and the new word comes before the old one in the call. From 0xFF to
// 0xFE bit 0 falls, so relay 1 switches on at 250; bit 1 is unchanged and relay 2 keeps NaN. The
// way back records the off pressure, 240.
TEST_F(SimTest, RelayWordChangeRecordsTheSwitchingPressure) {
    dev().referencePressure = 250.0f;
    orvel::ApplyRelayWord(dev(), 0xFE, 0xFF);
    EXPECT_EQ(dev().relays[0].relay1Active, 1);
    EXPECT_FLOAT_EQ(dev().relays[0].relay1OnPressure, 250.0f);
    EXPECT_EQ(dev().relays[0].relay2Active, 0);
    EXPECT_TRUE(std::isnan(dev().relays[0].relay2OnPressure));
    dev().referencePressure = 240.0f;
    orvel::ApplyRelayWord(dev(), 0xFF, 0xFE);
    EXPECT_EQ(dev().relays[0].relay1Active, 0);
    EXPECT_FLOAT_EQ(dev().relays[0].relay1OffPressure, 240.0f);
}

// The first word has nothing to be compared with, so relay 1 gets no switching pressure although
// its bit is already low. From 0xFE to 0xFC just bit 1 falls, which records relay 2 and still
// leaves relay 1 at NaN.
TEST_F(SimTest, FirstRelayWordAfterLoadingIsOnlyRemembered) {
    dev().referencePressure = 100.0f;
    dev().relayWord = 0xFE;
    orvel::relayDataToDev();
    EXPECT_EQ(dev().relayWordBefore, 0xFE);
    EXPECT_TRUE(std::isnan(dev().relays[0].relay1OnPressure));
    dev().relayWord = 0xFC;
    orvel::relayDataToDev();
    EXPECT_FLOAT_EQ(dev().relays[0].relay2OnPressure, 100.0f);
    EXPECT_TRUE(std::isnan(dev().relays[0].relay1OnPressure));
    EXPECT_EQ(dev().relayWordBefore, 0xFC);
}

TEST_F(SimTest, StatusReadSplitsTheWordAndTheNextReadCountsHealthyChannels) {
    sim::Bench& bench = Attach(5, sim::BenchConfig::Brask());
    ASSERT_TRUE(Connect(5, 0));
    bench.Velt()->ForceStatus(0, 0);
    bench.Velt()->ForceStatus(1, 1);
    bench.Velt()->ForceStatus(2, 2);
    bench.Velt()->ForceStatus(3, 0);
    // Each channel takes two bits, channel 0 lowest: 1 << 2 plus 2 << 4 is 0x24.
    ASSERT_EQ(bench.Velt()->StatusWord(), 0x0024);
    orvel::RunTask(orvel::Pairs().channelErrorRead, orvel::Meas, orvel::Meas,
                   orvel::Velt_ReadErrorOpenFile);
    ASSERT_TRUE(RunUntil(
        [&] {
            // The wait ends when the task is back to measuring, the error-read step has been left
            // and channel 2 shows its forced state, so the checks below see a fully split word.
            return dev().taskCode == 4 && orvel::CurrentStep() != orvel::Velt_ReadError_AcErr &&
                   dev().channelStatus[2] == 2;
        },
        5000));
    EXPECT_EQ(dev().channelStatus[0], 0);
    EXPECT_EQ(dev().channelStatus[1], 1);
    EXPECT_EQ(dev().channelStatus[3], 0);
    const int target = Count(2) + 2;
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= target; }, 10000));
    // Channels 0 and 3 have status 0 and count as healthy; 1 and 2 do not.
    EXPECT_EQ(dev().healthyChannels, 2);
}

TEST_F(SimTest, TransmitterReadingGivesItsKnownError) {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    // A zero error of 0.1 percent of the 600 kPa span is 0.6 kPa, hence 300.6 kPa at a 300 kPa
    // reference and a deviation of 0.1.
    config.channels[0][0].zero_error_pct = 0.1;
    config.channels[0][0].hart = false;
    sim::Bench& bench = Attach(5, config);
    orvel::TDeviceUnderTest& dut = dev().dut[0];
    dut.enabled = 1;
    dut.upperLimit = 600;
    dut.upperLimitKpa = 600;
    dut.outputLow = 4;
    dut.outputHigh = 20;
    dut.kpaFactor = 1;
    ASSERT_TRUE(Connect(5, 0));
    dev().setpoint = 300.0f;
    dev().controllerMode = 1;
    ASSERT_TRUE(
        RunUntil([&] { return std::fabs(dev().referencePressure - 300.0f) < 0.05f; }, 60000));
    Run(5000);
    bench.AdvanceTo(PlatTickCount());
    EXPECT_NEAR(dev().channels[0].deviation, 0.1f, 0.01f);
    EXPECT_NEAR(dev().channels[0].pressureKpa, 300.6f, 0.1f);
}

TEST_F(SimTest, VoltageInputIsWrittenAndScaledBack) {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.channels[0][0].signal = sim::OutputSignal::Voltage;
    config.channels[0][0].hart = false;
    sim::Bench& bench = Attach(5, config);
    ASSERT_TRUE(Connect(5, 0));
    EXPECT_EQ(bench.Velt()->SensorType(), 8);
    dev().inputMode = 6;
    Task(9);
    // Waiting on the simulator's own sensor type shows that the new mode reached the module and
    // not just the record.
    ASSERT_TRUE(RunUntil([&] { return bench.Velt()->SensorType() == 6; }, 5000));
    dev().setpoint = 300.0f;
    dev().controllerMode = 1;
    ASSERT_TRUE(
        RunUntil([&] { return std::fabs(dev().referencePressure - 300.0f) < 0.05f; }, 60000));
    Run(3000);
    // 0..10 V over 0..600 kPa; the module reports ten times the volts.
    EXPECT_NEAR(dev().channelSignal[0], 50.0f, 0.1f);
    // Half of the range is 5 V. The raw value stays at 50 in channelSignal, and the division by
    // ten shows in the channel's signal.
    EXPECT_NEAR(dev().channels[0].signal, 5.0f, 0.01f);
}

TEST_F(SimTest, FourZeroSignalsMarkTheDataInvalidButMeasuringGoesOn) {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    // With no transmitters left, all four signals read zero. That clears channelDataValid but must
    // not be taken for a lost module or a lost link.
    config.channels[0].clear();
    Attach(5, config);
    ASSERT_TRUE(Connect(5, 0));
    const int target = Count(2) + 3;
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= target; }, 20000));
    EXPECT_EQ(dev().channelDataValid, 0);
    EXPECT_EQ(dev().moduleFitted, 1);
    EXPECT_EQ(dev().connected, 1);
    EXPECT_GT(dev().missedReplies, 0);
}

TEST_F(SimTest, SilentModuleIsDroppedAndTheLoopGoesOnWithoutIt) {
    sim::Bench& bench = Attach(5, sim::BenchConfig::Brask());
    ASSERT_TRUE(Connect(5, 0));
    // The fault covers any command to address 3, the module, and does not run out. The calibrator
    // at address 1 goes on answering, so the reconnection can succeed.
    bench.MainPort().Faults().Add(
        {sim::FaultKind::NoReply, -1, -1, 3, sim::Protocol::Calibrator, 0});
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 0; }, 20000));
    EXPECT_GT(dev().repeatedRequests, 0);
    // The reconnection finds no module and measures without it.
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 1; }, 20000));
    // Clearing the messages makes Count(2) cover just the passes after the reconnection.
    messages.clear();
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 20000));
    EXPECT_EQ(dev().moduleFitted, 0);
    EXPECT_EQ(dev().connected, 1);
}

}  // namespace
