// The measurement loop: pressure, the control exchange, zero adjustment and
// what a silent calibrator does to the link.
#include <cmath>
#include <cstring>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/protocol_codec.h"
#include "tests/calibrator/sim_fixture.h"

namespace {

std::string Hex(float value) {
    char text[9];
    orvel::EncodeHexFloat(value, text);
    return text;
}

class BraskLoopTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        bench_ = &Attach(5, sim::BenchConfig::Brask());
        ASSERT_TRUE(Connect(5, 0));
        ASSERT_TRUE(RunUntil([&] { return Count(2) >= 2; }, 10000));
    }
    // Runs `passes` more complete passes.
    void Passes(int passes) {
        const int target = Count(2) + passes;
        ASSERT_TRUE(RunUntil([&] { return Count(2) >= target; }, 30000));
    }
    sim::Bench* bench_ = nullptr;
};

TEST_F(BraskLoopTest, SetpointAboveTheRangeIsClampedAndSentOnce) {
    bench_->ClearLog();
    dev().setpoint = 700.0f;
    Passes(3);
    EXPECT_FLOAT_EQ(dev().setpoint, 600.0f);
    const auto sent = Requests(5, 1, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, Hex(600.0f));
    // The same value written again is not sent again.
    dev().setpoint = 600.0f;
    Passes(2);
    EXPECT_EQ(Requests(5, 1, 2).size(), 1u);
}

// A set-point entered in the middle of a pass abandons the channel read whose
// reply is still on its way; that reply must not be read as the pressure.
TEST_F(BraskLoopTest, SetpointEntryNeverShowsAnotherUnitsReplyAsPressure) {
    // One pass is a little over half a second; entering the set-point at
    // every 20 ms of it meets every step of the channel read.
    for (int offset = 0; offset < 1200; offset += 20) {
        Passes(1);
        Run(static_cast<uint32_t>(offset));
        pressuresShown.clear();
        dev().setpoint = 0.0f;
        Task(ORVEL_TASK_MEASURE_SETPOINT);
        Passes(2);
        bench_->AdvanceTo(PlatTickCount());
        for (float shown : pressuresShown)
            ASSERT_NEAR(shown, bench_->GaugePressure(), 0.5) << "entered at +" << offset << " ms";
    }
}

TEST_F(BraskLoopTest, NanSetpointBecomesTheUpperLimit) {
    bench_->ClearLog();
    dev().setpoint = NAN;
    Passes(2);
    EXPECT_FLOAT_EQ(dev().setpoint, 600.0f);
    const auto sent = Requests(5, 1, 2);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, Hex(600.0f));
}

TEST_F(BraskLoopTest, RegulationBringsThePressureToTheSetpoint) {
    dev().setpoint = 250.0f;
    dev().controllerMode = 1;
    Task(5);
    ASSERT_TRUE(
        RunUntil([&] { return std::fabs(dev().referencePressure - 250.0f) < 0.05f; }, 60000));
    EXPECT_EQ(bench_->Pressure().Mode(), sim::ControllerMode::Regulate);
    // The pressure statistics follow, and the record shows the display text.
    EXPECT_FLOAT_EQ(dev().pressureStats.last, dev().referencePressure);
    EXPECT_EQ(std::strncmp(dev().pressureText, "250.", 4), 0);
    // Channel 1's transmitter (0..600 kPa, 4..20 mA) follows too.
    Passes(2);
    EXPECT_NEAR(dev().channelSignal[0], 4.0f + 16.0f * 250.0f / 600.0f, 0.02f);
}

// The speed shown for a Brask is the pressure's rate: it follows the ramp
// from the first passes on, before any host set a readiness window.
TEST_F(BraskLoopTest, PressureRateFollowsTheRamp) {
    dev().setpoint = 400.0f;
    dev().controllerMode = 1;
    Task(5);
    int ramping = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            const float p = dev().referencePressure;
            if (p > 50.0f && p < 300.0f) {
                ++ramping;
                EXPECT_GT(dev().pressureStats.rate, 5.0f) << "at " << p << " kPa";
            }
            return p >= 300.0f;
        },
        60000));
    EXPECT_GT(ramping, 0);
}

TEST_F(BraskLoopTest, OutputStateIsSentOnlyWhenItChanges) {
    bench_->ClearLog();
    dev().controllerMode = 2;
    Task(6);
    Passes(3);
    const auto sent = Requests(5, 1, 3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, "2");
    EXPECT_EQ(bench_->Pressure().Mode(), sim::ControllerMode::Vent);
}

// The operator vents while the reply to "regulate" is still on its way (or
// the exchange is abandoned by a newly started task): the vent must go out
// all the same, not be taken as sent with the earlier reply.
TEST_F(BraskLoopTest, OutputChangedWhileTheLastOneIsUnansweredIsSent) {
    for (const bool restart : {false, true}) {
        dev().controllerMode = 2;
        Passes(2);
        bench_->ClearLog();
        dev().controllerMode = 1;
        Task(6);
        ASSERT_TRUE(RunUntil([&] { return Requests(5, 1, 3).size() == 1; }, 2000));
        dev().controllerMode = 2;
        if (restart) Task(6);
        Passes(3);
        const auto sent = Requests(5, 1, 3);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().data, "2") << "restart " << restart;
        EXPECT_EQ(bench_->Pressure().Mode(), sim::ControllerMode::Vent) << "restart " << restart;
    }
}

TEST_F(BraskLoopTest, SetpointChangedWhileTheLastOneIsUnansweredIsSent) {
    bench_->ClearLog();
    dev().setpoint = 100.0f;
    Task(6);
    ASSERT_TRUE(RunUntil([&] { return Requests(5, 1, 2).size() == 1; }, 2000));
    dev().setpoint = 200.0f;
    Passes(3);
    const auto sent = Requests(5, 1, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().data, Hex(200.0f));
}

TEST_F(BraskLoopTest, UnansweredControlIsRepeatedTwiceAndTheLoopGoesOn) {
    bench_->ClearLog();
    bench_->MainPort().Faults().Add(
        {sim::FaultKind::NoReply, 3, 3, 1, sim::Protocol::Calibrator, 0});
    dev().controllerMode = 1;
    Passes(3);
    // Three sends within one pass, then the pass goes on; the next pass
    // tries again and is answered.
    EXPECT_EQ(Requests(5, 1, 3).size(), 4u);
    EXPECT_EQ(dev().connected, 1);
    EXPECT_EQ(bench_->Pressure().Mode(), sim::ControllerMode::Regulate);
}

TEST_F(BraskLoopTest, SilentCalibratorDropsTheLinkAfterTwoRepeats) {
    bench_->ClearLog();
    bench_->MainPort().Faults().Add(
        {sim::FaultKind::NoReply, -1, 1, 1, sim::Protocol::Calibrator, 0});
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 0; }, 10000));
    EXPECT_EQ(Requests(5, 1, 1).size(), 3u);
    EXPECT_TRUE(std::isnan(dev().referencePressure));
    EXPECT_GE(dev().missedReplies, 3);
    // The search resumes by itself.
    EXPECT_TRUE(RunUntil([&] { return !Requests(5, 1, 0).empty(); }, 5000));
}

TEST_F(BraskLoopTest, ZeroAdjustmentSendsCommandFourAndMeasuringResumes) {
    dev().controllerMode = 2;
    Passes(3);
    bench_->ClearLog();
    Task(18);
    Passes(2);
    EXPECT_EQ(Requests(5, 1, 4).size(), 1u);
    EXPECT_TRUE(bench_->Unit().Zeroing());
    EXPECT_EQ(dev().connected, 1);
}

TEST_F(BraskLoopTest, ReconnectionRestoresTheCalibratorsSetpointAndMode) {
    dev().setpoint = 200.0f;
    dev().controllerMode = 1;
    Passes(2);
    bench_->MainPort().Unplug();
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 0; }, 10000));
    // Meanwhile the calibrator was set to 150 kPa by hand.
    bench_->Unit().MutableSettings().set_point = 150.0f;
    bench_->MainPort().Plug();
    bench_->ClearLog();
    ASSERT_TRUE(RunUntil([&] { return dev().connected == 1 && Count(2) > 0; }, 10000));
    messages.clear();
    Passes(2);
    EXPECT_FLOAT_EQ(dev().setpoint, 150.0f);
    EXPECT_EQ(dev().controllerMode, 1);
    // 150 differs from the 200 last sent, so it is sent once.
    EXPECT_EQ(Requests(5, 1, 2).size(), 1u);
}

class OrvelLoopTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        bench_ = &Attach(6, sim::BenchConfig::Orvel());
        ASSERT_TRUE(Connect(6, 1));
        ASSERT_TRUE(RunUntil([&] { return Count(2) >= 2; }, 10000));
    }
    sim::Bench* bench_ = nullptr;
};

TEST_F(OrvelLoopTest, ValvesAreSentAndReadBack) {
    bench_->ClearLog();
    messages.clear();
    dev().inputValve = 1;
    dev().ventValve = 0;
    dev().controllerMode = dev().controllerMode != 0 ? 0 : 1;  // as the host flips it
    Task(6);
    ASSERT_TRUE(RunUntil([&] { return Count(4) > 0; }, 5000));
    const auto sent = Requests(6, 1, 3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, "1;0");
    EXPECT_TRUE(bench_->Unit().InputValve());
    EXPECT_EQ(messages.back().kind, 4);
    EXPECT_EQ(Count(4), 1);
    // The status field of each pass reports the valves.
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 2; }, 10000));
    EXPECT_EQ(dev().inputValve, 1);
    EXPECT_EQ(dev().ventValve, 0);
    // Pressure rises towards the source behind the input valve; above the
    // fine sensor's 60 kPa the status reports the main sensor active.
    ASSERT_TRUE(RunUntil([&] { return dev().referencePressure > 100.0f; }, 30000));
    EXPECT_EQ(dev().activeModule, 1);
}

TEST_F(OrvelLoopTest, StatusBitsGiveModuleAndValves) {
    bench_->Unit().SetValves(true, true);
    const int target = Count(2) + 2;
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= target; }, 10000));
    // Bits 1 and 2 set.
    EXPECT_EQ(dev().ventValve, 1);
    EXPECT_EQ(dev().inputValve, 1);
}

TEST_F(OrvelLoopTest, ExternalSourceAddsTheOffset) {
    dev().pressureSource = 3;
    dev().extOffset = 0.5f;
    const int target = Count(2) + 2;
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= target; }, 10000));
    bench_->AdvanceTo(PlatTickCount());
    EXPECT_NEAR(dev().referencePressure, bench_->Unit().ReadingKpa() + 0.5, 0.05);
    EXPECT_FALSE(Requests(6, 1, 5).empty());
}

TEST_F(OrvelLoopTest, DeviceErrorOnMeasurementRepeatsThePassAndKeepsTheLink) {
    bench_->ClearLog();
    messages.clear();
    bench_->MainPort().Faults().Add(
        {sim::FaultKind::DeviceError, 2, 1, 1, sim::Protocol::Calibrator, 11});
    ASSERT_TRUE(RunUntil([&] { return Count(2) >= 2; }, 10000));
    EXPECT_EQ(Count(12), 2);
    EXPECT_EQ(dev().connected, 1);
    EXPECT_GE(dev().missedReplies, 2);
    EXPECT_FALSE(std::isnan(dev().referencePressure));
}

}  // namespace
