// The sensor trim with the library's own measurement loop: the calibrator
// regulates to Pmin and Pmax, the channels are measured and settle, and the
// trim points land in the transmitters.
#include <cmath>

#include "hart_sim_fixture.h"

using namespace orvel;

namespace {

class HartSensorTrimLoop : public HartSimTest {};

TEST_F(HartSensorTrimLoop, TrimsBothPointsAtTheRegulatedPressures) {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.channels[0].clear();
    sim::TransmitterConfig t;
    t.zero_error_pct = 0.5;  // the sensor reads 3 kPa high on its 600 kPa span
    config.channels[0].push_back(t);
    Start(config);
    // A real connection: the measurement loop needs the calibrator's
    // identity and remote mode.
    CloseForConnect();
    dev().comPort = kComPort;
    ASSERT_TRUE(RunTask(kTaskConnect, &Continuations::connection, 30000));
    ASSERT_EQ(dev().connected, 1);
    ASSERT_TRUE(RunTask(kTaskHartSearch, &Continuations::hartSearch, 60000));
    ASSERT_EQ(dev().hart[0].present, 1);

    dev().trimPmin = 0.0f;
    dev().trimPmax = 300.0f;
    dev().trimCorridor = 0.5f;
    dev().trimHoldTime = 3;
    dev().sensorTrimIncluded[0] = 1;
    bench().ClearLog();
    ASSERT_TRUE(RunTask(kTaskHartSensorTrim, &Continuations::hartSensorTrim, 600000));
    EXPECT_TRUE(endedOk);

    std::vector<std::vector<uint8_t>> writes;
    for (const HartExchange& x : HartLog()) {
        if (x.command == 82) writes.push_back(x.data);
    }
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0][1], 1);
    EXPECT_EQ(writes[1][1], 2);
    // After the trim the device reads the regulated pressure without its error.
    bench().AdvanceTo(PlatTickCount());
    EXPECT_NEAR(bench().Device(0)->SensorPvKpa(), bench().Pressure().Gauge(), 0.5);
}

}  // namespace
