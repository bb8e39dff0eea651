// A stored run's protocol written again: the run's own input (rows,
// decimals, display unit, document fields as stored), with the template
// chosen in the set-up and the reports folder of today.
#ifndef ARM_VIEWS_HISTORY_RUN_REPORT_H
#define ARM_VIEWS_HISTORY_RUN_REPORT_H

#include "archive/run_record.h"
#include "report_input.h"
#include "support/view_context.h"

namespace arm {

report::ReportInput ReprintInput(const archive::RunRecord& run, const SessionState& session);

}  // namespace arm

#endif
