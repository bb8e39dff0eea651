#include "simulated_bench.h"

#include <vector>

#include "sim/bench.h"
#include "workstation_context.h"

namespace arm {

void RetainBenchUntilExit(std::shared_ptr<void> bench) {
    // Deliberately never destroyed: a static object would be destroyed
    // before the library's own clean-up at exit runs.
    static auto* retained = new std::vector<std::shared_ptr<void>>;
    if (bench) retained->push_back(std::move(bench));
}

SimulatorAttachment AttachSimulatedBench(WorkstationContext& context, const QString& family) {
    auto bench = std::make_shared<sim::Bench>(family == "orvel" ? sim::BenchConfig::Orvel()
                                                                : sim::BenchConfig::Brask());
    return host::AttachSimulatedBench(context.link, std::move(bench), kSimulatedCalibratorPort,
                                      kSimulatedModulePort);
}

}  // namespace arm
