// The protocol of a command-line verification: the same report builder and
// spreadsheet helper (arm_calc, beside this program) as the workstation's.
#ifndef ORVELCTL_PROTOCOL_REPORT_H
#define ORVELCTL_PROTOCOL_REPORT_H

#include <string>

#include "orvel/tdev.h"

namespace orvelctl {

// Writes the protocol of the run in `dev` from `templatePath` into the
// reports folder; the document fields come from the "amp_" controls saved
// in `projectFile` (may be empty). Prints the written path and gives it in
// `writtenPath`; kExitOk, or kExitFailed with the helper's error text.
int WriteProtocol(const orvel::TDev& dev, const std::string& templatePath,
                  const std::string& projectFile, std::string* writtenPath);

// Before the run: the template is a file and the project (when named) is a
// project the workstation opens. kExitOk, or kExitUsage after a message.
int CheckProtocolFiles(const std::string& templatePath, const std::string& projectFile);

}  // namespace orvelctl

#endif
