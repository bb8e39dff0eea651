#include "host/readiness.h"

#include <algorithm>
#include <limits>

#include "orvel/tdev.h"

namespace host {

int32_t ReadinessWindowLength(int32_t samples) {
    return std::clamp<int32_t>(samples, 0, orvel::kStatMaxCapacity);
}

int32_t ReadinessHoldMilliseconds(int32_t seconds) {
    const int64_t ms = static_cast<int64_t>(seconds) * 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void ApplyReadinessSettings(orvel::TDev& dev) {
    const float span = dev.rangeSpan;
    const int32_t seconds = dev.readyTime;
    const float steady = span * dev.readyCorridor * 0.01f;
    const float setpoint = dev.setpoint;
    const int32_t holdMs = ReadinessHoldMilliseconds(seconds);

    orvel::TStat& pressure = dev.pressureStats;
    pressure.center = setpoint;
    pressure.holdTime = holdMs;
    pressure.steadyLimit = steady;
    pressure.halfWidth = span * dev.readinessCorridor1 * 0.01f;
    pressure.capacity = ReadinessWindowLength(seconds);

    const int32_t averaging = ReadinessWindowLength(dev.averaging);
    for (int i = 0; i < 4; ++i) {
        if (dev.dut[i].enabled == 0) continue;
        orvel::TStat& stat = dev.channels[i].statA;
        stat.center = setpoint;
        stat.holdTime = holdMs;
        stat.steadyLimit = steady;
        stat.halfWidth = dev.dut[i].allowedError * dev.analysisFactor * span * 0.01f;
        stat.capacity = averaging;
    }
}

}  // namespace host
