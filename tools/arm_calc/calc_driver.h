// Applies a replace-pair set to a copy of the template in a running office
// and saves the result at the report path, in the template's format.
#ifndef TOOLS_ARM_CALC_CALC_DRIVER_H
#define TOOLS_ARM_CALC_CALC_DRIVER_H

#include <QString>

#include "report_job.h"

namespace calc {

class OfficeProcess;

struct DriverResult {
    int code = 0;        // 0 or a report error code (report_errors.h)
    QString detail;      // the office's own words, for the log
    QString reportPath;  // the saved workbook (empty on failure)
    QString pdfPath;     // the PDF beside it, when asked for and written
};

// Copies the template, fills the copy sheet by sheet, saves it (and the PDF)
// and closes it. On failure the copy is removed, so no file named like a
// protocol is left that holds only the template.
DriverResult Generate(OfficeProcess& office, const report::ReportJob& job);

// Saves `source` as `target` in the format of the target's extension (the
// build makes the .xls templates from their text form this way).
DriverResult Convert(OfficeProcess& office, const QString& source, const QString& target);

// The sheet name as the office takes it: characters a name may not hold
// become "_" and the name is cut at 31 characters.
QString SafeSheetName(const QString& name);

}  // namespace calc

#endif
