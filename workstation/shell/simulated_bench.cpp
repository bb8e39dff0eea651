#include "simulated_bench.h"

#include <QCoreApplication>
#include <QFile>
#include <vector>

#include "workstation_context.h"

#ifdef ARM_WITH_SIMULATOR
#include "sim/bench.h"
#endif

namespace arm {

void RetainBenchUntilExit(std::shared_ptr<void> bench) {
    // Deliberately never destroyed: a static object would be destroyed
    // before the library's own clean-up at exit runs.
    static auto* retained = new std::vector<std::shared_ptr<void>>;
    if (bench) retained->push_back(std::move(bench));
}

#ifdef ARM_WITH_SIMULATOR

bool SimulatorAvailable() {
    return true;
}

SimulatorAttachment AttachSimulatedBench(WorkstationContext& context, const QString& family) {
    SimulatorAttachment attachment;
    auto attach = context.link.attachDevice;
    if (!attach) return attachment;
    auto bench = std::make_shared<sim::Bench>(family == "orvel" ? sim::BenchConfig::Orvel()
                                                                : sim::BenchConfig::Brask());
    if (attach(kSimulatedCalibratorPort, bench->CalibratorPort()) != 0) return attachment;
    attach(kSimulatedModulePort, bench->TulmPort());
    attachment.bench = bench;
    // The bench's ambient meter: the stand-in library beside the program,
    // unless the environment names another one.
    if (qEnvironmentVariableIsEmpty("ORVEL_AMBIENT_LIBRARY"))
        qputenv("ORVEL_AMBIENT_LIBRARY", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                           "/libEksisExchangeSim.so"));
    attachment.calibratorPort = kSimulatedCalibratorPort;
    attachment.modulePort = kSimulatedModulePort;
    return attachment;
}

#else

bool SimulatorAvailable() {
    return false;
}

SimulatorAttachment AttachSimulatedBench(WorkstationContext&, const QString&) {
    return {};
}

#endif

}  // namespace arm
