// A stored run's protocol written again as it was first written: the table
// and the document fields of the run's first protocol (the revision it
// showed), else the run's own; its decimals and display unit as stored;
// the template chosen in the set-up and the reports folder of today.
#ifndef ARM_VIEWS_HISTORY_RUN_REPORT_H
#define ARM_VIEWS_HISTORY_RUN_REPORT_H

#include "archive/archive_store.h"
#include "report_input.h"
#include "support/view_context.h"

namespace arm {

// The revision a reprint shows (0: the run's own table) and its document
// fields.
struct ReprintChoice {
    int revision = 0;
    std::vector<std::pair<QString, QString>> documentFields;
};
ReprintChoice ChooseReprint(const archive::StoredRun& stored);

report::ReportInput ReprintInput(const archive::StoredRun& stored, const SessionState& session);

}  // namespace arm

#endif
