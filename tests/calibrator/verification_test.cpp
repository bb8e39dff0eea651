// Verification stepping: set-points, the acceptance rule, result rows and a
// whole run on four simulated transmitters.
#include "link/calibrator/verification.h"

#include <cmath>
#include <vector>

#include "host/readiness.h"
#include "link/core/tasks.h"
#include "tests/calibrator/sim_fixture.h"

namespace {

// The set-point is the base plus the percentage of the span, so 50 % of 0..1000 gives 500. The
// centre of the pressure statistics has to move with it, because the corridor is judged around
// that value.
TEST_F(SimTest, SetpointsArePercentsOfTheRunRange) {
    dev().rangeBase = 0;
    dev().rangeSpan = 1000;
    const float percents[] = {0, 50, 100};
    const float expected[] = {0, 500, 1000};
    for (int k = 0; k < 3; ++k) dev().points[k].percent = percents[k];
    for (int k = 0; k < 3; ++k) {
        orvel::VerifySetPoint(k);
        EXPECT_FLOAT_EQ(dev().setpoint, expected[k]);
        EXPECT_FLOAT_EQ(dev().pressureStats.center, expected[k]);
    }
}

// A point where everything has settled; only the strict rule can refuse it.
class AcceptanceTest : public SimTest {
  protected:
    // The base SetUp comes first because it initialises the library. The flags set afterwards then
    // stand for a reference inside its corridor and a channel whose hold time is over.
    void SetUp() override {
        SimTest::SetUp();
        dev().family = 0;
        dev().dut[0].enabled = 1;
        dev().dut[0].allowedError = 0.2f;
        dev().analysisFactor = 0.7f;
        dev().strictMode = 1;
        dev().pressureStats.inCorridor = 1;
        dev().channels[0].statA.holdElapsed = 1;
    }
};

// The limit is 0.2 x 0.7 = 0.14 and applies to the size of the error, whatever its sign. The limit
// itself still passes, 0.1401 does not, and a NaN deviation is refused. With strict mode off even
// an error of 5.0 is accepted.
TEST_F(AcceptanceTest, StrictModeAcceptsUpToAllowedTimesFactor) {
    const struct {
        float error;
        bool ready;
    } cases[] = {{0.0f, true},     {0.14f, true},   {-0.14f, true},
                 {0.1401f, false}, {-0.15f, false}, {NAN, false}};
    for (const auto& c : cases) {
        dev().channels[0].deviation = c.error;
        EXPECT_EQ(orvel::VerifyReady(), c.ready) << c.error;
    }
    dev().strictMode = 0;
    dev().channels[0].deviation = 5.0f;
    EXPECT_TRUE(orvel::VerifyReady());
}

// A changed corridor makes the earlier settling worthless. The call refuses the point, clears the
// flag so that the reset happens once, empties the channel statistics and restarts minimum and
// maximum from the last pressure, 42.
TEST_F(AcceptanceTest, CorridorChangeResetsTheChannelsAndRefuses) {
    dev().pressureStats.corridorChanged = 1;
    dev().pressureStats.last = 42.0f;
    dev().channels[0].statA.count = 3;
    EXPECT_FALSE(orvel::VerifyReady());
    EXPECT_EQ(dev().pressureStats.corridorChanged, 0);
    EXPECT_EQ(dev().channels[0].statA.count, 0);
    EXPECT_EQ(dev().channels[0].statA.secondsLeft, -2);
    EXPECT_FLOAT_EQ(dev().pressureStats.minimum, 42.0f);
    EXPECT_FLOAT_EQ(dev().pressureStats.maximum, 42.0f);
}

// Settled values are not enough in this mode. The accept request is used up by the call that
// honours it, so one request cannot pass two points.
TEST_F(AcceptanceTest, DialGaugeModeWaitsForTheHandAccept) {
    dev().dialGaugeMode = 1;
    EXPECT_FALSE(orvel::VerifyReady());
    dev().acceptRequest = 1;
    EXPECT_TRUE(orvel::VerifyReady());
    EXPECT_EQ(dev().acceptRequest, 0);
}

// The steps build on one another. With no device enabled the result is -1. Limits of 400 and 430
// differ too much (-3), while 400 and 410 are close enough. A limit of 700 exceeds the
// calibrator's 600 and gives -2, although it also differs from 400. Two zero limits give -4. On
// success the run's span is 400, not 410.
TEST_F(SimTest, RangeCheckReportsEachProblem) {
    dev().upperLimit = 600;
    EXPECT_EQ(orvel::VerifyCheckRanges(), -1);
    EXPECT_EQ(dev().errorCode, 12);
    orvel::TDeviceUnderTest& a = dev().dut[0];
    orvel::TDeviceUnderTest& b = dev().dut[1];
    a.enabled = b.enabled = 1;
    a.upperLimitKpa = 400;
    b.upperLimitKpa = 430;
    EXPECT_EQ(orvel::VerifyCheckRanges(), -3);
    EXPECT_EQ(dev().errorCode, 13);
    b.upperLimitKpa = 700;
    EXPECT_EQ(orvel::VerifyCheckRanges(), -2);
    EXPECT_EQ(dev().errorCode, 14);
    a.upperLimitKpa = b.upperLimitKpa = 0;
    EXPECT_EQ(orvel::VerifyCheckRanges(), -4);
    EXPECT_EQ(dev().errorCode, 15);
    a.upperLimitKpa = 400;
    b.upperLimitKpa = 410;
    EXPECT_EQ(orvel::VerifyCheckRanges(), 0);
    EXPECT_FLOAT_EQ(dev().rangeSpan, 400);
}

// The result is the root of the summed squares of five parts. The minimum and maximum count as a
// rectangular distribution: 0.2 / (2 x 1.732) is about 0.058. With the spreads 0.03 and 0.04, uB =
// 0.02 and e of about 0.0125, the total is about 0.080.
TEST_F(SimTest, UncertaintyCombinesReferenceAndDevice) {
    dev().sensorUpperLimit = 600;
    dev().rangeSpan = 600;
    dev().pressureStats.spread = 0.03f;
    dev().pressureStats.minimum = 299.9f;
    dev().pressureStats.maximum = 300.1f;
    dev().channels[0].statA.spread = 0.04f;
    dev().dut[0].outputLow = 4;
    dev().dut[0].outputHigh = 20;
    const double uRect = 0.2 / (2 * std::sqrt(3.0));
    const double uB = 0.0001 * 600 / 3;
    const double e = (1 + 0.0001 * 20) * 0.001 / (16 * 3 / 600.0);
    const double expected = std::sqrt(0.03 * 0.03 + uRect * uRect + uB * uB + 0.04 * 0.04 + e * e);
    EXPECT_NEAR(orvel::ComputeUncertainty(0), expected, 1e-5);
    // Without a range the result is 0, not an infinity or NaN from a division by the span.
    dev().sensorUpperLimit = 0;
    dev().rangeSpan = 0;
    EXPECT_FLOAT_EQ(orvel::ComputeUncertainty(0), 0.0f);
}

// Four transmitters of 0..600 kPa with known errors on a Brask.
class VerificationRunTest : public SimTest {
  protected:
    // Errors in percent of the span, by channel. The error expected at a point is zero plus span
    // times percent / 100: channel 1 goes from -0.1 at 0 % to 0 at 100 %, channel 2 from 0.2 to
    // 0.15.
    static constexpr double kZero[4] = {0.05, -0.1, 0.2, 0.0};
    static constexpr double kSpan[4] = {0.0, 0.1, -0.05, 0.02};

    void SetUp() override {
        SimTest::SetUp();
        sim::BenchConfig config = sim::BenchConfig::Brask();
        // Without an offset in the calibrator, the transmitters' configured errors are the ones
        // the run should find.
        config.calibrator.zero_offset_kpa = 0.0;
        for (int c = 0; c < 4; ++c) {
            config.channels[c].clear();
            sim::TransmitterConfig t;
            t.hart = false;
            t.zero_error_pct = kZero[c];
            t.span_error_pct = kSpan[c];
            config.channels[c].push_back(t);
        }
        bench_ = &Attach(5, config);
        ASSERT_TRUE(Connect(5, 0));
        for (int c = 0; c < 4; ++c) {
            orvel::TDeviceUnderTest& dut = dev().dut[c];
            dut.enabled = 1;
            dut.allowedError = 0.5f;
            dut.lowerLimit = 0;
            dut.upperLimit = 600;
            dut.lowerLimitKpa = 0;
            dut.upperLimitKpa = 600;
            dut.outputLow = 4;
            dut.outputHigh = 20;
            dut.kpaFactor = 1;
        }
        const float percents[] = {0, 25, 50, 75, 100};
        for (int k = 0; k < 5; ++k) dev().points[k] = {percents[k], 0};
        dev().pointCount = 5;
        dev().rangeBase = 0;
        dev().rangeSpan = 600;
        dev().sensorUpperLimit = 600;
        host::ApplyReadinessSettings(dev());
    }

    // Runs until the run ends or `limit_ms` passes; records when each point
    // was accepted and when the reference last entered its corridor before.
    void RunAndWatch(uint32_t limit_ms) {
        uint8_t inCorridor = 0;
        uint32_t entered = 0;
        int32_t index = dev().pointIndex;
        // Notice 14 ends the loop, so messages must be cleared before a second run is watched; a
        // notice left from the first would stop it at once.
        for (uint32_t t = 0; t < limit_ms && CountNotice(14) == 0; t += 20) {
            PlatPump(20);
            // Takes the time at the change from outside to inside, so leaving and re-entering the
            // corridor starts the wait afresh. Times are exact to one 20 ms slice.
            if (dev().pressureStats.inCorridor != 0 && inCorridor == 0) entered = PlatTickCount();
            inCorridor = dev().pressureStats.inCorridor;
            if (dev().pointIndex != index) {
                index = dev().pointIndex;
                waits.push_back(PlatTickCount() - entered);
                // The next point needs an entry of its own, even if the flag has not dropped
                // between two slices.
                inCorridor = 0;
            }
        }
    }

    sim::Bench* bench_ = nullptr;
    std::vector<uint32_t> waits;
};

TEST_F(VerificationRunTest, FivePointsGiveFiveRowsWithTheKnownErrors) {
    Task(21);
    RunAndWatch(180000);
    ASSERT_EQ(CountNotice(14), 1);
    EXPECT_EQ(dev().pointIndex, 5);
    EXPECT_EQ(dev().controllerMode, 0);
    ASSERT_EQ(waits.size(), 5u);
    // No point may be accepted sooner than 5 s after the reference entered its corridor.
    for (uint32_t wait : waits) EXPECT_GE(wait, 5000u);
    const float percents[] = {0, 25, 50, 75, 100};
    for (int k = 0; k < 5; ++k) {
        const orvel::ResultRow& row = dev().results[k];
        EXPECT_EQ(row.used, 1);
        EXPECT_NEAR(row.referencePressure, percents[k] * 6.0f, 0.3f) << k;
        for (int c = 0; c < 4; ++c) {
            const orvel::TResultChannel& r = row.channels[c];
            // At 50 % channel 1 should show -0.1 + 0.1 x 0.5 = -0.05 %. One percent of 600 kPa is
            // 6 kPa, so its pressure should lie 0.3 kPa below the reference. The ideal output
            // there is 4 + 16 x 0.5 = 12.
            const double known = kZero[c] + kSpan[c] * percents[k] / 100.0;
            EXPECT_NEAR(r.reducedError, known, 0.01) << "point " << k << " channel " << c;
            EXPECT_NEAR(r.idealElectrical, 4.0f + 16.0f * row.referencePressure / 600.0f, 1e-3f);
            EXPECT_NEAR(r.pressureKpa, row.referencePressure + known * 6.0, 0.1);
            EXPECT_GT(r.uncertainty, 0.0f);
            EXPECT_LT(r.uncertainty, 0.2f);
        }
    }
    EXPECT_EQ(dev().results[5].used, 0);
    // Plain measuring afterwards, with the measurement pair its own again.
    messages.clear();
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 10000));
    EXPECT_EQ(CountNotice(14), 0);
    EXPECT_EQ(dev().taskCode, 4);
}

TEST_F(VerificationRunTest, StrictModeWaitsForErrorsWithinTolerance) {
    // Channel 2's error (0.2 % and less) is within 0.5 x 0.7 everywhere.
    dev().strictMode = 1;
    Task(21);
    RunAndWatch(180000);
    EXPECT_EQ(CountNotice(14), 1);
    // With a tolerance below channel 2's error the first point never passes.
    messages.clear();
    // The limit is now 0.1 x 0.7 = 0.07, below the 0.2 that channel 2 shows at 0 %. The index of 0
    // at the end also shows that starting the task again begins at the first point.
    dev().dut[2].allowedError = 0.1f;
    Task(21);
    RunAndWatch(40000);
    EXPECT_EQ(CountNotice(14), 0);
    EXPECT_EQ(dev().pointIndex, 0);
}

// The loss comes after two finished points. Reference and signals must turn to NaN so that no old
// reading passes for a current one, and the row of the interrupted point stays unused. After the
// reconnection the index is still 2.
TEST_F(VerificationRunTest, UnpluggingMidRunSearchesAgainAndReconnects) {
    Task(21);
    ASSERT_TRUE(RunUntil([&] { return dev().pointIndex >= 2; }, 90000));
    bench_->MainPort().Unplug();
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 0; }, 10000));
    Run(3000);
    EXPECT_TRUE(std::isnan(dev().referencePressure));
    for (float s : dev().channelSignal) EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(dev().results[2].used, 0);
    bench_->MainPort().Plug();
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 1; }, 10000));
    messages.clear();
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 10000));
    EXPECT_FALSE(std::isnan(dev().referencePressure));
    EXPECT_EQ(dev().pointIndex, 2);  // the rows so far stay
    EXPECT_EQ(CountNotice(14), 0);
}

// An empty list still ends with notice 14, so a host waiting for the end is not left hanging, and
// no row is filled.
TEST_F(VerificationRunTest, RunWithoutPointsEndsAtOnce) {
    dev().pointCount = 0;
    Task(21);
    ASSERT_TRUE(RunUntil([&] { return CountNotice(14) > 0; }, 5000));
    EXPECT_EQ(dev().results[0].used, 0);
}

TEST_F(VerificationRunTest, RangeProblemIsReportedAndTheRunGoesOn) {
    dev().dut[3].upperLimitKpa = 900;  // beyond the calibrator
    Task(21);
    ASSERT_TRUE(RunUntil([&] { return dev().errorCode == 14; }, 2000));
    messages.clear();
    EXPECT_TRUE(RunUntil([&] { return Count(2) >= 3; }, 10000));
    // Plain measuring would send pressures too: the passes must still be the
    // verification's, each ending in its step.
    EXPECT_EQ(orvel::Pairs().measurePass.ok, &orvel::VerifyStep);
}

TEST_F(SimTest, OrvelAcceptsPointsOnlyWithItsInputValveOpen) {
    sim::BenchConfig config = sim::BenchConfig::Orvel();
    config.channels[0][0].hart = false;
    sim::Bench& bench = Attach(6, config);
    ASSERT_TRUE(Connect(6, 1));
    orvel::TDeviceUnderTest& dut = dev().dut[0];
    dut.enabled = 1;
    dut.allowedError = 0.5f;
    dut.upperLimit = dut.upperLimitKpa = 600;
    dut.outputLow = 4;
    dut.outputHigh = 20;
    dut.kpaFactor = 1;
    dev().points[0] = {0, 0};
    dev().points[1] = {50, 0};
    dev().pointCount = 2;
    dev().rangeSpan = 600;
    dev().sensorUpperLimit = 600;
    host::ApplyReadinessSettings(dev());
    // The operator keeps the source at the set-point.
    auto follow = [&] {
        bench.Pressure().SetSourceGauge(dev().setpoint);
        return CountNotice(14) > 0;
    };
    Task(21);
    // The result is ignored because this run is not expected to finish: with the valve as it
    // stands after connecting, the index must still be 0 after 30 s.
    RunUntil(follow, 30000);
    EXPECT_EQ(dev().pointIndex, 0);
    // Open the input valve as the host does, then run again.
    messages.clear();
    dev().inputValve = 1;
    dev().ventValve = 0;
    dev().controllerMode = dev().controllerMode != 0 ? 0 : 1;
    Task(6);
    // The valve change has to be confirmed by a message of kind 4 before the run is started again.
    ASSERT_TRUE(RunUntil([&] { return Count(4) > 0; }, 5000));
    Task(21);
    ASSERT_TRUE(RunUntil(follow, 120000));
    EXPECT_EQ(dev().pointIndex, 2);
    // The second point is 50 % of 600 kPa.
    EXPECT_NEAR(dev().results[1].referencePressure, 300.0f, 0.5f);
}

}  // namespace
