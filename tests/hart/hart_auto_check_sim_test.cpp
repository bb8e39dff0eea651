// Task 20, the automatic HART check, end to end on the simulated bench with
// the library's own connection and measurement loop: search, range check,
// the optional trims, then the verification run on what the search found.
#include <cmath>

#include "hart_sim_fixture.h"
#include "host/readiness.h"

using namespace orvel;

namespace {

sim::TransmitterConfig Transmitter(uint32_t id, double errorPct, double upperRange = 600) {
    sim::TransmitterConfig t;
    t.device_id = id;
    t.zero_error_pct = errorPct;
    t.upper_range = upperRange;
    return t;
}

class HartAutoCheck : public HartSimTest {
  protected:
    // Wires `devices` (channel, transmitter), connects and sets up the job as
    // a host does; the devices under test come from the search itself.
    void StartBench(std::initializer_list<std::pair<int, sim::TransmitterConfig>> devices) {
        sim::BenchConfig config = sim::BenchConfig::Brask();
        config.calibrator.zero_offset_kpa = 0.0;
        for (auto& channel : config.channels) channel.clear();
        for (const auto& [channel, transmitter] : devices)
            config.channels[channel].push_back(transmitter);
        Start(config);
        CloseForConnect();
        dev().comPort = kComPort;
        ASSERT_TRUE(RunTask(kTaskConnect, &Continuations::connection, 30000));
        ASSERT_EQ(dev().connected, 1);
        const float percents[] = {0, 50, 100};
        for (int k = 0; k < 3; ++k) dev().points[k] = {percents[k], 0};
        dev().pointCount = 3;
        dev().sensorUpperLimit = 600;
        dev().readyTime = 2;
        dev().readyCorridor = 0.05f;
        dev().analysisFactor = 0.7f;
        for (TDeviceUnderTest& dut : dev().dut) dut.allowedError = 0.5f;
        host::ApplyReadinessSettings(dev());
        // As the workstation's verification set-up does when the search
        // reports its devices: take the run's range from them and set the
        // readiness statistics for it. Without this the reference corridor
        // keeps the width of the range known before (none), and no point is
        // ever accepted.
        onMessage = [this](int kind) {
            if (kind != kMsgHartSearchDone) return;
            for (const TDeviceUnderTest& dut : dev().dut) {
                if (dut.enabled == 0) continue;
                dev().rangeBase = dut.lowerLimitKpa;
                dev().rangeSpan = dut.upperLimitKpa - dut.lowerLimitKpa;
                break;
            }
            host::ApplyReadinessSettings(dev());
        };
        messages.clear();
        bench().ClearLog();
    }

    bool RunCheck(uint32_t limitMs) {
        return RunTask(kTaskHartCheck, &Continuations::hartCheck, limitMs);
    }

    int RowsRecorded() const {
        int rows = 0;
        for (const ResultRow& row : dev().results) rows += row.used != 0 ? 1 : 0;
        return rows;
    }
};

TEST_F(HartAutoCheck, VerifiesEveryDeviceTheSearchFound) {
    StartBench({{0, Transmitter(11, 0.0)}, {2, Transmitter(33, 0.3)}});
    ASSERT_TRUE(RunCheck(600000));
    EXPECT_TRUE(endedOk);
    EXPECT_TRUE(HasMessage(kMsgChange, ORVEL_NOTICE_HART_CHECK_DONE));
    EXPECT_EQ(dev().dut[0].enabled, 1);
    EXPECT_EQ(dev().dut[1].enabled, 0);
    EXPECT_EQ(dev().dut[2].enabled, 1);
    EXPECT_FLOAT_EQ(dev().rangeSpan, 600.0f);
    ASSERT_EQ(RowsRecorded(), 3);
    for (int k = 0; k < 3; ++k) {
        const ResultRow& row = dev().results[k];
        EXPECT_NEAR(row.referencePressure, 300.0f * static_cast<float>(k), 1.0f) << k;
        // Each device's known error shows as its reduced error.
        EXPECT_NEAR(row.channels[0].reducedError, 0.0f, 0.05f) << k;
        EXPECT_NEAR(row.channels[2].reducedError, 0.3f, 0.05f) << k;
    }
    // No trim was asked for: nothing was written into the devices.
    for (int command : HartCommands()) {
        EXPECT_NE(command, 82);
        EXPECT_NE(command, 45);
    }
}

// A range problem ends the check with its error and the closing notice,
// before any point is run.
struct RangeProblem {
    const char* name;
    double firstUpper, secondUpper;
    int error;
};

class HartAutoCheckRanges : public HartAutoCheck,
                            public testing::WithParamInterface<RangeProblem> {};

TEST_P(HartAutoCheckRanges, EndTheCheckBeforeTheRun) {
    const RangeProblem& p = GetParam();
    StartBench({{0, Transmitter(11, 0.0, p.firstUpper)}, {1, Transmitter(22, 0.0, p.secondUpper)}});
    ASSERT_TRUE(RunCheck(120000));
    EXPECT_TRUE(endedOk);
    EXPECT_EQ(dev().errorCode, p.error);
    EXPECT_TRUE(HasMessage(kMsgChange, ORVEL_NOTICE_HART_CHECK_DONE));
    EXPECT_EQ(RowsRecorded(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Problems, HartAutoCheckRanges,
    testing::Values(RangeProblem{"Differ", 400, 600, ORVEL_ERROR_RANGES_DIFFER},
                    RangeProblem{"BeyondTheCalibrator", 600, 900,
                                 ORVEL_ERROR_RANGE_BEYOND_CALIBRATOR},
                    // No span: a run would wait at its first point for ever.
                    RangeProblem{"WithoutSpan", 0, 0, ORVEL_ERROR_RANGES_UNDEFINED}),
    [](const testing::TestParamInfo<RangeProblem>& p) { return std::string(p.param.name); });

TEST_F(HartAutoCheck, NoDeviceEndsWithItsNotice) {
    StartBench({});
    ASSERT_TRUE(RunCheck(60000));
    EXPECT_TRUE(endedOk);
    EXPECT_TRUE(HasMessage(kMsgChange, ORVEL_NOTICE_HART_CHECK_NO_DEVICE));
    EXPECT_FALSE(HasMessage(kMsgChange, ORVEL_NOTICE_HART_CHECK_DONE));
    EXPECT_EQ(RowsRecorded(), 0);
}

// With the option byte set, the current and sensor trims come first: the
// sensor trim removes the device's known error, so the run that follows
// finds it gone.
TEST_F(HartAutoCheck, TrimsFirstWhenAskedThenVerifies) {
    StartBench({{1, Transmitter(22, 0.5)}});
    dev().hartCheckOption = 1;
    dev().trimCorridor = 0.5f;
    dev().trimHoldTime = 2;
    ASSERT_TRUE(RunCheck(900000));
    EXPECT_TRUE(endedOk);
    EXPECT_TRUE(HasMessage(kMsgChange, ORVEL_NOTICE_HART_CHECK_DONE));
    int trimWrites = 0;
    for (int command : HartCommands()) trimWrites += command == 82 ? 1 : 0;
    EXPECT_EQ(trimWrites, 2);
    ASSERT_EQ(RowsRecorded(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(dev().results[k].channels[1].reducedError, 0.0f, 0.1f) << k;
}

}  // namespace
