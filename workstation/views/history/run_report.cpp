#include "run_report.h"

#include "run_protocol.h"
#include "support/user_folders.h"

namespace arm {

report::ReportInput ReprintInput(const archive::RunRecord& run, const SessionState& session) {
    report::ReportInput in = report::InputFromRun(run);
    in.templatePath = session.setup.templatePath ? session.setup.templatePath() : QString();
    in.reportsFolder = ws::ReportsFolder();
    return in;
}

}  // namespace arm
