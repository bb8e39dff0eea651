// The protocol of a command-line verification: the same report builder and
// spreadsheet helper (arm_calc, beside this program) as the workstation's.
#ifndef ORVELCTL_PROTOCOL_REPORT_H
#define ORVELCTL_PROTOCOL_REPORT_H

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "archive/run_record.h"

namespace orvelctl {

// The document fields as a project file keeps them: every saved control
// named "amp_X" gives the pair ("&X", its text). None for no file.
std::vector<std::pair<QString, QString>> ProjectDocumentPairs(const QString& projectFile);

// Writes the protocol of the run (its document fields taken from the
// project, CopyRun) from `templatePath` into the reports folder. Prints the
// written path and gives it in `writtenPath`; kExitOk, or kExitFailed with
// the helper's error text.
int WriteProtocol(const archive::RunRecord& run, const std::string& templatePath,
                  std::string* writtenPath);

// Before the run: the template is a file and the project (when named) is a
// project the workstation opens. kExitOk, or kExitUsage after a message.
int CheckProtocolFiles(const std::string& templatePath, const std::string& projectFile);

}  // namespace orvelctl

#endif
