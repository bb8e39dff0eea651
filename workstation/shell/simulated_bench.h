// The built-in simulated calibrator bench behind the workstation
// (`arm_brask --simulate brask|orvel`): for training and demonstrations
// without hardware. The bench is put behind two COM numbers of the loaded
// library, which then talks to it exactly as to a real port.
#ifndef ARM_SHELL_SIMULATED_BENCH_H
#define ARM_SHELL_SIMULATED_BENCH_H

#include <QString>
#include <memory>

namespace arm {

class WorkstationContext;

// COM numbers of the simulated calibrator and its external module.
constexpr int kSimulatedCalibratorPort = 5;
constexpr int kSimulatedModulePort = 6;

struct SimulatorAttachment {
    // Keeps the bench alive; it must outlive the library's last port call,
    // which is at unload.
    std::shared_ptr<void> bench;
    int calibratorPort = 0;
    int modulePort = 0;
};

// Keeps a bench alive until the process ends. Unloading does not always
// take the library out of the process (the system may keep it resident),
// and then its last port calls come at exit, to the bench it still holds.
void RetainBenchUntilExit(std::shared_ptr<void> bench);

// Whether this build carries the simulator.
bool SimulatorAvailable();

// Builds a bench of `family` ("brask" or "orvel") and attaches it to the
// bound library. An empty attachment when the build has no simulator or the
// library offers no device seam.
SimulatorAttachment AttachSimulatedBench(WorkstationContext& context, const QString& family);

}  // namespace arm

#endif
