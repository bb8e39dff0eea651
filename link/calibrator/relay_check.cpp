#include "link/calibrator/relay_check.h"

#include <limits>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/measurement.h"
#include "link/calibrator/statistics.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"

namespace orvel {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFallbackCorridorPercent = 0.5f;
constexpr int32_t kMinWindow = 3;

const StepNames kNames{
    {CheckRelay, "CheckRelay"},       {CheckRelay_10, "CheckRelay_10"},
    {CheckRelay_11, "CheckRelay_11"}, {CheckRelay_12, "CheckRelay_12"},
    {CheckRelay_13, "CheckRelay_13"}, {CheckRelay_14, "CheckRelay_14"},
    {CheckRelay_15, "CheckRelay_15"}, {CheckRelay_fin, "CheckRelay_fin"},
};

float Nominal(const TDev& dev) {
    return Calibrator().relayIndex == 0 ? dev.relay1Nominal : dev.relay2Nominal;
}
float Hysteresis(const TDev& dev) {
    return Calibrator().relayIndex == 0 ? dev.relay1Hysteresis : dev.relay2Hysteresis;
}

void Prepare(TDev& dev) {
    dev.pointIndex = 0;
    Calibrator().relayIndex = 0;
    dev.noticeCode = 0;
    StatSetup(dev.pressureStats, dev.readyCorridor * dev.span / 100.0f, dev.readyTime * 1000);
    for (TRelayRecord& relay : dev.relays) {
        relay.relay1OnPressure = relay.relay1OffPressure = kNaN;
        relay.relay2OnPressure = relay.relay2OffPressure = kNaN;
    }
    SetRelayCorridor(dev);
}

// Sets the next target and measures until the pressure is in its corridor.
void Target(float target, Step wait) {
    TDev& dev = Dev();
    dev.pressureStats.center = target;
    dev.setpoint = target;
    NotifyHost(kMsgChange, 0, 0);
    StartMeasurePass(wait, Pairs().measurePass.fail);
}

// true when the pressure has reached its corridor; otherwise another pass
// is started with the same step waiting.
bool Reached() {
    TDev& dev = Dev();
    if (dev.pressureStats.inCorridor == 0) {
        StartStep(MeasControl_1);
        return false;
    }
    dev.pointIndex += 1;
    return true;
}

}  // namespace

void SetRelayCorridor(TDev& dev) {
    const float span = dev.rangeSpan > 0 ? dev.rangeSpan : dev.span;
    const float percent =
        dev.readinessCorridor1 > 0 ? dev.readinessCorridor1 : kFallbackCorridorPercent;
    dev.pressureStats.halfWidth = span * percent / 100.0f;
    int32_t window = dev.readyTime;
    if (window < kMinWindow) window = kMinWindow;
    if (window > kStatMaxCapacity) window = kStatMaxCapacity;
    dev.pressureStats.capacity = window;
}

int32_t CheckRelay() {
    TDev& dev = Dev();
    if (dev.relay1Selected == 0 && dev.relay2Selected == 0) {
        StartStep(Pairs().relayCheck.ok);
        return 0;
    }
    Prepare(dev);
    if (dev.relay1Selected == 0) Calibrator().relayIndex = 1;
    StartMeasurePass(CheckRelay_10, Pairs().measurePass.fail);
    return 0;
}

int32_t CheckRelay_10() {
    const TDev& dev = Dev();
    Target(Nominal(dev) - Hysteresis(dev), CheckRelay_11);
    return 0;
}

int32_t CheckRelay_11() {
    if (Reached()) StartStep(CheckRelay_12);
    return 0;
}

int32_t CheckRelay_12() {
    const TDev& dev = Dev();
    Target(Nominal(dev) + Hysteresis(dev), CheckRelay_13);
    return 0;
}

int32_t CheckRelay_13() {
    if (Reached()) StartStep(CheckRelay_14);
    return 0;
}

int32_t CheckRelay_14() {
    const TDev& dev = Dev();
    Target(Nominal(dev) - Hysteresis(dev), CheckRelay_15);
    return 0;
}

int32_t CheckRelay_15() {
    if (!Reached()) return 0;
    const TDev& dev = Dev();
    if (Calibrator().relayIndex == 1 || dev.relay2Selected == 0) {
        StartStep(CheckRelay_fin);
    } else {
        Calibrator().relayIndex = 1;
        StartStep(CheckRelay_10);
    }
    return 0;
}

int32_t CheckRelay_fin() {
    TDev& dev = Dev();
    dev.pointIndex = 0;
    dev.compositeCheckActive = 0;
    // The measurement pair goes back to plain passes.
    Pairs().measurePass.ok = Meas;
    NotifyCode(ORVEL_NOTICE_RELAY_CHECK_DONE);
    StartStep(Pairs().relayCheck.ok);
    return 0;
}

}  // namespace orvel
