// The built-in simulator of `--simulate`: the workstation's training bench
// of the chosen family (sim/training_bench.h: four HART transmitters of
// different ranges, units and outputs, each with its own small known error),
// attached through the library's SerialAttachDevice.
#ifndef TOOLS_ORVELCTL_SIMULATOR_H
#define TOOLS_ORVELCTL_SIMULATOR_H

#include <memory>
#include <string>

#include "host/link_loader.h"

namespace orvelctl {

// The COM number the simulated calibrator answers on; high enough that no
// real port is ever asked.
constexpr int kSimulatedPort = 250;

class SimulatedBench {
  public:
    virtual ~SimulatedBench() = default;
    // Plays the operator of an Orvel (which has no controller): sets the
    // pressure behind the input valve to the wanted set-point.
    virtual void FollowSetpoint(float kpa) = 0;
    // Pulls the calibrator's cable (false) or puts it back (true).
    virtual void SetPlugged(bool plugged) = 0;
    // Adds a fault as calsim's `fault=` takes it; false when `spec` is not one.
    virtual bool AddFault(const std::string& spec) = 0;
};

// Attaches the simulated calibrator at kSimulatedPort; nullptr with `error`
// set when the library cannot attach it. The bench detaches itself when it
// goes, so it must go before the library is unloaded.
std::unique_ptr<SimulatedBench> AttachSimulator(const host::LinkBinding& library,
                                                const std::string& family, std::string* error);

}  // namespace orvelctl

#endif
