#include "training_bench.h"

#include <QCoreApplication>
#include <QFile>
#include <vector>

#include "sim/bench.h"
#include "sim/training_bench.h"
#include "workstation_context.h"

namespace arm {

void RetainBenchUntilExit(std::shared_ptr<void> bench) {
    // Deliberately never destroyed: a static object would be destroyed
    // before the library's own clean-up at exit runs.
    static auto* retained = new std::vector<std::shared_ptr<void>>;
    if (bench) retained->push_back(std::move(bench));
}

SimulatorAttachment AttachSimulatedBench(WorkstationContext& context, const QString& family) {
    // A Brask bench has its external reference module on a port of its own,
    // for the operator to switch to from the menu.
    auto bench = std::make_shared<sim::Bench>(
        sim::TrainingBench(family == "orvel" ? sim::Family::Orvel : sim::Family::Brask));
    // The bench's ambient meter: the stand-in library shipped with the
    // program, unless the environment names another one.
    if (qEnvironmentVariableIsEmpty("ORVEL_AMBIENT_LIBRARY"))
        qputenv("ORVEL_AMBIENT_LIBRARY",
                QFile::encodeName(context.helperFolder + "/libEksisExchangeSim.so"));
    return host::AttachSimulatedBench(context.link, std::move(bench), kSimulatedCalibratorPort,
                                      kSimulatedModulePort);
}

}  // namespace arm
