// A built replace-pair set as the spreadsheet helper receives it: one UTF-8
// JSON file per protocol. The helper is a separate program because it links
// the office's SDK and may take seconds; the workstation never waits on it.
#ifndef WS_REPORT_REPORT_JOB_H
#define WS_REPORT_REPORT_JOB_H

#include <QByteArray>
#include <QString>

#include "replace_pair_set.h"

namespace report {

struct ReportJob {
    ReplacePairSet set;
    bool writePdf = false;  // a PDF of the filled workbook beside it
};

QByteArray WriteJob(const ReportJob& job);
// False (with `error`) for text that is not a job: bad JSON, a missing path,
// more entries than the set takes.
bool ReadJob(const QByteArray& text, ReportJob& job, QString* error);

bool SaveJobFile(const ReportJob& job, const QString& path);
bool LoadJobFile(const QString& path, ReportJob& job, QString* error);

}  // namespace report

#endif
