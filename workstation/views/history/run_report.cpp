/*
 * Decides which table and document fields a reprint uses and assembles the report input from them.
 * ReprintInput relies on ChooseReprint, as does the code that records the reprint, so both agree
 * on the revision.
 */
#include "run_report.h"

#include "run_protocol.h"
#include "support/user_folders.h"

namespace arm {

ReprintChoice ChooseReprint(const archive::StoredRun& stored) {
    // With no protocol on record, the reprint takes revision 0 and the fields entered for the run.
    if (stored.protocols.empty()) return {0, stored.run.job.documentFields};
    const archive::ProtocolRecord& first = stored.protocols.front();
    return {first.revision, first.documentFields};
}

report::ReportInput ReprintInput(const archive::StoredRun& stored, const SessionState& session) {
    const ReprintChoice choice = ChooseReprint(stored);
    // Stays null when no revision has the chosen number. Otherwise it points into `stored`, which
    // must live until InputFromRun has used it.
    const std::vector<archive::RunPoint>* points = nullptr;
    for (const archive::RunRevision& r : stored.revisions)
        if (r.number == choice.revision) points = &r.points;
    report::ReportInput in = report::InputFromRun(stored.run, points);
    in.documentPairs = choice.documentFields;
    // The template getter may be unset, and calling an empty std::function would throw.
    in.templatePath = session.setup.templatePath ? session.setup.templatePath() : QString();
    in.reportsFolder = ws::ReportsFolder();
    return in;
}

}  // namespace arm
