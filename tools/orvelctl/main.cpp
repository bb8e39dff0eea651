// orvelctl: drive a calibrator (or the built-in simulator) through the link
// library from the command line.
#include <cstdio>
#include <string>

#include "tools/orvelctl/archive_commands.h"
#include "tools/orvelctl/commands.h"
#include "tools/orvelctl/host.h"
#include "tools/orvelctl/options.h"
#include "tools/orvelctl/simulator.h"

int main(int argc, char** argv) {
    using namespace orvelctl;
    ArchiveRuntime archiveRuntime(argc, argv);
    Options options;
    std::string error;
    const bool parsed = ParseOptions(argc, argv, &options, &error);
    if (options.help) {
        std::fputs(Usage(), stdout);
        return kExitOk;
    }
    if (!parsed) {
        std::fprintf(stderr, "orvelctl: %s\n%s", error.c_str(), Usage());
        return kExitUsage;
    }
    // The archive needs no calibrator.
    if (options.command == Command::History) return RunHistory(options);
    if (options.command == Command::ArchiveCheck) return RunArchiveCheck(options);
    if (options.command == Command::Due) return RunDue(options);
    if (options.command == Command::Verify) {
        const int files = CheckVerifyFiles(options);
        if (files != kExitOk) return files;
    }
    Host host;
    const int bound = host.Bind(options.family, options.simulate, options.virtualClock, &error);
    if (bound != 0) {
        std::fprintf(stderr, "orvelctl: %s\n", error.c_str());
        return bound;
    }
    host.ScheduleSimulator(options.simulatorEvents);
    for (const std::string& fault : options.simulatorFaults) {
        if (host.Simulator() != nullptr) host.Simulator()->AddFault(fault);
    }
    const int connected = ConnectCalibrator(host, options);
    if (connected != kExitOk) return connected;
    switch (options.command) {
        case Command::Measure:
            return RunMeasure(host, options);
        case Command::Setpoint:
            return RunSetpoint(host, options);
        case Command::Vent:
            return RunVent(host, options);
        case Command::Settings:
            return RunSettings(host, options);
        case Command::Verify:
            return RunVerify(host, options);
        case Command::HartSearch:
            return RunHartSearch(host, options);
        case Command::HartShow:
            return RunHartShow(host, options);
        case Command::HartWrite:
            return RunHartWrite(host, options);
        case Command::HartZero:
            return RunHartZero(host, options);
        case Command::HartCurrentCheck:
            return RunHartCurrentCheck(host, options);
        case Command::HartCurrentTrim:
            return RunHartCurrentTrim(host, options);
        case Command::HartSensorTrim:
            return RunHartSensorTrim(host, options);
        case Command::HartLeaveFixed:
            return RunHartLeaveFixed(host, options);
        case Command::History:
        case Command::ArchiveCheck:
        case Command::Due:
        case Command::None:
            break;
    }
    return kExitUsage;
}
