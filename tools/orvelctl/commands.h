// The commands of orvelctl. Each returns the program's exit code.
#ifndef ORVELCTL_COMMANDS_H
#define ORVELCTL_COMMANDS_H

#include "tools/orvelctl/host.h"
#include "tools/orvelctl/options.h"

namespace orvelctl {

enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 1,
    kExitLibrary = 2,
    kExitNoCalibrator = 3,
    kExitFailed = 4,
    kExitOutOfTolerance = 5,   // verify: the run completed, a channel failed
    kExitNothingMeasured = 6,  // verify: the run ended without recording a point
    kExitNoArchive = 7,        // history: the archive cannot be opened
};

// Connects to the calibrator the options name; kExitOk once measuring.
int ConnectCalibrator(Host& host, const Options& options);

// Orvel: the reference reaches the devices only through the open input
// valve; opens it (and closes the vent valve).
void OpenInputValve(Host& host);

int RunMeasure(Host& host, const Options& options);
int RunSetpoint(Host& host, const Options& options);
int RunVent(Host& host, const Options& options);
int RunSettings(Host& host, const Options& options);
int RunVerify(Host& host, const Options& options);
// What verify needs besides a calibrator (the protocol's template and
// project files), checked before anything runs.
int CheckVerifyFiles(const Options& options);

// HART (hart_commands.cpp); each searches the devices first.
int RunHartSearch(Host& host, const Options& options);
int RunHartShow(Host& host, const Options& options);
int RunHartWrite(Host& host, const Options& options);
int RunHartZero(Host& host, const Options& options);
int RunHartCurrentCheck(Host& host, const Options& options);
int RunHartCurrentTrim(Host& host, const Options& options);
int RunHartSensorTrim(Host& host, const Options& options);
int RunHartLeaveFixed(Host& host, const Options& options);

}  // namespace orvelctl

#endif
