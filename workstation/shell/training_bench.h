// The built-in simulated calibrator bench behind the workstation
// (`arm_brask --simulate brask|orvel`): for training and demonstrations
// without hardware. The bench is put behind two COM numbers of the loaded
// library, which then talks to it exactly as to a real port.
#ifndef ARM_SHELL_TRAINING_BENCH_H
#define ARM_SHELL_TRAINING_BENCH_H

#include <QString>
#include <memory>

#include "host/simulator_attachment.h"

namespace arm {

class WorkstationContext;

// COM numbers of the simulated calibrator and its external module.
constexpr int kSimulatedCalibratorPort = 5;
constexpr int kSimulatedModulePort = 6;

using SimulatorAttachment = host::SimulatedBench;

// Keeps a bench alive until the process ends. Unloading does not always
// take the library out of the process (the system may keep it resident),
// and then its last port calls come at exit, to the bench it still holds.
void RetainBenchUntilExit(std::shared_ptr<void> bench);

// Builds a bench of `family` ("brask" or "orvel") and attaches it to the
// bound library. An empty attachment when the library offers no device seam.
SimulatorAttachment AttachSimulatedBench(WorkstationContext& context, const QString& family);

}  // namespace arm

#endif
