#include "link/api/record_init.h"

#include <cstring>
#include <limits>

#include "link/calibrator/connection.h"
#include "link/calibrator/statistics.h"

namespace orvel {

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Samples of the pressure's window until a host sets its own (the window the
// verification uses too).
constexpr int32_t kPressureSpeedWindow = 3;
}  // namespace

void InitDevRecord() {
    TDev& dev = Dev();
    std::memset(&dev, 0, sizeof dev);
    dev.size = sizeof(TDev);
    dev.signature = "TDev";

    ResetToNoCalibrator(dev);
    for (uint8_t& status : dev.channelStatus) status = 1;

    dev.unitFactor = 1.0f;
    dev.upperLimit = 6000.0f;

    dev.readyTime = 5;
    dev.readyCorridor = 0.05f;
    dev.analysisFactor = 0.7f;
    // The span is still 0, so the steady limit starts at 0.
    StatSetup(dev.pressureStats, dev.readyCorridor * dev.span / 100.0f, dev.readyTime * 1000);
    // The pressure's rate is the speed the workstation shows from the first
    // pass on, before a host sets a readiness window of its own.
    dev.pressureStats.capacity = kPressureSpeedWindow;

    for (TRelayRecord& relay : dev.relays) {
        relay.relay1OnPressure = relay.relay1OffPressure = kNaN;
        relay.relay2OnPressure = relay.relay2OffPressure = kNaN;
    }

    dev.extBaudIndex = 0;
    dev.extBaudRate = 1200;
}

}  // namespace orvel
