// The host's part of a verification run: the readiness settings of the
// statistics blocks, which the library's acceptance rule rests on. A host
// runs this whenever it writes the run's parameters and after every
// settings read (message kind 3).
#ifndef ORVELCTL_READINESS_H
#define ORVELCTL_READINESS_H

#include "link/frame/tdev.h"

namespace orvelctl {

inline void ApplyReadinessSettings(orvel::TDev& dev) {
    const float span = dev.rangeSpan;
    const int32_t seconds = dev.readyTime;
    const float steady = span * dev.readyCorridor * 0.01f;
    orvel::TStat& reference = dev.pressureStats;
    reference.center = dev.setpoint;
    reference.holdTime = seconds * 1000;
    reference.steadyLimit = steady;
    reference.halfWidth = span * dev.readinessCorridor1 * 0.01f;
    // The window holds at most 200 samples; the library serves a larger
    // value as 200.
    reference.capacity = seconds;
    for (int i = 0; i < 4; ++i) {
        if (dev.dut[i].enabled == 0) continue;
        orvel::TStat& a = dev.channels[i].statA;
        a.center = dev.setpoint;
        a.holdTime = seconds * 1000;
        a.steadyLimit = steady;
        a.halfWidth = dev.dut[i].allowedError * dev.analysisFactor * span * 0.01f;
        a.capacity = dev.averaging;
    }
}

}  // namespace orvelctl

#endif
