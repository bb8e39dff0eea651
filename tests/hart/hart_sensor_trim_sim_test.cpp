// The sensor trim against the simulated bench. The test stands in for the
// measurement passes between the trim's steps: each pass it feeds the
// reference pressure and the channels' pressures into the statistics, so it
// decides exactly when each channel becomes steady.
#include <cmath>
#include <cstring>

#include "hart_sim_fixture.h"
#include "link/calibrator/statistics.h"

using namespace orvel;

namespace {

constexpr uint32_t kPassMs = 200;

class HartSensorTrim : public HartSimTest {
  protected:
    void StartWithDevices() {
        sim::BenchConfig config = sim::BenchConfig::Brask();
        for (auto& channel : config.channels) channel.clear();
        sim::TransmitterConfig a;
        a.device_id = 11;
        sim::TransmitterConfig b;
        b.device_id = 22;
        config.channels[0].push_back(a);
        config.channels[1].push_back(b);
        Start(config);
        ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
        bench().ClearLog();
    }

    // One measurement pass as the measurement loop would make it. Channel
    // `shaky` swings by 1 kPa (far outside the steady limit) until
    // `steadyFrom` passes have been made at the current set-point.
    void Pass() {
        TDev& d = dev();
        if (d.setpoint != lastSetpoint_) {
            lastSetpoint_ = d.setpoint;
            passesAtSetpoint_ = 0;
        }
        ++passesAtSetpoint_;
        d.referencePressure = d.setpoint;
        StatAdd(d.pressureStats, d.setpoint);
        for (int ch = 0; ch < 4; ++ch) {
            float value = d.setpoint;
            if (ch == shaky && passesAtSetpoint_ < steadyFrom)
                value += (passesAtSetpoint_ % 2) ? 1.0f : -1.0f;
            if (ch == shaky && passesAtSetpoint_ == steadyFrom)
                steadySince.push_back(PlatTickCount());
            StatAdd(d.channels[ch].statA, value);
        }
        ScheduleStep(Pairs().measurePass.ok, kPassMs);
    }

    // Runs task 16 with the test making the measurement passes.
    bool RunTrim(uint32_t limitMs) {
        uint32_t word = 0;
        EXPECT_EQ(SetTask(kTaskHartSensorTrim, &word), 0);
        Pairs().hartSensorTrim = {&HartSensorTrim::Ended, &HartSensorTrim::Ended};
        s_ended = false;
        for (uint32_t t = 0; t < limitMs && !s_ended; t += 20) {
            PlatPump(20);
            if (CurrentStep() == MeasControl_1) Pass();
        }
        return s_ended;
    }

    struct TrimWrite {
        uint32_t tick;
        int channel;
        std::vector<uint8_t> data;
    };
    std::vector<TrimWrite> TrimWrites() {
        std::vector<TrimWrite> out;
        int channel = -1;
        for (const sim::LoggedRequest& r : bench().Log()) {
            if (r.protocol == sim::Protocol::Calibrator && r.address == 3 && r.command == 5)
                channel = std::stoi(r.data);
            if (r.protocol != sim::Protocol::Hart || r.command != 82) continue;
            TrimWrite w{r.tick, channel, {}};
            for (size_t i = 0; i + 1 < r.data.size(); i += 2) {
                w.data.push_back(static_cast<uint8_t>(std::stoi(r.data.substr(i, 2), nullptr, 16)));
            }
            out.push_back(w);
        }
        return out;
    }

    int shaky = -1;
    int steadyFrom = 0;
    std::vector<uint32_t> steadySince;

  private:
    static inline bool s_ended = false;
    static int32_t Ended() {
        s_ended = true;
        ScheduleStep(nullptr, 1);
        return 0;
    }
    float lastSetpoint_ = NAN;
    int passesAtSetpoint_ = 0;
};

TEST_F(HartSensorTrim, WritesEachTrimPointOnlyAfterEveryIncludedChannelHeld) {
    StartWithDevices();
    TDev& d = dev();
    d.trimPmin = 0.0f;
    d.trimPmax = 100.0f;
    d.trimCorridor = 0.05f;
    d.trimHoldTime = 2;
    // Channel 3 is included without a device: it must hold, but gets no write.
    d.sensorTrimIncluded[0] = d.sensorTrimIncluded[1] = d.sensorTrimIncluded[2] = 1;
    shaky = 1;
    steadyFrom = 12;
    ASSERT_TRUE(RunTrim(120000));

    EXPECT_NEAR(d.pressureStats.halfWidth, 0.05f, 1e-6f);
    EXPECT_EQ(d.controllerMode, 1);
    EXPECT_EQ(d.channels[1].statA.holdTime, 2000);
    const std::vector<TrimWrite> writes = TrimWrites();
    ASSERT_EQ(writes.size(), 4u);
    ASSERT_EQ(steadySince.size(), 2u);
    const int expectedChannels[4] = {0, 1, 0, 1};
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].channel, expectedChannels[i]) << i;
        const bool upper = i >= 2;
        // Variable 0, lower (1) or upper (2) point, kPa, then the reference.
        ASSERT_EQ(writes[i].data.size(), 7u);
        EXPECT_EQ(writes[i].data[0], 0);
        EXPECT_EQ(writes[i].data[1], upper ? 2 : 1);
        EXPECT_EQ(writes[i].data[2], 12);
        // Written only once the shaky channel had been steady for 2 s.
        EXPECT_GE(writes[i].tick, steadySince[upper ? 1 : 0] + 2000) << i;
    }
    EXPECT_EQ(d.setpoint, 100.0f);
    EXPECT_TRUE(HasMessage(kMsgHartSensorTrimDone, 0));
    EXPECT_TRUE(HasMessage(kMsgChange, 1));
}

}  // namespace
