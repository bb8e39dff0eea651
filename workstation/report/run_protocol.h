// A run's protocol input, from the one copy of the run made when it ended
// (or read back from the archive): the same rows, decimals, display unit
// and document fields whether the protocol is written at the end of the
// run, from the archive or by orvelctl.
#ifndef WS_REPORT_RUN_PROTOCOL_H
#define WS_REPORT_RUN_PROTOCOL_H

#include <vector>

#include "archive/run_record.h"
#include "report_input.h"

namespace report {

// Paths (template, reports folder) are the caller's. `points`: the table
// as the protocol shows it when it is not the one the run recorded (rows
// the operator deleted or added afterwards); null for the run's own.
ReportInput InputFromRun(const archive::RunRecord& run,
                         const std::vector<archive::RunPoint>* points = nullptr);

}  // namespace report

#endif
