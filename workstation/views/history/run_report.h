// A stored run as the report builder's input, so that a past run is turned
// into a protocol again by the same builder that wrote it the first time.
#ifndef ARM_VIEWS_HISTORY_RUN_REPORT_H
#define ARM_VIEWS_HISTORY_RUN_REPORT_H

#include <QString>
#include <functional>

#include "archive/run_record.h"
#include "report_input.h"
#include "support/view_context.h"

namespace arm {

// The display unit's text for the calibrator's unit index of the run.
using DisplayUnitFn = std::function<QString(int unitIndex)>;

// Paths (template, reports folder) are the caller's, as for a new run; the
// document fields, the display unit factor and everything else come from
// the stored run. Method documents are looked up again by device name.
report::ReportInput ReportInputFromRun(const archive::RunRecord& run,
                                       const DisplayUnitFn& displayUnit,
                                       const report::MethodDocumentFn& methodDocument);

// The input of a stored run's protocol as the run view would make it now:
// the set-up's template, the per-user reports folder, the display unit
// names and method documents of the workstation.
report::ReportInput ReprintInput(const archive::RunRecord& run, const SessionState& session);

}  // namespace arm

#endif
