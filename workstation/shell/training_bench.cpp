#include "training_bench.h"

#include <QCoreApplication>
#include <QFile>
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
    sim::BenchConfig config =
        family == "orvel" ? sim::BenchConfig::Orvel() : sim::BenchConfig::Brask();
    // A Brask bench has its external reference module on a port of its own,
    // for the operator to switch to from the menu.
    if (family != "orvel") config.tulm.link = sim::TulmLink::OwnPort;
    auto bench = std::make_shared<sim::Bench>(config);
    // The bench's ambient meter: the stand-in library shipped with the
    // program, unless the environment names another one.
    if (qEnvironmentVariableIsEmpty("ORVEL_AMBIENT_LIBRARY"))
        qputenv("ORVEL_AMBIENT_LIBRARY",
                QFile::encodeName(context.helperFolder + "/libEksisExchangeSim.so"));
    return host::AttachSimulatedBench(context.link, std::move(bench), kSimulatedCalibratorPort,
                                      kSimulatedModulePort);
}

}  // namespace arm
