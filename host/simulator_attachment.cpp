/*
 * Attaches the bench through attachDevice and detaches it with null; the calibrator is required,
 * the module optional.
 */
#include "host/simulator_attachment.h"

#include "sim/bench.h"

namespace host {

SimulatedBench AttachSimulatedBench(const LinkBinding& binding, std::shared_ptr<sim::Bench> bench,
                                    int calibratorPort, int modulePort) {
    if (!bench || !binding.attachDevice) return {};
    if (binding.attachDevice(calibratorPort, bench->CalibratorPort()) != 0) return {};
    // A refused module becomes port 0, so the calibrator stays attached and detaching skips the
    // module.
    if (modulePort != 0 && binding.attachDevice(modulePort, bench->TulmPort()) != 0) modulePort = 0;
    return {std::move(bench), calibratorPort, modulePort};
}

void DetachSimulatedBench(const LinkBinding& binding, const SimulatedBench& attached) {
    if (!attached || !binding.attachDevice || !binding.library) return;
    // `attached` still holds the bench here, so its devices outlive these calls.
    binding.attachDevice(attached.calibratorPort, nullptr);
    if (attached.modulePort != 0) binding.attachDevice(attached.modulePort, nullptr);
}

}  // namespace host
